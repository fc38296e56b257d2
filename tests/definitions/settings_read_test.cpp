/*
 * Checks how an ini file is turned into the program's global settings. Tests write a small file
 * into a temporary folder, read it and then look at the globals, first for complete and missing
 * files, then for single keys, command line overrides and file lookup, and last for malformed,
 * huge and overlong values. The globals outlive a read, so a test that reads several times resets
 * them in between. Command line flags, plug-in hooks and silent mode have to be set after that
 * reset and before the read, since the read consults them.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/refused_numbers.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "platform/panel_layout.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/editor_line.h"
#include "run/movie_state.h"
#include "run/plugin_exports.h"

namespace settings_read_test {

namespace {

// One row of a number table. The value is copied when the row is built, so a table of these must
// be created after the settings are read.
struct NumberCase {
  // Two separate types let a row pair an int32 or float variable with a plain literal; both are
  // widened to double, which holds them exactly.
  template <typename A, typename B>
  NumberCase(const char* w, A a, B e) : what(w), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
  const char* what;
  double actual;
  double expected;
};

// Like NumberCase, this copies the text at construction and so has to be built after the read.
struct TextCase {
  const char* what;
  std::string actual;
  std::string expected;
};

// Packs red into the lowest byte: rgb(1, 2, 3) is 1 + 512 + 196608 = 197121. White is 0xFFFFFF in
// either byte order, so only unequal parts reveal a swap.
int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

using SettingsRead = SettingsTempDir;

// Reads one file that sets the keys to values unlike their defaults where possible, so a key that
// is skipped or stored in the wrong variable shows up by name.
TEST_F(SettingsRead, EveryKeyFillsItsVariable) {
  std::string text;
  // Stops here if the data file cannot be read, since all the later checks would then fail for the
  // same reason.
  ASSERT_EQ(plat_read_file(std::string(ZORVEK_TEST_DATA_DIR) + "/settings_all_keys.ini", text), 1);
  write("all.ini", text);
  read_settings("all.ini");

  // Some rows check derived values: a work pitch of 0.5 gives the square 0.25, angle B of 30 gives
  // the sine 0.5, and 60 magazine places give 61 tool table entries.
  const std::vector<NumberCase> numbers = {
      {"DME SELECT", dme_read_dialog, 1},
      {"DMF SELECT", dmf_read_dialog, 0},
      {"STL SELECT", stl_read_dialog, 0},
      {"STL AXIS", stl_axis_setting, -2},
      {"STL FILTER", stl_filter_on, 1},
      {"IMPORT COORDINATE", import_in_work_coordinates, 1},
      {"EXPORT COORDINATE", export_in_work_coordinates, 1},
      {"INPUT COORDINATE", input_in_work_coordinates, 1},
      {"ROTATION COORDINATE", rotation_in_work_coordinates, 1},
      {"INITIAL SIZE min x", stock_min_corner[0], -10},
      {"INITIAL SIZE min y", stock_min_corner[1], -20},
      {"INITIAL SIZE min z", stock_min_corner[2], -5.5},
      {"INITIAL SIZE max x", stock_max_corner[0], 110},
      {"INITIAL SIZE max y", stock_max_corner[1], 120},
      {"INITIAL SIZE max z", stock_max_corner[2], 40.25},
      {"INITIAL SIZE2 x side", block_stock_placement[0].side, 1},
      {"INITIAL SIZE2 x size", block_stock_placement[0].size, 80},
      {"INITIAL SIZE2 x low", block_stock_margins[0][0], 1},
      {"INITIAL SIZE2 x high", block_stock_margins[0][1], 2},
      {"INITIAL SIZE2 y side", block_stock_placement[1].side, 0},
      {"INITIAL SIZE2 y size", block_stock_placement[1].size, 90},
      {"INITIAL SIZE2 y low", block_stock_margins[1][0], 3},
      {"INITIAL SIZE2 y high", block_stock_margins[1][1], 4},
      {"INITIAL SIZE2 z side", block_stock_placement[2].side, 1},
      {"INITIAL SIZE2 z size", block_stock_placement[2].size, 25},
      {"INITIAL SIZE2 z low", block_stock_margins[2][0], 0.5},
      {"CYLINDER axis", cylinder_stock_axis, 2},
      {"CYLINDER x", cylinder_stock[0], 1},
      {"CYLINDER y", cylinder_stock[1], 2},
      {"CYLINDER z", cylinder_stock[2], 3},
      {"CYLINDER length", cylinder_stock[3], 150},
      {"CYLINDER outer", cylinder_stock[4], 60},
      {"CYLINDER inner", cylinder_stock[5], 20},
      {"basic model set", basic_model_set, 1},
      {"CREATE MODE(LENGTH)", length_file_append, 1},
      {"CREATE MODE(VERIFY)", verify_file_append, 1},
      {"NAMING MODE(LENGTH)", length_naming_mode, 2},
      {"NAMING MODE(VERIFY)", verify_naming_mode, 2},
      {"OPTIMIZE DRAWING", optimize_drawing, 0},
      {"SKIP BLOCK", skip_block_count, 12},
      {"SKIP VIEW", skip_view_count, 7},
      {"REAL ROTATION", real_rotation, 1},
      {"REAL RAPID", real_rapid, 1},
      {"MESH MODE", mesh_mode, 1},
      {"TOP-PATH COLOR MODE", top_path_colour_mode, 0},
      {"TOOL-TOP COLOR MODE", tool_top_colour_mode, 0},
      {"WORK COLOR", applied_colours[COLOUR_WORK], rgb(10, 20, 30)},
      {"WORK COLOR flag 1", pen_colour_flags[0][0], 0},
      {"WORK COLOR flag 2", pen_colour_flags[1][0], 1},
      {"PEN1 COLOR", applied_colours[COLOUR_PEN1], rgb(1, 2, 3)},
      {"PEN2 COLOR (default)", applied_colours[COLOUR_PEN1 + 1], rgb(255, 255, 0)},
      {"PEN15 COLOR", applied_colours[COLOUR_PEN1 + 14], 0xFFFFFF},
      {"PENKI COLOR", applied_colours[COLOUR_PENKI], rgb(4, 5, 6)},
      {"BASE COLOR", applied_colours[COLOUR_BASE], rgb(7, 8, 9)},
      {"TOP-PATH COLOR", applied_colours[COLOUR_TOP_PATH], rgb(11, 12, 13)},
      {"TOP-PATH2 COLOR", applied_colours[COLOUR_TOP_PATH2], rgb(14, 15, 16)},
      {"CONSTRUCTION COLOR", applied_colours[COLOUR_CONSTRUCTION], rgb(17, 18, 19)},
      {"TOOL-TOP COLOR", applied_colours[COLOUR_TOOL_TOP], rgb(21, 22, 23)},
      {"TOOL-SIDE COLOR", applied_colours[COLOUR_TOOL_SIDE], rgb(24, 25, 26)},
      {"ARBOR COLOR", applied_colours[COLOUR_ARBOR], rgb(27, 28, 29)},
      {"HEAD(*) COLOR", applied_colours[COLOUR_HEAD_CARRIAGE1], rgb(31, 32, 33)},
      {"HEAD(**) COLOR", applied_colours[COLOUR_HEAD_CARRIAGE2], rgb(34, 35, 36)},
      {"HEAD COLOR", applied_colours[COLOUR_HEAD], rgb(37, 38, 39)},
      {"HEAD1 COLOR", applied_colours[COLOUR_HEAD1], rgb(41, 42, 43)},
      {"HEAD2 COLOR", applied_colours[COLOUR_HEAD2], rgb(44, 45, 46)},
      {"TABLE(*) COLOR", applied_colours[COLOUR_TABLE_CARRIAGE], rgb(47, 48, 49)},
      {"TABLE COLOR", applied_colours[COLOUR_TABLE], rgb(51, 52, 53)},
      {"TABLE1 COLOR", applied_colours[COLOUR_TABLE1], rgb(54, 55, 56)},
      {"TABLE2 COLOR", applied_colours[COLOUR_TABLE2], rgb(57, 58, 59)},
      {"VICE COLOR", applied_colours[COLOUR_VICE], rgb(61, 62, 63)},
      {"BASIC COLOR", applied_colours[COLOUR_BASIC], rgb(64, 65, 66)},
      {"DIAMETER VALUE COLOR", applied_colours[COLOUR_DIAMETER_VALUE], rgb(67, 68, 69)},
      {"LENGTH VALUE COLOR", applied_colours[COLOUR_LENGTH_VALUE], rgb(71, 72, 73)},
      {"MAGAZINE NUMBER COLOR", applied_colours[COLOUR_MAGAZINE_NUMBER], rgb(74, 75, 76)},
      {"BACKGROUND", applied_colours[COLOUR_BACKGROUND], 0},
      {"WORK ALPHA", work_alpha, 0.25},
      {"BASE ALPHA", base_alpha, 1.0},
      {"TOOL ALPHA", tool_alpha, 0.75},
      {"MACHINE ALPHA", machine_alpha, 0.125},
      {"WORK MARGIN(X)", work_margins[0], 1.5},
      {"WORK MARGIN(Y)", work_margins[1], 2.5},
      {"WORK MARGIN(Z)", work_margins[2], 3.5},
      {"CONTROL POINT x", control_point[0], 10},
      {"CONTROL POINT y", control_point[1], 20},
      {"CONTROL POINT z", control_point[2], 300},
      {"CONTROL POINT a", control_point[3], 45},
      {"CONTROL POINT b", control_point[4], 90},
      {"CONTROL POINT machine", control_point_in_machine_coordinates, 1},
      {"NEW CONTROL POINTD", load_control_point_mode, 2},
      {"NEW CONTROL POINT", new_control_point_mode, 1},
      {"SPECIFIED POINTD x", specified_point_load[0], 1},
      {"SPECIFIED POINTD z", specified_point_load[2], 3},
      {"SPECIFIED POINT x", specified_point[0], 4},
      {"SPECIFIED POINT y", specified_point[1], 5},
      {"SPECIFIED POINT z", specified_point[2], 6},
      {"TOOL BASE POINT", tool_base_point, 4},
      {"TOOL BASE POINT given", tool_base_point_given, 1},
      {"MINIMUM PITCH(WORK)", minimum_work_pitch, 0.05},
      {"PITCH(WORK)", work_pitch, 0.5},
      {"PITCH(WORK) initial", initial_work_pitch, 0.5},
      {"PITCH(WORK) auto", work_pitch_auto, 0},
      {"work pitch squared", work_pitch_squared, 0.25},
      {"PITCH(MOVE)", move_pitch_length, 0.25},
      {"PITCH(MOVE) auto", move_pitch_auto, 0},
      {"WELDING(HEIGHT)", process_tool_settings[0], 1.5},
      {"WELDING(WIDTH)", process_tool_settings[1], 6},
      {"GRINDER(DEPTH)", process_tool_settings[2], 2},
      {"GRINDER(WIDTH)", process_tool_settings[3], 4},
      {"PAPER(DEPTH)", process_tool_settings[4], 0.2f},
      {"PAPER(WIDTH)", process_tool_settings[5], 2},
      {"BRUSH(WIDTH)", process_tool_settings[6], 3},
      {"HERA(WIDTH)", process_tool_settings[7], 4},
      {"INTERFERENCE", rapid_check_mode, 2},
      {"ARBOR CHECK", holder_check_mode, 2},
      {"CHECK OF OUTPUT LENGTH", output_length_check_mode, 1},
      {"HEIGHT CHECK TYPE", height_check_type, 1},
      {"HEIGHT CHECK TYPE value", height_check_offset, 0.5},
      {"HEIGHT CHECK", length_check_mode, 1},
      {"CHIP-W CHECK", bottom_check_mode, 3},
      {"SPINDLE CHECK", spindle_check_mode, 1},
      {"SPINDLE CHECK minimum", minimum_spindle_speed, 500},
      {"SPINDLE CHECK maximum", maximum_spindle_speed, 12000},
      {"SPINDLE CHECK range", spindle_range_check, 1},
      {"TOOL-VICE CHECK", pair_check_modes[PAIR_TOOL_VICE], 1},
      {"TOOL-TABLE2 CHECK", pair_check_modes[PAIR_TOOL_TABLE2], 2},
      {"HEAD1-BASIC CHECK", pair_check_modes[PAIR_HEAD1_BASIC], 1},
      {"HEAD-BASIC CHECK", pair_check_modes[PAIR_HEAD_BASIC], 2},
      {"pause enabled", interference_pause_enabled, 1},
      {"RAPID FEEDRATE", rapid_feedrate_threshold, 20000},
      {"TOOL CLEARANCE mode", tool_clearance_mode, 2},
      {"TOOL CLEARANCE length", tool_clearance_length, 0.3},
      {"ARBOR CLEARANCE mode", arbor_clearance_mode, 1},
      {"TOOL DISPLAY", tool_display_mode, 2},
      {"MACHINE DISPLAY", machine_display_mode, 0},
      {"WORK DISPLAY (alpha 0.25)", work_display_mode, 2},
      {"BASE DISPLAY (alpha 1)", base_shape_display, 1},
      {"ROTATION CENTER DISPLAY", rotation_centre_display, 1},
      {"CONSTRUCTION POINT", construction_points, 1},
      {"BASIC AXIS", coordinate_axes_display, 0},
      {"SOUND", sound_enabled, 1},
      {"IGNORE G00", ignore_rapid, 1},
      {"OFFSET VALUE", work_offset_distance, 2.5},
      {"STOP KEY", stop_key, 32},
      {"ESCAPE KEY", escape_key, 3},
      {"UNDO", undo_level_count, 5},
      {"UNDO rebuild flags", static_cast<double>(work_list_dirty.size()), 5},
      {"PERSPECTIVE", perspective_view, 0},
      {"DIFFERENCE AREA", difference_area, -1},
      {"DIFFERENCE MARGIN", difference_margin, 0.3},
      {"DIFFERENCE MARGIN copy", difference_reference_margin, 0.3},
      {"DIFFERENCE COLOR by pen", difference_colour_by_pen, 1},
      {"DIFFERENCE COLOR pen", difference_pen_number, 7},
      {"DIFFERENCE KEEP SAME COLOR", difference_clear_colours_first, 0},
      {"DIFFERENCE OFFSET", difference_emphasis_range, 0.05},
      {"VIEW CENTER set", ini_view_centre_set, 1},
      {"VIEW CENTER x", ini_view_centre[0], 10},
      {"VIEW CENTER z", ini_view_centre[2], 30},
      {"FULL VIEW", full_view_work, 1},
      {"OPENGL BUFFER", opengl_buffer_mode, 1},
      {"IME VERSION", ime_mode_new, 0},
      {"DIFFERENCE TARGET", difference_target_enabled, 1},
      {"DIFFERENCE TARGET pen", difference_target_pen, 3},
      {"TOOL DIALOG ZOOM RATE", tool_dialog_zoom_rate, 9999},
      {"EXEC_MACRO_NO", editor_macro_slot, 3},
      {"SELECT OPEN", editor_open_on_select, 1},
      {"CLOSE END", editor_close_at_exit, 1},
      {"ANGLE-A", view_angle_a, 300},
      {"ANGLE-A home", home_angle_a, 300},
      {"ANGLE-B", view_angle_b, 30},
      {"sin B", view_angle_trig[2], 0.5},
      {"EXPAND RATE", expand_rate, 2.5},
      {"MAX MAGAZINE", max_magazine, 60},
      {"tool tables allocated", tool_table_entry_count, 61},
      {"CHECK MATRIX", check_matrix_enabled, 1},
      {"NAME MODE", movie_auto_name, 1},
      {"LAP DIALOG", movie_keep_dialogs, 1},
      {"TIMING has no effect", movie_recording, 0},
      {"MOVE SWITCH", move_switch_rbuttondown, 1},
      {"WHEEL ZOOM", wheel_reverse, 1},
      {"DISPLAY", restore_window_placement, 0},
      {"WORK COLOR save", save_work_colour_on_exit, 0},
      {"TOOL COLOR save", save_tool_colour_on_exit, 2},
      {"MACHINE COLOR save", save_machine_colour_on_exit, 0},
      {"LINE COLOR save", save_line_colour_on_exit, 2},
      {"BACKGROUND save", save_background_colour_on_exit, 0},
      {"X", saved_window_x, 100},
      {"Y", saved_window_y, 50},
      {"HEIGHT", saved_window_height, 700},
      {"WIDE", saved_window_width, 900},
      {"SCREENS", saved_screen_count, 2},
      {"SHOW", saved_show_command, 3},
      {"VIEW_P", command_bar_visible, 1},
      {"VIEW_T", tool_display_visible, 1},
  };
  // The tolerance lets float and double variables share one table: 0.3 held as a float is off by
  // about 1e-8.
  for (const NumberCase& c : numbers) EXPECT_NEAR(c.actual, c.expected, 1e-6) << c.what;
  // The two skipped pairs hold 2 and are checked in the table above; the file sets the remaining
  // pairs to 1.
  for (int i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i)
    if (i != PAIR_TOOL_TABLE2 && i != PAIR_HEAD_BASIC) {
      EXPECT_EQ(pair_check_modes[i], 1) << pair_check_keys[i];
    }

  // Paths are kept as written: the folder with a closing slash keeps it and those without gain
  // none.
  const std::vector<TextCase> texts = {
      {"Target_TTLdir", tool_table_folder, "/tmp/zv_ttl"},
      {"Target_CTLdir", controller_table_folder, "/tmp/zv_ctl/"},
      {"Target_MTLdir", machine_table_folder, "/tmp/zv_mtl"},
      {"TOOL_TABLE", tool_table_path, "/abs/tools/mill.ttl"},
      {"CONTROLLER_TABLE", controller_file_path, "/abs/ctl/osp.ctl"},
      {"MACHINE_TABLE", machine_file_path, "/abs/mtl/five.mtl"},
      {"Target_DMEdir", work_folder, "/tmp/zv_work"},
      {"BASIC MODEL", basic_model_path, "/abs/models/ref.stl"},
      {"Target_NCdir", nc_folder_setting, "/tmp/zv_nc"},
      {"Target_LOGdir", log_folder, "/tmp/zv_log"},
      {"Target_LENGTHdir", report_folder, "/tmp/zv_len"},
      {"Target_VERIFYdir", verify_folder, "/tmp/zv_ver"},
      {"VERIFY SUFFIX", verify_suffix, "log"},
      {"PROGRESS NAME", progress_name_setting, "Cell 4 lathe"},
      {"EXEC_PROGRAM", editor_program_path, "/usr/bin/vi"},
      {"EXEC_OPTION", editor_option, "+%2 %1"},
      {"EXEC_MACRO_NAME", exec_macro_name, "JUMP.MAC"},
      {"EXEC_TTL_EDITOR", ttl_editor_path, "ttled"},
      {"EXEC_CTL_EDITOR", controller_editor_command, "ctled"},
      {"EXEC_MTL_EDITOR", mtl_editor_path, "mtled"},
      {"EXEC_INI_EDITOR", ini_editor_path, "inied"},
      {"EXEC_DEF_EDITOR", def_editor_path, "defed"},
      {"ExecSelf EXEC_OPTION", exec_self_option, "/X3 OTHER.NC"},
      {"STL MATRIX", stl_matrix_name, "place.txt"},
      {"Target_VIDEOdir", movie_folder, "/tmp/zv_video"},
  };
  for (const TextCase& c : texts) EXPECT_EQ(c.actual, c.expected) << c.what;
  EXPECT_EQ(editor_kind, 0);  // no editor plug-in loaded
  // No message means that none of the values in the file was refused or clamped.
  EXPECT_EQ(plat_message_count(), 0) << plat_last_message();
}

// The bundled sample settings hold the defaults: reading it gives what a missing file gives.
TEST_F(SettingsRead, SampleSettingsEqualMissingFile) {
  // The first read finds no file and so sets up the baseline of defaults.
  read_settings("missing.ini");
  // Copies, because the second read overwrites the same globals. This list and the one after the
  // second read are compared by index, so a variable has to be added to both at the same place.
  const double expected[] = {work_pitch,         move_pitch_length, minimum_work_pitch,
                             static_cast<double>(max_magazine),     static_cast<double>(undo_level_count),
                             static_cast<double>(rapid_check_mode), static_cast<double>(sound_enabled),
                             static_cast<double>(optimize_drawing), static_cast<double>(stop_key),
                             work_alpha,
                             static_cast<double>(block_stock_placement[1].side),
                             static_cast<double>(applied_colours[COLOUR_WORK]),
                             static_cast<double>(applied_colours[COLOUR_PEN1 + 14]),
                             static_cast<double>(saved_window_x), view_angle_a, rapid_feedrate_threshold};
  // Just the file name is compared, as the folder part depends on where the lookup ends.
  const std::string expected_tool = plat_path_name(tool_table_path);
  const std::string expected_editor = editor_program_path;
  const std::string expected_self = exec_self_option;

  // Without the reset, a key the sample fails to set could still show the default of the first
  // read and pass.
  reset_settings_state();
  std::string text;
  ASSERT_EQ(plat_read_file(std::string(ZORVEK_SAMPLES_DIR) + "/zorvek.ini", text), 1);
  write("zorvek.ini", text);
  read_settings("zorvek.ini");
  const double actual[] = {work_pitch,         move_pitch_length, minimum_work_pitch,
                           static_cast<double>(max_magazine),     static_cast<double>(undo_level_count),
                           static_cast<double>(rapid_check_mode), static_cast<double>(sound_enabled),
                           static_cast<double>(optimize_drawing), static_cast<double>(stop_key),
                           work_alpha,
                           static_cast<double>(block_stock_placement[1].side),
                           static_cast<double>(applied_colours[COLOUR_WORK]),
                           static_cast<double>(applied_colours[COLOUR_PEN1 + 14]),
                           static_cast<double>(saved_window_x), view_angle_a, rapid_feedrate_threshold};
  // A failure prints the index; count along the two lists to find the variable.
  for (size_t i = 0; i < sizeof actual / sizeof actual[0]; ++i) EXPECT_DOUBLE_EQ(actual[i], expected[i]) << i;
  // The one value the samples choose: the block stock lies on the sample machine's vice (top at
  // Z -230, 160 x 80) with its top at the sample controller's G54 Z.
  EXPECT_DOUBLE_EQ(stock_min_corner[2], -230.0);
  // The block is 30 high, from -230 to -200.
  EXPECT_DOUBLE_EQ(stock_max_corner[2], -200.0);
  // So do the stocks of Define from Work Origin and Define Cylinder: the same block about the
  // sample G54 at its top's left front corner, and a disc between the vice's jaws.
  EXPECT_EQ(block_stock_placement[2].side, 1);
  EXPECT_DOUBLE_EQ(block_stock_placement[1].size, 60.0);
  // Axis 2 is z, so the disc stands on the same height of -230 as the block.
  EXPECT_EQ(cylinder_stock_axis, 2);
  EXPECT_DOUBLE_EQ(cylinder_stock[2], -230.0);
  EXPECT_DOUBLE_EQ(cylinder_stock[4], 60.0);
  EXPECT_EQ(plat_path_name(tool_table_path), "atc.ttl");
  // Checked against the literal name above and against the default, so a change of either one
  // alone is noticed.
  EXPECT_EQ(plat_path_name(tool_table_path), expected_tool);
  EXPECT_EQ(plat_path_name(controller_file_path), "hanuc.ctl");
  EXPECT_EQ(plat_path_name(machine_file_path), "oguma.mtl");
  // The other: the editor, which the samples name as the desktop's opener (the default names an
  // editor no Linux desktop has).
  EXPECT_EQ(expected_editor, "notepad");
  EXPECT_EQ(editor_program_path, "xdg-open");
  // Goes through pointers to the globals, so the five editor texts need no copies.
  for (const std::string* editor : {&ttl_editor_path, &controller_editor_command, &mtl_editor_path, &ini_editor_path,
                                    &def_editor_path})
    EXPECT_EQ(*editor, "xdg-open");
  EXPECT_EQ(exec_self_option, expected_self);
  // And the base point: the sample programs give the tool tip, on the head machine too, which an
  // empty value would turn to ARBOR-TOP.
  EXPECT_EQ(tool_base_point, TOOL_BASE_BOTTOM);
  EXPECT_EQ(tool_base_point_given, 1);
  EXPECT_EQ(plat_message_count(), 0) << plat_last_message();
}

// Pins the values that apply when a key is absent. Several other tests rely on them, such as the
// work pitch of 1.0 after PITCH(WORK)=AUTO.
TEST_F(SettingsRead, DefaultsWithoutAFile) {
  read_settings("missing.ini");
  EXPECT_DOUBLE_EQ(work_pitch, 1.0);
  EXPECT_DOUBLE_EQ(move_pitch_length, 1.0);
  EXPECT_EQ(max_magazine, 200);
  // The count is one more than the UNDO value a user writes: UNDO=3 gives 4, so 2 here matches one
  // level.
  EXPECT_EQ(undo_level_count, 2);
  EXPECT_EQ(rapid_check_mode, 1);
  EXPECT_EQ(sound_enabled, 0);
  EXPECT_EQ(optimize_drawing, 1);
  EXPECT_EQ(stop_key, 17);
  EXPECT_EQ(escape_key, 27);
  EXPECT_EQ(perspective_view, 1);
  EXPECT_EQ(applied_colours[COLOUR_WORK], rgb(127, 127, 255));
  EXPECT_EQ(applied_colours[COLOUR_TABLE_CARRIAGE], rgb(50, 178, 242));
  EXPECT_EQ(pen_colour_flags[0][5], 1);
  EXPECT_FLOAT_EQ(work_alpha, 0.5f);
  EXPECT_EQ(block_stock_placement[2].side, -1);
  EXPECT_DOUBLE_EQ(block_stock_placement[2].size, 50);
  EXPECT_DOUBLE_EQ(cylinder_stock[0], -80);
  EXPECT_EQ(editor_program_path, "notepad");
  // Without a key of its own, the tool table editor takes the text of EXEC_PROGRAM; the plug-in
  // test shows the same with another name.
  EXPECT_EQ(ttl_editor_path, "notepad");
  EXPECT_EQ(verify_suffix, "txt");
  EXPECT_EQ(restore_window_placement, 1);
  // Marks a window size that has not been saved.
  EXPECT_EQ(saved_window_width, -1);
  EXPECT_EQ(panel_layout_rects[0].left, 140);
  EXPECT_EQ(status_bar_parts[1], 190);
  // The last 7-row block starts at Y + 266 with Y = 37 + 15 * 5.
  EXPECT_EQ(panel_layout_rects[PANEL_LAYOUT_RECT_COUNT - 2].top, 112 + 266 + 15 * 6);
}

// One key set to one value; the check looks at the variable it fills.
struct KeyCase {
  // Section and key must match where the reader looks, since the row's file holds nothing else.
  const char* section;
  const char* key;
  const char* value;
  // A pointer and not a copy: the rows are built before any read, and the variable is looked at
  // after the read of its own row.
  int32_t* variable;
  int32_t expected;
};

// Keywords match as prefixes without regard to case, so ONLINE counts as ON and NOTHING as NO,
// while APPE is too short for APPEN. Words that fit no keyword get a fixed result per key: "maybe"
// gives 0 for ARBOR CHECK, "whatever" gives 2 for HEIGHT CHECK, and SHIFT as stop key gives the
// default 17.
TEST_F(SettingsRead, KeywordValues) {
  const std::vector<KeyCase> cases = {
      {"Define", "INTERFERENCE", "ARBOR", &rapid_check_mode, 0},
      {"Define", "INTERFERENCE", "NOPE", &rapid_check_mode, 0},
      {"Define", "INTERFERENCE", "Y", &rapid_check_mode, 1},
      {"Define", "INTERFERENCE", "tool", &rapid_check_mode, 1},
      {"Define", "INTERFERENCE", "stop", &rapid_check_mode, 2},
      {"Define", "ARBOR CHECK", "OUTPUT", &holder_check_mode, 1},
      {"Define", "ARBOR CHECK", "YES", &holder_check_mode, 3},
      {"Define", "ARBOR CHECK", "STOP", &holder_check_mode, 4},
      {"Define", "ARBOR CHECK", "maybe", &holder_check_mode, 0},
      {"Define", "HEIGHT CHECK", "whatever", &length_check_mode, 2},
      {"Define", "HEIGHT CHECK", "STOP", &length_check_mode, 3},
      {"Define", "SPINDLE CHECK", "STOP 100,200", &spindle_check_mode, 2},
      {"Define", "STOP KEY", "space", &stop_key, 32},
      {"Define", "STOP KEY", "PAUSE", &stop_key, 19},
      {"Define", "STOP KEY", "SHIFT", &stop_key, 17},
      {"Define", "ESCAPE KEY", "pause", &escape_key, 19},
      {"Define", "TOOL DISPLAY", "ONLINE", &tool_display_mode, 1},
      {"Define", "TOOL DISPLAY", "Off", &tool_display_mode, 0},
      {"Define", "BASIC AXIS", "YES", &coordinate_axes_display, 1},
      {"Define", "BASIC AXIS", "NOTHING", &coordinate_axes_display, 0},
      {"Define", "OPTIMIZE DRAWING", "maybe", &optimize_drawing, 0},
      {"Define", "SOUND", "beep", &sound_enabled, 1},
      {"Define", "DIFFERENCE COLOR", "PEN20", &difference_pen_number, 1},
      {"Define", "DIFFERENCE COLOR", "PENKI", &difference_colour_by_pen, 0},
      {"Define", "DIFFERENCE COLOR", "RED", &difference_colour_by_pen, 0},
      {"Define", "HEIGHT CHECK TYPE", "B0", &height_check_type, 0},
      {"Define", "HEIGHT CHECK TYPE", "C", &height_check_type, 2},
      {"Define", "NEW CONTROL POINT", "nowhere", &new_control_point_mode, 0},
      {"Define", "TOOL BASE POINT", "TIP", &tool_base_point_given, 0},
      {"Define", "TOOL-TOP COLOR MODE", "SPECIFIED", &tool_top_colour_mode, 1},
      {"OUTPUTdata", "NAMING MODE(VERIFY)", "NEW", &verify_naming_mode, 1},
      {"OUTPUTdata", "CREATE MODE(LENGTH)", "APPE", &length_file_append, 0},
      {"DMEdata", "STL AXIS", "X", &stl_axis_setting, 0},
      {"DMEdata", "STL AXIS", "+z", &stl_axis_setting, 3},
      {"Mouse", "MOVE SWITCH", "LEFT", &move_switch_rbuttondown, 0},
  };
  for (const KeyCase& c : cases) {
    // Many rows share a variable, so a value left by the row before could make a key that is not
    // read look right.
    reset_settings_state();
    // The file has a single key; the others take their defaults, which therefore must not disturb
    // the checked variable.
    write("one.ini", std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    read_settings("one.ini");
    EXPECT_EQ(*c.variable, c.expected) << c.key << "=" << c.value;
  }
}

// Covers values that combine a keyword with a number, and keys whose result depends on another
// key.
TEST_F(SettingsRead, SpecialValueForms) {
  struct Case {
    // May hold several keys separated by line breaks, all in the Define section.
    const char* lines;
    // A lambda without captures converts to this pointer type. It is called after the read and
    // casts, so int, float and double settings fit one table.
    double (*get)();
    double expected;
  };
  // AUTO for the move pitch is a factor on the work pitch: 0.5 with AUTO2 gives 1.0, and plain
  // AUTO has the factor 1 and gives 0.5. PERS looks at the alpha value: 1.5 gives mode 1, -2 gives
  // mode 0, and a value between 0 and 1 gives mode 2. A spindle range needs both numbers, so "YES
  // 500" turns the check on but leaves the range check off and the minimum at 0.
  const std::vector<Case> cases = {
      {"HEIGHT CHECK TYPE=B", [] { return height_check_offset; }, -0.1},
      {"HEIGHT CHECK TYPE=B", [] { return double(height_check_type); }, 1},
      {"HEIGHT CHECK TYPE=b0.5", [] { return height_check_offset; }, 0.5},
      {"SPINDLE CHECK=YES 500", [] { return double(spindle_range_check); }, 0},
      {"SPINDLE CHECK=YES 500", [] { return minimum_spindle_speed; }, 0},
      {"SPINDLE CHECK=YES 500", [] { return double(spindle_check_mode); }, 1},
      {"SPINDLE CHECK=NO 500,600", [] { return double(spindle_range_check); }, 0},
      {"PITCH(WORK)=AUTO", [] { return double(auto_pitch_cell_budget); }, 20000},
      {"PITCH(WORK)=AUTO", [] { return work_pitch; }, 1.0},
      {"PITCH(WORK)=AUTO5000", [] { return double(auto_pitch_cell_budget); }, 5000},
      {"PITCH(WORK)=auto5000", [] { return double(work_pitch_auto); }, 1},
      {"PITCH(WORK)=0.5\nPITCH(MOVE)=AUTO2", [] { return move_pitch_length; }, 1.0},
      {"PITCH(WORK)=0.5\nPITCH(MOVE)=AUTO", [] { return move_pitch_auto_ratio; }, 1.0},
      {"PITCH(WORK)=0.5\nPITCH(MOVE)=AUTO", [] { return move_pitch_length; }, 0.5},
      {"WORK DISPLAY=PERS\nWORK ALPHA=1.5", [] { return double(work_display_mode); }, 1},
      {"WORK DISPLAY=PERS\nWORK ALPHA=-2", [] { return double(work_display_mode); }, 0},
      {"BASE DISPLAY=PERS", [] { return double(base_shape_display); }, 2},
      {"RAPID FEEDRATE=NO", [] { return rapid_feedrate_threshold; }, 999999999.0},
      {"TOOL DIALOG ZOOM RATE=1.5", [] { return tool_dialog_zoom_rate; }, 1.5},
      {"VIEW CENTER=auto", [] { return double(ini_view_centre_set); }, 0},
      {"CONTROL POINT=(1,2,3,4,5)", [] { return double(control_point_in_machine_coordinates); }, 0},
      {"WORK MARGIN(Y)=  +2.5mm", [] { return double(work_margins[1]); }, 2.5},
      {"UNDO=0", [] { return double(undo_level_count); }, 1},
      {"UNDO= 3 levels", [] { return double(work_list_dirty.size()); }, 4},
  };
  // Rows with the same lines are read again each time, so each check stands on its own fresh read.
  for (const Case& c : cases) {
    reset_settings_state();
    write("one.ini", std::string("[Define]\n") + c.lines + "\n");
    read_settings("one.ini");
    EXPECT_NEAR(c.get(), c.expected, 1e-9) << c.lines;
  }
}

// Values given on the command line win over the file. The file sets different values for the same
// items, so any replacement would be visible.
TEST_F(SettingsRead, CommandLineValuesAreNotReplaced) {
  write("cl.ini",
        "[Table]\nTOOL_TABLE=/x/file.ttl\n[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=0.7\nCONTROL POINT=(9,9,9,9,9)\n"
        "OFFSET VALUE=9\nDIFFERENCE AREA=MINUS\n[DMEdata]\nINITIAL SIZE=(1,1,1,2,2,2)\nCYLINDER=Y(1,1,1,1,1,1)\n"
        "[Save]\nX=5\nSCREENS=3\n");
  // The flags have to be in place before the read, which asks them key by key whether the file may
  // fill a variable.
  command_line_flags.tool_table_given = 1;
  command_line_flags.tool_table_name = "/cmd/line.ttl";
  command_line_flags.control_point_given = 1;
  command_line_flags.offset_value_given = 1;
  // A requested work difference fixes the difference area at 1, although the file says MINUS.
  command_line_flags.work_difference_requested = 1;
  command_line_flags.window_rect_given = 1;
  command_line_flags.load_work_requested = 1;
  // With a load request and stock kind 1, the corners belong to the command line, while the
  // cylinder is still free to come from the file.
  command_line_flags.stock_kind = 1;
  // No flag goes with the two pitches here: the values set before the read are what must survive
  // it.
  work_pitch = 0.2;
  move_pitch_length = 0.3;
  read_settings("cl.ini");
  EXPECT_EQ(tool_table_path, "/cmd/line.ttl");
  EXPECT_DOUBLE_EQ(work_pitch, 0.2);
  EXPECT_DOUBLE_EQ(move_pitch_length, 0.3);
  // The file's 9 must not arrive here, nor in the offset distance below.
  EXPECT_DOUBLE_EQ(control_point[2], 200.0);
  EXPECT_DOUBLE_EQ(work_offset_distance, 5.0);
  EXPECT_EQ(difference_area, 1);
  // A window rectangle from the command line keeps out the saved position and the saved screen
  // count alike.
  EXPECT_EQ(saved_window_x, -1);
  EXPECT_EQ(saved_screen_count, 0);
  EXPECT_DOUBLE_EQ(stock_max_corner[0], 100);  // INITIAL SIZE not read for a block given by corners
  EXPECT_EQ(cylinder_stock_axis, 1);           // CYLINDER still read
}

// Silent mode is applied over the file: VIEW_T=1 asks for the tool display and is still turned
// off, along with both path displays.
TEST_F(SettingsRead, SilentModeSwitchesDisplaysOff) {
  write("s.ini", "[Save]\nVIEW_T=1\n");
  // Set before the read because the switching off is part of reading the settings.
  silent_mode = 1;
  read_settings("s.ini");
  EXPECT_EQ(tool_display_visible, 0);
  EXPECT_EQ(tool_display_mode, 0);
  EXPECT_EQ(path_display, 0);
  EXPECT_EQ(path_display_linear, 0);
}

// The hooks edit the text in place after the file or default value is known: "ed" becomes
// "plugin:ed", and the default option "%1" becomes "%1!".
TEST_F(SettingsRead, EditorPluginTakesTheTexts) {
  plugin_editor_exec_program = [](std::string& text) { text = "plugin:" + text; };
  plugin_editor_exec_option = [](std::string& text) { text += "!"; };
  write("e.ini", "[ExecEditor]\nEXEC_PROGRAM=ed\n");
  read_settings("e.ini");
  // Here the hooks alone make the editor a plug-in one; the test that reads all keys has none and
  // gets kind 0.
  EXPECT_EQ(editor_kind, EDITOR_KIND_PLUGIN);
  EXPECT_EQ(editor_program_path, "plugin:ed");
  EXPECT_EQ(editor_option, "%1!");
  // The table editor falls back to the plain EXEC_PROGRAM text, without the plug-in's change.
  EXPECT_EQ(ttl_editor_path, "ed");
}

// ---------------------------------------------------------------------------------------------
// Locations
// ---------------------------------------------------------------------------------------------

TEST_F(SettingsRead, TableFileLookupOrder) {
  // Three separate folders, so the resulting path tells which step of the lookup found the file.
  std::filesystem::create_directories(dir_ / "cwd");
  std::filesystem::create_directories(dir_ / "prog");
  std::filesystem::create_directories(dir_ / "ttl");
  // The program path is quoted because the temporary folder may contain a blank; the option after
  // it must not become part of the folder.
  command_line_text = "\"" + path("prog") + "/zorvek\" -x";
  // Makes "cwd" the current folder, which the lookup tries before the program folder.
  CurrentFolderGuard guard(dir_ / "cwd");

  // Nothing anywhere: the program folder joined with the name.
  cfg_read_settings();
  // The program folder is kept with its closing slash, so names can be appended directly.
  EXPECT_EQ(program_folder, path("prog") + "/");
  // A file found nowhere still yields a full path, which lets a later open report the place it
  // expected.
  EXPECT_EQ(tool_table_path, path("prog") + "/atc.ttl");
  EXPECT_EQ(ini_path, path("prog") + "/zorvek.ini");

  // The file in the current folder wins over the program folder.
  write("cwd/atc.ttl", "x");
  reset_settings_state();
  // Set again after the reset, so that the program folder remains a real alternative that the
  // current folder has to beat.
  command_line_text = "\"" + path("prog") + "/zorvek\"";
  cfg_read_settings();
  // Asks the system for the current folder instead of using path("cwd"): if the temporary folder
  // is reached through a link, the two spellings differ.
  EXPECT_EQ(tool_table_path, std::filesystem::current_path().string() + "/atc.ttl");

  // The folder key is tried first; the settings file in the current folder is used.
  write("ttl/atc.ttl", "x");
  // Does two jobs: it names the folder for the table and, by lying in the current folder, is
  // itself the settings file to be found.
  write("cwd/zorvek.ini", "[Table]\nTarget_TTLdir=" + path("ttl") + "\n");
  reset_settings_state();
  // The command line is not set again, as both expected paths lie outside the program folder.
  cfg_read_settings();
  EXPECT_EQ(tool_table_path, path("ttl") + "/atc.ttl");
  EXPECT_EQ(ini_path, std::filesystem::current_path().string() + "/zorvek.ini");
}

TEST_F(SettingsRead, ProgramInAFolderWithASpaceKeepsItsWholeFolder) {
  // The command line is joined from the program's arguments: a word with a space is quoted, so
  // the program folder (where the help page, the settings file and the sounds are looked for last)
  // is the whole folder, as it is without a space.
  std::filesystem::create_directories(dir_ / "cwd");
  // Keeps the current folder apart from the program folder, so a result cannot match by accident.
  CurrentFolderGuard guard(dir_ / "cwd");
  // A blank, a tab and neither: the plain name guards the ordinary case against needless quotes.
  for (const std::string folder : {"my tools", "my\ttools", "tools"}) {
    SCOPED_TRACE(folder);
    std::filesystem::create_directories(dir_ / folder);
    // Named strings, because argv needs writable characters that stay alive for the whole pass.
    std::string program = path(folder) + "/zorvek", option = "-X50", nc = "a b.nc";
    // There is no closing null pointer in this list, so the count of 3 passed below is what ends
    // it.
    char* argv[] = {program.data(), option.data(), nc.data()};
    reset_settings_state();
    set_command_line_text(3, argv);
    // Quoted when the word holds a blank or a tab, wherever it is (the scratch folder may have one).
    const bool blank = program.find_first_of(" \t") != std::string::npos;
    // Mirrors the quoting rule for the program word, whose full path may hold a blank from the
    // temporary folder even when the folder is "tools".
    const std::string quoted = blank ? "\"" + program + "\"" : program;
    // Words are quoted one by one: "-X50" stays bare while "a b.nc" gets quotes.
    EXPECT_EQ(command_line_text, quoted + " -X50 \"a b.nc\"");
    cfg_read_settings();
    EXPECT_EQ(program_folder, path(folder) + "/");
    // The help page path is built from the program folder, so a folder cut at the blank would show
    // here too.
    EXPECT_EQ(help_file_path, path(folder) + "/HELP/index.htm");
  }
}

// The name is given without an extension and the file on disk ends in capital INI. The lookup has
// to add the extension and also accept its case, which matters on file systems that tell cases
// apart.
TEST_F(SettingsRead, GivenSettingsNameGetsIniExtension) {
  write("mine.INI", "[Define]\nMAX MAGAZINE=33\n");
  command_line_flags.settings_file_name = path("mine");
  command_line_flags.settings_file_given = 1;
  cfg_read_settings();
  // The stored path has the spelling of the file on disk.
  EXPECT_EQ(ini_path, path("mine.INI"));
  EXPECT_EQ(max_magazine, 33);
}

// The colour file is applied on top of the colours set by the read, so its background replaces the
// default one.
TEST_F(SettingsRead, ColourFileOfTheCommandLineIsCommitted) {
  write("c.ctc", "BACKGROUND COLOR=(1,2,3)\n");
  command_line_flags.colour_file_given = 1;
  command_line_flags.colour_file_path = path("c.ctc");
  read_settings("none.ini");
  EXPECT_EQ(applied_colours[COLOUR_BACKGROUND], rgb(1, 2, 3));
  // The flag is cleared once the file is used, so a later read does not apply it again.
  EXPECT_EQ(command_line_flags.colour_file_given, 0);
}

TEST_F(SettingsRead, JoinAndResolve) {
  std::string out;
  // An empty folder adds no slash, which would turn a relative name into an absolute one.
  EXPECT_EQ(cfg_join_path("", "a.ttl", out), "a.ttl");
  EXPECT_EQ(cfg_join_path("/t", "a.ttl", out), "/t/a.ttl");
  EXPECT_EQ(cfg_join_path("/t/", "a.ttl", out), "/t/a.ttl");
  // A closing backslash counts as a separator as well, so no slash is put after it.
  EXPECT_EQ(cfg_join_path("C:\\T\\", "a.ttl", out), "C:\\T\\a.ttl");
  // A name with a folder part is taken as it stands, without any folder lookup.
  cfg_resolve_data_path("/folder", "D:\\T\\X.TTL", out);
  // A drive letter has no meaning here: backslashes become slashes and the result counts as
  // relative to the current folder, whose text already ends with a slash.
  EXPECT_EQ(out, plat_current_folder() + "D:/T/X.TTL");
  cfg_resolve_data_path("/folder", "/abs/X.TTL", out);
  EXPECT_EQ(out, "/abs/X.TTL");
}

// ---------------------------------------------------------------------------------------------
// Mended faults
// ---------------------------------------------------------------------------------------------

TEST_F(SettingsRead, MalformedStockKeepsPreviousValues) {
  // A stock value is taken whole or not at all: one bad field leaves the whole previous stock in
  // place and gives one message.
  struct Case {
    const char* key;
    const char* value;
  };
  // Side words are accepted in capitals only, and eight fields where twelve are needed cover just
  // two of the three axes. The last placement row has an empty final field, which does not count
  // as 0.
  const std::vector<Case> cases = {
      {"INITIAL SIZE", "0,0,0,100,100,30"},       // no bracket
      {"INITIAL SIZE", "(0,0,0,100,100)"},        // a field short
      {"INITIAL SIZE", "(1,,3,4,5,6)"},           // empty field
      {"INITIAL SIZE", "(1,2,3,4,5,1e999)"},      // not finite
      {"INITIAL SIZE", ""},
      {"INITIAL SIZE2", "(LEFT,100,0,0,FRONT,200,0,0)"},
      {"INITIAL SIZE2", "(left,100,0,0,front,200,0,0,bottom,50,0,0)"},
      {"INITIAL SIZE2", "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,)"},
      {"CYLINDER", "(-80,0,0,80,100,40)"},        // no axis letter
      {"CYLINDER", "X(-80,0,0,80,100"},           // a field short
      {"CYLINDER", "X"},
  };
  for (const Case& c : cases) {
    reset_settings_state();
    // 77 is a marker that none of the bad values contains, so a partly stored stock would be
    // noticed.
    stock_max_corner[2] = 77;
    block_stock_placement[1].size = 77;
    cylinder_stock[4] = 77;
    cylinder_stock_axis = 1;
    // The other two stock keys hold the same values as set above, so only the bad key is at stake.
    std::string text = std::string("[DMEdata]\n") + c.key + "=" + c.value + "\n";
    // For the key under test this adds a second, good line after the bad one. The single message
    // expected below shows that the first line was the one read, as the good lines alone would
    // give none.
    text += "INITIAL SIZE=(0,0,0,100,100,77)\nINITIAL SIZE2=(LEFT,100,0,0,FRONT,77,0,0,BOTTOM,50,0,0)\n"
            "CYLINDER=Y(-80,0,0,80,77,40)\n";
    write("bad.ini", text);
    read_settings("bad.ini");
    EXPECT_DOUBLE_EQ(stock_max_corner[2], 77) << c.key << "=" << c.value;
    EXPECT_DOUBLE_EQ(block_stock_placement[1].size, 77) << c.key << "=" << c.value;
    EXPECT_DOUBLE_EQ(cylinder_stock[4], 77) << c.key << "=" << c.value;
    // The axis has to survive too: "X" and "X(-80,0,0,80,100" begin with a valid letter that must
    // not be stored before the rest is checked.
    EXPECT_EQ(cylinder_stock_axis, 1) << c.key << "=" << c.value;
    EXPECT_EQ(plat_message_count(), 1) << c.key << "=" << c.value;
  }
  // A null text is answered with -1, where a well-formed value gives 1.
  EXPECT_EQ(cfg_parse_block_size(nullptr), -1);
}

// Calls the parsers directly, without a file. Blanks around the numbers and the bracket are
// allowed.
TEST_F(SettingsRead, StockParsersReadWellFormedValues) {
  EXPECT_EQ(cfg_parse_block_size("( 0, -12.5 ,2.5,80,60,30.25)"), 1);
  EXPECT_DOUBLE_EQ(stock_min_corner[1], -12.5);
  EXPECT_DOUBLE_EQ(stock_max_corner[2], 30.25);
  // Four fields per axis: side word, size, low margin, high margin. CENTER is stored as 0 and BACK
  // as 1.
  EXPECT_EQ(cfg_parse_block_placement("(CENTER,10,1,2,BACK,20,3,4,CENTER,30,5,6)"), 1);
  EXPECT_EQ(block_stock_placement[0].side, 0);
  EXPECT_EQ(block_stock_placement[1].side, 1);
  EXPECT_EQ(block_stock_placement[2].side, 0);
  // The first index is the axis and the second the low or high end, so this is the twelfth field.
  EXPECT_DOUBLE_EQ(block_stock_margins[2][1], 6);
  EXPECT_EQ(cfg_parse_cylinder_stock("Y(1,2,3,4,5,0)"), 1);
  EXPECT_EQ(cylinder_stock_axis, 1);
  // An inner size of 0 is valid and means a cylinder without a bore, so it must not be treated as
  // a missing field.
  EXPECT_DOUBLE_EQ(cylinder_stock[5], 0);
}

// Global because the message handler is a plain function and has no other place to put what it
// receives.
std::vector<std::string> hostile_messages;
// Keeps the text alone; the number and the first string of the message are not needed here.
void keep_hostile_message(int, const std::string&, const std::string& text) { hostile_messages.push_back(text); }

// A value too long or too large for any field is named with its key, reads as 0 and then takes the
// key's own rule; a stock list holding one is malformed. The largest accepted values read as written.
TEST_F(SettingsRead, HostileNumbersAreNamedWithTheirKey) {
  // Far above the largest double, which is about 1.8e308.
  const std::string n400(400, '9');
  struct Case {
    // A string and not a character pointer, since some lines are joined with the 400 digits at run
    // time.
    std::string line;
    const char* named;
  };
  // The last row opens its own section; the Define heading written before it then simply stays
  // empty.
  const std::vector<Case> cases = {
      {"PITCH(MOVE)=1e400", "PITCH(MOVE)"},
      {"PITCH(WORK)=" + n400, "PITCH(WORK)"},
      {"UNDO=99999999999", "UNDO"},
      {"[DMEdata]\nINITIAL SIZE=(-50,-30,-230,50,30," + n400 + ")", "INITIAL SIZE"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters, or a failure would print all 400 digits.
    SCOPED_TRACE(c.line.substr(0, 40));
    reset_settings_state();
    // The list is global, so a message from the row before could otherwise satisfy this one.
    hostile_messages.clear();
    write("hostile.ini", "[Define]\n" + c.line + "\n");
    // The handler is swapped just around the read and put back at once, so checks and later tests
    // get the previous one.
    const PlatMessageHandler previous = plat_set_message_handler(keep_hostile_message);
    read_settings("hostile.ini");
    plat_set_message_handler(previous);
    bool named = false;
    for (const std::string& m : hostile_messages) named = named || m.find(c.named) != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(hostile_messages);
    // Taking the count also clears it. Anything left over would be blamed on the next value read.
    EXPECT_EQ(cfg_take_refused_numbers(), 0);  // every refusal was said and taken
  }
  EXPECT_GE(move_pitch_length, 0.0);
}

// Numbers that read well but would break later arithmetic are moved into range, each with a
// message.
TEST_F(SettingsRead, ValuesThatWouldDivideByZeroAreClamped) {
  struct Case {
    const char* lines;
    double (*get)();
    double expected;
  };
  // UNDO=-3 counts as no levels, and the stored count is one more, so it is 1; the upper limit
  // becomes CFG_UNDO_MAX + 1 in the same way. MAX MAGAZINE=-5 becomes 1, and its table then has 2
  // entries. A work pitch below the minimum is raised to it, so -1 becomes 0.01 with the square
  // 0.0001. A move pitch of 0 or less goes to 1.0 instead of a minimum.
  const std::vector<Case> cases = {
      {"UNDO=-3", [] { return double(undo_level_count); }, 1},
      {"UNDO=100000", [] { return double(undo_level_count); }, CFG_UNDO_MAX + 1},
      {"UNDO=100000", [] { return double(work_list_dirty.size()); }, CFG_UNDO_MAX + 1},
      {"MAX MAGAZINE=0", [] { return double(max_magazine); }, 1},
      {"MAX MAGAZINE=-5", [] { return double(tool_table_entry_count); }, 2},
      {"MAX MAGAZINE=2147483647", [] { return double(max_magazine); }, CFG_MAGAZINE_MAX},
      {"PITCH(WORK)=0.001", [] { return work_pitch; }, 0.01},
      {"PITCH(WORK)=0", [] { return work_pitch; }, 0.01},
      {"PITCH(WORK)=-1", [] { return work_pitch_squared; }, 0.0001},
      {"MINIMUM PITCH(WORK)=0\nPITCH(WORK)=0", [] { return work_pitch; }, 0.01},
      {"MINIMUM PITCH(WORK)=0.1\nPITCH(WORK)=0.05", [] { return work_pitch; }, 0.1},
      {"PITCH(MOVE)=0", [] { return move_pitch_length; }, 1.0},
      {"PITCH(MOVE)=-0.5", [] { return move_pitch_length; }, 1.0},
      {"PITCH(MOVE)=AUTO-2", [] { return move_pitch_length; }, 1.0},
      {"SKIP VIEW=0", [] { return double(skip_view_count); }, 1},
      {"SKIP BLOCK=-4", [] { return double(skip_block_count); }, 1},
      // The arrow keys add one to these: the largest int32 would overflow at the first press.
      {"SKIP VIEW=2147483647", [] { return double(skip_view_count); }, CFG_SKIP_COUNT_MAX},
      {"SKIP BLOCK=1000000001", [] { return double(skip_block_count); }, CFG_SKIP_COUNT_MAX},
      {"SKIP BLOCK=-2147483648", [] { return double(skip_block_count); }, 1},
  };
  for (const Case& c : cases) {
    reset_settings_state();
    write("clamp.ini", std::string("[Define]\n") + c.lines + "\n");
    read_settings("clamp.ini");
    // The tight tolerance allows for the rounding of 0.01 times 0.01 and still tells 0.0001 from
    // nearby values.
    EXPECT_NEAR(c.get(), c.expected, 1e-12) << c.lines;
    // At least one, because a row may change more than one key: with both the minimum and the
    // pitch at 0, each can have its own message.
    EXPECT_GE(plat_message_count(), 1) << c.lines;
  }
}

// A name over the limit is refused whole and not shortened, since a shortened path could point to
// another file.
TEST_F(SettingsRead, OverlongNamesAreRefused) {
  const std::string long_name(CFG_PATH_MAX + 10, 'a');
  // Three overlong values among one good one, which fits the three messages expected below;
  // "/short" must pass in silence.
  write("long.ini", "[Table]\nTarget_TTLdir=/short\nTOOL_TABLE=" + long_name + "\nTarget_CTLdir=" + long_name +
                        "\n[DMEdata]\nBASIC MODEL=" + long_name + "\n");
  read_settings("long.ini");
  EXPECT_EQ(controller_table_folder, current_folder);  // refused: the default stays
  // The refused name leaves the default file name in use.
  EXPECT_EQ(plat_path_name(tool_table_path), "atc.ttl");
  // A refused model name must leave the model unset, or a later load would try an empty path.
  EXPECT_EQ(basic_model_set, 0);
  EXPECT_EQ(plat_message_count(), 3);

  // A join whose result is too long is refused as well.
  std::string out = "unchanged";
  // The folder alone is exactly at the limit, so the slash and the file name push the result over
  // it.
  EXPECT_EQ(cfg_join_path(std::string(CFG_PATH_MAX, 'f'), "x.ttl", out), "");
  // The old text is cleared, so a caller that ignores the result does not go on with a stale path.
  EXPECT_EQ(out, "");
  // The name alone is too long, with a folder to join and, on the next line, as an absolute path
  // that skips the join.
  EXPECT_EQ(cfg_resolve_data_path("/f", long_name, out), "");
  EXPECT_EQ(cfg_resolve_data_path("/f", "/" + long_name, out), "");
  // A long name that fits is kept whole (nothing is cut).
  const std::string fits(300, 'b');
  reset_settings_state();
  write("fits.ini", "[Table]\nTOOL_TABLE=/d/" + fits + "\n");
  read_settings("fits.ini");
  // With "/d/" this is 303 characters, which is within the limit and has to come back complete.
  EXPECT_EQ(tool_table_path, "/d/" + fits);
}

}  // namespace

}  // namespace settings_read_test
