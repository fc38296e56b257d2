// Shared set-up of the interpreter tests: a clean process state, controller files from the test
// data folder, and the per-block trace that the golden files hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "machine/kinematics.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"
#include "nc/block_parser.h"
#include "nc/comment_tools.h"
#include "nc/line_fetch.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "nc/tool_change_route.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "simulation/sim_reset.h"

namespace nctest {

namespace fs = std::filesystem;

inline std::string data_path(const std::string& name) { return std::string(ZORVEK_TEST_DATA_DIR) + "/" + name; }

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every state the interpreter reads back to its start-up value, then the interpreter reset.
inline void reset_everything()
{
    plat_reset();
    def_reset_state();
    sim_reset_state();
    current_tool_number = 0;
    standby_tool_number = 0;
    if (nc_file_stream) std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    nc_file_path[0] = 0;
    // What the selection of a program sets (the NC-comment plug-in's whole-file answer), kept by
    // the interpreter's reset over the passes of one program.
    file_tool_defined = 0;
    whole_file_status = 0;
    nc_reset_state();
}

inline void set_program_path(const std::string& path)
{
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
}

// Reads a controller file of the test data folder and resets the interpreter with it.
inline void use_controller(const std::string& name)
{
    ctl_read_controller_file_at(data_path(name));
    nc_reset_state();
}

// One trace line of the block just executed: line number, block command, M code, the five targets,
// feed and error code.
inline std::string trace_block()
{
    char text[256];
    std::snprintf(text, sizeof text, "%d G%d M%d X%.4f Y%.4f Z%.4f A%.4f B%.4f F%.3f E%d\n", nc_line_number,
                  block_command, block_m_code, move_end[0], move_end[1], move_end[2], move_end[3], move_end[4],
                  block_feed, nc_error_code);
    return text;
}

// One trace line of a tool-change route step: the targets and whether an axis moved.
inline std::string trace_route_step()
{
    char text[256];
    std::snprintf(text, sizeof text, "%d route X%.4f Y%.4f Z%.4f A%.4f B%.4f H%d\n", nc_line_number, move_end[0],
                  move_end[1], move_end[2], move_end[3], move_end[4], block_has_motion);
    return text;
}

// Runs the already opened program stream block by block, the way the move producer calls the
// parser: route steps first, then the next line with the per-call values cleared. Ends at the end
// of the program or at an error.
inline std::string trace_open_program(int32_t max_blocks = 100000)
{
    std::string out;
    for (int32_t n = 0; n < max_blocks; ++n) {
        if (tool_change_step_count > 0) {
            nc_next_tool_change_step();
            out += trace_route_step();
            continue;
        }
        block_command = 0;
        block_m_code = -1;
        block_has_motion = 0;
        requested_tool_number = 0;
        for (int32_t& f : machine_move_axes) f = 0;
        if (nc_read_line() == 1) {
            nc_execute_block(nc_line_buffer);
            out += trace_block();
            if (nc_error_code > 0) break;
            continue;
        }
        if (nc_error_code > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%d refused E%d\n", nc_line_number, nc_error_code);
            out += text;
            break;
        }
        if (program_state >= 2) break;
    }
    return out;
}

// Opens path as the main program (after a reset) and traces it.
inline std::string trace_program(const std::string& path)
{
    nc_reset_state();
    set_program_path(path);
    nc_file_stream = std::fopen(path.c_str(), "rb");
    EXPECT_NE(nc_file_stream, nullptr) << path;
    if (!nc_file_stream) return "";
    std::string out = trace_open_program();
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    return out;
}

// A folder of its own per test for written program files.
class NcFiles : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("zorvek_nc_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        reset_everything();
    }
    void TearDown() override
    {
        reset_everything();
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Opens the text as the main program stream.
    void open_program(const std::string& text)
    {
        set_program_path(write("main.nc", text));
        nc_file_stream = std::fopen(nc_file_path, "rb");
        ASSERT_NE(nc_file_stream, nullptr);
    }
};

}  // namespace nctest
