// Rotary axis words of each dialect on the A/C trunnion sample machine: absolute and incremental
// (G91, HEIDENHAIN IA and IC, OSP's B and C), the angle each block ends at, and which blocks turn an
// axis by the amount written rather than the short way to an angle.
#include <cstdint>
#include <string>

#include "move_trace.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "nc/codes_not_read.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace rotary_words_test {

using namespace nctest;

TEST_F(NcFiles, RotaryWordsEndAtTheAnglesWrittenAndSayWhichAreIncrements)
{
    const std::string hh = "0 BEGIN PGM T MM\n";
    struct Case {
        const char* controller;
        std::string program;
        double first, second;        // the rotary axes' angles after the last move
        int32_t incremental;         // rotary_incremental_in_block of the last move
    } cases[] = {
        {"hanuc.ctl", "G90 G0 A-10. C30.\nG91 G0 C-45.\nG0 A5.\nM30\n", -5.0, -15.0, 1},
        {"hanuc.ctl", "G90 G0 C350.\nG91 G0 C20.\nM30\n", 0.0, 370.0, 2},
        {"hanuc.ctl", "G91 G0 C20.\nG90 G0 C-10. A-20.\nM30\n", -20.0, -10.0, 0},
        {"heidenhain.ctl", hh + "1 L A-10 C+30 R0 FMAX\n2 L IC+90 R0 FMAX\n3 L IA-5 IC-45 R0 FMAX\n4 END PGM T MM\n",
         -15.0, 75.0, 3},
        {"heidenhain.ctl", hh + "1 L C+30 R0 FMAX\n2 L IC+360 R0 F1000\n3 END PGM T MM\n", 0.0, 390.0, 2},
        {"heidenhain.ctl", hh + "1 L IC+30 R0 FMAX\n2 L X+10 A-20 C+10 R0 FMAX\n3 END PGM T MM\n", -20.0, 10.0, 0},
        {"osp.ctl", "G90 G0 B10. C0\nG91 G0 C-30.\nM02\n", 10.0, -30.0, 2},
    };
    const std::string samples = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        reset_everything();
        ctl_read_controller_file_at(samples + "/" + c.controller);
        machine_file_path = samples + "/table_5axis.mtl";
        mtl_read_machine_file(1);
        int32_t last_incremental = -1;
        nc_reset_state();
        const std::string path = write("prog.nc", c.program);
        set_program_path(path);
        nc_file_stream = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nc_file_stream, nullptr);
        for (int32_t n = 0; n < 100 && program_state != 2 && nc_error_code <= 0; ++n) {
            nc_next_move();
            if (block_has_motion) last_incremental = rotary_incremental_in_block;
            nc_finish_block_position();
            program_position = axis_position;
        }
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_TRUE(nc_codes_not_read.empty()) << nc_codes_not_read.front().code;
        EXPECT_DOUBLE_EQ(axis_position[3], c.first);
        EXPECT_DOUBLE_EQ(axis_position[4], c.second);
        EXPECT_EQ(last_incremental, c.incremental);
    }
}

}  // namespace rotary_words_test
