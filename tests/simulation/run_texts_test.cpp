// Texts of a run: the alarm messages in both languages and forms, the group tool form, the
// status-bar and title texts, progress per mille, and the interference entry and tool line formats.
#include "run_control_host.h"

#include <cstdio>
#include <cstring>

#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "nc/position_routines.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/progress.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "simulation/alarm_messages.h"
#include "simulation/automation_log.h"
#include "simulation/cut_at_position.h"
#include "simulation/interference_log.h"
#include "simulation/run_policy.h"
#include "simulation/status_texts.h"
#include "simulation/tool_report.h"
#include "simulation/worker_state.h"

namespace run_texts_test {

using namespace runtest;

namespace {

struct AlarmRow {
    int32_t code;
    int32_t log_form;
    int32_t run;
    const char* en;
    const char* ja;
};

TEST(AlarmMessages, TextsByCodeFormAndRunState)
{
    reset_all();
    rotary_axis_letters[0] = 'B';
    rotary_axis_letters[1] = 'C';
    nc_line_number = 35;
    end_of_record_char = '%';  // the controller's EOR line: the start code
    const AlarmRow rows[] = {
        {1, 0, 0, "The tool was dameged.", "工具が干渉しました"},
        {1, 0, 1, "The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉) --- Jキーで干渉位置と往復"},
        {1, 1, 1, "The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉)"},
        {103, 0, 1, "Start Code(%) is not Fonud !", "開始コード(%)が見つかりません!"},
        {103, 1, 1, "Start Code(%) is Not Found !", "開始コード(%)が見つかりません!"},
        {108, 0, 1, "B-Axis Lock(35Line)", "B軸Lock中!(35行目)"},
        {109, 1, 1, "C-Axis Lock(35Line)", "C軸Lock中!(35行目)"},
        {107, 0, 1, "Over Offset - Alarm(35Line)", "過剰オフセット - アラーム(35行目)"},
        {42, 0, 1, "HEADvsTABLE interfered.", "HEADとTABLEが干渉しています。"},
        {0, 0, 1, "", ""},
        {15, 0, 1, "", ""},
    };
    for (const AlarmRow& row : rows) {
        run_mode = row.run;
        std::string en, ja;
        report_alarm_texts(row.code, row.log_form, en, ja);
        EXPECT_EQ(en, row.en) << row.code;
        EXPECT_EQ(ja, row.ja) << row.code;
    }
    overtravel_axis = 1;
    std::string en, ja;
    report_alarm_texts(91, 0, en, ja);
    // Another EOR character is the start code the message names.
    end_of_record_char = '$';
    report_alarm_texts(103, 0, en, ja);
    EXPECT_EQ(en, "Start Code($) is not Fonud !");
    report_alarm_texts(103, 1, en, ja);
    EXPECT_EQ(ja, "開始コード($)が見つかりません!");
    report_alarm_texts(91, 0, en, ja);
    EXPECT_EQ(en, "Over Stroke of Y-axis!");
    spindle_speed = 50;
    minimum_spindle_speed = 100;
    report_alarm_texts(10, 0, en, ja);
    EXPECT_EQ(en, "Low Spindle Speed");
    // A group tool switch: Japanese names the tools, English keeps the code's text.
    group_tool_shift_active = 1;
    group_tool_change_from = 3;
    current_tool_number = 5;
    report_alarm_texts(5, 1, en, ja);
    EXPECT_EQ(en, "Tool side (*tapa*) interfered.");
    EXPECT_EQ(ja, "工具交換(T03→T05)中にT05の工具側テーパー部が干渉しました\n");
    reset_all();
}

TEST(AlarmMessages, GroupToolFormNamesTheHitToolAndTheCaptionOfTheCode)
{
    reset_all();
    plat_set_message_handler(capture_message);
    messages = Messages{};
    ui_english = 1;
    run_mode = 1;
    current_tool_number = 3;
    tool_layout_flags[3] = tool_layout_flags[5] = 1;
    tool_layout_count = 2;
    tool_layout_list[1] = 3;
    tool_layout_list[2] = 5;
    tool_group_hits[5].kind = 7;
    report_show_alarm(0, "part.nc", 14);
    ASSERT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(messages.captions[0], "KUSHIHA and TABLE interfered");
    EXPECT_EQ(messages.texts[0], "T05 interference during cutting by T03.\n");
    ui_english = 0;
    report_show_alarm(0, "part.nc", 12);
    EXPECT_EQ(messages.captions[1], "くし刃とTABLE2の干渉");
    EXPECT_EQ(messages.texts[1], "T03による加工動作中にT05が干渉\n");
    reset_all();
}

TEST(StatusTexts, TitleCheckLettersRunModesAndWorkOffset)
{
    reset_all();
    ui_english = 1;
    rapid_check_mode = 1;
    holder_check_mode = 3;
    length_check_mode = 0;
    bottom_check_mode = 2;
    EXPECT_EQ(sim_check_letters(), "YYNY");
    std::snprintf(machine_name, sizeof machine_name, "%s", "MC1");
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/data/part.nc");
    tool_table_path = "/t/atc.ttl";
    controller_file_path = "/t/hanuc.ctl";
    machine_file_path = "/t/oguma.mtl";
    run_mode = 2;
    skip_block_count = 5;
    EXPECT_EQ(sim_main_title_text(), "MC1 - part.nc(atc,hanuc,oguma) - Cutting : Skip:5 Check-YYNY");
    run_mode = 3;
    EXPECT_EQ(sim_main_title_text(), "MC1 - part.nc(atc,hanuc,oguma) - Cutting : Result Check-YYNY");
    run_mode = 0;
    nc_file_path[0] = 0;
    holder_check_mode = 7;
    EXPECT_EQ(sim_main_title_text(), "MC1 - Not Selected(atc,hanuc,oguma) Check-YSNY");
    const struct { int32_t index, dialect; const char* text; } offsets[] = {
        {0, 0, "No Workpiece"}, {1, 0, "Workpiece(G54)"}, {7, 0, "Workpiece(P1)"}, {3, 1, "Workpiece3"}};
    for (const auto& o : offsets) {
        work_offset_index = o.index;
        controller_dialect = o.dialect;
        EXPECT_EQ(sim_work_offset_text(), o.text);
    }
    reset_all();
}

TEST(StatusTexts, PlaneModeDisplayFlagsAndMacroParts)
{
    reset_all();
    ui_english = 1;
    // Part 6: the first mode that applies.
    struct Mode {
        int32_t tcp, siemens, osp, by_angles, angle_mode, plane_state, rotation, tool_tilt, polar, cylinder, plane;
        const char* text;
    };
    const Mode modes[] = {
        {2, 1, 0, 1, 0, 1, 2, 0, 0, 0, 17, "TCL(EULER)"},   {2, 1, 0, 1, 1, 0, 0, 0, 0, 0, 17, "TCL(RPY)"},
        {2, 1, 0, 1, 2, 0, 0, 0, 0, 0, 17, "TCL(RPY2)"},    {2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 17, "TCL(VECTOR)"},
        {2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 17, "TCL TYPE2"},    {0, 0, 1, 0, 0, 1, 2, 1, 1, 1, 17, "Work Plane"},
        {0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 17, "Angle Correction"},  {0, 0, 1, 0, 0, -1, 2, 1, 1, 1, 17, "Angle Correction(Rot)"},
        {0, 0, 1, 0, 0, 0, 2, 0, 1, 1, 17, "Coordinate Rotation"},
        {0, 0, 0, 0, 0, 0, 3, 0, 1, 1, 17, "Polar Coordinate"},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -18, "Cylindrical(Z-C)"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 19, "Cylindrical(C-Z)"},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18, "Normal"}};
    for (const Mode& m : modes) {
        tcp_mode = m.tcp;
        dialect_siemens = m.siemens;
        dialect_osp = m.osp;
        orientation_by_angles = m.by_angles;
        orientation_angle_mode = m.angle_mode;
        tilted_plane_state = m.plane_state;
        tilted_plane_active = m.rotation;
        tilted_tool_offset_state = m.tool_tilt;
        osp_coordinate_mode = m.polar;
        cylindrical_interpolation = m.cylinder;
        active_plane = m.plane;
        EXPECT_EQ(sim_plane_mode_text(), m.text);
    }
    ui_english = 0;
    dialect_osp = 1;
    cylindrical_interpolation = 1;
    active_plane = 19;
    EXPECT_EQ(sim_plane_mode_text(), "側面創成加工(外面選択)");
    tilted_plane_active = 2;
    EXPECT_EQ(sim_plane_mode_text(), "傾斜加工");
    dialect_osp = 0;
    EXPECT_EQ(sim_plane_mode_text(), "3次元座標変換");
    tilted_plane_active = 0;
    dialect_osp = 1;
    ui_english = 1;
    // Part 8: rotary table part, perspective, head or unturned table.
    struct Flags {
        int32_t pieces, no_reversal, perspective, type, unturned;
        const char* text;
    };
    const Flags flags[] = {{0, 1, 0, ROTARY_HEAD, 1, "Disp|○|"},
                           {19, 1, 1, ROTARY_TABLE, 1, "Disp[◎]"},
                           {19, 0, 0, ROTARY_TABLE, 0, "Disp ○ "}};
    for (const Flags& f : flags) {
        table1_piece_count = f.pieces;
        view_no_reversal_offsets = uint8_t(f.no_reversal);
        perspective_view = f.perspective;
        rotary_type = f.type;
        view_table_not_turned = f.unturned;
        EXPECT_EQ(sim_display_flags_text(), f.text);
    }
    // Part 9: the running macro line stays; a break shows once, then the part is cleared.
    sim_status_publish_macro(MACRO_STATUS_RUNNING, "CUT 1");
    sim_update_status_bar();
    EXPECT_EQ(sim_read_status_display().parts[9], "Running macro: CUT 1");
    sim_update_status_bar();
    EXPECT_EQ(sim_read_status_display().parts[9], "Running macro: CUT 1");
    sim_status_publish_macro(MACRO_STATUS_BREAK, "LOAD x");
    sim_update_status_bar();
    EXPECT_EQ(sim_read_status_display().parts[9], "Break Macro: LOAD x");
    sim_update_status_bar();
    EXPECT_EQ(sim_read_status_display().parts[9], "");
    reset_all();
}

TEST(StatusTexts, ProgressShowsPerMilleOnceAndOnlyWhenItGrows)
{
    reset_all();
    EXPECT_EQ(sim_progress_per_mille(0, 0), 0);
    EXPECT_EQ(sim_progress_per_mille(1, 1), 1000);
    EXPECT_EQ(sim_progress_per_mille(1, 3), 333);   // 333.33 + 0.5
    EXPECT_EQ(sim_progress_per_mille(2, 3), 667);   // 666.67 + 0.5
    EXPECT_EQ(sim_progress_begin(1, "x", "x"), 1);  // a total below 2 is 1
    sim_progress_begin(2000, "切削", "Cut");
    sim_progress_update(0);
    StatusDisplay s = sim_read_status_display();
    EXPECT_EQ(s.parts[1], "  0.0%");
    EXPECT_EQ(s.progress_visible, 1);
    sim_progress_add(1001);  // 500.5 + 0.5 = 501
    sim_progress_update(0);
    s = sim_read_status_display();
    EXPECT_EQ(s.parts[1], " 50.1%");
    EXPECT_EQ(s.progress_per_mille, 501);
    const int64_t seq = s.sequence;
    sim_progress_update(0);  // no growth: nothing published
    EXPECT_EQ(sim_read_status_display().sequence, seq);
    sim_progress_end();
    s = sim_read_status_display();
    EXPECT_EQ(s.parts[1], "");
    EXPECT_EQ(s.progress_visible, 0);
    reset_all();
}

int64_t fake_now_ms = 0;
int64_t fake_clock() { return fake_now_ms; }

TEST(StatusTexts, TitleProgressIsRewrittenAboutEvery700Milliseconds)
{
    reset_all();
    progress_clock_ms = fake_clock;
    title_progress_mode_active = 1;
    fake_now_ms = 0;
    sim_progress_begin(1000, "切削", "Cut");
    sim_progress_update(0);
    EXPECT_EQ(sim_read_status_display().title_progress, 0);
    // The first step is shown; it came 10 ms after the start: 70 calls are allowed until the next.
    fake_now_ms = 10;
    sim_progress_add(1);
    sim_progress_update(0);
    EXPECT_EQ(sim_read_status_display().title_progress, 1);
    for (int i = 0; i < 69; ++i) {
        sim_progress_add(1);
        sim_progress_update(0);
    }
    EXPECT_EQ(sim_read_status_display().title_progress, 1);
    EXPECT_EQ(progress_shown, 70);
    EXPECT_EQ(sim_read_status_display().parts[1], "");  // the bar's text stays out of title mode
    fake_now_ms = 710;
    sim_progress_add(1);
    sim_progress_update(0);
    EXPECT_EQ(sim_read_status_display().title_progress, 71);
    EXPECT_EQ(progress_title_allowed, 70);  // 70 calls took 700 ms
    // A jump of more than 200 per mille and the end are shown at once.
    sim_progress_add(202);
    sim_progress_update(0);
    EXPECT_EQ(sim_read_status_display().title_progress, 273);
    sim_progress_add(727);
    sim_progress_update(0);
    EXPECT_EQ(sim_read_status_display().title_progress, 1000);
    reset_all();
}

TEST_F(RunFixture, InterferenceEntryGroupsThePartsOfOneMachinePart)
{
    pause_report_flags[PAUSE_RAPID] = 1;
    pause_report_flags[18 + 7] = 1;  // ARBOR-VICE
    pause_report_flags[21 + 7] = 1;  // ARBOR-TABLE
    pause_report_flags[39 + 7] = 1;  // HEAD-VICE
    nc_line_number = 12;
    std::snprintf(nc_line_buffer, sizeof nc_line_buffer, "%s", "G0 Z5\n");
    interference_pause_pending.store(1);
    report_write_interference_entry();
    EXPECT_EQ(interference_pause_pending.load(), 2);
    pause_report_flags[PAUSE_OVER_LENGTH] = 1;
    nc_line_number = 13;
    report_write_interference_entry();
    const char* shown = nullptr;
    EXPECT_EQ(report_close_interference_log(&shown), 1);
    EXPECT_STREQ(shown, "interference.txt");
    EXPECT_EQ(read_text("interference.txt"),
              "<<< INTERFERENCE INFORMATION >>>\n-------------- (part.nc)\n"
              "RAPID(G00) + ARBORvsVICE,TABLE + HEADvsVICE\n12:G0 Z5\n\n"
              "OVER LENGTH\n13:G0 Z5\n");
}

TEST_F(RunFixture, ToolLinesOfTheReport)
{
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    tool_entries[2].type = BALL;
    tool_entries[7].type = VERTICAL;
    current_tool_number = 2;
    holder_check_mode = 1;
    bottom_check_mode = 1;
    run_mode = 1;
    default_holder.defined = 1;
    ASSERT_EQ(report_open_tool_report(), 1);
    EXPECT_EQ(tool_report_path, "length.txt");
    tool_line_pending = 1;
    arbor_head_report_pair_code = 25;  // HEAD1 against TABLE
    report_write_tool_line();
    report_write_tool_line();  // no step since: nothing
    current_tool_number = 7;
    tool_line_pending = 1;
    needed_length = 42.5;
    measured_tip_width = 1.25;
    arbor_head_report_pair_code = 43;
    report_write_tool_line();
    // A length a scaled move sent past every machine is written whole, not cut to a shorter figure.
    tool_line_pending = 1;
    needed_length = 1e300;
    measured_tip_width = 0.0;
    report_write_tool_line();
    report_close_tool_report();
    char huge[512];
    std::snprintf(huge, sizeof huge, "%.3f", 1e300 + 1.0);
    ASSERT_EQ(std::strlen(huge), 301u + 4u);
    EXPECT_EQ(read_text("length.txt"),
              "part.nc\n"
              "T02:BALL:Length=   1.000(HEAD1vsTABLE):NOT VERTICAL \n"
              "T07:VERTICAL:Length=  43.500BASIC):TipW=   1.250\n"
              "T07:VERTICAL:Length=" + std::string(huge) + ":TipW=   0.000\n");
}

TEST_F(RunFixture, ReportAndLogWritesThatFailAreNotedForTheWholeRun)
{
    // A full disk: the report and the log open, but their writes fail. Both are noted, and the
    // report stays noted when the next run starts (an unattended run then ends with a failure).
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    std::fclose(full);
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    holder_check_mode = 1;
    run_mode = 1;
    ASSERT_EQ(report_open_tool_report(), 1);
    std::fclose(tool_report_file);
    tool_report_file = std::fopen("/dev/full", "w");
    ASSERT_NE(tool_report_file, nullptr);
    std::fprintf(tool_report_file, "part.nc\n");
    EXPECT_EQ(report_first_failed_file(), "");
    report_close_tool_report();
    EXPECT_EQ(report_first_failed_file(), tool_report_path);
    report_reset_file_failures();  // the next run
    EXPECT_EQ(report_first_failed_file(), tool_report_path);

    EXPECT_EQ(macro_log_write_failed(), 0);
    automation_log = std::fopen("/dev/full", "w");
    ASSERT_NE(automation_log, nullptr);
    macro_write_log_line("part.nc - The tool was dameged.\n");
    macro_close_log();
    EXPECT_EQ(automation_log, nullptr);
    EXPECT_EQ(macro_log_write_failed(), 1);

    reset_all();
    EXPECT_EQ(report_first_failed_file(), "");
    EXPECT_EQ(macro_log_write_failed(), 0);
}

TEST(ToolReportName, ByNamingModeAndLanguage)
{
    reset_all();
    const struct { int32_t naming, holder, length, english; const char* nc; const char* folder; const char* name; } rows[] = {
        {0, 1, 0, 1, "part.nc", "", "length.txt"},
        {0, 0, 1, 1, "part.nc", "out", "out/height.txt"},
        {0, 0, 0, 1, "part.nc", "", "chip-w.txt"},
        {0, 0, 1, 0, "part.nc", "", "有効刃長.txt"},
        {1, 0, 1, 0, "part.nc", "", "length.txt"},
        {2, 1, 0, 1, "/x/part.nc", "out", "/x/part_length.txt"},
        {2, 1, 0, 1, "/x.d/part", "", "/x.d/part_length.txt"},
    };
    for (const auto& r : rows) {
        length_naming_mode = r.naming;
        holder_check_mode = r.holder;
        length_check_mode = r.length;
        ui_english = r.english;
        report_folder = r.folder;
        EXPECT_EQ(report_tool_report_name(r.nc), r.name);
    }
    reset_all();
}

}  // namespace

}  // namespace run_texts_test
