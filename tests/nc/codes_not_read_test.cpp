// The codes the interpreter does not read: listed once each with their first line, per dialect,
// while the codes it reads (and those whose whole meaning it keeps, such as G21 and G94) are not;
// no sample program lists any.
#include "nc_test_support.h"

#include <cmath>
#include <random>

#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "nc/codes_not_read.h"
#include "nc/frame_state.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace codes_not_read_test {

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
    // The 5-axis job runs on the rotary table of mill5.ini; the others on the 3-axis sample machine.
    const std::string five_axis = "unattended/job_5axis.nc";
    const std::string dir = ZORVEK_SAMPLES_DIR;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.program);
        reset_everything();
        ctl_read_controller_file_at(dir + "/" + s.controller);
        rotary_type = s.program == five_axis ? ROTARY_TABLE : ROTARY_NONE;
        trace_program(dir + "/" + s.program);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(listed(), "");
    }
    rotary_type = ROTARY_NONE;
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
        // high-speed mode and a macro call; G1.5 acts as G1, listed so, G12.1 and G13.1 are polar
        // interpolation; a code met again keeps its first line.
        {"hanuc.ctl",
         "G17 G21 G40 G49 G80 G90 G94 G15 G67 G69\nG0 X0 Y0 Z5\nG13 Z-5. I5. K10. Q5. D2 F100.\nG95 F0.2\n"
         "G5.1 Q1\nG1.5 X1\nG12.1\nG13.1\nG65 P9000\nG13 X0\nG70\nG00 X0\nM30\n",
         "G13@3 G95@4 G5.1@5 G1.5 as G1@6 G65@9 G70@11 "},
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
        // planes other than SPATIAL and RESET. A cycle not read replaces the drilling cycle held, so
        // a Q parameter after it is kept by no cycle.
        {"heidenhain.ctl",
         "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000\n2 CALL LBL 1 REP5\n3 CYCL DEF 200 BOHREN\n4 CYCL DEF 251 TASCHE\n"
         "5 PLANE SPATIAL SPA+0 SPB+0 SPC+0\n6 Q200=+2\n7 LBL 1\n8 L X+0 FMAX\n9 CYCL DEF 7.0 NULLPUNKT\n"
         "10 PLANE VECTOR BX+0\n11 * - CALL LBL 2\n12 END PGM T MM\n",
         "CALL LBL@3 CYCL DEF 251@5 Q200@7 LBL@8 PLANE VECTOR@11 "},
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

// Every construct that a run does not carry out as the machine would is said: listed once with its
// first line, or, for text that is no word, refused as an invalid character. G91.1 is what the
// interpreter always does (arc centres relative to the start) and switches nothing.
TEST_F(NcFiles, ConstructsNotCarriedOutAreSaid)
{
    const std::string hh = "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000\n";
    struct Case {
        const char* construct;
        const char* controller;
        std::string program;
        const char* said;     // code@first line, in the order met
        int32_t error = 0;    // nc_error_code at the end
        double x = NAN;       // the X reached, when checked
    } cases[] = {
        {"G91.1 is no G91", "hanuc.ctl", "G91.1\nG0 X10.\nG0 X10.\nM30\n", "", 0, 10.0},
        {"G90.1 absolute arc centres", "hanuc.ctl", "G90 G90.1 G17\nG0 X10.\nM30\n", "G90.1@1 ", 0, 10.0},
        {"a decimal variant acts as its whole number", "hanuc.ctl", "G0 X5.\nG1.3 X9. F100.\nG61.1\nG61.1\nM30\n",
         "G1.3 as G1@2 G61.1@3 ", 0, 9.0},
        {"a decimal variant that would move otherwise does nothing", "hanuc.ctl", "G0 X5.\nG92.1 X9.\nG28.1 X7.\nM30\n",
         "G92.1@2 G28.1@3 ", 0, 5.0},
        {"the tool turned to a tilted plane on a machine without rotary axes", "hanuc.ctl",
         "G68.2 X0. Y0. Z0. I0. J30. K0.\nG53.1\nG0 X5.\nG69\nM30\n", "G53.1@2 "},
        {"a rotary word on a machine without rotary axes", "hanuc.ctl", "G0 X5. A10.\nC5.\nM30\n", "A@1 C@2 ", 0,
         5.0},
        {"a code not read whose axis words are its data moves nothing", "mazak.ctl",
         "G0 X5. Y5.\nG68 X0 Y0 R90.\nG52 X10.\nG10 L2 P1 X-100.\nG22 X100. Y100.\nM30\n",
         "G68@2 G52@3 G10@4 G22@5 ", 0, 5.0},
        {"OSP: a letter of an axis the machine lacks", "osp.ctl", "G0 X5. A180.\nU2.\nM02\n", "A@1 U@2 ", 0, 5.0},
        {"OSP variable assignments and expressions", "osp.ctl", "G0 X5.\nVC1=-2.\nN10 VZOFZ[1] = 5.\nG0 X=VC1\nM02\n",
         "VC1=@2 VZOFZ[1]=@3 X=@4 ", 0, 5.0},
        {"M98 without RUN TYPE=MEMORY", "hanuc.ctl", "M98 P2000\nM98 P2000\nM30\nO2000\nM99\n", "M98 P2000@1 "},
        {"M198 of a missing file", "hanuc.ctl", "M198 P1234\nM30\n", "M198 P1234@1 "},
        {"a repeat count of a call", "hanuc.ctl", "M98 P1000 L3\nM30\n", "M98 P1000@1 M98 L@1 "},
        {"M98 of a missing named file", "hanuc.ctl", "M98<NOSUCH>\nM30\n", "M98<NOSUCH>@1 "},
        {"a call of a block of the same program", "hanuc.ctl", "G0 X5.\nM97 P300 L26\nM30\n",
         "M97 P300@2 ", 0, 5.0},
        {"a return or jump to a block number", "hanuc.ctl", "G0 X5.\nM99 P10\nG0 X7.\nN10 M30\n", "M99 P@2 ", 0, 7.0},
        {"an arc radius short of its chord", "hanuc.ctl", "G0 X0 Y0\nG2 X20. Y0. R5. F100.\nM30\n", "G2 R@2 ", 0, 20.0},
        {"GOTO without RUN TYPE=MEMORY", "hanuc.ctl", "GOTO 10\nN10 M30\n", "GOTO@1 "},
        {"macro variable read as 0", "hanuc.ctl", "G0 X5.\n#1=5.\nG1 X-#1 F100.\nM30\n", "#1@2 ", 0, 0.0},
        {"expression read as 0", "hanuc.ctl", "G0 X5.\nG1 X[1.+2.] F100.\nM30\n", "[1.+2.]@2 ", 0, 0.0},
        {"condition not evaluated", "hanuc.ctl", "IF [#1 EQ 0] GOTO 10\nM30\n", "IF@1 "},
        {"loop not evaluated", "hanuc.ctl", "N5 WHILE [#1 LT 3] DO1\nG0 X1.\nEND1\nM30\n", "WHILE@1 "},
        {"loop by the keywords' first two letters", "hanuc.ctl", "WH[[#1GE#2]AND[#3GE#7]]DO1;\nG0 X1.\nEN1;\nM30\n",
         "WH@1 ", 0, 1.0},
        {"data output", "hanuc.ctl", "DPRNT[X#5001]\nM30\n", "DPRNT@1 "},
        {"polar angle of other controllers", "hanuc.ctl", "G0 X10. ^60.\nM30\n", "^@1 ", 0, 10.0},
        {"corner rounding and chamfer", "hanuc.ctl", "G1 X10. ,R2. F100.\nY10. ,C1.\nM30\n", ",R@1 ,C@2 "},
        {"a letter nothing reads", "hanuc.ctl", "G0 X10. E5.\nM30\n", "E@1 ", 0, 10.0},
        {"free text", "hanuc.ctl", "G0 X10.\nM22 at X50.\nM30\n", "", NC_ERROR_INVALID_CHARACTER, 10.0},
        {"free text in capitals", "hanuc.ctl", "G0 X10.\nM22 AT X50.\nM30\n", "", NC_ERROR_INVALID_CHARACTER, 10.0},
        {"free text after a capital", "hanuc.ctl", "G0 X10.\nNow to X50.\nM30\n", "", NC_ERROR_INVALID_CHARACTER, 10.0},
        {"SIEMENS L call", "siemens.ctl", "N10 G0 X10\nN20 L100\nN30 M30\n", "L100@2 "},
        {"SIEMENS R parameter", "siemens.ctl", "R1=5\nM30\n", "R1@1 "},
        {"SIEMENS contour elements (CR= is the arc radius)", "siemens.ctl",
         "G1 X10 F100 RND=2\nG2 X20 Y0 CR=5\nG1 X30 CHF=1\nG3 X40 Y0 AR=90\nM30\n", "RND@1 CHF@3 AR@4 "},
        {"SIEMENS frames", "siemens.ctl", "G0 X5\n$P_UIFR[1]=CTRANS(X,10)\nAROT Z45\nM30\n",
         "$P_UIFR@2 AROT@3 ", 0, 5.0},
        {"HEIDENHAIN Q parameter", "heidenhain.ctl", hh + "2 Q1 = 5\n3 L Z-Q1 F200\n4 END PGM T MM\n", "Q1@3 "},
        {"HEIDENHAIN Q parameter as a value", "heidenhain.ctl", hh + "2 L X+Q7 F200\n3 END PGM T MM\n", "Q7@3 "},
        {"HEIDENHAIN DL of a TOOL CALL", "heidenhain.ctl", "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 DL-1 DR+0\n"
         "2 END PGM T MM\n", "DL@2 "},
        {"HEIDENHAIN FUNCTION TCPM read as M128 (a guess said once), its reset as M129; other FUNCTION lines listed",
         "heidenhain.ctl",
         hh + "2 FUNCTION TCPM F TCP AXIS SPAT PATHCTRL AXIS\n3 FUNCTION RESET TCPM\n4 FUNCTION TCPM\n"
              "5 FUNCTION MODE MILL\n6 FUNCTION RESET DWELL\n7 L X+10 F200\n8 END PGM T MM\n",
         "FUNCTION TCPM@3 FUNCTION MODE@6 FUNCTION RESET@7 ", 0, 10.0},
        {"HEIDENHAIN contour elements", "heidenhain.ctl",
         hh + "2 APPR LCT X+0 Y+0 R5 RL\n3 CR X+10 Y+0 R+5 DR-\n4 CT X+20 Y+5\n5 RND R2\n6 CHF 1\n7 FL X+10\n"
              "8 DEP LCT X+0 Y+0 R5\n9 END PGM T MM\n",
         "APPR@3 CR@4 CT@5 RND@6 CHF@7 FL@8 DEP@9 "},
    };
    const std::string samples = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.construct);
        reset_everything();
        ctl_read_controller_file_at(samples + "/" + c.controller);
        trace_program(write("prog.nc", c.program));
        EXPECT_EQ(nc_error_code, c.error);
        EXPECT_EQ(listed(), c.said);
        if (!std::isnan(c.x)) { EXPECT_DOUBLE_EQ(move_end[0], c.x); }
    }
}

// SIEMENS: the letters of a name are never read as address words: the Y of CYCLE81 moved Y to 0,
// the G of GOTOF made the feed moves after it rapids, the F of CFC (and the F of IF) was a feed of 0,
// the O of OFFN dropped the rest of its block and the M of a label the words after the label. A
// keyword that is the block's first word takes the rest of the line as its arguments; later in a
// block it is passed over with its "(...)"; an assignment to a name is passed over with its value.
TEST_F(NcFiles, SiemensNameLettersAreNoWords)
{
    const std::string start = "N10 G90 G1 X20 Y20 Z10 F100\n";
    struct Case {
        const char* program;
        const char* said;
        double x, y, feed;
        int32_t kind;  // motion kind of the last block
        int32_t error = 0;
    } cases[] = {
        {"CYCLE81(10,0,2,-5,0)\nM30\n", "CYCLE81@2 ", 20, 20, 100, 1},
        // MCALL lists the cycle it would make modal: the holes after it are not drilled.
        {"MCALL CYCLE81(10,0,2,-5)\nX5\nMCALL\nM30\n", "MCALL@2 CYCLE81@2 ", 5, 20, 100, 1},
        {"N160 MCALL CYCLE83(50,0,2,-25,,-5,,3,0,0,1,0)\nN170 X5 Y6\nN180 MCALL\nM30\n", "MCALL@2 CYCLE83@2 ", 5, 6, 100, 1},
        {"TRANS X10 Y5\nM30\n", "TRANS@2 ", 20, 20, 100, 1},
        {"GOTOF LBL1\nX5\nLBL1:\nM30\n", "GOTOF@2 ", 5, 20, 100, 1},
        {"IF R1==5 GOTOF END\nX5\nM30\n", "IF@2 ", 5, 20, 100, 1},
        {"G1 X5 CFC\nM30\n", "CFC@2 ", 5, 20, 100, 1},
        {"G1 X10 Y10 OFFN=2 F50\nM30\n", "OFFN@2 ", 10, 10, 50, 1},
        {"G1 X5 MSG(\"X99 Y99\") Y7\nM30\n", "MSG@2 ", 5, 7, 100, 1},
        {"MARKE: G1 X5\nN30 LOOP_2: Y3\nM30\n", "", 5, 3, 100, 1},
        // The circles CIP and CT are not solved: a straight feed line to their end point, listed.
        {"CT X30 Y10\nM30\n", "CT@2 ", 30, 10, 100, 1},
        {"G2 X20 Y0 CR=10\nCIP X40 Y0 I1=30 J1=10\nX50\nM30\n", "CIP@3 ", 50, 0, 100, 1},
        {"G2 X20 Y0 J-10 TURN=1\nM30\n", "TURN@2 ", 20, 0, 100, 2},
        {"G1 X5 U2 Y6 C=3\nM30\n", "U@2 C@2 ", 5, 6, 100, 1},
        // A lower-case address letter is refused at its letter, as in the other dialects; a name in
        // lower case is a name.
        {"g1 x5\nM30\n", "", 20, 20, 100, 1, NC_ERROR_INVALID_CHARACTER},
        {"G1 X5 cfc\nM30\n", "CFC@2 ", 5, 20, 100, 1},
    };
    const std::string samples = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        reset_everything();
        ctl_read_controller_file_at(samples + "/siemens.ctl");
        trace_program(write("prog.mpf", start + c.program));
        EXPECT_EQ(nc_error_code, c.error);
        EXPECT_EQ(listed(), c.said);
        EXPECT_DOUBLE_EQ(move_end[0], c.x);
        EXPECT_DOUBLE_EQ(move_end[1], c.y);
        EXPECT_DOUBLE_EQ(programmed_feed, c.feed);
        EXPECT_EQ(motion_kind, c.kind);
    }
}

// SIEMENS G153, the retract CAM posts write before a tool change and the end, is a machine
// coordinate block as SUPA is: Z0 is the machine's Z 0 (program Z 200 under G54 Z -200), no plunge
// to the part's top.
TEST_F(NcFiles, SiemensG153RetractsInMachineCoordinatesAsSupa)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    for (const char* retract : {"G0 G153 Z0 D0", "G153 G0 Z0", "G0 SUPA Z0 D0"}) {
        SCOPED_TRACE(retract);
        reset_everything();
        ctl_read_controller_file_at(samples + "/siemens.ctl");
        trace_program(write("prog.mpf", std::string("G54 G90 G0 X20 Y20 Z10\n") + retract + "\nM30\n"));
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(listed(), "");
        EXPECT_DOUBLE_EQ(move_end[2], 200.0);
    }
}

// HEIDENHAIN: the letters of a keyword that is not read are never read as words (the T of APPR LT or
// of FAUTO was a call of tool 0 that ended the cutting, the N of FN a sequence number after an F0),
// feed keywords are read as the control reads them or listed, and a decimal comma is refused at the
// comma. Each case holds the trace line of the block that shows it.
TEST_F(NcFiles, HeidenhainKeywordLettersAreNoWords)
{
    const std::string hh = "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000\n2 L X-20 Y-20 Z+5 R0 FMAX\n3 L Z-5 F100\n";
    struct Case {
        const char* construct;
        std::string program;
        const char* said;     // code@first line, in the order met
        const char* block;    // a line of the trace
        int32_t error = 0;    // nc_error_code at the end
        int32_t tool = 1;     // the tool called last
    } cases[] = {
        {"APPR LT runs straight to its end point", hh + "4 APPR LT X+10 Y+0 LEN20 F200\n5 L Y+14\n6 END PGM T MM\n",
         "APPR@5 ", "5 G1 M-1 X10.0000 Y0.0000 Z-5.0000 A0.0000 B0.0000 F200.000 E0"},
        {"DEP LT moves nowhere", hh + "4 L X+10 Y+0\n5 DEP LT LEN20 F300\n6 L Z+5 R0 FMAX\n7 END PGM T MM\n",
         "DEP@6 ", "6 G1 M-1 X10.0000 Y0.0000 Z-5.0000 A0.0000 B0.0000 F300.000 E0"},
        {"APPR CT: its angle word is no pole", hh + "4 APPR CT X+10 Y+0 CCA90 R+5 F200\n5 END PGM T MM\n",
         "APPR@5 ", "5 G1 M-1 X10.0000 Y0.0000 Z-5.0000 A0.0000 B0.0000 F200.000 E0"},
        {"CR: its direction is no D word", hh + "4 CR X+10 Y+0 R+5 DR- F200\n5 L X+20\n6 END PGM T MM\n", "CR@5 ",
         "6 G1 M-1 X20.0000 Y0.0000 Z-5.0000 A0.0000 B0.0000 F200.000 E0"},
        {"FAUTO is the feed of the TOOL CALL",
         "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 F150\n2 L X+0 Y+0 Z+5 R0 FMAX\n3 L Z-1 F40\n4 L X+10 FAUTO\n"
         "5 END PGM T MM\n",
         "", "5 G1 M-1 X10.0000 Y0.0000 Z-1.0000 A0.0000 B0.0000 F150.000 E0"},
        {"the F of a TOOL CALL is the feed in force",
         "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 F150\n2 L X+0 Y+0 Z+5 R0 FMAX\n3 L Z-1\n4 END PGM T MM\n", "",
         "4 G1 M-1 X0.0000 Y0.0000 Z-1.0000 A0.0000 B0.0000 F150.000 E0"},
        {"FAUTO without a TOOL CALL feed is listed and keeps the feed",
         "L X+0 Y+0 Z+2 FMAX\nL Z-0.2 FAUTO\nL X+5 F200\nL Z-0.2 FAUTO\nL Y+5\n", "FAUTO@2 ",
         "5 G1 M-1 X5.0000 Y5.0000 Z-0.2000 A0.0000 B0.0000 F200.000 E0", 0, -1},
        {"feed per tooth of a TOOL CALL is listed",
         "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 FZ0.05\n2 L X+0 Y+0 Z+5 R0 FMAX\n3 L Z-1 F40\n4 END PGM T MM\n",
         "FZ@2 ", "4 G1 M-1 X0.0000 Y0.0000 Z-1.0000 A0.0000 B0.0000 F40.000 E0"},
        {"feed per tooth is listed and moves no Z", hh + "4 L X+10 FZ0.05\n5 END PGM T MM\n", "FZ@5 ",
         "5 G1 M-1 X10.0000 Y-20.0000 Z-5.0000 A0.0000 B0.0000 F100.000 E0"},
        {"an incremental rotary word is listed and sets no pole", hh + "4 L X+10 IC+90\n5 END PGM T MM\n", "IC@5 ",
         "5 G1 M-1 X10.0000 Y-20.0000 Z-5.0000 A0.0000 B0.0000 F100.000 E0"},
        {"an FK element moves nothing; its feed and compensation are read",
         hh + "4 FL IX+10 Y+20 AN+30 RL F250\n5 FCT DR- R15 CCX+20 CCY+30\n6 L X+10\n7 END PGM T MM\n", "FL@5 FCT@6 ",
         "5 G0 M-1 X-20.0000 Y-20.0000 Z-5.0000 A0.0000 B0.0000 F250.000 E0"},
        {"FN is listed and its letters set no feed", hh + "4 FN 0: Q1 = +5\n5 L X+10\n6 END PGM T MM\n", "FN@5 ",
         "6 G1 M-1 X10.0000 Y-20.0000 Z-5.0000 A0.0000 B0.0000 F100.000 E0"},
        {"a touch probe cycle and its parameter lines are one listed block",
         hh + "4 TCH PROBE 584 VT-LAENGD, VT-RADIE ~\n    Q350=-2 ;MEASURE ~\n    Q351=+1 ;TYPE\n5 L X+10\n"
              "6 END PGM T MM\n",
         "TCH PROBE@5 ", "8 G1 M-1 X10.0000 Y-20.0000 Z-5.0000 A0.0000 B0.0000 F100.000 E0"},
        {"the call of a cycle not read runs nothing, not the drilling cycle before it",
         hh + "4 L Z+5 FMAX\n5 CYCL DEF 200 BOHREN ~\n  Q200=+2 ~\n  Q201=-10 ~\n  Q206=+50 ~\n  Q202=+5 ~\n"
              "  Q203=+0 ~\n  Q204=+20\n6 CYCL DEF 251 TASCHE ~\n  Q215=+0 ~\n  Q201=-5\n"
              "7 L X+30 Y+50 R0 FMAX M99\n8 L X+40 R0 FMAX M99\n9 END PGM T MM\n",
         "CYCL DEF 251@13 call of CYCL DEF 251@16 ", "16 G1 M0 X30.0000 Y50.0000 Z5.0000 A0.0000 B0.0000 F100.000 E0"},
        {"a decimal comma of a TOOL CALL is refused", "TOOL CALL 1 Z S3000 DL+0,1\nL X+0 Y+0 Z+2 FMAX\n", "",
         "1 G0 M-1 X0.0000 Y0.0000 Z0.0000 A0.0000 B0.0000 F0.000 E4", NC_ERROR_INVALID_CHARACTER, -1},
        {"a decimal comma is refused at the comma", "L X+0 Y+0 Z+2 FMAX\nL X1,5 Y0.5 FMAX\n", "",
         "2 G0 M-1 X0.0000 Y0.0000 Z2.0000 A0.0000 B0.0000 F0.000 E4", NC_ERROR_INVALID_CHARACTER, -1},
    };
    const std::string samples = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.construct);
        reset_everything();
        ctl_read_controller_file_at(samples + "/heidenhain.ctl");
        const std::string trace = trace_program(write("prog.h", c.program));
        EXPECT_EQ(nc_error_code, c.error);
        EXPECT_EQ(listed(), c.said);
        EXPECT_NE(trace.find(std::string(c.block) + "\n"), std::string::npos) << trace;
        EXPECT_EQ(block_tool_number, c.tool);
        EXPECT_EQ(canned_cycle_code, NC_NO_CYCLE);  // no cycle called
    }
    EXPECT_EQ(error_column, 5);  // the comma of the last case
}

// HEIDENHAIN: the words of a TOOL CALL or a PLANE SPATIAL end at the remark (";"): an SPC, SEQ, DL or
// S written in the remark is text, never a value of the block.
TEST_F(NcFiles, HeidenhainListValuesEndAtTheRemark)
{
    reset_everything();
    ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/heidenhain.ctl");
    const std::string trace = trace_program(
        write("prog.h", "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 ; DL+5 S9000\n"
                        "2 PLANE SPATIAL SPA+0 SPB+10 ; SPC+45 SEQ-\n3 END PGM T MM\n"));
    EXPECT_EQ(nc_error_code, 0) << trace;
    EXPECT_EQ(tool_length_delta, 0.0);
    EXPECT_EQ(spindle_speed_word, 1000);
    EXPECT_EQ(tilted_plane_angles[1], 10.0);
    EXPECT_EQ(tilted_plane_angles[2], 0.0);
    EXPECT_EQ(rotary_direction_restriction, 0);
}

// OSP: a capital run is a keyword (CALL, RTS, GOTO, NCYL, IF) only as a whole word. One that only
// begins like one (CALLBACK, RTSX, GOTOS, drawn from a seed) is listed by its name as not read, and
// the rest of its block is read: the move to X90 Y40 is made, nothing is called, returned or jumped.
TEST_F(NcFiles, OspCapitalRunsAreKeywordsOnlyAsWholeWords)
{
    std::mt19937 rng(5107);
    const char* keywords[] = {"CALL", "RTS", "GOTO", "NCYL", "IF"};
    ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/osp.ctl");
    for (int32_t round = 0; round < 60; ++round) {
        std::string word = keywords[round % 5];
        const int32_t extra = std::uniform_int_distribution<int32_t>(1, 4)(rng);
        for (int32_t k = 0; k < extra; ++k) {
            const int32_t c = std::uniform_int_distribution<int32_t>(0, 35)(rng);
            word += k == 0 || c < 26 ? char('A' + c % 26) : char('0' + c - 26);
        }
        SCOPED_TRACE(word);
        const std::string trace =
            trace_program(write("prog.min", "G0 X10. Y30.\nX90. " + word + " Y40.\nX10. Y30.\nM02\n"));
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(listed(), word + "@2 ");
        EXPECT_NE(trace.find("2 G0 M-1 X90.0000 Y40.0000"), std::string::npos) << trace;
        EXPECT_NE(trace.find("3 G0 M-1 X10.0000 Y30.0000"), std::string::npos) << trace;
    }
}

}  // namespace codes_not_read_test
