// The codes the interpreter does not read: listed once each with their first line, per dialect,
// while the codes it reads (and those whose whole meaning it keeps, such as G21 and G94) are not;
// no sample program lists any.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "nc/codes_not_read.h"
#include "nc/nc_errors.h"

using namespace nctest;

namespace {

std::string listed()
{
    std::string text;
    for (const NcCodeNotRead& e : nc_codes_not_read) text += e.code + "@" + std::to_string(e.line) + " ";
    return text;
}

}  // namespace

TEST(NcCodesNotRead, NoSampleProgramListsACode)
{
    struct Sample {
        const char* controller;
        const char* program;
    } samples[] = {
        {"hanuc.ctl", "face_default.nc"},          {"hanuc.ctl", "job_default.nc"},
        {"osp.ctl", "face_osp.min"},               {"osp.ctl", "job_osp.min"},
        {"mazak.ctl", "job_mazak.nc"},             {"mazak.ctl", "turn_mazak.nc"},
        {"siemens.ctl", "job_siemens.mpf"},        {"siemens.ctl", "pocket_siemens.mpf"},
        {"heidenhain.ctl", "job_heidenhain.h"},    {"heidenhain.ctl", "contour_heidenhain.h"},
        {"unattended/mill3.ctl", "unattended/job_5axis.nc"},
    };
    const std::string dir = ZORVEK_SAMPLES_DIR;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.program);
        reset_everything();
        ctl_read_controller_file_at(dir + "/" + s.controller);
        trace_program(dir + "/" + s.program);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(listed(), "");
    }
    reset_everything();
}

TEST_F(NcFiles, CodesNotReadAreListedOncePerDialect)
{
    struct Case {
        const char* controller;
        const char* program;
        const char* listed;  // code@first line, in the order met
    } cases[] = {
        // A safety line of the codes read or kept; then a circle pocket, feed per revolution, a
        // high-speed mode and a macro call; G1.5 is no G1, G12.1 and G13.1 are polar
        // interpolation; a code met again keeps its first line.
        {"hanuc.ctl",
         "G17 G21 G40 G49 G80 G90 G94 G15 G67 G69\nG0 X0 Y0 Z5\nG13 Z-5. I5. K10. Q5. D2 F100.\nG95 F0.2\n"
         "G5.1 Q1\nG1.5 X1\nG12.1\nG13.1\nG65 P9000\nG13 X0\nG70\nG00 X0\nM30\n",
         "G13@3 G95@4 G5.1@5 G1.5@6 G65@9 G70@11 "},
        // MAZAK reads G10.9, G122.1 and G123.1, but neither polar interpolation nor a plain G123.
        {"mazak.ctl", "G10.9 X1\nG122.1\nG123.1\nG12.1\nG123\nG10.9 X0\nM30\n", "G12.1@4 G123@5 "},
        // OSP: work offset, length offset, its own motion codes and return level.
        {"osp.ctl", "G15 H1\nG56 H1\nG100 X0\nG71 Z50\nG95\nG53\nM02\n", "G95@5 "},
        // SIEMENS: metric input is kept; a frame, a smoothing mode and a drilling cycle are not read;
        // labels and tool names are no keywords; an R parameter is not kept.
        {"siemens.ctl",
         "N10 G17 G90 G71 G710 G94\nN20 TRANS X10\nN30 G642\nN40 CYCLE81(10,0,2,-5)\nR1=5\nMARKE1:\nT=\"D10\"\n"
         "N50 TRAORI ; CYCLE82 in a comment\nN60 TRAFOOF\nN70 CYCLE81(5,0,2,-5)\nM30\n",
         "TRANS@2 G642@3 CYCLE81@4 R1@5 "},
        // HEIDENHAIN: label calls and labels, cycles other than the datum shift and drilling, and
        // planes other than SPATIAL and RESET.
        {"heidenhain.ctl",
         "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000\n2 CALL LBL 1 REP5\n3 CYCL DEF 200 BOHREN\n4 CYCL DEF 251 TASCHE\n"
         "5 PLANE SPATIAL SPA+0 SPB+0 SPC+0\n6 Q200=+2\n7 LBL 1\n8 L X+0 FMAX\n9 CYCL DEF 7.0 NULLPUNKT\n"
         "10 PLANE VECTOR BX+0\n11 * - CALL LBL 2\n12 END PGM T MM\n",
         "CALL LBL@3 CYCL DEF 251@5 LBL@8 PLANE VECTOR@11 "},
    };
    const std::string dir = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        reset_everything();
        ctl_read_controller_file_at(dir + "/" + c.controller);
        trace_program(write("prog.nc", c.program));
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(listed(), c.listed);
    }
}
