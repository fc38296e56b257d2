// The colour settings dialog's model (see colour_settings_dialog.h).
#include "dialogs/colour_settings_dialog.h"

#include <string>

#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"

const ColourButtonEntry colour_dialog_buttons[COLOUR_DIALOG_BUTTON_COUNT] = {
    {"<- Work(&W)", "← 被切削材(&W)", COLOUR_WORK},
    {"<- Pen1(&1)", "← ペン1(&1)", COLOUR_PEN1 + 0},
    {"<- Pen2(&2)", "← ペン2(&2)", COLOUR_PEN1 + 1},
    {"<- Pen3(&3)", "← ペン3(&3)", COLOUR_PEN1 + 2},
    {"<- Pen4(&4)", "← ペン4(&4)", COLOUR_PEN1 + 3},
    {"<- Pen5(&5)", "← ペン5(&5)", COLOUR_PEN1 + 4},
    {"<- Pen6(&6)", "← ペン6(&6)", COLOUR_PEN1 + 5},
    {"<- Pen7(&7)", "← ペン7(&7)", COLOUR_PEN1 + 6},
    {"<- Pen8(&8)", "← ペン8(&8)", COLOUR_PEN1 + 7},
    {"<- Pen9(&9)", "← ペン9(&9)", COLOUR_PEN1 + 8},
    {"<- Pen10", "← ペン10", COLOUR_PEN1 + 9},
    {"<- Pen11", "← ペン11", COLOUR_PEN1 + 10},
    {"<- Pen12", "← ペン12", COLOUR_PEN1 + 11},
    {"<- Pen13", "← ペン13", COLOUR_PEN1 + 12},
    {"<- Pen14", "← ペン14", COLOUR_PEN1 + 13},
    {"<- Pen15", "← ペン15", COLOUR_PEN1 + 14},
    {"<- Paint(&P)", "← ペンキ(&P)", COLOUR_PENKI},
    {"<- Base", "← 基準形状", COLOUR_BASE},
    {"<- Top Path(&I)", "← パス表示(&I)", COLOUR_TOP_PATH},
    {"<- Top Path2(&J)", "← パス表示2(&J)", COLOUR_TOP_PATH2},
    {"<- Construction(&N)", "← パス構成点(&C)", COLOUR_CONSTRUCTION},
    {"<- Tool-Top(&T)", "← 工具有効刃(&T)", COLOUR_TOOL_TOP},
    {"<- Tool-Side(&S)", "← 工具無効部(&S)", COLOUR_TOOL_SIDE},
    {"<- Arbor(&H)", "← 工具保持具(&H)", COLOUR_ARBOR},
    {"<- Head(1-Axis)", "← ヘッド(1軸)", COLOUR_HEAD_CARRIAGE1},
    {"<- Head(2-Axis)", "← ヘッド(2軸)", COLOUR_HEAD_CARRIAGE2},
    {"<- Head", "← ヘッド", COLOUR_HEAD},
    {"<- Head1", "← 回転ヘッド1", COLOUR_HEAD1},
    {"<- Head2", "← 回転ヘッド2", COLOUR_HEAD2},
    {"<- Table(1-Axis)", "← テーブル(1軸)", COLOUR_TABLE_CARRIAGE},
    {"<- Table", "← テーブル", COLOUR_TABLE},
    {"<- Table1", "← 回転テーブル1", COLOUR_TABLE1},
    {"<- Table2", "← 回転テーブル2", COLOUR_TABLE2},
    {"<- Vice", "← バイス", COLOUR_VICE},
    {"<- Basic", "← 機械全体", COLOUR_BASIC},
    {"<- Background(&B)", "← 背景(&B)", COLOUR_BACKGROUND},
};

int32_t colour_dialog_custom_colours[COLOUR_DIALOG_CUSTOM_COUNT] = {
    COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE,
    COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE};

namespace {

bool named(const std::string& a, const std::string& b, const std::string& c) {
  return !a.empty() || !b.empty() || !c.empty();
}

int32_t button_id(int32_t button) { return COLOUR_DIALOG_ID_BUTTON + button; }

// The machine's verdict on every button and swatch.
void lay_out(ColourSettingsDialog& d) {
  int32_t* state = d.button_state;
  for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b) {
    state[b] = COLOUR_BUTTON_AVAILABLE;
    d.swatch_painted[b] = 1;
  }
  const auto at = [](int32_t slot) { return dlg_colour_button_of_slot(slot); };
  const auto grey_when = [&](int32_t slot, bool greyed) {
    if (greyed && state[at(slot)] != COLOUR_BUTTON_REMOVED) state[at(slot)] = COLOUR_BUTTON_GREYED;
  };
  const auto remove = [&](int32_t slot) { state[at(slot)] = COLOUR_BUTTON_REMOVED; };
  const bool table1_missing = table1_model_name.empty() && table1_kind == 0;
  switch (rotary_type) {
    case ROTARY_HEAD:
      remove(COLOUR_TABLE1);
      remove(COLOUR_TABLE2);
      break;
    case ROTARY_TABLE:
      remove(COLOUR_HEAD1);
      remove(COLOUR_HEAD2);
      grey_when(COLOUR_TABLE1, table1_missing);
      grey_when(COLOUR_TABLE2, table2_mesh.count == 0 && table2_kind == 0);
      break;
    case ROTARY_MIX:
      remove(COLOUR_TABLE2);
      remove(COLOUR_HEAD2);
      grey_when(COLOUR_TABLE1, table1_missing);
      grey_when(COLOUR_HEAD1, head1_mesh.count == 0 && head1_kind == 0);
      break;
    default:
      break;
  }
  const int32_t n = table_moved_axis_count;
  if (n == 3) remove(COLOUR_HEAD);
  if (n > 1) remove(COLOUR_HEAD_CARRIAGE1);
  else grey_when(COLOUR_HEAD_CARRIAGE1, !named(head_x_model_name, head_y_model_name, head_z_model_name));
  if (n > 0) remove(COLOUR_HEAD_CARRIAGE2);
  else grey_when(COLOUR_HEAD_CARRIAGE2, !named(head_xy_model_name, head_yz_model_name, head_zx_model_name));
  if (n == 0) remove(COLOUR_TABLE);
  else grey_when(COLOUR_TABLE, table_mesh.count == 0);
  if (n < 2) remove(COLOUR_TABLE_CARRIAGE);
  else grey_when(COLOUR_TABLE_CARRIAGE, !named(table_x_model_name, table_y_model_name, table_z_model_name));
  grey_when(COLOUR_BASIC, basic_model_count <= 0);
  grey_when(COLOUR_VICE, vice_model_count <= 0);

  // Every button that stays shows its colour beside it, also a greyed one (its colour is still the
  // one the settings hold): on a machine without rotary axes Head2 and Table2 stay pickable, so
  // their swatches show what a pick sets. Only a removed button takes its swatch with it.
  for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b)
    if (state[b] == COLOUR_BUTTON_REMOVED) d.swatch_painted[b] = 0;
}

// Enabled states from the machine's verdict and the two colour modes.
void enable_buttons(ColourSettingsDialog& d) {
  for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b) {
    int32_t on = d.button_state[b] == COLOUR_BUTTON_AVAILABLE ? 1 : 0;
    const int32_t slot = colour_dialog_buttons[b].slot;
    if (slot == COLOUR_TOP_PATH && d.top_path_mode != 1) on = 0;
    if (slot == COLOUR_TOOL_TOP && d.tool_top_mode != 1) on = 0;
    dlg_set_enabled(d.model, button_id(b), on);
  }
}

}  // namespace

int32_t dlg_colour_button_of_slot(int32_t slot) {
  for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b)
    if (colour_dialog_buttons[b].slot == slot) return b;
  return -1;
}

int32_t dlg_colour_of_button(int32_t button) {
  if (button < 0 || button >= COLOUR_DIALOG_BUTTON_COUNT) return 0;
  return working_colours[colour_dialog_buttons[button].slot];
}

void dlg_setup_colour_settings(ColourSettingsDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Setting of Color";
  m.title_ja = "色の設定";
  m.topmost = 1;
  // The check boxes show "pen colour" (mode 0); the modes themselves are stored by apply.
  dlg_bind_choice(m, COLOUR_DIALOG_ID_TOP_PATH_PEN, nullptr);
  dlg_bind_choice(m, COLOUR_DIALOG_ID_TOOL_TOP_PEN, nullptr);
  for (int32_t b = 0; b < COLOUR_DIALOG_BUTTON_COUNT; ++b) dlg_bind_choice(m, button_id(b), nullptr);
  ColourSettingsDialog* self = &d;
  m.rules = [self](DialogModel& model, int32_t id) {
    if (id == 0) {
      view_revert_working_colours();
      self->top_path_mode = top_path_colour_mode != 0 ? 1 : 0;
      self->tool_top_mode = tool_top_colour_mode != 0 ? 1 : 0;
      lay_out(*self);
    } else if (id == COLOUR_DIALOG_ID_TOP_PATH_PEN) {
      self->top_path_mode = dlg_choice(model, id) != 0 ? 0 : 1;
    } else if (id == COLOUR_DIALOG_ID_TOOL_TOP_PEN) {
      self->tool_top_mode = dlg_choice(model, id) != 0 ? 0 : 1;
    }
    dlg_set_copy(model, COLOUR_DIALOG_ID_TOP_PATH_PEN, self->top_path_mode == 0 ? 1 : 0);
    dlg_set_copy(model, COLOUR_DIALOG_ID_TOOL_TOP_PEN, self->tool_top_mode == 0 ? 1 : 0);
    enable_buttons(*self);
  };
  m.apply = [self](DialogModel&) {
    view_apply_colour_settings();
    if (self->top_path_mode != top_path_colour_mode) {
      top_path_colour_mode = self->top_path_mode;
      if (path_display != 0) view_raise_dirty(tool_path_list_dirty);
    }
    if (self->tool_top_mode != tool_top_colour_mode) {
      tool_top_colour_mode = self->tool_top_mode;
      if (tool_display_mode != 0) view_raise_dirty(tool_lists_dirty);
    }
  };
}

int32_t dlg_colour_pick(ColourSettingsDialog& d, int32_t button, const ColourChooser& choose) {
  if (button < 0 || button >= COLOUR_DIALOG_BUTTON_COUNT || !choose) return 0;
  const DialogValue* v = dlg_value(d.model, button_id(button));
  if (v == nullptr || v->enabled == 0 || d.button_state[button] == COLOUR_BUTTON_REMOVED) return 0;
  int32_t colour = dlg_colour_of_button(button);
  if (choose(&colour) != 1) return 0;
  working_colours[colour_dialog_buttons[button].slot] = colour & 0xFFFFFF;
  return 1;
}
