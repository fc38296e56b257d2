// The main window's side of a run without a window: drives sim_start_run and the timer-101 poll
// on the test thread against the real worker (with a scripted move source), in a temporary
// current folder where the run writes its report files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/tools.h"
#include "nc/move_record.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/status_display.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/worker_state.h"

namespace runtest {

using namespace worktest;

// The messages shown, each with what the frames, the panel and the block line showed under it.
struct Messages {
    std::vector<std::string> captions, texts;
    std::vector<AxisPosition> shown_positions;  // the frames' and the panel's program position
    std::vector<int32_t> block_lines;
    std::vector<std::string> block_texts;
};
inline Messages messages;
inline void capture_message(int, const std::string& caption, const std::string& text)
{
    messages.captions.push_back(caption);
    messages.texts.push_back(text);
    messages.shown_positions.push_back(sim_read_snapshot().program_position);
    messages.block_lines.push_back(ui_block_line);
    messages.block_texts.push_back(ui_block_text);
}

struct DriveResult {
    int32_t holds = 0;
    int32_t polls = 0;
    std::vector<std::string> held_status;  // status part 3 at each hold
};

// Polls until the run has ended, resuming every hold (or aborting at hold abort_at_hold).
inline DriveResult drive(int32_t abort_at_hold = -1)
{
    DriveResult r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const int32_t s = sim_poll_run();
        ++r.polls;
        if (s == RUN_POLL_ENDED || s == RUN_POLL_IDLE) break;
        if (s == RUN_POLL_HELD) {
            r.held_status.push_back(sim_read_status_display().parts[3]);
            if (r.holds == abort_at_hold) sim_abort_run();
            else sim_resume_run();
            ++r.holds;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "run did not end";
            abort_requested.store(1);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return r;
}

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RunFixture : public ::testing::Test {
protected:
    std::filesystem::path old_dir, dir;
    void SetUp() override
    {
        old_dir = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              ("zorvek_run_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        reset_all();
        use_script();
        plat_set_message_handler(capture_message);
        messages = Messages{};
        ui_english = 1;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "part.nc");
        program_started = 1;
        rotary_axis_letters[0] = 'A';
        rotary_axis_letters[1] = 'C';
    }
    void TearDown() override
    {
        sim_stop_threads(5000);
        reset_all();
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }
    // A 40 x 40 x 10 block (top at Z 10) and a flat 10 mm tool.
    void stock_and_tool()
    {
        make_stock(0, 0, 0, 40, 40, 10, 1.0);
        set_tool(FLAT, 10.0, 0.0, 30.0);
    }
    void add_move(int32_t kind, AxisPosition from, AxisPosition to, const char* text)
    {
        const int32_t line = static_cast<int32_t>(script.moves.size()) + 1;
        script.moves.push_back(line_move(kind, from, to, line));
        script.lines.push_back(text);
    }
};

}  // namespace runtest
