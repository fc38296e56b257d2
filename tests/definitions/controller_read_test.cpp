/*
 * Checks how the text of a controller file ends up in the global settings. A test writes key lines
 * through the fixture's load(), or points controller_file_path at a sample, and
 * ctl_read_controller_file() parses them; the globals are then compared directly. A read puts most
 * settings back to their defaults first, so several loads in one test stay independent of each
 * other, and values that survive a read have assertions of their own. Lines that cannot be used
 * are collected in controller_read_warnings, so its size tells how many were turned down.
 */
#include <cstring>

#include "controller_test_util.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "run/modal_state.h"
#include "run/program_index.h"

namespace controller_read_test {

using ctltest::ControllerFiles;
namespace fs = std::filesystem;

TEST_F(ControllerFiles, SampleFileLoadsCompletely)
{
    // The sample is read in place, so the path is set by hand; load() would write a new file into
    // the temporary folder instead.
    controller_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/hanuc.ctl";
    ctl_read_controller_file();
    ASSERT_EQ(controller_file_loaded, 1);
    EXPECT_TRUE(controller_read_warnings.empty());
    // The name is built from its stored length and not up to a terminator, so length and
    // characters are checked together.
    EXPECT_EQ(std::string(controller_name, size_t(controller_name_length)), "HANUC MC");
    EXPECT_EQ(controller_dialect, 0);
    EXPECT_EQ(length_unit_divisor, 1000);
    EXPECT_EQ(g10_mode, 3);
    EXPECT_EQ(block_stop_mode, 1);
    EXPECT_EQ(stop_string_count, 3);
    EXPECT_STREQ(stop_strings[2], "M06");
    EXPECT_EQ(std::string(lathe_on_codes[0].text, size_t(lathe_on_codes[0].length)), "M61");
    EXPECT_EQ(std::string(cut_off_code.text, size_t(cut_off_code.length)), "M150");
    EXPECT_EQ(cut_enabled_default, 1);
    EXPECT_EQ(rotary_axis_letters[0], 'A');
    EXPECT_EQ(rotary_axis_letters[1], 'C');
    EXPECT_EQ(rotary_range_set[0], 1);
    EXPECT_EQ(rotary_ranges[0][0], -120.0);
    EXPECT_EQ(rotary_ranges[0][1], 30.0);
    EXPECT_EQ(rotary_stroke_flags[1], 1);
    EXPECT_EQ(plane_code_xy, 17);
    EXPECT_EQ(plane_code_zx, 18);
    EXPECT_EQ(plane_code_yz, 19);
    EXPECT_EQ(wait_m_code_count, 1);
    EXPECT_STREQ(wait_file_names[0], "hanuc_wait.txt");
    EXPECT_FLOAT_EQ(radius_wear_offsets[2], -0.01f);
    EXPECT_FLOAT_EQ(length_offsets[2], 0.0f);
    EXPECT_FLOAT_EQ(feed_memory[2], 300.0f);
    EXPECT_EQ(cycle_clearances[14], 1.0);  // G84
    EXPECT_EQ(work_offsets[7].v[2], -600.0);
    EXPECT_EQ(reference_point_set[1], 1);
    // G54 is selected after a read: EXOFS (0) plus G54.
    EXPECT_EQ(work_offset_index, 1);
    EXPECT_EQ(active_work_offset.v[0], -50.0);
    EXPECT_EQ(active_work_offset.v[2], -200.0);
    EXPECT_EQ(axis_label_table[3][1], 'A');
    EXPECT_EQ(coordinate_axes_dirty, 1);
}

TEST_F(ControllerFiles, MissingFileRestoresDefaultsAndDerivedCodes)
{
    // Axis letters, dialect, one D offset and the unit are first moved off their defaults. Without
    // this step the checks below would also pass if the failed read left everything alone.
    load("X-CODE Z\nZ-CODE X\nPRODUCT=OSP\nMEMORY D05= 3\nUNIT=1/10000\n");
    // With the X and Z letters swapped, the XY plane is labelled Z-Y. That is the YZ plane, code
    // 19, taken in the opposite order, hence the minus sign.
    ASSERT_EQ(plane_code_xy, -19);
    controller_file_path = (dir / "absent.ctl").string();
    ctl_read_controller_file();
    // A missing file gives -1 where a loaded one gives 1, but the defaults are applied all the
    // same and the plane codes are derived again from the default letters.
    EXPECT_EQ(controller_file_loaded, -1);
    EXPECT_EQ(dialect_osp, 0);
    EXPECT_EQ(length_unit_divisor, 1000);
    EXPECT_EQ(radius_offsets[5], 0.0f);
    EXPECT_EQ(machine_axis_letters[0], 'X');
    EXPECT_EQ(plane_code_xy, 17);
    EXPECT_EQ(plane_code_zx, 18);
    EXPECT_EQ(plane_code_yz, 19);
    // Axis indexes count X, Y, Z from 0, so 2 is Z, the normal of the XY plane.
    EXPECT_EQ(xy_plane_normal_axis, 2);
    EXPECT_EQ(tool_length_axis, 2);
}

TEST_F(ControllerFiles, UnitForms)
{
    struct Case {
        const char* text;
        int32_t length, scale, angle;
        // Half a length unit for the two finer steps: 0.5 / 10000 = 0.00005 and 0.5 / 1000 =
        // 0.0005. A divisor of 100 does not give 0.005 but stays at 0.0005.
        double min_move;
    } cases[] = {
        {"unit=1/10000\n", 10000, 1000, 1000, 0.00005},
        {"UNIT = 0.01\n", 100, 1000, 1000, 0.0005},
        {"UNIT=.001\n", 1000, 1000, 1000, 0.0005},
        {"UNIT=1/100\n", 100, 1000, 1000, 0.0005},
        {"UNIT=1/3\n", 1000, 1000, 1000, 0.0005},                 // no listed form: unchanged
        {"UNIT(SCALE)=1/10000\n", 1000, 1000, 1000, 0.0005},      // "1/1000" matches as a prefix
        {"UNIT(SCALE)=.00001\n", 1000, 100000, 1000, 0.0005},
        {"UNIT(DEG)=1/100000\n", 1000, 1000, 100000, 0.0005},
        {"UNIT(DEG)=0.001\nUNIT(SCALE)=0.00001\n", 1000, 100000, 1000, 0.0005},
    };
    for (const Case& c : cases) {
        // Each row starts from the defaults and not from the row before it: UNIT=1/100 leaves 100,
        // yet the following UNIT=1/3, which matches no form, ends at 1000.
        load(c.text);
        EXPECT_EQ(length_unit_divisor, c.length) << c.text;
        EXPECT_EQ(scale_unit_divisor, c.scale) << c.text;
        EXPECT_EQ(angle_unit_divisor, c.angle) << c.text;
        EXPECT_EQ(min_move_length, c.min_move) << c.text;
    }
}

// Lower case words and spaces around the equals sign are accepted. A line starting with a
// semicolon is passed over, so its YES leaves the default 0 instead of giving 1.
TEST_F(ControllerFiles, DecimalPointWords)
{
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {
        {"DECIMAL POINT=NOT USED\n", 0}, {"DECIMAL POINT=ON\n", 2},  {"DECIMAL POINT=normal\n", 3},
        {"DECIMAL POINT=YES\n", 1},      {"DECIMAL POINT = NO\n", 0}, {"; DECIMAL POINT=YES\n", 0},
    };
    for (const Case& c : cases) {
        load(c.text);
        EXPECT_EQ(decimal_point_default, c.want) << c.text;
    }
}

TEST_F(ControllerFiles, ReplaceRulesAndQuoting)
{
    load("REPLACE \"G05.1\" \"G00\"\n"
         "REPLACE '#' 'X'\n"
         "REPLACE 'A' \"B\"\n"   // replacement must use the pattern's quote: no rule
         "REPLACE \"M30\" \"\"\n"  // empty replacement
         "REPLACE \"\" \"x\"\n"    // empty pattern: no rule
         "REPLACE \"Q\n"           // no closing quote
         "REPLACE TYPE 2\n");
    // The rules come from the G05.1, # and M30 lines. An empty replacement is valid and deletes
    // the pattern's text, while an empty pattern is not.
    ASSERT_EQ(replace_rule_count, 3);
    // REPLACE TYPE 2 is a key of its own and adds no rule; the stored value after it is 1.
    EXPECT_EQ(replace_type, 1);
    EXPECT_EQ(std::string(replace_rules[0].pattern, size_t(replace_rules[0].pattern_length)), "G05.1");
    EXPECT_EQ(std::string(replace_rules[0].replacement, size_t(replace_rules[0].replacement_length)), "G00");
    EXPECT_EQ(std::string(replace_rules[1].pattern, 1), "#");
    EXPECT_EQ(replace_rules[2].replacement_length, 0);
    EXPECT_EQ(replace_rules[2].replacement[0], '\0');

    std::string many;
    for (int i = 0; i < 1003; ++i) many += "REPLACE \"P" + std::to_string(i) + "\" \"R\"\n";
    // The message count runs on across reads, and the load above may have added to it, so only the
    // difference is compared.
    const int before = plat_message_count();
    load(many);
    EXPECT_EQ(replace_rule_count, 1000);
    // The table holds 1000 rules, so 1003 - 1000 = 3 lines are turned down, each with its own
    // warning.
    EXPECT_EQ(controller_read_warnings.size(), 3u);
    EXPECT_EQ(plat_message_count(), before + 1);  // one message for the whole read
}

TEST_F(ControllerFiles, ProductLinesAccumulate)
{
    load("PRODUCT=MAZAK\nPRODUCT=SIEMENS\n PRODUCT=OSP\n");
    EXPECT_EQ(dialect_mazak, 1);
    EXPECT_EQ(dialect_siemens, 1);
    // The third line begins with a space, so its key is not recognised and OSP stays off. The two
    // flags before it are both set, since a later PRODUCT line does not clear an earlier one.
    EXPECT_EQ(dialect_osp, 0);
    EXPECT_EQ(controller_dialect, 0);
    EXPECT_EQ(work_offset_index, 1);

    load("PRODUCT=OSP\nRUN TYPE=MEMORY\n");
    EXPECT_EQ(controller_dialect, 1);
    // OSP begins with no work offset selected, so the index is 0 where the load above gave 1 for
    // G54.
    EXPECT_EQ(work_offset_index, 0);
    EXPECT_EQ(work_offset_index_at_start, 0);
    EXPECT_NE(subprogram_index.numbers, nullptr);
    EXPECT_NE(subprogram_index.osp_names, nullptr);

    // The dialect wins over the two lines that follow it: the end of record character becomes a
    // space in spite of EOR=%, and DECIMAL POINT=NO, which alone gives 0, ends at 3.
    load("PRODUCT=HEIDENHAIN\nEOR=%\nDECIMAL POINT=NO\n");
    EXPECT_EQ(controller_dialect, 11);
    EXPECT_EQ(end_of_record_char, ' ');
    EXPECT_EQ(decimal_point_default, 3);
    EXPECT_EQ(subprogram_index.numbers, nullptr);  // freed by the new read

    // Without the HEIDENHAIN line the same character is taken, which shows that the space above
    // came from the dialect.
    load("EOR = %\n");
    EXPECT_EQ(end_of_record_char, '%');
}

TEST_F(ControllerFiles, CutAndLatheCodes)
{
    // The number after LATHE picks the entry, counted from 1, and a key without a number means the
    // first. The code may follow the key after a space as well as after an equals sign.
    load("CUT ON CODE=M200\nLATHE2 OFF CODE M52\nLATHE ON CODE=M51\n");
    // A cut-on code without a cut-off code makes cutting start switched off. When the file names
    // both, as in the next load, the start state is 1.
    EXPECT_EQ(cut_enabled, 0);
    EXPECT_EQ(cut_enabled_default, 0);
    EXPECT_EQ(std::string(cut_on_code.text, size_t(cut_on_code.length)), "M200");
    EXPECT_EQ(std::string(lathe_off_codes[1].text, size_t(lathe_off_codes[1].length)), "M52");
    EXPECT_EQ(std::string(lathe_on_codes[0].text, size_t(lathe_on_codes[0].length)), "M51");

    load("CUT OFF CODE=M201\nCUT ON CODE=M200\n");
    EXPECT_EQ(cut_enabled_default, 1);
    load("CUT ON CODE=\n");
    // A key with nothing after it stores no code, and so does not switch the start state to 0 as a
    // real cut-on code would.
    EXPECT_EQ(cut_on_code.length, 0);
    EXPECT_EQ(cut_enabled_default, 1);

    // A code longer than 20 characters does not fit: skipped and reported.
    load("CUT ON CODE=M123456789012345678901\nLATHE3 ON CODE=M1\nLATHE1 CODE=M1\n");
    EXPECT_EQ(cut_on_code.length, 0);
    EXPECT_EQ(cut_enabled_default, 1);
    // One warning for each line: the code of 22 characters, the LATHE number 3, and the LATHE1 key
    // with neither ON nor OFF.
    EXPECT_EQ(controller_read_warnings.size(), 3u);
}

TEST_F(ControllerFiles, CycleKeys)
{
    // Lines take effect in file order. CYCLE(D) replaces the 0.3 of G73_D, and G83_D, standing
    // after it, replaces the 0.7 for G83 only.
    load("G73 CLEARANCE=2\nG73_D=0.3\nG89 CLEARANCE 1.5\nCYCLE(D)=0.7\nG83_D=0.9\nG7X CLEARANCE=4\n");
    // Clearances are indexed by G number minus 70, so G73 is entry 3 and G89 is entry 19.
    EXPECT_EQ(cycle_clearances[3], 2.0);
    EXPECT_EQ(cycle_clearances[19], 1.5);
    EXPECT_EQ(g73_retract_amount, 0.7);  // CYCLE(D) after G73_D sets both
    EXPECT_EQ(g83_clearance_amount, 0.9);
    // The warning belongs to G7X, where no G number can be read.
    EXPECT_EQ(controller_read_warnings.size(), 1u);
}

// Swept across the cut of an over-long line, a number is the one written while it fits, else none
// (as a key with no number): never the digits before the cut. A cut line is named, one that only
// ends at the cut is not.
TEST_F(ControllerFiles, ANumberTheCutOfALongLineSplitsIsNotRead)
{
    // A key without a number gives the reference value that a split number must also give.
    load("G73 CLEARANCE=\n");
    const double none = cycle_clearances[3];
    const std::string head = "G73 CLEARANCE=";
    // A number with a point and an exponent has many shorter beginnings that look valid, such as
    // 2.7, so a reader that kept the digits before the cut would be caught.
    const std::string number = "2.75e0";
    // Starts run from 1016 to 1024. At 1016 the line is exactly 1023 characters and nothing is
    // cut; at 1017 the number fits and only the trailing space is lost; from 1018 the number is
    // split, and from 1023 it lies wholly beyond the cut.
    for (size_t start = 1023 - number.size() - 1; start <= 1024; ++start) {
        SCOPED_TRACE(start);
        // The padding puts the first character of the number at index start of the line.
        const std::string line = head + std::string(start - head.size(), ' ') + number;
        load(line + " \nG89 CLEARANCE 1.5\n");
        const bool fits = start + number.size() <= 1023;
        EXPECT_EQ(cycle_clearances[3], fits ? 2.75 : none);
        // The line after the long one must still be read as usual, so the cut may not swallow its
        // beginning.
        EXPECT_EQ(cycle_clearances[19], 1.5);
        const bool cut = start + number.size() + 1 > 1023;
        ASSERT_EQ(controller_read_warnings.size(), cut ? 1u : 0u);
        if (cut) {
            EXPECT_NE(controller_read_warnings[0].find("line 1: longer than 1023"), std::string::npos);
        }
    }
}

TEST_F(ControllerFiles, BlockSkipSwitches)
{
    // A 0 stands for switch 1, while 3 stands for switch 3; entry 0 is never set by it.
    load("OPTIONAL BLOCK SKIP=0,3\n");
    EXPECT_EQ(optional_block_skip_switches[1], 1);
    EXPECT_EQ(optional_block_skip_switches[3], 1);
    EXPECT_EQ(optional_block_skip_switches[0], 0);
    EXPECT_EQ(optional_block_skip_active, 1);

    load("OPTIONAL BLOCK SKIP=12,9,\n");
    EXPECT_EQ(optional_block_skip_switches[9], 1);
    // The 12 is out of range and gives the warning, but the 9 after it in the same list is still
    // taken.
    EXPECT_EQ(controller_read_warnings.size(), 1u);
    EXPECT_EQ(optional_block_skip_switches[1], 0);  // the trailing comma adds nothing

    // An empty file is a valid read and clears the switches left by the load before.
    load("");
    EXPECT_EQ(optional_block_skip_active, 0);
    load("OPTIONAL BLOCK SKIP\n");  // a bare key: the missing number reads 0, that is switch 1
    EXPECT_EQ(optional_block_skip_switches[1], 1);
    EXPECT_EQ(optional_block_skip_active, 1);
}

TEST_F(ControllerFiles, StopWordsAreBounded)
{
    // Commas, tabs and spaces all separate words. The word of 13 characters is dropped whole, so
    // M02 moves up to entry 2.
    std::string text = "STOP CHARACTER= M00,M01\tTOOLONGWORD12 M02\n";
    for (int i = 0; i < 3; ++i) text += "STOP CHARACTER=A1 A2 A3 A4 A5 A6 A7\n";
    text += "STOP CHARACTER M99\n";
    load(text);
    EXPECT_EQ(stop_string_count, 20);
    EXPECT_STREQ(stop_strings[0], "M00");
    EXPECT_STREQ(stop_strings[2], "M02");
    EXPECT_STREQ(stop_strings[19], "A3");
    // The long word, the four words beyond 20 and the line without "=" are reported.
    EXPECT_EQ(controller_read_warnings.size(), 6u);
}

TEST_F(ControllerFiles, WaitFilesAreBoundedAndOnlyPlainNamesDeleted)
{
    fs::create_directories(dir / "ctl" / "sub");
    // This folder has to exist for x/../../v.txt to reach the real v.txt. Otherwise a delete could
    // fail on the path alone, and the file's survival would prove nothing.
    fs::create_directories(dir / "ctl" / "x");
    write("ctl/wait1.txt", "x");
    write("v.txt", "keep me");
    write("ctl/sub/w.txt", "keep me too");
    // A name belongs to the code before it, and a code without a name gets "waitfile". The
    // controller file is placed in ctl because wait files are looked for beside it.
    load("WAIT M-CODE=100, wait1.txt, 101,102,x/../../v.txt,103,sub/w.txt,104,a_much_too_long_name.txt\n",
         "ctl/test.ctl");
    ASSERT_EQ(wait_m_code_count, 5);
    EXPECT_EQ(wait_m_codes[0], 100);
    EXPECT_EQ(wait_m_codes[4], 104);
    EXPECT_STREQ(wait_file_names[0], "wait1.txt");
    EXPECT_STREQ(wait_file_names[1], "waitfile");
    EXPECT_STREQ(wait_file_names[2], "x/../../v.txt");
    EXPECT_STREQ(wait_file_names[4], "waitfile");  // the long name was skipped
    // Reading the controller file removes an old wait file, but only when the name has no folder
    // part; the two files below must survive.
    EXPECT_FALSE(fs::exists(dir / "ctl" / "wait1.txt"));
    EXPECT_TRUE(fs::exists(dir / "v.txt"));
    EXPECT_TRUE(fs::exists(dir / "ctl" / "sub" / "w.txt"));
    // The warnings are for the two names with a folder part, which are stored but not deleted, and
    // for the name that is too long.
    EXPECT_EQ(controller_read_warnings.size(), 3u);

    std::string many = "WAIT M-CODE=x.txt";
    // The codes run from 200 to 217, so with sixteen entries the last one kept is 200 + 15 = 215.
    for (int i = 0; i < 18; ++i) many += "," + std::to_string(200 + i);
    load(many + "\n");
    EXPECT_EQ(wait_m_code_count, 16);
    EXPECT_EQ(wait_m_codes[15], 215);
    EXPECT_EQ(controller_read_warnings.size(), 3u);  // a name before any code, two codes too many
}

TEST_F(ControllerFiles, GeneralKeys)
{
    load("NAME(MAX20)=Line 5 Mill\n"
         "NAME COLOR=0,0,255,10,20,30\n"
         "INITIAL PLANE=ZX\n"
         "RETURN LEVEL=G99\n"
         "G00MODE=ASYNC2\n"
         "TOOL OFFSET MEMORY=A\n"
         "SCALE EFFECT(Y)=OFF\n"
         "SCALE(Z)=2.5\n"
         "SPINDLE CONTROL=s\n"
         "VIEW CENTER=1,2,3\n"
         "NO60_BIT2=1\n"
         "CHECK RADIUS OFFSET= STOP+OPEN\n"
         "CHECK CHAR=\"#[]\"\n"
         "TOOL CENTER CONTROL=TYPE2\n"
         "TCL COORDINATE=TABLE\n"
         "ROTARY1 DIRECTION=REVERSE\n"
         "INC-X CHAR=U\n"
         "INC-K CHAR=k\n"
         "CONCAVE-ARC FEED=KEEP\n"
         "FEEDRATE=AUTO2\n"
         "WARNING LEVEL=0\n"
         "AUTO LENGTH POSITION=F-CENTER\n"
         "R-TOLERANCE=0.02\n");
    EXPECT_EQ(std::string(controller_name, size_t(controller_name_length)), "Line 5 Mill");
    // The six numbers are two colours: the first three for the text, the last three for the
    // background.
    EXPECT_EQ(controller_name_colour[2], 255);
    EXPECT_EQ(controller_name_background[0], 10);
    EXPECT_EQ(initial_plane, 18);
    EXPECT_EQ(active_plane, 18);
    EXPECT_EQ(return_level_default, 0);
    EXPECT_EQ(rapid_traverse_mode, 2);  // G00MODE=ASYNC2: per-axis time profile
    // This comes from TOOL OFFSET MEMORY=A; without such a line the value is 3, as the next load
    // shows.
    EXPECT_EQ(g10_mode, 1);
    EXPECT_EQ(scale_axis_flags[0], 1);
    EXPECT_EQ(scale_axis_flags[1], 0);
    EXPECT_EQ(scale_factors[2], 2.5);
    // The one letter both switches the control on and is stored in the case in which it was
    // written.
    EXPECT_EQ(spindle_control_enabled, 1);
    EXPECT_EQ(spindle_control_letter, 's');
    EXPECT_EQ(view_center_set, 1);
    EXPECT_EQ(view_center[2], 3.0);
    EXPECT_EQ(no60_bit2, 1);
    // STOP and OPEN are joined by a plus sign, and each sets its own variable.
    EXPECT_EQ(radius_offset_stop, 1);
    EXPECT_EQ(radius_offset_log_mode, 2);
    EXPECT_EQ(radius_offset_check, 1);
    EXPECT_STREQ(check_chars, "#[]");
    // The quotes are delimiters and are not counted.
    EXPECT_EQ(check_char_count, 3);
    EXPECT_EQ(tcp_mode_default, 2);
    EXPECT_EQ(tcl_coordinate_mode, 0);
    EXPECT_EQ(rotary_axis_signs[0], -1);
    EXPECT_EQ(incremental_axis_letters[0], 'U');
    EXPECT_EQ(incremental_axis_letters[7], 'k');
    EXPECT_EQ(concave_arc_feed_adjust, 0);
    EXPECT_EQ(feedrate_mode, 3);
    EXPECT_EQ(warnings_enabled, 0);
    EXPECT_EQ(auto_length_position, 2);
    EXPECT_FLOAT_EQ(r_tolerance, 0.02f);

    // Values a read keeps: R-TOLERANCE, VIEW CENTER values (not their flag).
    load("TYPE=LATHE\n");
    EXPECT_FLOAT_EQ(r_tolerance, 0.02f);
    EXPECT_EQ(view_center_set, 0);
    EXPECT_EQ(view_center[2], 3.0);
    // Without a CHECK CHAR line the pointer is null and not an empty string, so code that uses it
    // has to test it first.
    EXPECT_EQ(check_chars, nullptr);
    EXPECT_EQ(lathe_type, 1);
    EXPECT_EQ(lathe_mode, 1);
    EXPECT_EQ(initial_plane, 18);
    EXPECT_EQ(g10_mode, 3);
    // A milling controller read after it does not keep the lathe's diameter programming (a MAZAK
    // program would run its X halved).
    load("PRODUCT=MAZAK\n");
    EXPECT_EQ(lathe_type, 0);
    EXPECT_EQ(lathe_mode, 0);
}

TEST_F(ControllerFiles, ToolLengthAxisFollowsLengthOffsetType)
{
    load("INITIAL PLANE=ZX\nLENGTH OFFSET TYPE=FANUC-B\n");
    // The normal of the ZX plane is Y, index 1. FANUC-B takes the tool length axis from the plane,
    // while FANUC-C leaves it on Z, index 2, whatever the plane.
    EXPECT_EQ(plane_normal_axis, 1);
    EXPECT_EQ(tool_length_axis, 1);
    load("INITIAL PLANE=ZX\nLENGTH OFFSET TYPE=FANUC-C\n");
    EXPECT_EQ(tool_length_axis, 2);
}

TEST_F(ControllerFiles, OverlongLinesAreReadOnce)
{
    // The rest of a line beyond 1023 characters is not taken as a line of its own.
    std::string text = "REM " + std::string(1019, 'x') + "UNIT=1/10000\nG10MODE=FANUC-A\n";
    // "REM " and 1019 fillers make exactly 1023 characters, so the UNIT text starts right at the
    // cut. Taken as a new line it would set the divisor to 10000.
    load(text);
    EXPECT_EQ(length_unit_divisor, 1000);
    EXPECT_EQ(g10_mode, 1);
}

TEST_F(ControllerFiles, DialectSamplesLoad)
{
    struct Case {
        const char* name;
        int32_t dialect;
        char rotary1;
    } cases[] = {{"osp.ctl", 1, 'B'}, {"heidenhain.ctl", 11, 'A'}};
    for (const Case& c : cases) {
        controller_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/" + c.name;
        ctl_read_controller_file();
        ASSERT_EQ(controller_file_loaded, 1) << c.name;
        EXPECT_TRUE(controller_read_warnings.empty()) << c.name;
        EXPECT_EQ(controller_dialect, c.dialect) << c.name;
        EXPECT_EQ(rotary_axis_letters[0], c.rotary1) << c.name;
        EXPECT_EQ(plane_code_xy, 17) << c.name;
    }
    // OSP: no work offset selected at the start, WK1 holds the first offset.
    controller_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/osp.ctl";
    // The loop ended on the HEIDENHAIN sample, so the OSP one has to be read again.
    ctl_read_controller_file();
    EXPECT_EQ(work_offset_index, 0);
    EXPECT_EQ(work_offsets[1].v[0], -50.0);
    // The first offset is stored as -50, but with index 0 nothing of it is applied.
    EXPECT_EQ(active_work_offset.v[0], 0.0);
    EXPECT_NE(subprogram_index.osp_names, nullptr);
}

// A number too long or too large for any field is no value: it reads as 0 and the line is named,
// and a G or M number that wraps to a valid one modulo 2^32 is never taken for it.
TEST_F(ControllerFiles, HostileNumbersAreNamedNotTaken)
{
    // Four hundred nines exceed even the range of a double, so the number cannot be held by a
    // wider type either.
    const std::string n400(400, '9');
    // 4294967366 is 2^32 + 70 and 4294967496 is 2^32 + 200, so cut to 32 bits they would pass for
    // G70 and M200. The G84 line at the end shows that reading goes on after the bad ones.
    load("G4294967366 CLEARANCE=2\nWAIT M-CODE=4294967496,w.txt\nG73_D=" + n400 + "\nG83_D=1e400\nG84 CLEARANCE=1.5\n");
    EXPECT_EQ(cycle_clearances[0], 0.0);  // G70 untouched
    EXPECT_EQ(cycle_clearances[14], 1.5);
    EXPECT_EQ(wait_m_code_count, 0);  // skipped, not M200
    EXPECT_EQ(g73_retract_amount, 0.0);
    EXPECT_EQ(g83_clearance_amount, 0.0);
    int named = 0;
    for (const std::string& w : controller_read_warnings)
        if (w.find("nine whole digits") != std::string::npos) ++named;
    // Three of the four lines with an oversized number carry this wording; on a mismatch the whole
    // list is printed.
    EXPECT_EQ(named, 3) << ::testing::PrintToString(controller_read_warnings);
}

// The sample file with CR-only or CR LF line ends reads as with LF ones.
TEST_F(ControllerFiles, EveryLineEndReadsTheSame)
{
    const std::string text = slurp(std::string(ZORVEK_SAMPLES_DIR) + "/hanuc.ctl");
    auto with_ends = [&](const std::string& end) {
        std::string out;
        for (char c : text) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    // With CR alone the text has no line feed left, so a reader that splits only at line feeds
    // would see one single line.
    for (const std::string end : {"\r", "\r\n"}) {
        SCOPED_TRACE(end == "\r" ? "CR" : "CR LF");
        // Values from the CR pass would otherwise satisfy the CR LF pass even if that read did
        // nothing.
        ctl_reset();
        load(with_ends(end));
        EXPECT_TRUE(controller_read_warnings.empty());
        EXPECT_EQ(std::string(controller_name, size_t(controller_name_length)), "HANUC MC");
        EXPECT_EQ(stop_string_count, 3);
        EXPECT_STREQ(stop_strings[2], "M06");
        EXPECT_STREQ(wait_file_names[0], "hanuc_wait.txt");
        EXPECT_EQ(cycle_clearances[14], 1.0);
        EXPECT_EQ(work_offsets[7].v[2], -600.0);
        EXPECT_EQ(active_work_offset.v[0], -50.0);
    }
}

}  // namespace controller_read_test
