// The information panel: the value formats, the cell model for 3- and 5-axis machines (texts,
// frames, the rows' shift, the block line, the hold blink, silent mode) and the panel on screen
// with the English caption file: known cells' texts, the pixels of raised and pressed frames and
// a screenshot of each machine in artifacts/ of the build folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_main.h"
#include "app/app_resources.h"
#include "app/main_window.h"
#include "app/panel/panel.h"
#include "app_test_support.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_format.h"
#include "app/panel/panel_run_values.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/definitions_reset.h"
#include "machine/kinematics.h"
#include "nc/program_file.h"
#include "platform/panel_layout.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/program_index.h"
#include "run/run_state.h"
#include "simulation/plugin_slots.h"
#include "simulation/sim_reset.h"
#include "view/measurement.h"
#include "view/picking.h"
#include "view/view_input_state.h"
#include "workmodel/work_model.h"
#include "gui_test_support.h"

namespace panel_test {

namespace {

// ---- Formats ------------------------------------------------------------------------------------

TEST(PanelFormat, LengthsRadiiAndLocksByTheUnitDivisor) {
  struct Row {
    const char* what;
    std::string got;
    const char* expected;
  };
  const Row rows[] = {
      // 123.4567 rounded to 3, 2 and 4 decimals, right-aligned in 9, 8 and 10 characters.
      {"divisor 1000", panel_format_length(1000, 123.4567), "\t\t  123.457"},
      {"divisor 100", panel_format_length(100, 123.4567), "\t\t  123.46"},
      {"divisor 10000", panel_format_length(10000, 123.4567), "\t\t  123.4567"},
      {"other divisor", panel_format_length(1, -0.5), "\t\t   -0.5000"},
      {"negative", panel_format_length(1000, -12.3456), "\t\t  -12.346"},
      {"locked axis", panel_format_point(1000, 123.4567, 1), "*\t\t  123.457"},
      {"free axis", panel_format_point(100, 123.4567, 0), "\t\t  123.46"},
      {"cylinder with 100", panel_format_cylinder(100, 45.5), "\t\t    45.50"},
      {"cylinder with 1000", panel_format_cylinder(1000, 45.5), "\t\t   45.500"},
      {"2-D radius at the limit", panel_format_plane_radius(1000, 10000.0), "\t*PLANE*"},
      {"2-D radius, negative limit", panel_format_plane_radius(1000, -25000.0), "\t*PLANE*"},
      {"2-D radius below", panel_format_plane_radius(1000, 9999.5), "\t\t 9999.500"},
      {"2-D radius 0", panel_format_plane_radius(1000, 0.0), "\t\t    0.000"},
      {"3-D radius at the limit", panel_format_line_radius(1000, 10000.0), "\t*LINE*"},
      {"3-D radius exactly 0", panel_format_line_radius(1000, 0.0), "\t-"},
      {"3-D radius tiny", panel_format_line_radius(1000, 1e-9), "\t\t    0.000"},
      {"3-D radius", panel_format_line_radius(100, 25.0), "\t\t   25.00"},
      {"pitch", panel_format_pitch(0.5, 1), "\tPitch:0.500\t"},
      {"pitch, Japanese", panel_format_pitch(1.0, 0), "\t精度:1.000\t"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
  // A huge value stays whole and never runs over a buffer.
  EXPECT_EQ(panel_format_length(1000, 1e300).size(), 2u + 301u + 4u);
}

TEST(PanelFormat, ReaderPluginMoveLines) {
  const double end[3] = {1.0, -2.5, 30.0}, ijk[3] = {0.0, 0.0, 1.0};
  EXPECT_EQ(panel_format_reader_move(0, end, 500.0, 0, ijk), "RAPID:    1.000,   -2.500,   30.000");
  EXPECT_EQ(panel_format_reader_move(1, end, 500.0, 0, ijk), "LINE:    1.000,   -2.500,   30.000 , FEED=  500.000");
  EXPECT_EQ(panel_format_reader_move(3, end, 50.0, 1, ijk), "ARC(CCW):    1.000,   -2.500,   30.000 , FEED=   50.000");
  EXPECT_EQ(panel_format_reader_move(7, end, 1.0, 0, ijk), "OTHER:    1.000,   -2.500,   30.000 , FEED=    1.000");
  EXPECT_EQ(panel_format_reader_move(1, end, 500.0, 1, ijk),
            "LINE:    1.000,   -2.500,   30.000 IJK:0.000,0.000,1.000 FEED=  500.000");
  EXPECT_EQ(panel_format_picked_move(2, end), "ARC(CW)      1.000,   -2.500,   30.000");
}

// ---- Cell model -----------------------------------------------------------------------------------

// Definitions of the samples with the given machine file, read in a scratch folder.
struct PanelModel : testing::Test {
  SampleFolder folder;
  void load(const char* machine, bool english) {
    std::string ini = folder.read("zorvek.ini");
    const size_t k = ini.find("MACHINE_TABLE=");
    ASSERT_NE(k, std::string::npos);
    ini.replace(k, ini.find_first_of("\r\n", k) - k, std::string("MACHINE_TABLE=") + machine);
    std::ofstream(folder.path() / "zorvek.ini", std::ios::binary) << ini;
    plat_reset();
    def_reset_state();
    sim_reset_state();
    panel_reset_state();
    record_messages();
    ASSERT_GE(def_load_definitions((folder.path() / "zorvek.ini").string()), 0);
    panel_build_axis_labels();
    ui_english = english ? 1 : 0;
    work_defined = 0;
    work_models[0].nx = 0;
    mouse_mode = 0;
    panel_run = PanelRunValues{};
    measure_points.assign(static_cast<size_t>(MEASURE_POINT_MAX) * 3, 0.0);
    panel_place_cells(1000, 700);
    panel_build_all();
  }
  void TearDown() override {
    silent_mode = 0;
    ui_english = 0;
    // The next test starts with no program selected (a window's title names the program path).
    nc_file_path[0] = '\0';
    plat_set_message_handler(nullptr);
  }
};

const std::string& text(int32_t id) { return panel_cells[id].text; }
int32_t top(int32_t id) { return panel_cells[id].rect.top; }

TEST_F(PanelModel, ThreeAxisMachineMovesEveryRowBelowTheAxesUpByThirtyPixels) {
  load("head_5axis.mtl", true);
  ASSERT_EQ(panel_axis_row_count(), 5);
  int32_t five[PANEL_CELL_COUNT];
  for (int32_t id = 0; id < PANEL_CELL_COUNT; ++id) five[id] = top(id);
  EXPECT_TRUE(panel_cells[PANEL_CELL_AXIS_VALUE + 4].visible);
  // D = 37 + 15 * 5 = 112: the buttons, the stop modes, the measurement and the work rows.
  EXPECT_EQ(top(PANEL_CELL_D_CODE), 112);
  EXPECT_EQ(top(PANEL_CELL_STOP_M01), 147);
  EXPECT_EQ(top(PANEL_CELL_RUN_STOP), 162);
  EXPECT_EQ(top(PANEL_CELL_MEASURE_LABEL), 180);
  EXPECT_EQ(top(PANEL_CELL_MEASURE_VALUE + 12), 360);
  EXPECT_EQ(top(PANEL_CELL_WORK_LABEL), 378);

  load("oguma.mtl", true);
  ASSERT_EQ(panel_axis_row_count(), 3);
  for (int32_t id = PANEL_CELL_D_CODE; id < PANEL_CELL_BLOCK_LABEL; ++id)
    EXPECT_EQ(top(id), five[id] - 30) << "cell " << id;
  for (int32_t id = 0; id < PANEL_CELL_D_CODE; ++id) EXPECT_EQ(top(id), five[id]) << "cell " << id;
  EXPECT_EQ(top(PANEL_CELL_BLOCK_TEXT), 0);
  EXPECT_FALSE(panel_cells[PANEL_CELL_AXIS_VALUE + 3].visible);
  EXPECT_FALSE(panel_cells[PANEL_CELL_JOG_PLUS + 4].visible);
  EXPECT_TRUE(panel_cells[PANEL_CELL_AXIS_VALUE + 2].visible);
  // Geometry of a row of the table: the value cell of axis row 2 and the column to the bottom.
  EXPECT_EQ(panel_cells[PANEL_CELL_AXIS_VALUE + 2].rect.left, 65);
  EXPECT_EQ(panel_cells[PANEL_CELL_AXIS_VALUE + 2].rect.top, 67);
  EXPECT_EQ(panel_cells[PANEL_CELL_AXIS_VALUE + 2].rect.right, 135);
  EXPECT_EQ(panel_cells[PANEL_CELL_COLUMN].rect.bottom, 700);
  EXPECT_EQ(panel_cells[PANEL_CELL_BLOCK_TEXT].rect.right, 1000);
}

TEST_F(PanelModel, KnownTextsAndFramesInBothLanguages) {
  load("oguma.mtl", true);
  EXPECT_EQ(text(PANEL_CELL_NAME), "HANUC MC");
  EXPECT_EQ(panel_cells[PANEL_CELL_NAME].colour, 0xFF0000);
  EXPECT_EQ(panel_cells[PANEL_CELL_FILL].colour, 0xFFFF00);
  EXPECT_EQ(text(PANEL_CELL_MODE_TITLE), "\tControl Point");
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL), "\tX");
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL + 2), "\tZ");
  EXPECT_EQ(text(PANEL_CELL_JOG_PLUS), "\t+");
  EXPECT_EQ(panel_cells[PANEL_CELL_JOG_MINUS].frame, PANEL_FRAME_RAISED);
  EXPECT_EQ(text(PANEL_CELL_D_CODE), "\tD-Code");
  EXPECT_EQ(text(PANEL_CELL_WORKPIECE), "\tWorkpiece");
  EXPECT_FALSE(panel_cells[PANEL_CELL_GET].visible);  // no synchronisation plug-in
  EXPECT_EQ(text(PANEL_CELL_MEASURE_LABEL), "\tMeasured Data");
  EXPECT_EQ(panel_cells[PANEL_CELL_MEASURE_LABEL].frame, PANEL_FRAME_NONE);
  EXPECT_EQ(text(PANEL_CELL_MEASURE_LABEL + 2), "\tXm");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_LABEL + 9), "\tR(2D-X)");
  EXPECT_EQ(text(PANEL_CELL_WORK_LABEL), "\tWork\t");
  EXPECT_EQ(text(PANEL_CELL_WORK_LABEL + 1), "\tMaxXm");
  EXPECT_EQ(text(PANEL_CELL_WORK_LABEL + 6), "\tMinZm");
  EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL), "\tNcdata\t");
  EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), "- Not Selected -");
  // No work: every extent value reads "undefined"; no points: every measured value "-".
  for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + k), "\tundefined");
  for (int32_t r = 2; r <= 12; ++r) EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + r), "\t-") << "row " << r;
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 1), "\t\t    0");
  // Idle: STOP and ESC pressed; the stop option NORMAL (hold at M00) has no cell, so none is pressed.
  ASSERT_EQ(block_stop_mode, 1);
  EXPECT_EQ(panel_cells[PANEL_CELL_RUN_STOP].frame, PANEL_FRAME_SUNKEN);
  EXPECT_EQ(text(PANEL_CELL_RUN_STOP), "\tSTOP");
  for (int32_t id = PANEL_CELL_STOP_M01; id <= PANEL_CELL_STOP_NONE; ++id)
    EXPECT_EQ(panel_cells[id].frame, PANEL_FRAME_RAISED) << "mode cell " << id;
  block_stop_mode = 3;
  panel_build_stop_mode();
  EXPECT_EQ(panel_cells[PANEL_CELL_STOP_SINGLE].frame, PANEL_FRAME_SUNKEN);
  EXPECT_EQ(panel_cells[PANEL_CELL_STOP_NONE].frame, PANEL_FRAME_RAISED);

  load("oguma.mtl", false);
  EXPECT_EQ(text(PANEL_CELL_MODE_TITLE), "\t制御点座標値");
  EXPECT_EQ(text(PANEL_CELL_D_CODE), "\t径補正値");
  EXPECT_EQ(text(PANEL_CELL_STOP_SINGLE), "\tｼﾝｸﾞﾙ");
  EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), "- 未選択 -");
  // Cells without a Japanese half read the same.
  EXPECT_EQ(text(PANEL_CELL_STOP_M01), "\tM01");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_LABEL + 12), "\tR(3D)");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 1), "\tundefined");
}

TEST_F(PanelModel, AxisValuesLabelsAndModes) {
  load("head_5axis.mtl", true);
  PanelRunValues v;
  v.program_position = AxisPosition{{10.0, -20.5, 30.25, 90.0, -45.0}};
  v.machine_position = AxisPosition{{110.0, 80.0, 230.0, 91.0, -44.0}};
  v.tool_tip[0] = 1.5;
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE + 1), "\t\t  -20.500");
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE + 4), "\t\t  -45.000");
  // The rows name the machine's own axes (C about Z, then B about Y); the program drives them by
  // the controller's letters (hanuc.ctl: A and C), which the rows of program values add.
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL + 3), "\tC(A)");
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL + 4), "\tB(C)");
  // Tool centre point control: "(t)" on the linear axes only.
  v.tcp_mode = 1;
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL), "\tX(t)");
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL + 4), "\tB(C)");
  // The tilted plane shows the rotary axes in machine coordinates.
  v.tcp_mode = 0;
  v.work_plane_active = 1;
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL + 1), "\tY(w)");
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE + 3), "\t\t   91.000");
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE), "\t\t   10.000");
  // Cylindrical interpolation in the ZX plane: the angle over the divisor and the radius in "CR".
  v.work_plane_active = 0;
  v.cylindrical_interpolation_active = 1;
  v.active_plane = -18;
  v.cylinder_axis_index = 3;
  v.cylinder_angle_divisor = 2.0;
  v.cylinder_radius = 50.0;
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL), "\tC(c)");
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL + 4), "\tCR");
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE + 3), "\t\t   45.000");
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE + 4), "\t\t   50.000");
  // Machine coordinates at the tool point: the tool tip on X, Y, Z.
  v.cylindrical_interpolation_active = 0;
  panel_coordinate_mode = 2;
  panel_build_mode_title();
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_MODE_TITLE), "\tMachine(Tool-Pt)");
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL), "\tXmt");
  EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL + 3), "\tCm");
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE), "\t\t    1.500");
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE + 4), "\t\t  -44.000");
}

TEST_F(PanelModel, PollRepaintsOnlyWhatChangedAndAHeldRunBlinks) {
  load("oguma.mtl", true);
  panel_clear_dirty();
  PanelRunValues v = panel_run;
  EXPECT_EQ(panel_apply_run_values(v), 0);  // nothing new: nothing to repaint
  v.program_position[1] = 5.0;
  v.run_mode = 1;
  v.new_block = 1;
  v.block_line = 12;
  panel_copy_text(v.block_text, sizeof v.block_text, "G01 X10. Y5. F500");
  const int32_t changed = panel_apply_run_values(v);
  EXPECT_TRUE(panel_cell_dirty[PANEL_CELL_AXIS_VALUE + 1]);
  EXPECT_FALSE(panel_cell_dirty[PANEL_CELL_AXIS_VALUE]);
  EXPECT_FALSE(panel_cell_dirty[PANEL_CELL_D_CODE]);
  EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL), "\t\t12:");
  EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), "G01 X10. Y5. F500");
  EXPECT_EQ(panel_block_display_state, 2);
  // The Y value, STOP and ESC raised, the block line's two cells.
  EXPECT_EQ(changed, 5);
  EXPECT_EQ(panel_cells[PANEL_CELL_RUN_STOP].frame, PANEL_FRAME_RAISED);
  // Held: GO and ESC alternate with empty cells.
  v.new_block = 0;
  v.held = 1;
  v.blink_phase = 1;
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_RUN_STOP), "\tGO");
  EXPECT_EQ(text(PANEL_CELL_RUN_ESC), "\tESC");
  v.blink_phase = 0;
  panel_clear_dirty();
  EXPECT_EQ(panel_apply_run_values(v), 2);
  EXPECT_EQ(text(PANEL_CELL_RUN_STOP), "\t");
  EXPECT_EQ(text(PANEL_CELL_RUN_ESC), "\t");
  // In a sub-program the name labels the line; a wide name pushes the text cell right.
  v.held = 0;
  v.new_block = 1;
  v.subprogram_depth = 1;
  panel_copy_text(v.subprogram_name, sizeof v.subprogram_name, "O1234");
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL), "\t\tO1234");
  EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), "      12:G01 X10. Y5. F500");
  EXPECT_EQ(panel_cells[PANEL_CELL_BLOCK_TEXT].rect.left, PANEL_BLOCK_EDGE);  // 35 pixels wide: 220
  panel_copy_text(v.subprogram_name, sizeof v.subprogram_name, "SUBPROGRAM_FOR_POCKET_7");  // 23 * 7 = 161
  panel_apply_run_values(v);
  EXPECT_EQ(panel_cells[PANEL_CELL_BLOCK_LABEL].rect.right, 161 + 150);
  EXPECT_EQ(panel_cells[PANEL_CELL_BLOCK_TEXT].rect.left, 161 + 150);
  // A name longer than its field is cut, never run over.
  panel_copy_text(v.subprogram_name, sizeof v.subprogram_name, std::string(100, 'N').c_str());
  EXPECT_EQ(std::strlen(v.subprogram_name), static_cast<size_t>(PANEL_SUBPROGRAM_NAME_CHARS));
  // A program selection brings the edge back.
  panel_block_display_state = 1;
  panel_build_block_line();
  EXPECT_EQ(panel_cells[PANEL_CELL_BLOCK_TEXT].rect.left, PANEL_BLOCK_EDGE);
}

TEST_F(PanelModel, BlockLineStatesAndTheReaderPluginMove) {
  load("oguma.mtl", true);
  PanelRunValues v;
  v.new_block = 1;
  v.reader_plugin = 1;
  v.motion_kind = 2;
  v.move_end[0] = 10.0;
  v.move_end[1] = 20.0;
  v.move_end[2] = -5.0;
  v.feed = 300.0;
  v.block_line = 7;
  panel_apply_run_values(v);
  EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL), "\t\t7:");
  EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), "ARC(CW):   10.000,   20.000,   -5.000 , FEED=  300.000");
  // The states a pick leaves: not cut, no line, the blink's dark half, the picked path point.
  struct Row {
    int32_t state, line;
    const char *label, *text;
  };
  const Row rows[] = {{3, 0, "", "Not Cut"}, {4, 9, "", "-"}, {5, 0, "", ""}, {6, -42, "", ""}};
  for (const Row& r : rows) {
    panel_block_display_state = r.state;
    picked_line_number = r.line;
    panel_build_block_line();
    EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL), r.label) << r.state;
    EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), r.text) << r.state;
  }
  // State 6: the line number's absolute value over the label, yellow for a look-ahead move.
  EXPECT_TRUE(panel_cells[PANEL_CELL_PICKED_LABEL].visible);
  EXPECT_EQ(text(PANEL_CELL_PICKED_LABEL), "\t\t42: ");
  EXPECT_EQ(panel_cells[PANEL_CELL_PICKED_LABEL].colour, 0xFFFF00);
  picked_line_number = 42;
  panel_build_block_line();
  EXPECT_EQ(panel_cells[PANEL_CELL_PICKED_LABEL].colour, 0xFF0000);
  // A program selection hides the picked cells again and shows the program's path.
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "/cam/part1.nc");
  panel_block_display_state = 1;
  panel_build_block_line();
  EXPECT_FALSE(panel_cells[PANEL_CELL_PICKED_LABEL].visible);
  EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), "/cam/part1.nc");
  EXPECT_EQ(picked_line_number, 0);
}

TEST_F(PanelModel, PointsMeasurementAndExtent) {
  load("oguma.mtl", true);
  // A picked point, the Y axis locked; the radii beyond the limit read as plane and line.
  measure_point_count = 2;
  const double p[3] = {12.5, -3.25, 40.0};
  std::memcpy(measure_points.data() + 3, p, sizeof p);
  measure_axis_locks[1] = 1;
  const double results[9] = {3.0, 4.0, 0.0, 5.0, 12000.0, 2.5, -10000.0, 0.0, 0.0};
  std::memcpy(measure_results, results, sizeof results);
  panel_build_point_row();
  panel_build_measurement();
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 1), "\t\t    2");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 2), "\t\t   12.500");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 3), "*\t\t   -3.250");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 8), "\t\t    5.000");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 9), "\t*PLANE*");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 10), "\t\t    2.500");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 11), "\t*PLANE*");
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 12), "\t-");
  // Point-picking mode without a counted point: the point cells read "-".
  measure_point_count = 0;
  mouse_mode = 5;
  panel_build_point_row();
  for (int32_t k = 2; k <= 4; ++k) EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + k), "\t-");
  // A count beyond the buffer shows no point rather than reading past it.
  measure_point_count = MEASURE_POINT_MAX + 1;
  panel_build_point_row();
  EXPECT_EQ(text(PANEL_CELL_MEASURE_VALUE + 2), "\t-");

  // A box work 0..100 x 0..50 x -30..0, then turned a half turn about Z and moved by (200, 100, 0):
  // in machine coordinates X spans 100..200 and Y 50..100.
  WorkModel& w = work_models[0];
  const double box[6] = {0, 0, -30, 100, 50, 0};
  w.level_count = 1;
  ASSERT_GE(work_create_box(w, box, 5.0), 0);
  work_defined = 1;
  panel_build_work_extent();
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 1), "\t\t  100.000");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 6), "\t\t  -30.000");
  const double turned[12] = {-1, 0, 0, 0, -1, 0, 0, 0, 1, 200, 100, 0};
  work_free(w);
  w.level_count = 1;
  ASSERT_GE(work_create_box_placed(w, box, turned, 5.0), 0);
  // In work coordinates (the origin at 10, 20, 30, no rotary offset) both ends of each line bound
  // the extent: X 90..190, Y 30..80.
  const double offset[3] = {10, 20, 30};
  std::memcpy(table_placement_offset, offset, sizeof offset);
  table_placement_position[3] = table_placement_position[4] = 0.0;
  extent_in_work_coordinates = 1;
  panel_build_extent_labels();
  panel_build_work_extent();
  EXPECT_EQ(text(PANEL_CELL_WORK_LABEL + 1), "\tMaxXw");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 1), "\t\t  190.000");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 4), "\t\t   90.000");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 2), "\t\t   80.000");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 5), "\t\t   30.000");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 3), "\t\t  -30.000");
  EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 6), "\t\t  -60.000");
  work_free(w);
  work_defined = 0;
}

TEST_F(PanelModel, SilentModeBuildsNothing) {
  load("oguma.mtl", true);
  const std::string before = text(PANEL_CELL_AXIS_VALUE);
  silent_mode = 1;
  panel_clear_dirty();
  PanelRunValues v;
  v.program_position[0] = 77.0;
  v.new_block = 1;
  panel_copy_text(v.block_text, sizeof v.block_text, "G00 X77.");
  EXPECT_EQ(panel_apply_run_values(v), 0);
  panel_build_all();
  panel_build_work_extent();
  for (uint8_t d : panel_cell_dirty) EXPECT_EQ(d, 0);
  EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE), before);
}

// ---- On screen ------------------------------------------------------------------------------------

struct Screen {
  std::vector<std::string> failures;
  std::string shot;
  int32_t d_code_top = 0;
};
Screen screen;

void check(bool ok, const std::string& what) {
  if (!ok) screen.failures.push_back(what);
}

QRgb pixel(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// The panel's pixels: the raised D-Code button lit on its top-left edge and shaded on its
// bottom-right; the pressed (idle) STOP button the other way round.
void check_frames(const QImage& img) {
  const QRgb light = QColor(255, 255, 255).rgb() & 0xFFFFFF, dark = QColor(128, 128, 128).rgb() & 0xFFFFFF;
  const QRgb face = QColor(212, 208, 200).rgb() & 0xFFFFFF;
  auto frame_of = [&](int32_t id, const char* name, bool raised) {
    const PanelRect r = panel_cells[id].rect;
    const int mid_y = (r.top + r.bottom) / 2;
    const QRgb left = pixel(img, r.left, mid_y), right = pixel(img, r.right - 1, mid_y);
    const QRgb top_edge = pixel(img, r.left + 3, r.top), bottom_edge = pixel(img, r.left + 3, r.bottom - 1);
    check(left == (raised ? light : dark) && top_edge == (raised ? light : dark),
          std::string(name) + " top-left edge " + std::to_string(left));
    check(right == (raised ? dark : light) && bottom_edge == (raised ? dark : light),
          std::string(name) + " bottom-right edge " + std::to_string(right));
    check(pixel(img, r.left + 2, r.top + 2) == face, std::string(name) + " face");
  };
  frame_of(PANEL_CELL_D_CODE, "D-Code", true);
  frame_of(PANEL_CELL_STOP_M01, "M01", true);
  frame_of(PANEL_CELL_RUN_STOP, "STOP", false);
  frame_of(PANEL_CELL_AXIS_VALUE, "X value", false);
  // The fill of the column is the controller's yellow, the name's text its red.
  check(pixel(img, 137, img.height() - 5) == 0xFFFF00, "column fill");
  bool red = false;
  for (int x = 5; x < 135 && !red; ++x)
    for (int y = 5; y < 20 && !red; ++y) red = pixel(img, x, y) == 0xFF0000;
  check(red, "controller name in red");
  // Text was drawn in the value cell of the X axis (dark pixels inside its frame).
  const PanelRect v = panel_cells[PANEL_CELL_AXIS_VALUE].rect;
  int dark_pixels = 0;
  for (int x = v.left + 2; x < v.right - 2; ++x)
    for (int y = v.top + 2; y < v.bottom - 2; ++y) dark_pixels += qGray(img.pixel(x, y)) < 80 ? 1 : 0;
  check(dark_pixels > 10, "X value text drawn");
}

void panel_session() {
  check(main_window != nullptr && panel_widget != nullptr, "window and panel");
  if (panel_widget == nullptr) return;
  check(gui_test::exposed(main_window), "exposed");
  check(gui_test::flush_posted(), "posted events handled");
  check(ui_english == 1, "English");
  screen.d_code_top = panel_cells[PANEL_CELL_D_CODE].rect.top;
  check(panel_cells[PANEL_CELL_D_CODE].text == "\tD-Code", "D-Code text");
  check(panel_cells[PANEL_CELL_AXIS_VALUE].text == "\t\t    0.000", "X value text");
  check(panel_cells[PANEL_CELL_COLUMN].rect.bottom == panel_widget->height(), "column to the bottom");
  check(view_window != nullptr && view_window->geometry().topLeft() == QPoint(140, 15), "view beside the panel");
  // A click-free poll with a moved position repaints the value cell.
  program_position[0] = 123.4567;
  check(app_panel_poll() == 1, "one cell changed at the poll");
  check(app_panel_poll() == 0, "nothing changed at the next poll");
  check(gui_test::wait_for([] { return panel_cells[PANEL_CELL_AXIS_VALUE].text == "\t\t  123.457"; }), "polled X value");
  const QImage img = panel_widget->grab().toImage();
  check_frames(img);
  namespace fs = std::filesystem;
  fs::create_directories(ZORVEK_ARTIFACT_DIR);
  const std::string path = std::string(ZORVEK_ARTIFACT_DIR) + "/" + screen.shot;
  check(img.save(QString::fromStdString(path), "PNG"), "screenshot " + path);
  program_position[0] = 0.0;
  main_window->close();
}

int run_with_machine(const SampleFolder& folder, const char* machine, const char* shot) {
  std::string ini = folder.read("zorvek.ini");
  const size_t k = ini.find("MACHINE_TABLE=oguma.mtl");
  if (k == std::string::npos) return -100;
  ini.replace(k, std::strlen("MACHINE_TABLE=oguma.mtl"), std::string("MACHINE_TABLE=") + machine);
  std::ofstream(folder.path() / "zorvek.ini", std::ios::binary) << ini;
  std::filesystem::remove(folder.path() / "zorvek5.mes");  // a copy of a read-only checkout's file is read-only
  std::filesystem::copy_file(ZORVEK_RESOURCES_DIR "/zorvek5.mes", folder.path() / "zorvek5.mes");
  screen = Screen{};
  screen.shot = shot;
  silent_mode = 0;
  plugin_reset_slots();
  app_loop_started_hook = panel_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  const int rc = app_main(1, argv);
  app_loop_started_hook = nullptr;
  return rc;
}

TEST(PanelOnScreen, ThreeAndFiveAxisPanelsShowTheirCellsAndFrames) {
  const char* platform = std::getenv("ZORVEK_SCREENSHOT") != nullptr ? "xcb" : "offscreen";
  int32_t tops[2] = {0, 0};
  const char* machines[2] = {"oguma.mtl", "head_5axis.mtl"};
  for (int i = 0; i < 2; ++i) {
    SampleFolder folder;
    const std::string shot = std::string("panel_") + (i == 0 ? "3axis_" : "5axis_") + platform + ".png";
    EXPECT_EQ(run_with_machine(folder, machines[i], shot.c_str()), 0) << machines[i];
    for (const std::string& f : screen.failures) ADD_FAILURE() << machines[i] << ": " << f;
    tops[i] = screen.d_code_top;
  }
  EXPECT_EQ(tops[1], 112);
  EXPECT_EQ(tops[0], tops[1] - 30);
  ui_english = 0;
  plat_set_message_handler(nullptr);
}

}  // namespace

}  // namespace panel_test
