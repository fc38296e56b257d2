// The colour settings dialog and the two check dialogs on their models: the machine decides which
// colour buttons and check rows exist or are greyed, picks and clicks change only working copies,
// OK applies them (only what changed raises a rebuild) and Cancel changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "dialogs/check_settings_dialogs.h"
#include "dialogs/colour_settings_dialog.h"
#include "dialogs/dialog_model.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_reset.h"

namespace settings_dialogs_test {

namespace {

// The dialogs read and write global settings, colour arrays and dirty flags, so each test here
// starts from reset globals with clean flags. The helpers take a colour slot and turn it into a
// button index first, because the dialog keeps its state by button and not by slot.
struct SettingsDialogsTest : testing::Test {
  void SetUp() override {
    def_reset_state();
    view_reset_state();
    // Clearing comes after both resets, so a mark that a reset leaves behind cannot be taken for
    // one raised by a dialog.
    clear_flags();
  }
  void TearDown() override {
    def_reset_state();
    view_reset_state();
  }
  // Takes the flags for the side effect and drops the results. The set must stay the same as in
  // any_flag: a flag tested there but not taken here could carry an old mark into an EXPECT_FALSE.
  static void clear_flags() {
    for (DirtyFlag& f : list_dirty_flags) view_take_dirty(f);
    for (DirtyFlag& f : work_list_dirty) view_take_dirty(f);
    view_take_dirty(tool_lists_dirty);
    view_take_dirty(tool_path_list_dirty);
    view_take_dirty(second_path_list_dirty);
    view_take_dirty(base_shape_list_dirty);
  }
  static bool any_flag() {
    bool any = view_is_dirty(tool_lists_dirty) || view_is_dirty(tool_path_list_dirty) ||
               view_is_dirty(second_path_list_dirty) || view_is_dirty(base_shape_list_dirty);
    for (DirtyFlag& f : list_dirty_flags) any = any || view_is_dirty(f);
    for (DirtyFlag& f : work_list_dirty) any = any || view_is_dirty(f);
    return any;
  }
  // Usable only for a slot that has a button. The three text colours give a negative button
  // number, which would index in front of the array.
  static int32_t state_of(const ColourSettingsDialog& d, int32_t slot) {
    return d.button_state[dlg_colour_button_of_slot(slot)];
  }
  // Has three answers: the value's enabled field (0 or 1 in these tests), or -1 when the model
  // holds no value for that control id. A missing control therefore never passes for a greyed one.
  static int32_t enabled(const ColourSettingsDialog& d, int32_t slot) {
    const DialogValue* v = dlg_value(d.model, COLOUR_DIALOG_ID_BUTTON + dlg_colour_button_of_slot(slot));
    return v != nullptr ? v->enabled : -1;
  }
  // Builds a chooser that needs no window: it writes the given colour and returns 1, which the
  // dialog takes as accepted. The colour is captured by value, so the chooser stays valid after
  // this call returns.
  static ColourChooser answer(int32_t colour) {
    return [colour](int32_t* c) {
      *c = colour;
      return 1;
    };
  }
};

TEST_F(SettingsDialogsTest, ColourButtonsAreTheTemplatesThirtySix) {
  // The first and last entries pin the order of the table. Later tests rely on it when they pick
  // button 0 and expect the work colour to change.
  EXPECT_STREQ(colour_dialog_buttons[0].en, "<- Work(&W)");
  EXPECT_STREQ(colour_dialog_buttons[35].en, "<- Background(&B)");
  EXPECT_EQ(colour_dialog_buttons[35].slot, COLOUR_BACKGROUND);
  // Every slot but the tool display's three text colours has exactly one button.
  for (int32_t slot = 0; slot < COLOUR_SLOT_COUNT; ++slot) {
    const bool text_colour = slot == COLOUR_DIAMETER_VALUE || slot == COLOUR_LENGTH_VALUE || slot == COLOUR_MAGAZINE_NUMBER;
    EXPECT_EQ(dlg_colour_button_of_slot(slot) < 0, text_colour) << slot;
  }
  for (int32_t c : colour_dialog_custom_colours) EXPECT_EQ(c, COLOUR_WHITE);
}

// Which machine-part buttons the machine leaves: removed (-1), greyed (0) or available (1).
TEST_F(SettingsDialogsTest, ColourButtonsFollowTheMachineType) {
  // A case gives the machine and then the expected state of nine slots. For "TABLE, one table
  // axis", Table1 is available (1), Table2 greyed (0), Head1 and Head2 removed (-1), Head
  // available, Table greyed, the table carriage removed, the first head carriage greyed and the
  // second removed.
  struct Case {
    const char* what;
    int32_t rotary;
    int32_t moved_axes;
    int32_t table1, table2, head1, head2, head, table, table_carriage, head_carriage1, head_carriage2;
  } cases[] = {
      // No model is named or loaded: the parts that remain are greyed where a model decides.
      {"NONE, head carries all", ROTARY_NONE, 0, 1, 1, 1, 1, 1, -1, -1, 0, 0},
      {"HEAD", ROTARY_HEAD, 0, -1, -1, 1, 1, 1, -1, -1, 0, 0},
      {"TABLE, one table axis", ROTARY_TABLE, 1, 1, 0, -1, -1, 1, 0, -1, 0, -1},
      {"MIX, two table axes", ROTARY_MIX, 2, 1, -1, 1, -1, 1, 0, 0, -1, -1},
      {"TABLE, all three on the table", ROTARY_TABLE, 3, 1, 0, -1, -1, -1, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rotary_type = c.rotary;
    table_moved_axis_count = static_cast<uint8_t>(c.moved_axes);
    table1_kind = 1;  // a generated first table
    // Kind 0 is what greys Table2 in the TABLE rows; OkAppliesOnlyChangedColours sets 2 and can
    // pick it. With ROTARY_NONE the same 0 still leaves the button available.
    table2_kind = 0;
    head1_kind = 2;
    ColourSettingsDialog d;
    // The machine globals must be set before this point, because the button states are worked out
    // between setup and open and are only read afterwards.
    dlg_setup_colour_settings(d);
    dlg_open(d.model);
    EXPECT_EQ(state_of(d, COLOUR_TABLE1), c.table1);
    EXPECT_EQ(state_of(d, COLOUR_TABLE2), c.table2);
    EXPECT_EQ(state_of(d, COLOUR_HEAD1), c.head1);
    EXPECT_EQ(state_of(d, COLOUR_HEAD2), c.head2);
    EXPECT_EQ(state_of(d, COLOUR_HEAD), c.head);
    EXPECT_EQ(state_of(d, COLOUR_TABLE), c.table);
    EXPECT_EQ(state_of(d, COLOUR_TABLE_CARRIAGE), c.table_carriage);
    EXPECT_EQ(state_of(d, COLOUR_HEAD_CARRIAGE1), c.head_carriage1);
    EXPECT_EQ(state_of(d, COLOUR_HEAD_CARRIAGE2), c.head_carriage2);
    // Nothing loaded: vice and basic model greyed; the work always there.
    EXPECT_EQ(enabled(d, COLOUR_VICE), 0);
    EXPECT_EQ(enabled(d, COLOUR_BASIC), 0);
    EXPECT_EQ(enabled(d, COLOUR_WORK), 1);
    // A removed button has no painted swatch and cannot be picked.
    const int32_t b = dlg_colour_button_of_slot(COLOUR_HEAD2);
    // Head2 is removed in the two TABLE rows and in MIX. The chooser would answer 1 there, so the
    // 0 from the pick comes from the button's state and not from a cancelled choice.
    if (c.head2 < 0) {
      EXPECT_EQ(d.swatch_painted[b], 0);
      EXPECT_EQ(dlg_colour_pick(d, b, answer(0x123456)), 0);
    }
  }
}

TEST_F(SettingsDialogsTest, NamedModelsAndLoadedPartsEnableTheirButtons) {
  rotary_type = ROTARY_NONE;
  table_moved_axis_count = 0;
  // These four assignments are the counterpart of the previous test: with the same ROTARY_NONE
  // machine, a model name or a count above zero turns the carriage, vice and basic buttons from 0
  // to 1.
  head_y_model_name = "head_y.stl";
  head_zx_model_name = "head_zx.stl";
  vice_model_count = 1;
  basic_model_count = 2;
  ColourSettingsDialog d;
  dlg_setup_colour_settings(d);
  dlg_open(d.model);
  EXPECT_EQ(enabled(d, COLOUR_HEAD_CARRIAGE1), 1);
  EXPECT_EQ(enabled(d, COLOUR_HEAD_CARRIAGE2), 1);
  EXPECT_EQ(enabled(d, COLOUR_VICE), 1);
  EXPECT_EQ(enabled(d, COLOUR_BASIC), 1);
  // Head2 and Table2 stay pickable on a machine without rotary axes, so their swatches show their
  // colours as Head1's and Table1's do.
  for (int32_t slot : {COLOUR_HEAD1, COLOUR_HEAD2, COLOUR_TABLE1, COLOUR_TABLE2})
    EXPECT_EQ(d.swatch_painted[dlg_colour_button_of_slot(slot)], 1) << slot;
}

TEST_F(SettingsDialogsTest, OpeningStartsFromTheAppliedColoursAndCancelChangesNothing) {
  const int32_t applied = applied_colours[COLOUR_WORK];
  const RgbaColour shown = work_rgba;
  // Makes the working copy differ from the applied colour, so the check after opening passes only
  // if opening copies the applied set over the working one.
  working_colours[COLOUR_WORK] = 0x010203;  // a pick of an earlier, cancelled opening
  ColourSettingsDialog d;
  dlg_setup_colour_settings(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_colour_of_button(0), applied);
  // The chooser's answer goes into the working set only.
  EXPECT_EQ(dlg_colour_pick(d, 0, answer(0x00FF00)), 1);
  EXPECT_EQ(working_colours[COLOUR_WORK], 0x00FF00);
  // A cancelled chooser changes nothing.
  EXPECT_EQ(dlg_colour_pick(d, 0, [](int32_t* c) {
              *c = 0x0000FF;
              return 0;
            }),
            0);
  EXPECT_EQ(working_colours[COLOUR_WORK], 0x00FF00);
  dlg_cancel(d.model);
  EXPECT_EQ(applied_colours[COLOUR_WORK], applied);
  // The colour used for drawing is kept apart from the applied number, so Cancel has to leave both
  // alone.
  EXPECT_EQ(work_rgba.r, shown.r);
  EXPECT_EQ(work_rgba.g, shown.g);
  EXPECT_FALSE(any_flag());
  // The next opening shows the applied colour again.
  ColourSettingsDialog again;
  dlg_setup_colour_settings(again);
  dlg_open(again.model);
  EXPECT_EQ(dlg_colour_of_button(0), applied);
}

// Picks a colour and presses OK for each case, then checks which list is marked for rebuilding. A
// pick of the colour already applied still succeeds with 1 but must mark nothing, so OK has to
// compare the working colour with the applied one.
TEST_F(SettingsDialogsTest, OkAppliesOnlyChangedColours) {
  struct Case {
    const char* what;
    int32_t slot;
    bool same;
    // Null in the "same" cases, which check any_flag instead and never dereference it.
    DirtyFlag* flag;
  } cases[] = {
      {"same background", COLOUR_BACKGROUND, true, nullptr},
      {"same vice", COLOUR_VICE, true, nullptr},
      {"new vice", COLOUR_VICE, false, &list_dirty_flags[VIEW_LIST_VICES]},
      {"new table2", COLOUR_TABLE2, false, &list_dirty_flags[VIEW_LIST_TABLE2]},
      {"new second path", COLOUR_TOP_PATH2, false, &second_path_list_dirty},
  };
  // Without these three settings the Vice and Table2 buttons would be greyed or removed and their
  // picks would return 0.
  vice_model_count = 1;
  rotary_type = ROTARY_TABLE;
  table2_kind = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed for every case: a mark left by an earlier one would satisfy a later EXPECT_TRUE
    // without any work by OK.
    clear_flags();
    ColourSettingsDialog d;
    dlg_setup_colour_settings(d);
    dlg_open(d.model);
    const int32_t b = dlg_colour_button_of_slot(c.slot);
    const int32_t before = applied_colours[c.slot];
    // A nonzero XOR mask gives a different colour whatever the old one was, and it stays within 24
    // bits: 0x808080 would become 0xA0C0E0.
    const int32_t colour = c.same ? before : (before ^ 0x204060);
    EXPECT_EQ(dlg_colour_pick(d, b, answer(colour)), 1);
    EXPECT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(applied_colours[c.slot], colour);
    if (c.same) {
      EXPECT_FALSE(any_flag());
    } else {
      EXPECT_TRUE(view_is_dirty(*c.flag));
    }
  }
  // The vice's table follows the applied colour.
  RgbaColour expect{};
  // The vice was last changed by the third case and the two after it touch other slots, so its
  // colour can still be checked after the loop.
  view_colour_to_rgba(applied_colours[COLOUR_VICE], view_colour_alpha_of(COLOUR_VICE), expect);
  EXPECT_EQ(vice_rgba.r, expect.r);
  EXPECT_EQ(vice_rgba.b, expect.b);
}

// The check boxes are the inverse of the stored modes: mode 0 shows as checked and greys the
// colour button, mode 1 shows as unchecked and leaves the button available. A toggle changes the
// dialog's own mode and the button at once, while the global mode waits for OK.
TEST_F(SettingsDialogsTest, PenColourCheckBoxesEnableTheirButtonsAtOnce) {
  top_path_colour_mode = 0;  // PEN COLOR
  tool_top_colour_mode = 1;
  path_display = 1;
  tool_display_mode = 1;
  ColourSettingsDialog d;
  dlg_setup_colour_settings(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_choice(d.model, COLOUR_DIALOG_ID_TOP_PATH_PEN), 1);
  EXPECT_EQ(dlg_choice(d.model, COLOUR_DIALOG_ID_TOOL_TOP_PEN), 0);
  EXPECT_EQ(enabled(d, COLOUR_TOP_PATH), 0);
  EXPECT_EQ(enabled(d, COLOUR_TOOL_TOP), 1);
  EXPECT_EQ(dlg_colour_pick(d, dlg_colour_button_of_slot(COLOUR_TOP_PATH), answer(0x111111)), 0);
  // Unchecking "Top Path -> Pen Color": the button is there at once.
  dlg_toggle(d.model, COLOUR_DIALOG_ID_TOP_PATH_PEN);
  EXPECT_EQ(enabled(d, COLOUR_TOP_PATH), 1);
  EXPECT_EQ(d.top_path_mode, 1);
  EXPECT_EQ(top_path_colour_mode, 0);  // not yet stored
  // Checking "Tool-Top -> Pen Color" greys its button.
  dlg_toggle(d.model, COLOUR_DIALOG_ID_TOOL_TOP_PEN);
  EXPECT_EQ(enabled(d, COLOUR_TOOL_TOP), 0);
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(top_path_colour_mode, 1);
  EXPECT_EQ(tool_top_colour_mode, 0);
  // No colour was changed in this dialog, so both marks come from the mode changes alone.
  EXPECT_TRUE(view_is_dirty(tool_path_list_dirty));
  EXPECT_TRUE(view_is_dirty(tool_lists_dirty));
  // Cancel after toggling keeps the stored modes.
  clear_flags();
  ColourSettingsDialog again;
  dlg_setup_colour_settings(again);
  dlg_open(again.model);
  dlg_toggle(again.model, COLOUR_DIALOG_ID_TOP_PATH_PEN);
  dlg_cancel(again.model);
  EXPECT_EQ(top_path_colour_mode, 1);
  EXPECT_FALSE(any_flag());
}

TEST_F(SettingsDialogsTest, MachineCheckRowsAreGreyedByMachineType) {
  // True only for a row that exists and is disabled. A missing row counts as not greyed, so a pair
  // listed below as greyed has to be present in the model.
  const auto greyed = [](const MachineCheckDialog& d, int32_t pair) {
    const DialogValue* v = dlg_value(d.model, MACHINE_CHECK_ID_PAIR + pair);
    return v != nullptr && v->enabled == 0;
  };
  // NONE and MIX grey the same seven pairs, those with Table2 or Head2. HEAD greys the pairs with
  // Table1 or Table2, and TABLE the pairs with Head1 or Head2.
  struct Case {
    const char* what;
    int32_t rotary;
    std::vector<int32_t> greyed;
  } cases[] = {
      {"NONE", ROTARY_NONE,
       {PAIR_TOOL_TABLE2, PAIR_ARBOR_TABLE2, PAIR_HEAD_TABLE2, PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE,
        PAIR_HEAD2_BASIC}},
      {"HEAD", ROTARY_HEAD,
       {PAIR_TOOL_TABLE2, PAIR_ARBOR_TABLE2, PAIR_HEAD_TABLE2, PAIR_TOOL_TABLE1, PAIR_ARBOR_TABLE1, PAIR_HEAD1_TABLE1,
        PAIR_HEAD_TABLE1}},
      {"TABLE", ROTARY_TABLE,
       {PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC, PAIR_HEAD1_WORK, PAIR_HEAD1_VICE,
        PAIR_HEAD1_TABLE1, PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC}},
      {"MIX", ROTARY_MIX,
       {PAIR_TOOL_TABLE2, PAIR_ARBOR_TABLE2, PAIR_HEAD_TABLE2, PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE,
        PAIR_HEAD2_BASIC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rotary_type = c.rotary;
    MachineCheckDialog d;
    dlg_setup_machine_check(d);
    dlg_open(d.model);
    // Goes through every pair and not just the listed ones, so a row greyed without reason fails
    // as well; the pair's key names it in the message.
    for (int32_t p = 0; p < PAIR_CHECK_SETTINGS_COUNT; ++p) {
      bool expected = false;
      for (int32_t g : c.greyed) expected = expected || g == p;
      EXPECT_EQ(greyed(d, p), expected) << pair_check_keys[p];
    }
    dlg_cancel(d.model);
  }
}

TEST_F(SettingsDialogsTest, OnePairAtStopEnablesThePauseAndBackDisablesIt) {
  for (int32_t p = 0; p < PAIR_CHECK_SETTINGS_COUNT; ++p) pair_check_modes[p] = PAIR_CHECK_ALARM;
  // The modes were written directly, past the dialog, so the pause setting derived from them has
  // to be recomputed by hand. The assertion then confirms that alarms alone do not enable the
  // pause.
  cfg_update_stop_on_check();
  ASSERT_EQ(interference_pause_enabled, 0);
  // This machine type greys PAIR_TOOL_TABLE1 but leaves PAIR_HEAD2_VICE open to choice, so a
  // single dialog covers both kinds of row.
  rotary_type = ROTARY_HEAD;
  MachineCheckDialog d;
  dlg_setup_machine_check(d);
  dlg_open(d.model);
  // The dialog shows the stored values; a greyed row keeps its value through OK.
  EXPECT_EQ(dlg_choice(d.model, MACHINE_CHECK_ID_PAIR + PAIR_TOOL_TABLE1), PAIR_CHECK_ALARM);
  dlg_set_choice(d.model, MACHINE_CHECK_ID_PAIR + PAIR_HEAD2_VICE, PAIR_CHECK_PAUSE);
  EXPECT_EQ(pair_check_modes[PAIR_HEAD2_VICE], PAIR_CHECK_ALARM);  // only the working copy
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(pair_check_modes[PAIR_HEAD2_VICE], PAIR_CHECK_PAUSE);
  EXPECT_EQ(pair_check_modes[PAIR_TOOL_TABLE1], PAIR_CHECK_ALARM);
  // The test does not call cfg_update_stop_on_check after OK, so OK itself has to bring the pause
  // setting up to date.
  EXPECT_EQ(interference_pause_enabled, 1);

  // Cancel with the pair set back changes nothing.
  MachineCheckDialog cancelled;
  dlg_setup_machine_check(cancelled);
  dlg_open(cancelled.model);
  dlg_set_choice(cancelled.model, MACHINE_CHECK_ID_PAIR + PAIR_HEAD2_VICE, PAIR_CHECK_NO);
  dlg_cancel(cancelled.model);
  EXPECT_EQ(pair_check_modes[PAIR_HEAD2_VICE], PAIR_CHECK_PAUSE);
  EXPECT_EQ(interference_pause_enabled, 1);

  MachineCheckDialog back;
  dlg_setup_machine_check(back);
  dlg_open(back.model);
  EXPECT_EQ(dlg_choice(back.model, MACHINE_CHECK_ID_PAIR + PAIR_HEAD2_VICE), PAIR_CHECK_PAUSE);
  // This was the only pair set to pause, so moving it to "no" leaves nothing that asks for a stop
  // and OK must clear the setting.
  dlg_set_choice(back.model, MACHINE_CHECK_ID_PAIR + PAIR_HEAD2_VICE, PAIR_CHECK_NO);
  EXPECT_EQ(dlg_ok(back.model), 1);
  EXPECT_EQ(pair_check_modes[PAIR_HEAD2_VICE], PAIR_CHECK_NO);
  EXPECT_EQ(interference_pause_enabled, 0);
}

TEST_F(SettingsDialogsTest, CuttingChecksStoreTheirButtonsValues) {
  // The arbor group: the second button stores 2, the third 1.
  const CuttingCheckGroup& arbor = cutting_check_groups[1];
  // The cases address groups by index, so this pins index 1 to the arbor group before its buttons
  // are read.
  ASSERT_EQ(arbor.id, CUTTING_CHECK_ID_HOLDER);
  EXPECT_EQ(arbor.buttons[1].value, 2);
  EXPECT_EQ(arbor.buttons[2].value, 1);
  EXPECT_STREQ(arbor.buttons[2].en, "No/Output necessary length");
  struct Case {
    int32_t group;   // index into cutting_check_groups
    int32_t button;  // index of the clicked button
    int32_t* setting;
    int32_t expected;
    // Whether a stored number pauses depends on its group: 2 pauses for the rapid check but not
    // for the holder check, where 4 does.
    int32_t pause;
  } cases[] = {
      {1, 2, &holder_check_mode, 1, 0}, {1, 1, &holder_check_mode, 2, 0}, {1, 4, &holder_check_mode, 4, 1},
      {0, 2, &rapid_check_mode, 2, 1},  {0, 1, &rapid_check_mode, 1, 0},  {2, 3, &length_check_mode, 3, 1},
      {3, 3, &bottom_check_mode, 3, 1}, {3, 1, &bottom_check_mode, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cutting_check_groups[c.group].caption_en + std::string(" ") + std::to_string(c.button));
    // The pause setting is derived from several modes together, so all of them start at 0. If the
    // holder mode stayed at 4 from the third case, the later rapid case that stores 1 would find
    // the pause still on.
    rapid_check_mode = holder_check_mode = length_check_mode = bottom_check_mode = 0;
    spindle_check_mode = 0;
    for (int32_t& m : pair_check_modes) m = 0;
    cfg_update_stop_on_check();
    CuttingCheckDialog d;
    dlg_setup_cutting_check(d);
    dlg_open(d.model);
    const CuttingCheckGroup& g = cutting_check_groups[c.group];
    // The choice is made by the button's value and not its position: in group 1, button 2 carries
    // the value 1, and that is what must reach holder_check_mode.
    dlg_set_choice(d.model, g.id, g.buttons[c.button].value);
    EXPECT_EQ(*c.setting, 0);
    EXPECT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(*c.setting, c.expected);
    EXPECT_EQ(interference_pause_enabled, c.pause);
  }
  // Cancel leaves the modes and the pause as they were.
  holder_check_mode = 4;
  cfg_update_stop_on_check();
  CuttingCheckDialog d;
  dlg_setup_cutting_check(d);
  dlg_open(d.model);
  // If this choice were stored, the pause would go off, since 4 in the holder mode is the only
  // value asking for it here.
  dlg_set_choice(d.model, CUTTING_CHECK_ID_HOLDER, 0);
  dlg_cancel(d.model);
  EXPECT_EQ(holder_check_mode, 4);
  EXPECT_EQ(interference_pause_enabled, 1);
}

}  // namespace

}  // namespace settings_dialogs_test
