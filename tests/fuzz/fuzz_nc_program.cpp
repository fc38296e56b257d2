// Fuzz harness of the NC program reader and block parser. The first byte of the input chooses the
// controller set-up (bits 0-2 the dialect: default, OSP, MAZAK, SIEMENS, HEIDENHAIN; bit 3 REPLACE
// rules that lengthen lines; bit 4 REPLACE TYPE 2; bit 5 CODE CHECK; bit 6 RUN TYPE MEMORY with
// every indexed sub-program read back as a call level; bit 7 optional block skip); the rest is the
// NC program. It is loaded, indexed, fetched line by line and parsed block by block.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "harness_support.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"
#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "nc/line_fetch.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_content_check.h"
#include "nc/program_file.h"
#include "nc/program_load.h"
#include "nc/subprogram_levels.h"
#include "nc/tool_change_route.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/program_index.h"
#include "simulation/sim_reset.h"

namespace {

// A file of the harness's scratch folder (made once, removed when the program ends).
std::string scratch_file(const char* name)
{
    static const std::string dir = fuzz_scratch_folder();
    return dir + name;
}

void write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void run_blocks(int32_t limit)
{
    for (int32_t n = 0; n < limit; ++n) {
        if (tool_change_step_count > 0) {
            nc_next_tool_change_step();
            continue;
        }
        block_command = 0;
        block_m_code = -1;
        if (nc_read_line() == 1) {
            nc_execute_block(nc_line_buffer);
            nc_finish_block_position();
            nc_error_code = 0;  // keep going: every line is parsed
            continue;
        }
        if (nc_error_code > 0) nc_error_code = 0;
        if (program_state >= 2 && subprogram_depth == 0) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The check a chosen program passes before it is accepted reads the same bytes.
    (void)nc_text_has_blocks(reinterpret_cast<const char*>(data + 1), size - 1);
    plat_reset();
    def_reset_state();
    sim_reset_state();
    const uint8_t mode = data[0];
    std::string ctl = "UNIT=1/1000\nDECIMAL POINT=NO\nCHECK F0=YES\nFEEDRATE=AUTO2\nG10MODE=FANUC-C\n";
    ctl += "INC-X CHAR=U\nSPINDLE CONTROL=YES,C\nCUT OFF CODE=M150\nLATHE1 ON CODE=M200\n";
    static const char* products[] = {"", "OSP", "MAZAK", "SIEMENS", "HEIDENHAIN"};
    if (mode % 8 % 5) ctl += std::string("PRODUCT=") + products[mode % 8 % 5] + "\n";
    if (mode & 8) ctl += "REPLACE=\"#\",\"#1=#2+\"\nREPLACE=\"A\",\"AAAAAAAA\"\nREPLACE=\"x\",\"\"\n";
    if (mode & 16) ctl += "REPLACE TYPE=2\n";
    if (mode & 32) ctl += "CODE CHECK=YES\nCHECK CHAR=\"GXYZFMST.-()#=\"\n";
    if (mode & 64) ctl += "RUN TYPE=MEMORY\n";
    if (mode & 128) ctl += "OPTIONAL BLOCK SKIP=1,3\n";
    const std::string ctl_path = scratch_file("fuzz.ctl");
    write_file(ctl_path, reinterpret_cast<const uint8_t*>(ctl.data()), ctl.size());
    ctl_read_controller_file_at(ctl_path);

    current_tool_number = 1;
    atc_type = 1 + mode % 3;
    tool_change_position_set = 1;
    tool_change_position = AxisPosition{{0.0, 0.0, 500.0, 0.0, 0.0}};
    mtl_build_tool_change_route("Z-XY");

    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", scratch_file("prog.nc").c_str());
    write_file(nc_file_path, data + 1, size - 1);
    nc_program_file_time = 0;
    if (run_type_memory) nc_load_and_index_program();
    nc_reset_state();
    nc_file_stream = std::fopen(nc_file_path, "rb");
    if (!nc_file_stream) return 0;
    run_blocks(20000);
    for (int32_t e = 0; e < subprogram_index.count && e < 50; ++e) {
        program_state = 0;
        if (nc_push_subprogram_memory(e) == NC_OK) run_blocks(2000);
        while (subprogram_depth > 0) nc_pop_subprogram_level();
    }
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    return 0;
}
