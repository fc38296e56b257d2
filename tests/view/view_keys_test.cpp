// The view keys without a window: a table of key presses against the view values, display modes,
// run values and posted commands they must leave; the zoom box, drags and Ctrl; the backup and
// undo keys on a real block work, with the backup refused during a run; the position swap of I
// and J, allowed only with no run or a held run and undone before the run resumes; and the keys
// whose services come later.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine/kinematics.h"
#include "platform/platform.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "run/worker_flags.h"
#include "simulation/position_swap.h"
#include "simulation/position_update.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "simulation/worker_state.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/mouse_navigation.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace view_keys_test {

namespace {

// What the hooks were asked for.
struct Calls {
  // Ids handed to post_command, in call order. A row such as F5 expects exactly one id here, so a
  // key that posts twice fails as well as a key that posts the wrong id.
  std::vector<int32_t> posted;
  std::vector<int32_t> centred;  // pan flags
  int32_t repaints = 0;
  int32_t copies = 0;
  int32_t images = 0;
  int32_t zoom_box = 0;
  // The answer the main_window_in_front hook gives. It starts at 1, so the capture keys work until
  // a test sets it to 0.
  int32_t in_front = 1;
  std::vector<std::string> launched;
  std::vector<std::string> instances;
  // The hook returns a pointer into this string, so a path must be set here before the key is
  // pressed. It is empty after SetUp, which stands for no base shape chosen.
  std::string base_path;
  int32_t load_result = 1;
  int32_t loads = 0;
} calls;

// Points the hooks at lambdas that only write to or read from calls. They capture nothing and
// reach calls as a namespace variable, so replacing calls in SetUp is enough to empty the log. The
// loader, editor and cursor hooks are not set here; the tests that need them install their own.
void install_hooks() {
  ViewKeyHooks& h = view_key_hooks;
  h.post_command = [](int32_t id) { calls.posted.push_back(id); };
  h.repaint_now = []() { ++calls.repaints; };
  h.centre_at_cursor = [](int32_t pan) { calls.centred.push_back(pan); };
  // Returns the count after adding one, so the result is never 0 for the key that asked.
  h.copy_view_to_clipboard = []() { return ++calls.copies; };
  h.open_view_image = []() { return ++calls.images; };
  h.arm_zoom_box = []() { ++calls.zoom_box; };
  h.main_window_in_front = []() { return calls.in_front; };
  // Joins the three arguments with bars, so one string comparison checks their values and their
  // order.
  h.start_second_instance = [](const char* p, const char* a, const char* f) {
    calls.instances.push_back(std::string(p) + "|" + a + "|" + f);
  };
  h.base_shape_path = []() { return calls.base_path.c_str(); };
}

std::vector<std::string> messages;
// Keeps the text and drops the first two arguments; the tests check how many messages came and
// what they say.
void keep_message(int, const std::string&, const std::string& text) { messages.push_back(text); }

// The values a key may change.
struct Values {
  // The doubles are compared exactly, so an expected value has to come from the same arithmetic as
  // the key's. From the starting zoom 2.0 and rate 1.5, W gives 3.0, and the S row writes 2.0 /
  // 1.5 rather than a rounded 1.333.
  double a, b, zoom;
  int32_t work_mode, tool_mode, machine_mode, perspective;
  int32_t run, skip_view, skip_block, ctrl, fix_linear, fix_rotary;
  int32_t abort, paused, tails, repaints;
  // centre_requests reads a global counter, while centred below logs calls of the centre_at_cursor
  // hook. They are two different ways to centre: F and R raise the counter, W, S and M call the
  // hook.
  int32_t centre_requests, triad, tool_lists;
  std::vector<int32_t> posted, centred;
  bool operator==(const Values&) const = default;
};

// The initialiser is positional: its order must match the members of Values. Swapping two int32_t
// entries would still compile and would make rows compare the wrong value. The dirty marks are
// only looked at here, not taken, so reading the values does not alter them.
Values read_values() {
  return Values{view_angle_a, view_angle_b, view_zoom, work_display_mode, tool_display_mode, machine_display_mode,
                perspective_view, run_mode, skip_view_count, skip_block_count, view_ctrl_key_down,
                view_fix_table_linear, view_fix_table_rotary, abort_requested.load(), worker_paused.load(),
                view_key_tail_count, calls.repaints, view_rotation_centre_requests, view_is_dirty(axis_triad_dirty),
                view_is_dirty(tool_lists_dirty), calls.posted, calls.centred};
}

// Builds the text for a failed row. The three display modes are printed without a gap, as work,
// tool, machine, so "modes 102" means work 1, tool 0, machine 2. Doubles show six decimals, so two
// values that differ by less can look the same here and still compare unequal.
std::string describe(const Values& v) {
  std::string s = "A " + std::to_string(v.a) + " B " + std::to_string(v.b) + " zoom " + std::to_string(v.zoom) +
                  " modes " + std::to_string(v.work_mode) + std::to_string(v.tool_mode) + std::to_string(v.machine_mode) +
                  " persp " + std::to_string(v.perspective) + " run " + std::to_string(v.run) + " skip " +
                  std::to_string(v.skip_view) + "/" + std::to_string(v.skip_block) + " ctrl " + std::to_string(v.ctrl) +
                  " fix " + std::to_string(v.fix_linear) + std::to_string(v.fix_rotary) + " abort " +
                  std::to_string(v.abort) + " paused " + std::to_string(v.paused) + " tails " + std::to_string(v.tails) +
                  " repaints " + std::to_string(v.repaints) + " centre requests " + std::to_string(v.centre_requests) +
                  " triad " + std::to_string(v.triad) + " tool lists " + std::to_string(v.tool_lists) + " posted";
  for (int32_t p : v.posted) s += " " + std::to_string(p);
  s += " centred";
  for (int32_t p : v.centred) s += " " + std::to_string(p);
  return s;
}

// Gives each test, and each row of the key table, the same known start. SetUp resets the modules,
// empties the logs and then writes the view values; TearDown stops the run marks and resets the
// modules again, because all of this state is global and would otherwise reach the next test.
struct ViewKeys : testing::Test {
  void SetUp() override {
    // The resets come before the assignments further down, so the test's own values stand over
    // whatever defaults the resets leave.
    def_reset_state();
    nc_reset_state();
    sim_reset_state();
    view_reset_state();
    work_model_reset();
    calls = Calls{};
    // No program is loaded at the start. Rows for Tab and the function keys that need one copy a
    // name in themselves.
    nc_file_path[0] = 0;
    messages.clear();
    plat_set_message_handler(keep_message);
    install_hooks();
    // The start angles 30 and 60 differ from the home angles 315 and 45, and the zoom 2.0 differs
    // from the fit zoom 1.25, so that F and R cause a change that can be seen.
    view_angle_a = 30;
    view_angle_b = 60;
    // Called after both angles are set, because the sines are derived from them.
    view_update_angle_sines();
    view_zoom = 2.0;
    view_fit_zoom = 1.25;
    expand_rate = 1.5;
    home_angle_a = 315;
    home_angle_b = 45;
    work_display_mode = tool_display_mode = machine_display_mode = 1;
    // An alpha between 0 and 1 lets T and Q reach mode 2. The rows with alpha 0 or 1 override it:
    // T from 0 then stays at 0 or goes to 1.
    work_alpha = tool_alpha = machine_alpha = 0.5f;
    // A count of 3 leaves room in both directions: Right takes it to 4, Left to 2. The rows for
    // the two ends set their own count.
    skip_view_count = skip_block_count = 3;
    escape_key = 27;
    // Takes the marks left by the setup, so that a mark found after a key was set by that key.
    view_take_dirty(axis_triad_dirty);
    view_take_dirty(tool_lists_dirty);
  }
  void TearDown() override {
    // Removes keep_message first, so that nothing reported during the resets below is added to
    // messages.
    plat_set_message_handler(nullptr);
    title_progress_mode_active = 0;
    run_mode = 0;
    worker_paused.store(0);
    abort_requested.store(0);
    // One test's loader sets nx to 3 to stand for a loaded base shape; back at 0, the next test
    // starts without one.
    base_shape_model.nx = 0;
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    sim_reset_state();
    nc_reset_state();
    def_reset_state();
  }
};

struct KeyRow {
  const char* name;
  // Runs after SetUp and before the first reading of the values, so what it changes counts as the
  // starting state and not as an effect of the key.
  std::function<void()> setup;
  int32_t key, shift, ctrl;
  std::function<void(Values&)> expect;  // applied to the values before the key
};

// The part shared by the keys that reach the end of the key handling: the tail counter goes up by
// one and the view is repainted once. A row without tail() therefore also demands that no repaint
// took place.
void tail(Values& v) {
  v.tails += 1;
  v.repaints += 1;
}

// Each row states only the differences a key makes. The expected values are a copy of those read
// just before the key, changed by expect, so an empty expect means that none of the values may
// change. This is how ignored keys are tested: a stray repaint, posted command or dirty mark fails
// the row.
TEST_F(ViewKeys, EveryKeyOfTheTablesLeavesTheExpectedValues) {
  // The angle rows pin down the limits. Key 5 steps A by 15 degrees, up with B at 200 and down
  // with B at 100: 350 becomes 365, which is not wrapped, and 10 becomes -5, which wraps to 355.
  // Key 6 steps the other way and does wrap at the top, 350 to 5. D adds 10 to B: 355 gives 365
  // and so 5, while 350 gives 360, which stays 360 because only a larger value wraps.
  const KeyRow rows[] = {
      {"1", [] {}, '1', 0, 0, [](Values& v) { v.a = 225; v.centred = {0}; v.triad = 1; tail(v); }},
      {"4 from the keypad", [] {}, '4', 0, 0, [](Values& v) { v.a = 315; v.centred = {0}; v.triad = 1; tail(v); }},
      {"5 with A 350 B 200", [] { view_angle_a = 350; view_angle_b = 200; }, '5', 0, 0,
       [](Values& v) { v.a = 365; v.centred = {0}; v.triad = 1; tail(v); }},
      {"6 with A 350 B 200", [] { view_angle_a = 350; view_angle_b = 200; }, '6', 0, 0,
       [](Values& v) { v.a = 335; v.centred = {0}; v.triad = 1; tail(v); }},
      {"5 with A 350 B 100", [] { view_angle_a = 350; view_angle_b = 100; }, '5', 0, 0,
       [](Values& v) { v.a = 335; v.centred = {0}; v.triad = 1; tail(v); }},
      {"6 with A 350 B 100", [] { view_angle_a = 350; view_angle_b = 100; }, '6', 0, 0,
       [](Values& v) { v.a = 5; v.centred = {0}; v.triad = 1; tail(v); }},
      {"5 with A 10 B 100 wraps up", [] { view_angle_a = 10; view_angle_b = 100; }, '5', 0, 0,
       [](Values& v) { v.a = 355; v.centred = {0}; v.triad = 1; tail(v); }},
      {"7 with Shift from A 200 B 45", [] { view_angle_a = 200; view_angle_b = 45; }, '7', 1, 0,
       [](Values& v) { v.a = 20; v.b = 225; v.centred = {0}; v.triad = 1; tail(v); }},
      {"7 without Shift", [] { view_angle_a = 200; view_angle_b = 45; }, '7', 0, 0,
       [](Values& v) { v.a = 20; v.centred = {0}; v.triad = 1; tail(v); }},
      {"8", [] {}, '8', 0, 0, [](Values& v) { v.a = 0; v.b = 90; v.centred = {0}; v.triad = 1; tail(v); }},
      {"9", [] {}, '9', 0, 0, [](Values& v) { v.a = 270; v.b = 90; v.centred = {0}; v.triad = 1; tail(v); }},
      {"0 already at 0 0: only the tail", [] { view_angle_a = 0; view_angle_b = 0; }, '0', 0, 0,
       [](Values& v) { v.centred = {0}; tail(v); }},
      {"8 already at 0 90: only the tail", [] { view_angle_a = 0; view_angle_b = 90; }, '8', 0, 0,
       [](Values& v) { v.centred = {0}; tail(v); }},
      {"0 at 0 0 after Ctrl fits the work", [] { view_angle_a = 0; view_angle_b = 0; view_ctrl_key_down = 1; }, '0', 0, 0,
       [](Values& v) { v.zoom = 1.25; v.ctrl = 0; v.centred = {0}; v.triad = 1; tail(v); }},
      {"D from 355 passes 360", [] { view_angle_b = 355; }, 'D', 0, 0, [](Values& v) { v.b = 5; v.centred = {0}; v.triad = 1; tail(v); }},
      {"D from 350 stops at 360", [] { view_angle_b = 350; }, 'D', 0, 0, [](Values& v) { v.b = 360; v.centred = {0}; v.triad = 1; tail(v); }},
      {"u (lower case) from 5", [] { view_angle_b = 5; }, 'u', 0, 0, [](Values& v) { v.b = 355; v.centred = {0}; v.triad = 1; tail(v); }},
      {"angle key from the command bar does not centre", [] { key_from_command_bar = 1; }, '1', 0, 0,
       [](Values& v) { v.a = 225; v.triad = 1; tail(v); }},
      {"W", [] {}, 'W', 0, 0, [](Values& v) { v.zoom = 3.0; v.centred = {1}; tail(v); }},
      {"S", [] {}, 'S', 0, 0, [](Values& v) { v.zoom = 2.0 / 1.5; v.centred = {1}; tail(v); }},
      {"W from the command bar", [] { key_from_command_bar = 1; }, 'W', 0, 0, [](Values& v) { v.zoom = 3.0; tail(v); }},
      {"W with a rate of 0 keeps the zoom", [] { expand_rate = 0.0; }, 'W', 0, 0, [](Values& v) { v.centred = {1}; tail(v); }},
      {"S with a negative rate keeps the zoom", [] { expand_rate = -2.0; }, 'S', 0, 0, [](Values& v) { v.centred = {1}; tail(v); }},
      {"W with a NaN rate keeps the zoom", [] { expand_rate = std::nan(""); }, 'W', 0, 0, [](Values& v) { v.centred = {1}; tail(v); }},
      {"M centres even from the command bar", [] { key_from_command_bar = 1; }, 'M', 0, 0,
       [](Values& v) { v.centred = {1}; tail(v); }},
      {"F", [] {}, 'F', 0, 0, [](Values& v) { v.zoom = 1.25; v.centre_requests += 1; tail(v); }},
      {"R", [] {}, 'R', 0, 0, [](Values& v) { v.a = 315; v.b = 45; v.zoom = 1.25; v.triad = 1; v.centre_requests += 1; tail(v); }},
      {"T 1 -> 0", [] {}, 'T', 0, 0, [](Values& v) { v.tool_mode = 0; tail(v); }},
      {"T 0 -> 2", [] { tool_display_mode = 0; }, 'T', 0, 0, [](Values& v) { v.tool_mode = 2; v.tool_lists = 1; tail(v); }},
      {"T 0 with alpha 0 -> 0", [] { tool_display_mode = 0; tool_alpha = 0; }, 'T', 0, 0,
       [](Values& v) { v.tool_mode = 0; tail(v); }},
      {"T 0 with alpha 1 -> 1", [] { tool_display_mode = 0; tool_alpha = 1; }, 'T', 0, 0,
       [](Values& v) { v.tool_mode = 1; v.tool_lists = 1; tail(v); }},
      {"Q 0 -> 2", [] { machine_display_mode = 0; }, 'Q', 0, 0, [](Values& v) { v.machine_mode = 2; tail(v); }},
      {"Q 0 with alpha 0 -> 1", [] { machine_display_mode = 0; machine_alpha = 0; }, 'Q', 0, 0,
       [](Values& v) { v.machine_mode = 1; tail(v); }},
      {"Q 2 -> 1", [] { machine_display_mode = 2; }, 'Q', 0, 0, [](Values& v) { v.machine_mode = 1; tail(v); }},
      {"A with a work 1 -> 0", [] { work_defined = 1; }, 'A', 0, 0, [](Values& v) { v.work_mode = 0; tail(v); }},
      {"A without a work: only the tail", [] {}, 'A', 0, 0, [](Values& v) { tail(v); }},
      {"@", [] {}, '@', 0, 0, [](Values& v) { v.perspective = v.perspective ? 0 : 1; tail(v); }},
      {"[ with a table that moves", [] { table_moved_axis_count = 1; }, '[', 0, 0, [](Values& v) { v.fix_linear = 1; v.centre_requests += 1; tail(v); }},
      {"[ without", [] {}, '[', 0, 0, [](Values&) {}},
      {"] on a table machine", [] { rotary_type = ROTARY_TABLE; }, ']', 0, 0, [](Values& v) { v.fix_rotary = 1; v.centre_requests += 1; tail(v); }},
      {"] on a head machine", [] { rotary_type = ROTARY_HEAD; }, ']', 0, 0, [](Values&) {}},
      {"a key of no row", [] {}, 'K', 0, 0, [](Values&) {}},
      // First table: run values and posted commands; no tail.
      {"Right in a real cut", [] { run_mode = 1; }, VIEW_KEY_RIGHT, 0, 0, [](Values& v) { v.skip_view = 4; }},
      {"Left in a skip cut", [] { run_mode = 2; }, VIEW_KEY_LEFT, 0, 0, [](Values& v) { v.skip_block = 2; }},
      {"Left stops at 1", [] { run_mode = 2; skip_block_count = 1; }, VIEW_KEY_LEFT, 0, 0, [](Values&) {}},
      {"Right stops at the largest count", [] { run_mode = 2; skip_block_count = CFG_SKIP_COUNT_MAX; }, VIEW_KEY_RIGHT,
       0, 0, [](Values&) {}},
      {"Right without a run", [] {}, VIEW_KEY_RIGHT, 0, 0, [](Values&) {}},
      {"Right in result mode", [] { run_mode = 3; }, VIEW_KEY_RIGHT, 0, 0, [](Values&) {}},
      {"Tab 1 -> 2", [] { run_mode = 1; std::strcpy(nc_file_path, "NC1.MIN"); }, VIEW_KEY_TAB, 0, 0,
       [](Values& v) { v.run = 2; }},
      {"Tab stays at 3", [] { run_mode = 3; std::strcpy(nc_file_path, "NC1.MIN"); }, VIEW_KEY_TAB, 0, 0, [](Values&) {}},
      {"Shift+Tab 2 -> 1", [] { run_mode = 2; std::strcpy(nc_file_path, "NC1.MIN"); }, VIEW_KEY_BACKTAB, 1, 0,
       [](Values& v) { v.run = 1; }},
      {"Tab without a program", [] { run_mode = 1; }, VIEW_KEY_TAB, 0, 0, [](Values&) {}},
      {"escape aborts a run", [] { run_mode = 1; worker_paused.store(1); }, VIEW_KEY_ESCAPE, 0, 0,
       [](Values& v) { v.abort = 1; v.paused = 0; }},
      {"escape in title mode", [] { run_mode = 1; title_progress_mode_active = 1; }, VIEW_KEY_ESCAPE, 0, 0, [](Values&) {}},
      {"Pause is the escape key 19", [] { run_mode = 1; escape_key = 19; }, VIEW_KEY_PAUSE, 0, 0,
       [](Values& v) { v.abort = 1; }},
      {"G resumes a held run", [] { run_mode = 1; worker_paused.store(1); }, 'G', 0, 0, [](Values& v) { v.paused = 0; }},
      {"G without a hold", [] { run_mode = 1; }, 'G', 0, 0, [](Values&) {}},
      {"F5 with a program", [] { std::strcpy(nc_file_path, "NC1.MIN"); }, VIEW_KEY_F5, 0, 0,
       [](Values& v) { v.posted = {32776}; }},
      {"F7 with a program", [] { std::strcpy(nc_file_path, "NC1.MIN"); }, VIEW_KEY_F7, 0, 0,
       [](Values& v) { v.posted = {32778}; }},
      {"F6 without a program", [] {}, VIEW_KEY_F6, 0, 0, [](Values&) {}},
      {"E", [] {}, 'E', 0, 0, [](Values& v) { v.posted = {32813}; }},
      {"H", [] {}, 'H', 0, 0, [](Values& v) { v.posted = {32872}; }},
      // Ctrl and the marks that stop keys.
      {"Ctrl with no run", [] {}, VIEW_KEY_CONTROL, 0, 1, [](Values& v) { v.ctrl = 1; }},
      {"Ctrl in mouse mode 14", [] { mouse_mode = 14; }, VIEW_KEY_CONTROL, 0, 1, [](Values&) {}},
      {"a key during a drag", [] { view_drag_active = 1; }, '1', 0, 0, [](Values&) {}},
      {"a key during a region drag", [] { view_region_drag = 1; }, 'W', 0, 0, [](Values&) {}},
      {"escape during a drag", [] { view_drag_active = 1; run_mode = 1; }, VIEW_KEY_ESCAPE, 0, 0, [](Values&) {}},
  };
  for (const KeyRow& row : rows) {
    // The framework calls SetUp once per test, not per row, so it is called here by hand. Without
    // it a row would start from what the row before left.
    SetUp();
    row.setup();
    // Read after the row's setup and before the key. Taken earlier, it would count the setup's own
    // changes as effects of the key.
    Values want = read_values();
    row.expect(want);
    view_key_down(row.key, row.shift, row.ctrl);
    const Values got = read_values();
    // An EXPECT and not an ASSERT, so one wrong row does not hide the rest and TearDown still runs
    // for it.
    EXPECT_EQ(got, want) << row.name << "\n got  " << describe(got) << "\n want " << describe(want);
    TearDown();
  }
}

// Z arms the box once through the hook. After that the other keys, and a second Z, must leave the
// values as they are: without the armed box 1 would turn the view to A 225, W would zoom and E
// would post a command.
TEST_F(ViewKeys, TheArmedZoomBoxSwallowsEveryKeyCtrlAndEscapeIncluded) {
  view_key_down('Z', 0, 0);
  EXPECT_EQ(view_zoom_box_armed, 1);
  EXPECT_EQ(calls.zoom_box, 1);
  // With a run active Escape has something to abort, so an abort flag that stays 0 shows that the
  // key was swallowed.
  run_mode = 1;
  const Values before = read_values();
  // The casts give the list one element type, which a braced list in a range loop needs. Only the
  // Ctrl entry is sent with the ctrl argument set.
  for (int32_t key : {static_cast<int32_t>(VIEW_KEY_CONTROL), static_cast<int32_t>(VIEW_KEY_ESCAPE), int32_t{'1'},
                      int32_t{'W'}, int32_t{'T'}, int32_t{'E'}, int32_t{'Z'}})
    view_key_down(key, 0, key == VIEW_KEY_CONTROL);
  EXPECT_EQ(read_values(), before) << describe(read_values());
}

// Ctrl is the exception to the rule that keys do nothing during a drag: in mouse mode 11 it
// changes the mode to 12, passes the new mode to the cursor hook and still records that Ctrl is
// down.
TEST_F(ViewKeys, CtrlDuringARotateDragSwitchesToZoomAndARunKeepsGoing) {
  view_drag_active = 1;
  mouse_mode = 11;
  int32_t cursor_mode = 0;
  // The hook's lambda captures nothing, so it reaches the local cursor_mode through this static
  // pointer.
  static int32_t* seen = &cursor_mode;
  view_key_hooks.set_mode_cursor_of = [](int32_t mode) { *seen = mode; };
  view_key_down(VIEW_KEY_CONTROL, 0, 1);
  EXPECT_EQ(mouse_mode, 12);
  EXPECT_EQ(cursor_mode, 12);
  EXPECT_EQ(view_ctrl_key_down, 1);
}

// C alone takes the work back a level, so Ctrl+C has to be told apart from it. The test first
// makes a backup with B, which moves the work to level 1; had Ctrl+C also acted as C, the level
// would be 0 at the end.
TEST_F(ViewKeys, CtrlCAndCtrlPCaptureOnlyWithTheMainWindowInFrontAndNeverUndo) {
  const double box[6] = {0, 0, 0, 20, 10, 5};
  WorkModel& work = work_models[0];
  // Three levels leave room for a backup; with one level B has nowhere to go. Both counts are set
  // before the box is created.
  undo_level_count = 3;
  work.level_count = 3;
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  work_defined = 1;
  view_key_down('B', 0, 0);
  ASSERT_EQ(work.current_level, 1);

  // A lower case c and an upper case P: both captures are sent with Ctrl, and the letter's case
  // must not matter.
  view_key_down('c', 0, 1);
  view_key_down('P', 0, 1);
  EXPECT_EQ(calls.copies, 1);
  EXPECT_EQ(calls.images, 1);
  // With another window in front the same two keys must do nothing, so both counters stay at 1.
  calls.in_front = 0;
  view_key_down('C', 0, 1);
  view_key_down('P', 0, 1);
  EXPECT_EQ(calls.copies, 1);
  EXPECT_EQ(calls.images, 1);
  EXPECT_EQ(work.current_level, 1) << "Ctrl+C took the work back a level";
  // Silent mode blocks the copy by itself: the window is in front again, yet the counter does not
  // move.
  silent_mode = 1;
  calls.in_front = 1;
  view_key_down('C', 0, 1);
  EXPECT_EQ(calls.copies, 1);
  silent_mode = 0;
  // P without Ctrl marks the current level's lists for rebuilding.
  work_list_dirty.assign(3, 0);
  // The work stands at level 1 of three, so only entry 1 may be marked; the entry of level 0 must
  // stay clear.
  view_key_down('P', 0, 0);
  EXPECT_TRUE(view_is_dirty(work_list_dirty[1]));
  EXPECT_FALSE(view_is_dirty(work_list_dirty[0]));
}

TEST_F(ViewKeys, BackupAndUndoOnABlockWorkAndNoBackupDuringARun) {
  const double box[6] = {0, 0, 0, 20, 10, 5};
  WorkModel& work = work_models[0];
  // UNDO 0: B does nothing.
  undo_level_count = 1;
  // One level is the current one alone, which leaves none for a backup. B must then end without a
  // repaint.
  work.level_count = 1;
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  work_defined = 1;
  view_key_down('B', 0, 0);
  EXPECT_EQ(work.current_level, 0);
  EXPECT_EQ(calls.repaints, 0);
  // C without a backup does nothing.
  view_key_down('C', 0, 0);
  EXPECT_EQ(work.current_level, 0);
  EXPECT_EQ(calls.repaints, 0);

  // Starts again with three levels; the counts are set before the box is created, as above.
  work_model_reset();
  undo_level_count = 3;
  work.level_count = 3;
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  // The lists of level 0 must exist before the backup, since the check below compares the ids of
  // level 1 with them.
  ASSERT_EQ(view_alloc_block_list_ids(work, &block_list_ids[0]), 1);
  // During a run (even a held one) the worker cuts the current level: B is refused and said.
  for (int32_t held : {0, 1}) {
    run_mode = 1;
    worker_paused.store(held);
    view_key_down('B', 0, 0);
    EXPECT_EQ(work.current_level, 0) << "held " << held;
    EXPECT_EQ(work.highest_level, 0);
  }
  // One message for each of the two refusals; the B and C keys that did nothing earlier said
  // nothing.
  EXPECT_EQ(messages.size(), 2u);
  run_mode = 0;
  worker_paused.store(0);
  // Without a run: a new level that names the same lists as the one before.
  ASSERT_NE(block_list_ids[0][0], 0);
  // The ids of one level take VIEW_LEVEL_LIST_STRIDE entries, so this is the first id of level 1.
  // It is 0 before the backup and equals the first id of level 0 after it: the backup shares the
  // lists and does not build new ones.
  ASSERT_EQ(block_list_ids[0][VIEW_LEVEL_LIST_STRIDE], 0);
  view_key_down('B', 0, 0);
  EXPECT_EQ(work.current_level, 1);
  EXPECT_EQ(work.highest_level, 1);
  EXPECT_EQ(block_list_ids[0][VIEW_LEVEL_LIST_STRIDE], block_list_ids[0][0]);
  // The first repaint of the test, so neither the refused keys nor those without effect have drawn
  // anything.
  EXPECT_EQ(calls.repaints, 1);
  // C during a run does nothing; afterwards it takes the work back.
  run_mode = 1;
  view_key_down('C', 0, 0);
  EXPECT_EQ(work.current_level, 1);
  run_mode = 0;
  // Set so that the undo can be seen to clear it.
  picked_point_marker = 1;
  view_key_down('C', 0, 0);
  EXPECT_EQ(work.current_level, 0);
  EXPECT_EQ(picked_point_marker, 0);
  EXPECT_EQ(calls.repaints, 2);
}

// Fills the five position arrays so that each element has its own number: with base 100,
// program_position holds 100 to 104, machine_position 110 to 114, and so on up to 142 in
// current_tool_axis. The bases 0, 100 and 200 do not overlap, so a value that lands in the wrong
// array or comes from the wrong set is noticed.
void set_positions(double base) {
  for (int i = 0; i < 5; ++i) {
    program_position[i] = base + i;
    machine_position[i] = base + 10 + i;
    active_work_offset[i] = base + 20 + i;
  }
  for (int i = 0; i < 3; ++i) {
    tool_tip_work_position[i] = base + 30 + i;
    current_tool_axis[i] = base + 40 + i;
  }
}

// Exact comparison is right here: the values are small whole numbers that are only moved, never
// computed with.
bool positions_are(double base) {
  for (int i = 0; i < 5; ++i)
    if (program_position[i] != base + i || machine_position[i] != base + 10 + i || active_work_offset[i] != base + 20 + i)
      return false;
  for (int i = 0; i < 3; ++i)
    if (tool_tip_work_position[i] != base + 30 + i || current_tool_axis[i] != base + 40 + i) return false;
  return true;
}

TEST_F(ViewKeys, IAndJSwapPositionsOnlyWithoutARunOrWhileHeldAndSwapBackBeforeTheRunResumes) {
  current_tool_number = 4;
  set_positions(200);  // what J shows
  // Replaces the 213 that set_positions wrote, because the cosine and sine of 90 degrees are the
  // easily checked 0 and 1.
  machine_position[3] = 90;
  // Copies the live positions as they are now, so it has to come after the 200 set and before the
  // next set_positions. The copy is the interference_position_snapshot checked at the end.
  sim_save_position_snapshot();
  set_positions(100);  // what I shows
  saved_position_state.program_position = program_position;
  saved_position_state.machine_position = machine_position;
  saved_position_state.work_offset = active_work_offset;
  std::memcpy(saved_position_state.tool_tip, tool_tip_work_position, sizeof tool_tip_work_position);
  std::memcpy(saved_position_state.tool_axis, current_tool_axis, sizeof current_tool_axis);
  set_positions(0);  // the run's own
  rotary_axis_signs[0] = 1;

  // The tool hidden: I and J are no rows.
  tool_display_mode = 0;
  // Hiding the tool takes the keys away, even with no run active and both stores filled.
  view_key_down('I', 0, 0);
  EXPECT_TRUE(positions_are(0));
  tool_display_mode = 1;

  // No run: I swaps, a second I swaps back.
  view_key_down('I', 0, 0);
  EXPECT_TRUE(positions_are(100));
  view_key_down('I', 0, 0);
  EXPECT_TRUE(positions_are(0));

  // A run that is not held: refused, said.
  run_mode = 1;
  // Refused because the worker is moving these positions: they stay at base 0 and the refusal is
  // reported.
  view_key_down('J', 0, 0);
  EXPECT_TRUE(positions_are(0));
  EXPECT_EQ(messages.size(), 1u);

  // Held: J then I swap; the rotary cosines follow the machine angle; G puts everything back
  // before the worker goes on.
  worker_paused.store(1);
  // positions_are(200) cannot be used after this key, since machine_position[3] is 90 in this set
  // and not 213.
  view_key_down('J', 0, 0);
  EXPECT_TRUE(machine_position[3] == 90 && program_position[0] == 200);
  EXPECT_EQ(sim_read_snapshot().machine_position[3], 90) << "the held run's view shows the swap";
  // Entry 0 is the cosine and entry 1 the sine for machine_position[3]. They must be worked out
  // again on a swap, or the view would draw the new position with the old table angle.
  EXPECT_NEAR(rotary_angle_cos_sin[0], 0.0, 1e-12);
  EXPECT_NEAR(rotary_angle_cos_sin[1], 1.0, 1e-12);
  view_key_down('I', 0, 0);
  EXPECT_TRUE(positions_are(100));
  view_key_down('G', 0, 0);
  EXPECT_EQ(worker_paused.load(), 0);
  EXPECT_TRUE(positions_are(0));
  EXPECT_EQ(sim_read_snapshot().program_position[0], 0);
  // The run's own angle is 13 degrees: base 0, plus 10 for the machine array, plus index 3.
  EXPECT_NEAR(rotary_angle_cos_sin[0], std::cos(13.0 * M_PI / 180.0), 1e-12);
  EXPECT_EQ(saved_position_state.program_position[0], 100);
  EXPECT_EQ(interference_position_snapshot.program_position[0], 200);
  EXPECT_EQ(sim_positions_swapped(), 0);

  // Without an interference snapshot J is no row.
  run_mode = 0;
  // A tool number of -1 marks the snapshot as empty, and J then leaves the positions alone.
  interference_position_snapshot.tool_number = -1;
  view_key_down('J', 0, 0);
  EXPECT_TRUE(positions_are(0));
}

// Follows one tail counter through the test: 1 after ^ without a path, unchanged when the load is
// not possible or fails, 2 after a good load, then 3 and 4 after the two Delete keys.
TEST_F(ViewKeys, ServicesThatComeLaterSayNotAvailableInBothLanguages) {
  // ^ with no path: no load, no cycle, the tail.
  base_shape_display = 1;
  view_key_down('^', 0, 0);
  EXPECT_EQ(view_key_tail_count, 1);
  EXPECT_TRUE(messages.empty());
  // ^ with a path and no loader yet: said, the key ends without the tail.
  calls.base_path = "BASE.STL";
  ui_english = 1;
  view_key_down('^', 0, 0);
  // An ASSERT, because the next line reads messages[0] and must not run on an empty list.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("not available yet"), std::string::npos) << messages[0];
  EXPECT_EQ(view_key_tail_count, 1);
  // A failing load ends without the tail; a good one cycles the display.
  view_key_hooks.load_base_shape = [](const char*) { return -20; };
  view_key_down('^', 0, 0);
  EXPECT_EQ(view_key_tail_count, 1);
  EXPECT_EQ(base_shape_display, 1);
  view_key_hooks.load_base_shape = [](const char*) {
    base_shape_model.nx = 3;
    return 1;
  };
  base_alpha = 0.5f;
  // Clears the mark, so that finding it set below proves that the key asked for the list to be
  // rebuilt.
  view_take_dirty(base_shape_list_dirty);
  view_key_down('^', 0, 0);
  EXPECT_EQ(view_key_tail_count, 2);
  EXPECT_EQ(base_shape_display, 0);
  EXPECT_TRUE(view_is_dirty(base_shape_list_dirty));

  // Delete with a work and no run: said (Japanese half too), then the tail; without a work only the tail.
  messages.clear();
  ui_english = 0;
  work_defined = 1;
  view_key_down(VIEW_KEY_DELETE, 0, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("まだ使えません"), std::string::npos) << messages[0];
  EXPECT_EQ(view_key_tail_count, 3);
  work_defined = 0;
  view_key_down(VIEW_KEY_DELETE, 0, 0);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(view_key_tail_count, 4);

  // F2 would open two files: said once. With an editor launcher both open, the holder file first.
  messages.clear();
  // A loaded holder file gives F2 a second file to open beside the tool table.
  holder_file_loaded = 1;
  holder_file_path = "HOLDER.TXT";
  tool_table_path = "TOOL.TXT";
  ttl_editor_path = "ed";
  view_key_down(VIEW_KEY_F2, 0, 0);
  EXPECT_EQ(messages.size(), 1u);
  // Records program and file as one string; the explicit int32_t fixes the lambda's return type.
  view_key_hooks.launch_editor = [](const char* p, const char* f) {
    calls.launched.push_back(std::string(p) + " " + f);
    return int32_t{1};
  };
  view_key_down(VIEW_KEY_F2, 0, 0);
  EXPECT_EQ(calls.launched, (std::vector<std::string>{"ed HOLDER.TXT", "ed TOOL.TXT"}));
  // Adds a single launch to the two of F2, which makes three.
  view_key_down(VIEW_KEY_F4, 0, 0);
  EXPECT_EQ(calls.launched.size(), 3u);

  // X starts a second instance from the program file in the working folder.
  program_file_path = "/opt/zorvek/zorvek";
  exec_self_option = "-s";
  current_folder = "/tmp";
  view_key_down('X', 0, 0);
  EXPECT_EQ(calls.instances, (std::vector<std::string>{"/opt/zorvek/zorvek|-s|/tmp"}));
}

}  // namespace

}  // namespace view_keys_test
