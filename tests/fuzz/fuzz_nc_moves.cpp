// Fuzz harness of the move stream: the NC program is read through nc_next_move as the worker reads
// it (cycle expansion, NURBS blocks, sub-program calls and jumps, rapid profiles, keyword blocks).
// The first byte of the input chooses the set-up (bits 0-2 the dialect: default, OSP, MAZAK,
// SIEMENS, HEIDENHAIN; bit 3 RUN TYPE MEMORY; bits 4-5 the rapid mode: straight, dog-leg, time
// profile; bit 6 an end-of-record "%"); the rest is the NC program.

#include <cstdint>
#include <cstdio>
#include <string>

#include "harness_support.h"
#include "nc/frame_words.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "nc/move_producer.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "nc/program_load.h"
#include "run/current_position.h"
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

void write_file(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    plat_reset();
    def_reset_state();
    sim_reset_state();
    const uint8_t mode = data[0];
    std::string ctl = "UNIT=1/1000\nDECIMAL POINT=YES\nG73_D=0.5\nG83_D=1\n";
    static const char* products[] = {"", "OSP", "MAZAK", "SIEMENS", "HEIDENHAIN"};
    if (mode % 8 % 5) ctl += std::string("PRODUCT=") + products[mode % 8 % 5] + "\n";
    if (mode & 8) ctl += "RUN TYPE=MEMORY\n";
    static const char* rapids[] = {"LINE", "ASYNC1", "ASYNC2", "ASYNC"};
    ctl += std::string("G00MODE=") + rapids[(mode >> 4) & 3] + "\n";
    if (mode & 64) ctl += "EOR=%\n";
    const std::string ctl_path = scratch_file("fuzz.ctl");
    write_file(ctl_path, ctl.data(), ctl.size());
    ctl_read_controller_file_at(ctl_path);
    move_pitch_length = 0.5;
    // A self-calling sub-program (the program file is O0012: M198 P12 calls it) meets the limit of
    // lines read through calls within an input's time.
    nc_subprogram_lines_max = 20000;

    const std::string program = scratch_file("O0012");
    write_file(program, data + 1, size - 1);
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", program.c_str());
    std::snprintf(nc_program_folder, sizeof nc_program_folder, "%s", plat_path_folder(program).c_str());
    if (run_type_memory) nc_load_and_index_program();
    nc_reset_state();
    nc_file_stream = std::fopen(program.c_str(), "rb");
    if (!nc_file_stream) return 0;
    for (int32_t n = 0; n < 200000 && program_state != 2 && nc_error_code <= 0; ++n) {
        nc_next_move();
        nc_finish_block_position();
        program_position = axis_position;
    }
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    nc_reset_state();
    return 0;
}
