// The view and settings dialogs on their models: the display dialog opens each alpha at its level,
// stores only the groups that changed (an untouched OK changes and marks nothing, an alpha between
// two levels survives it), keeps a semitransparent work at the scale's ends as plainly on or off,
// and refreshes the changed group's colour tables; the expand rate refuses what cannot zoom; the
// other dialogs store their working copies on OK and nothing on Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_services.h"
#include "dialogs/view_settings_dialogs.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_reset.h"

namespace view_settings_dialogs_test {

namespace {

// Drives the settings dialogs through their models: set one up, open it, change fields by id, then
// confirm or cancel and compare the global settings. The display dialog also marks display lists
// dirty and either calls the shell's hooks or converts the colours itself, so its tests look at
// the dirty flags, the hook counters and the colour tables. Messages are caught by a handler that
// appends to this list. All of this is global, so the fixture resets it around each test and puts
// back the values that it saved.
std::vector<std::string> shown;
// Keeps only the text; a test clears the list before the step whose messages it counts.
void record(int, const std::string&, const std::string& text) { shown.push_back(text); }

// Calls of the three shell hooks, counted once count_hooks has installed them.
int32_t pen_calls = 0, tool_calls = 0, machine_calls = 0;

struct ViewSettingsDialogsTest : testing::Test {
  // The member initialisers run when the fixture is constructed, before SetUp changes the globals,
  // so they hold the values from before the test.
  int32_t english = ui_english;
  uint8_t switches[CTL_BLOCK_SKIP_SWITCHES] = {};
  int32_t skip_active = optional_block_skip_active;
  void SetUp() override {
    std::memcpy(switches, optional_block_skip_switches, sizeof switches);
    def_reset_state();
    view_reset_state();
    // Comes after both resets, so that a flag they may set is not taken for the dialog's work.
    clear_flags();
    shown.clear();
    plat_set_message_handler(record);
    ui_english = 1;
    pen_calls = tool_calls = machine_calls = 0;
  }
  void TearDown() override {
    plat_set_message_handler(nullptr);
    dlg_reset_services();
    def_reset_state();
    view_reset_state();
    // The saved values go back after the resets, which could otherwise write over them.
    ui_english = english;
    std::memcpy(optional_block_skip_switches, switches, sizeof switches);
    optional_block_skip_active = skip_active;
  }
  // Taking a flag also clears it; the result is of no interest here.
  static void clear_flags() {
    for (DirtyFlag& f : list_dirty_flags) view_take_dirty(f);
    for (DirtyFlag& f : work_list_dirty) view_take_dirty(f);
    view_take_dirty(tool_lists_dirty);
    view_take_dirty(base_shape_list_dirty);
    view_take_dirty(coordinate_axes_dirty);
  }
  // Looks without clearing, so it can be asked repeatedly. It covers the same flags as
  // clear_flags, and a flag added to one belongs in the other too.
  static bool any_flag() {
    bool any = view_is_dirty(tool_lists_dirty) || view_is_dirty(base_shape_list_dirty) || view_is_dirty(coordinate_axes_dirty);
    for (DirtyFlag& f : list_dirty_flags) any = any || view_is_dirty(f);
    for (DirtyFlag& f : work_list_dirty) any = any || view_is_dirty(f);
    return any;
  }
  // The lambdas capture nothing and count in file-level variables. TearDown removes them through
  // dlg_reset_services, so a test that does not call this runs without hooks.
  static void count_hooks() {
    dialog_services.create_pen_sets = [] { ++pen_calls; };
    dialog_services.update_tool_colours = [] { ++tool_calls; };
    dialog_services.update_machine_colours = [] { ++machine_calls; };
  }
  // Releasing the thumb sets an absolute level, whereas the line and page actions move from the
  // current one.
  static void set_level(DisplayVisibilityDialog& d, int32_t group, int32_t level) {
    dlg_display_scroll(d, group, DISPLAY_SCROLL_THUMB_RELEASED, level);
  }
};

// A value between two levels opens at the lower one, 0.35 at 3 and 0.99 at 9, and values outside 0
// to 1 are limited. Exact tenths need care: 0.7f is stored slightly below 0.7, and simply cutting
// off ten times that value in double precision would give 6 instead of 7.
TEST_F(ViewSettingsDialogsTest, DisplayOpensEachAlphaAtItsLevel) {
  const struct {
    float alpha;
    int32_t level;
  } cases[] = {{0.0f, 0}, {0.1f, 1}, {0.2f, 2}, {0.3f, 3}, {0.35f, 3}, {0.4f, 4}, {0.5f, 5}, {0.6f, 6},
               {0.7f, 7}, {0.8f, 8}, {0.9f, 9}, {0.99f, 9}, {1.0f, 10}, {-0.5f, 0}, {2.0f, 10}};
  for (const auto& c : cases) EXPECT_EQ(dlg_display_level_of(c.alpha), c.level) << c.alpha;
  machine_alpha = 0.7f;
  DisplayVisibilityDialog d;
  dlg_setup_display_visibility(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_display_level(d, DISPLAY_GROUP_MACHINE), 7);
  EXPECT_EQ(dlg_choice(d.model, DISPLAY_ID_MODE + DISPLAY_GROUP_WORK), work_display_mode);
}

TEST_F(ViewSettingsDialogsTest, DisplayOkWithNothingTouchedChangesAndMarksNothing) {
  count_hooks();
  work_alpha = 0.35f;  // between two levels, as a settings file may give it
  base_alpha = 0.7f;
  tool_alpha = 0.3f;
  machine_alpha = 1.0f;
  work_display_mode = 2;
  tool_display_mode = 2;
  DisplayVisibilityDialog d;
  dlg_setup_display_visibility(d);
  dlg_open(d.model);
  // Level 3 stands for 0.3, so writing the level back on OK would turn 0.35 into 0.3. The alpha
  // may be stored only if the level differs from the one at opening.
  EXPECT_EQ(dlg_display_level(d, DISPLAY_GROUP_WORK), 3);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(work_alpha, 0.35f);
  EXPECT_EQ(base_alpha, 0.7f);
  EXPECT_EQ(tool_alpha, 0.3f);
  EXPECT_EQ(machine_alpha, 1.0f);
  EXPECT_EQ(work_display_mode, 2);
  EXPECT_FALSE(any_flag());
  EXPECT_EQ(pen_calls + tool_calls + machine_calls, 0);
  // Moved away and back again is no change either.
  dlg_open(d.model);
  // The level goes from 3 to 4 and back to 3; what counts is the level at OK, not that the bar was
  // moved.
  dlg_display_scroll(d, DISPLAY_GROUP_WORK, DISPLAY_SCROLL_LINE_RIGHT, 0);
  dlg_display_scroll(d, DISPLAY_GROUP_WORK, DISPLAY_SCROLL_LINE_LEFT, 0);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(work_alpha, 0.35f);
  EXPECT_FALSE(any_flag());
}

TEST_F(ViewSettingsDialogsTest, DisplaySemitransparentAtTheEndsOfTheScale) {
  // The work and the base shape at either end are simply on or off; the tool and machine keep 2.
  const struct {
    int32_t group;
    int32_t level;
    int32_t stored_mode;
  } cases[] = {
      {DISPLAY_GROUP_WORK, 10, 1},    {DISPLAY_GROUP_WORK, 0, 0},    {DISPLAY_GROUP_WORK, 4, 2},
      {DISPLAY_GROUP_BASE_SHAPE, 10, 1}, {DISPLAY_GROUP_BASE_SHAPE, 0, 0},
      {DISPLAY_GROUP_TOOL, 10, 2},    {DISPLAY_GROUP_TOOL, 0, 2},
      {DISPLAY_GROUP_MACHINE, 10, 2}, {DISPLAY_GROUP_MACHINE, 0, 2},
  };
  // Both arrays are indexed by the group constant, so their order must follow the DISPLAY_GROUP
  // values.
  int32_t* modes[] = {&work_display_mode, &base_shape_display, &tool_display_mode, &machine_display_mode};
  float* alphas[] = {&work_alpha, &base_alpha, &tool_alpha, &machine_alpha};
  for (const auto& c : cases) {
    // Each case starts from the defaults, since the OK of the case before has stored its mode and
    // alpha.
    def_reset_state();
    DisplayVisibilityDialog d;
    dlg_setup_display_visibility(d);
    dlg_open(d.model);
    // Mode 2 is semitransparent. It is chosen before the level moves, and the two are judged
    // together on OK.
    dlg_set_choice(d.model, DISPLAY_ID_MODE + c.group, 2);
    set_level(d, c.group, c.level);
    ASSERT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(*modes[c.group], c.stored_mode) << "group " << c.group << " level " << c.level;
    // The alpha is stored at the ends too, 1.0 for level 10 and 0.0 for level 0, even where the
    // mode falls back to on or off. The expected value uses the same float division, so an exact
    // comparison holds.
    EXPECT_EQ(*alphas[c.group], static_cast<float>(c.level) / 10.0f) << "group " << c.group;
  }
}

TEST_F(ViewSettingsDialogsTest, DisplayLevelChangeRefreshesItsGroupsTables) {
  // Without the shell's hooks the view converts the group itself.
  view_reset_colour_tables();
  DisplayVisibilityDialog d;
  dlg_setup_display_visibility(d);
  dlg_open(d.model);
  // Three groups change and the work does not, so the checks below cover both the converted tables
  // and one that must keep its alpha.
  set_level(d, DISPLAY_GROUP_TOOL, 3);
  set_level(d, DISPLAY_GROUP_MACHINE, 8);
  set_level(d, DISPLAY_GROUP_BASE_SHAPE, 2);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_FLOAT_EQ(tool_alpha, 0.3f);
  EXPECT_FLOAT_EQ(tool_top_rgba.a, 0.3f);
  EXPECT_FLOAT_EQ(tool_side_rgba.a, 0.3f);
  EXPECT_FLOAT_EQ(arbor_rgba.a, 0.3f);
  EXPECT_FLOAT_EQ(head_rgba.a, 0.8f);
  EXPECT_FLOAT_EQ(vice_rgba.a, 0.8f);
  EXPECT_FLOAT_EQ(table_axis_rgba.a, 0.8f);
  EXPECT_FLOAT_EQ(base_shape_rgba.a, 0.2f);
  // The work's level was not moved, so its colour keeps the default alpha of 0.5.
  EXPECT_FLOAT_EQ(work_rgba.a, 0.5f);
  // The path colours stay opaque.
  EXPECT_FLOAT_EQ(top_path_rgba.a, 1.0f);
  EXPECT_FLOAT_EQ(cut_path_rgba.a, 1.0f);
  EXPECT_TRUE(view_is_dirty(tool_lists_dirty));
  EXPECT_TRUE(view_is_dirty(coordinate_axes_dirty));
  for (DirtyFlag& f : list_dirty_flags) EXPECT_TRUE(view_is_dirty(f));
  // No base shape loaded: nothing of it to rebuild.
  EXPECT_FALSE(view_is_dirty(base_shape_list_dirty));
}

// Only the hook of the group whose alpha changed may run: the work's level calls create_pen_sets
// once and leaves the other two alone.
TEST_F(ViewSettingsDialogsTest, DisplayCallsTheShellOncePerChangedAlpha) {
  count_hooks();
  DisplayVisibilityDialog d;
  dlg_setup_display_visibility(d);
  dlg_open(d.model);
  set_level(d, DISPLAY_GROUP_WORK, 9);
  // A mode change alone rebuilds the tool lists but converts no colour.
  dlg_set_choice(d.model, DISPLAY_ID_MODE + DISPLAY_GROUP_TOOL, 0);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(pen_calls, 1);
  EXPECT_EQ(tool_calls, 0);
  EXPECT_EQ(machine_calls, 0);
  EXPECT_FLOAT_EQ(work_alpha, 0.9f);
  EXPECT_EQ(tool_display_mode, 0);
  EXPECT_TRUE(view_is_dirty(tool_lists_dirty));
  // The axes were marked dirty in the test above, where the machine's level changed; here neither
  // change concerns them.
  EXPECT_FALSE(view_is_dirty(coordinate_axes_dirty));
}

TEST_F(ViewSettingsDialogsTest, DisplayCancelAndScrollLimits) {
  count_hooks();
  DisplayVisibilityDialog d;
  dlg_setup_display_visibility(d);
  dlg_open(d.model);
  const struct {
    int32_t action, position, start, expected;
  } scrolls[] = {
      {DISPLAY_SCROLL_LINE_LEFT, 0, 0, 0},        {DISPLAY_SCROLL_PAGE_LEFT, 0, 5, 4},
      {DISPLAY_SCROLL_LINE_RIGHT, 0, 10, 10},     {DISPLAY_SCROLL_PAGE_RIGHT, 0, 9, 10},
      {DISPLAY_SCROLL_THUMB_RELEASED, 12, 5, 10}, {DISPLAY_SCROLL_THUMB_RELEASED, -3, 5, 0},
      {DISPLAY_SCROLL_OTHER, 7, 5, 5},
  };
  for (const auto& s : scrolls) {
    // The start level is set afresh for each row, so no row depends on the one before.
    set_level(d, DISPLAY_GROUP_TOOL, s.start);
    dlg_display_scroll(d, DISPLAY_GROUP_TOOL, s.action, s.position);
    EXPECT_EQ(dlg_display_level(d, DISPLAY_GROUP_TOOL), s.expected) << "action " << s.action;
  }
  dlg_set_choice(d.model, DISPLAY_ID_MODE + DISPLAY_GROUP_WORK, 0);
  EXPECT_EQ(dlg_cancel(d.model), 0);
  // The scrolls left the tool's level at 5, but the work's mode had really been changed, so the
  // unchanged mode below is what proves that Cancel discards edits.
  EXPECT_EQ(tool_alpha, 0.5f);
  EXPECT_EQ(work_display_mode, 1);
  EXPECT_FALSE(any_flag());
  EXPECT_EQ(pen_calls + tool_calls + machine_calls, 0);
}

TEST_F(ViewSettingsDialogsTest, ExpandRateRefusesWhatCannotZoom) {
  for (const char* bad : {"0", "-2", "1e999", "abc", ""}) {
    // Set again on each pass, because the pass before ends by storing 2.5.
    expand_rate = 5.0;
    ExpandRateDialog d;
    dlg_setup_expand_rate(d);
    dlg_open(d.model);
    EXPECT_EQ(dlg_value(d.model, EXPAND_RATE_ID)->text, "5.00");
    shown.clear();
    dlg_set_text(d.model, EXPAND_RATE_ID, bad);
    EXPECT_EQ(dlg_ok(d.model), 0) << bad;
    // A result of -1 means still open, which is why the same dialog can take the good rate below
    // without being opened again.
    EXPECT_EQ(d.model.result, -1) << "the dialog stays open";
    EXPECT_EQ(expand_rate, 5.0) << bad;
    // Exactly one message is expected. It is an ASSERT because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u) << bad;
    // A number past nine whole digits is refused before the rate is looked at, as in every field.
    EXPECT_EQ(shown[0], std::string(bad) == "1e999"
                            ? "Too large a number: \"1e999\". A field takes a number of at most nine whole digits."
                            : "The expand rate must be a number above 0.");
    // A good rate after the warning is taken.
    dlg_set_text(d.model, EXPAND_RATE_ID, "2.5");
    EXPECT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(expand_rate, 2.5);
  }
}

TEST_F(ViewSettingsDialogsTest, StartupStateStoresTheEightSwitchesOnOkOnly) {
  // The order must match the check ids, as setting i is compared with check STARTUP_ID_FIRST + i.
  int32_t* settings[STARTUP_CHECK_COUNT] = {&restore_window_placement, &command_bar_visible, &tool_display_visible,
                                            &save_work_colour_on_exit, &save_tool_colour_on_exit,
                                            &save_machine_colour_on_exit, &save_line_colour_on_exit,
                                            &save_background_colour_on_exit};
  // Alternating values make the toggles go both ways, four switches on and four off.
  for (int32_t i = 0; i < STARTUP_CHECK_COUNT; ++i) *settings[i] = i % 2;
  // Cancel is tried first because it leaves the settings as they were. With OK first, the second
  // pass would open with flipped values and the check of the opening state would fail.
  for (int32_t ok = 0; ok <= 1; ++ok) {
    StartupStateDialog d;
    dlg_setup_startup_state(d);
    dlg_open(d.model);
    for (int32_t i = 0; i < STARTUP_CHECK_COUNT; ++i) {
      EXPECT_EQ(dlg_choice(d.model, STARTUP_ID_FIRST + i), i % 2);
      dlg_toggle(d.model, STARTUP_ID_FIRST + i);
    }
    if (ok) dlg_ok(d.model);
    else dlg_cancel(d.model);
    for (int32_t i = 0; i < STARTUP_CHECK_COUNT; ++i)
      EXPECT_EQ(*settings[i], ok ? 1 - i % 2 : i % 2) << "check " << i << (ok ? " after OK" : " after Cancel");
  }
}

// Check k of the dialog stands for switch k + 1, so the id offset 4 is "/5" in element 5. Element
// 0 has no check and must come through every OK unchanged.
TEST_F(ViewSettingsDialogsTest, OptionalBlockSkipSetsTheAnySwitch) {
  std::memset(optional_block_skip_switches, 0, sizeof optional_block_skip_switches);
  optional_block_skip_switches[0] = 1;  // the interpreter's own
  optional_block_skip_active = 0;
  OptionalBlockSkipDialog d;
  dlg_setup_optional_block_skip(d);
  dlg_open(d.model);
  dlg_toggle(d.model, BLOCK_SKIP_ID_FIRST + 4);  // "/5"
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(optional_block_skip_switches[5], 1);
  // The summary flag is worked out on OK from the switches, not set by the user.
  EXPECT_EQ(optional_block_skip_active, 1);
  EXPECT_EQ(optional_block_skip_switches[0], 1);
  for (int32_t n = 1; n <= 9; ++n) {
    if (n != 5) { EXPECT_EQ(optional_block_skip_switches[n], 0) << n; }
  }
  // Opened again it shows /5 on; switched off, nothing is on.
  dlg_open(d.model);
  EXPECT_EQ(dlg_choice(d.model, BLOCK_SKIP_ID_FIRST + 4), 1);
  dlg_toggle(d.model, BLOCK_SKIP_ID_FIRST + 4);
  dlg_toggle(d.model, BLOCK_SKIP_ID_FIRST + 0);
  // Both toggles are dropped: /5 stays on and /1 stays off.
  EXPECT_EQ(dlg_cancel(d.model), 0);
  EXPECT_EQ(optional_block_skip_switches[5], 1);
  EXPECT_EQ(optional_block_skip_switches[1], 0);
  dlg_open(d.model);
  dlg_toggle(d.model, BLOCK_SKIP_ID_FIRST + 4);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(optional_block_skip_switches[5], 0);
  // Element 0 is still 1 here, so the summary flag must be derived from switches 1 to 9 alone.
  EXPECT_EQ(optional_block_skip_active, 0);
  EXPECT_EQ(optional_block_skip_switches[0], 1);
  EXPECT_STREQ(dlg_block_skip_caption(1), "/ or /1");
  EXPECT_STREQ(dlg_block_skip_caption(9), "/9");
}

TEST_F(ViewSettingsDialogsTest, ToolParametersAreStoredInSinglePrecision) {
  ToolParametersDialog d;
  dlg_setup_tool_parameters(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_value(d.model, PROCESS_TOOL_ID_FIRST + 1)->text, std::string("5.00"));
  dlg_set_text(d.model, PROCESS_TOOL_ID_FIRST + 2, "0.333");
  dlg_set_text(d.model, PROCESS_TOOL_ID_FIRST + 7, "2.5");
  ASSERT_EQ(dlg_ok(d.model), 1);
  // The comparison is with the float literal: 0.333 as a double differs from the stored
  // single-precision value.
  EXPECT_EQ(process_tool_settings[2], 0.333f);
  EXPECT_EQ(process_tool_settings[7], 2.5f);
  dlg_open(d.model);
  // The field shows two decimals, while the setting itself still holds 0.333.
  EXPECT_EQ(dlg_value(d.model, PROCESS_TOOL_ID_FIRST + 2)->text, "0.33");
  dlg_set_text(d.model, PROCESS_TOOL_ID_FIRST + 0, "9");
  dlg_cancel(d.model);
  // Still the default, since the 9 was typed into a dialog that was then cancelled.
  EXPECT_EQ(process_tool_settings[0], 0.5f);
}

// Element 0 belongs to the resize choice and element 1 to the move choice. Cancel is checked
// first, while both are still 1.
TEST_F(ViewSettingsDialogsTest, WindowFollowStoresBothFlags) {
  auto_resize_flags[0] = auto_resize_flags[1] = 1;
  WindowFollowDialog d;
  dlg_setup_window_follow(d);
  dlg_open(d.model);
  dlg_set_choice(d.model, WINDOW_FOLLOW_ID_MOVE, 0);
  dlg_cancel(d.model);
  EXPECT_EQ(auto_resize_flags[1], 1);
  dlg_open(d.model);
  dlg_set_choice(d.model, WINDOW_FOLLOW_ID_RESIZE, 0);
  dlg_set_choice(d.model, WINDOW_FOLLOW_ID_MOVE, 0);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(auto_resize_flags[0], 0);
  EXPECT_EQ(auto_resize_flags[1], 0);
}

TEST_F(ViewSettingsDialogsTest, ControlOriginTextsNameTheOffset) {
  ControlOriginTexts same = dlg_control_origin_texts(AxisPosition{});
  EXPECT_EQ(same.first_line, "Control Basis Point is");
  EXPECT_EQ(same.second_line, "same as Machine Basis Point.");
  // Values are padded to nine characters with three decimals, which keeps the column aligned.
  EXPECT_EQ(same.values[0], "    0.000");
  EXPECT_EQ(same.last_line, "in Machine Coordinate.");
  AxisPosition moved{};
  // Index 2 is the Z axis; one axis that is not zero is enough to change the second line.
  moved[2] = 5.0;
  ControlOriginTexts differs = dlg_control_origin_texts(moved);
  EXPECT_EQ(differs.second_line, "different from Machine One.");
  EXPECT_EQ(differs.axis_labels[2], "Z :");
  EXPECT_EQ(differs.values[2], "    5.000");
  // The language is read at each call, so the same position now gives the Japanese text. TearDown
  // restores the flag.
  ui_english = 0;
  EXPECT_EQ(dlg_control_origin_texts(moved).second_line, "下記のようにズレがあります");
}

}  // namespace

}  // namespace view_settings_dialogs_test
