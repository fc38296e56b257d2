// The models of the view and settings dialogs (see view_settings_dialogs.h).
#include "dialogs/view_settings_dialogs.h"

#include <cmath>
#include <cstdio>

#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "dialogs/dialog_services.h"
#include "dialogs/dialog_texts.h"
#include "platform/shell_values.h"
#include "platform/text_format.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "workmodel/work_model.h"

const DisplayGroupTexts display_group_texts[DISPLAY_GROUP_COUNT] = {
    {"Work  (Always A key)", "被切削材(ワーク)の表示制御  (常時「A」キー)"},
    {"Basic Work  (Always ^ key)", "基準形状の表示制御  (常時「^」キー)"},
    {"Tool  (Always T key)", "工具/ホルダーの表示制御  (常時「T」キー)"},
    {"Machine  (Always Q key)", "機械(ヘッド/テーブル)の表示制御  (常時「Q」キー)"},
};

const StartupCheckTexts startup_check_texts[STARTUP_CHECK_COUNT] = {
    {"Position and Size", "前回のウィンドウ位置とサイズを反映"},
    {"Command Menu", "コマンドメニューを表示"},
    {"Tool Dialog", "工具表示ダイアログを表示"},
    {"Work Color", "被切削材関連色"},
    {"Tool Color", "工具関連色"},
    {"Machine Color", "機械関連色"},
    {"Line Color", "線表示関連色"},
    {"Background", "背景色"},
};

const ProcessToolFieldTexts process_tool_field_texts[PROCESS_TOOL_FIELD_COUNT] = {
    {"Welding Height(&Y):", "溶接盛り高さ    [WELDING(HEIGHT)] (&Y)："},
    {"Welding Depth(&U):", "溶接盛り幅       [WELDING(DEPTH)] (&U)："},
    {"Grinder Depth(&G):", "グラインダー深さ[GRINDER(DEPTH)] (&G)："},
    {"Grinder Width(&I):", "グラインダー幅   [GRINDER(WIDTH)] (&I)："},
    {"Sander Depth(&F):", "ペーパー深さ          [PAPER(DEPTH)] (&F)："},
    {"Sander Width(&E):", "ペーパー幅            [PAPER(WIDTH)] (&E)："},
    {"Brush Width(&K):", "ペンキ幅             [BRUSH(WIDTH)] (&K)："},
    {"Spatula Width(&R):", "へら幅                  [HERA(WIDTH)] (&R)："},
};

namespace {

// ----- display on, off and semitransparent -----

int32_t* mode_setting(int32_t group) {
  switch (group) {
    case DISPLAY_GROUP_WORK: return &work_display_mode;
    case DISPLAY_GROUP_BASE_SHAPE: return &base_shape_display;
    case DISPLAY_GROUP_TOOL: return &tool_display_mode;
    default: return &machine_display_mode;
  }
}

float* alpha_setting(int32_t group) {
  switch (group) {
    case DISPLAY_GROUP_WORK: return &work_alpha;
    case DISPLAY_GROUP_BASE_SHAPE: return &base_alpha;
    case DISPLAY_GROUP_TOOL: return &tool_alpha;
    default: return &machine_alpha;
  }
}

void call_or(void (*hook)(), void (*fallback)()) {
  if (hook != nullptr) hook();
  else fallback();
}

bool have_work() { return work_defined > 0 && work_models[current_work_index].nx != 0; }

// A semitransparent work or base shape at either end of the scale is simply on or off.
int32_t stored_mode(int32_t group, int32_t mode, float alpha) {
  if (mode != 2 || (group != DISPLAY_GROUP_WORK && group != DISPLAY_GROUP_BASE_SHAPE)) return mode;
  if (alpha == 1.0f) return 1;
  if (alpha == 0.0f) return 0;
  return mode;
}

void store_display_group(DisplayVisibilityDialog& d, int32_t group) {
  const int32_t mode = dlg_choice(d.model, DISPLAY_ID_MODE + group);
  const int32_t level = dlg_display_level(d, group);
  const bool level_changed = level != d.opened_levels[group];
  if (mode == *mode_setting(group) && !level_changed) return;
  const float alpha = static_cast<float>(level) / 10.0f;
  switch (group) {
    case DISPLAY_GROUP_WORK:
      if (level_changed) {
        work_alpha = alpha;
        call_or(dialog_services.create_pen_sets, view_convert_pen_sets);
        if (have_work()) view_rebuild_current_level(work_models[current_work_index]);
      }
      break;
    case DISPLAY_GROUP_BASE_SHAPE:
      if (level_changed) {
        if (base_shape_model.nx != 0) view_raise_dirty(base_shape_list_dirty);
        base_alpha = alpha;
        view_colour_to_rgba(applied_colours[COLOUR_BASE], base_alpha, base_shape_rgba);
      }
      break;
    case DISPLAY_GROUP_TOOL:
      view_raise_dirty(tool_lists_dirty);
      if (level_changed) {
        tool_alpha = alpha;
        call_or(dialog_services.update_tool_colours, view_convert_tool_colours);
      }
      break;
    default:
      view_raise_dirty(coordinate_axes_dirty);
      for (DirtyFlag& f : list_dirty_flags) view_raise_dirty(f);
      if (level_changed) {
        machine_alpha = alpha;
        call_or(dialog_services.update_machine_colours, view_convert_machine_colours);
      }
      break;
  }
  *mode_setting(group) = stored_mode(group, mode, *alpha_setting(group));
}

// ----- optional block skip -----

int32_t block_skip_id(int32_t n) { return BLOCK_SKIP_ID_FIRST + n - 1; }

}  // namespace

int32_t dlg_display_level_of(float alpha) {
  if (!(alpha > 0.0f)) return 0;  // also a NaN
  if (alpha >= 1.0f) return DISPLAY_LEVEL_MAX;
  return static_cast<int32_t>(std::floor(static_cast<double>(alpha) * 10.0 + 1e-4));
}

void dlg_setup_display_visibility(DisplayVisibilityDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Display ON/OFF/Semitransparent";
  m.title_ja = "表示ON/OFF/半透明制御";
  m.topmost = 0;
  // Both are the dialog's own: OK stores only the groups that changed (see apply).
  for (int32_t g = 0; g < DISPLAY_GROUP_COUNT; ++g) {
    dlg_bind_choice(m, DISPLAY_ID_MODE + g, nullptr);
    dlg_bind_choice(m, DISPLAY_ID_LEVEL + g, nullptr);
  }
  DisplayVisibilityDialog* self = &d;
  m.rules = [self](DialogModel& model, int32_t id) {
    if (id != 0) return;
    for (int32_t g = 0; g < DISPLAY_GROUP_COUNT; ++g) {
      self->opened_levels[g] = dlg_display_level_of(*alpha_setting(g));
      dlg_value(model, DISPLAY_ID_MODE + g)->copy = *mode_setting(g);
      dlg_value(model, DISPLAY_ID_LEVEL + g)->copy = self->opened_levels[g];
    }
  };
  m.apply = [self](DialogModel&) {
    for (int32_t g = 0; g < DISPLAY_GROUP_COUNT; ++g) store_display_group(*self, g);
  };
}

int32_t dlg_display_level(const DisplayVisibilityDialog& d, int32_t group) {
  if (group < 0 || group >= DISPLAY_GROUP_COUNT) return 0;
  return dlg_choice(d.model, DISPLAY_ID_LEVEL + group);
}

void dlg_display_scroll(DisplayVisibilityDialog& d, int32_t group, int32_t action, int32_t position) {
  if (group < 0 || group >= DISPLAY_GROUP_COUNT) return;
  DialogValue* v = dlg_value(d.model, DISPLAY_ID_LEVEL + group);
  if (v == nullptr) return;
  int32_t level = dlg_display_level(d, group);
  switch (action) {
    case DISPLAY_SCROLL_LINE_LEFT:
    case DISPLAY_SCROLL_PAGE_LEFT:
      if (level > 0) --level;
      break;
    case DISPLAY_SCROLL_LINE_RIGHT:
    case DISPLAY_SCROLL_PAGE_RIGHT:
      if (level < DISPLAY_LEVEL_MAX) ++level;
      break;
    case DISPLAY_SCROLL_THUMB_RELEASED:
      level = position < 0 ? 0 : position > DISPLAY_LEVEL_MAX ? DISPLAY_LEVEL_MAX : position;
      break;
    default: return;
  }
  v->copy = level;
  if (d.model.rules) d.model.rules(d.model, DISPLAY_ID_LEVEL + group);
}

// ----- expand rate -----

void dlg_setup_expand_rate(ExpandRateDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Expand Rate";
  m.title_ja = "拡大／縮小率の設定";
  m.topmost = 1;
  dlg_bind_number(m, EXPAND_RATE_ID, &expand_rate, "%4.2f");
  m.check = [](DialogModel& model) {
    const double rate = dlg_copy(model, EXPAND_RATE_ID);
    if (std::isfinite(rate) && rate > 0.0) return 1;
    dlg_show_warning("The expand rate must be a number above 0.", "拡大／縮小率には 0 より大きい数値を入力してください。");
    return 0;
  };
}

// ----- start-up state -----

void dlg_setup_startup_state(StartupStateDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Initial Condition";
  m.title_ja = "起動時の状態設定";
  m.topmost = 1;
  int32_t* settings[STARTUP_CHECK_COUNT] = {&restore_window_placement, &command_bar_visible, &tool_display_visible,
                                            &save_work_colour_on_exit, &save_tool_colour_on_exit,
                                            &save_machine_colour_on_exit, &save_line_colour_on_exit,
                                            &save_background_colour_on_exit};
  for (int32_t i = 0; i < STARTUP_CHECK_COUNT; ++i) dlg_bind_choice(m, STARTUP_ID_FIRST + i, settings[i]);
}

// ----- optional block skip -----

const char* dlg_block_skip_caption(int32_t n) {
  static const char* const captions[BLOCK_SKIP_CHECK_COUNT] = {"/ or /1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"};
  return n >= 1 && n <= BLOCK_SKIP_CHECK_COUNT ? captions[n - 1] : "";
}

void dlg_setup_optional_block_skip(OptionalBlockSkipDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Optional Block Skip";
  m.title_ja = "オプショナルブロックスキップ";
  m.topmost = 1;
  m.shows = DLG_SHOWS_DEFINITIONS;  // the controller's switches
  // The switches are bytes: the working copies are the dialog's own, filled at opening.
  for (int32_t n = 1; n <= BLOCK_SKIP_CHECK_COUNT; ++n) dlg_bind_choice(m, block_skip_id(n), nullptr);
  m.rules = [](DialogModel& model, int32_t id) {
    if (id != 0) return;
    for (int32_t n = 1; n <= BLOCK_SKIP_CHECK_COUNT; ++n)
      dlg_value(model, block_skip_id(n))->copy = optional_block_skip_switches[n] != 0 ? 1 : 0;
  };
  m.apply = [](DialogModel& model) {
    int32_t any = 0;
    for (int32_t n = 1; n <= BLOCK_SKIP_CHECK_COUNT; ++n) {
      const uint8_t on = dlg_choice(model, block_skip_id(n)) != 0 ? 1 : 0;
      optional_block_skip_switches[n] = on;
      any |= on;
    }
    optional_block_skip_active = any;
  };
}

// ----- process tools -----

void dlg_setup_tool_parameters(ToolParametersDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Tool Parameter";
  m.title_ja = "各パラメータの設定";
  m.topmost = 1;
  static_assert(PROCESS_TOOL_FIELD_COUNT == PROCESS_TOOL_SETTING_COUNT, "one field per process tool size");
  dlg_bind_numbers(m, PROCESS_TOOL_ID_FIRST, process_tool_settings, PROCESS_TOOL_FIELD_COUNT, "%4.2f");
}

// ----- window follow -----

void dlg_setup_window_follow(WindowFollowDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Resize Work by Resizing Window";
  m.title_ja = "画面サイズ変更/移動時の設定";
  m.topmost = 1;
  dlg_bind_choice(m, WINDOW_FOLLOW_ID_RESIZE, &auto_resize_flags[0]);
  dlg_bind_choice(m, WINDOW_FOLLOW_ID_MOVE, &auto_resize_flags[1]);
}

// ----- control-origin information box -----

ControlOriginTexts dlg_control_origin_texts(const AxisPosition& offset) {
  ControlOriginTexts t;
  const bool moved = offset[0] != 0.0 || offset[1] != 0.0 || offset[2] != 0.0;
  t.first_line = dlg_text("Control Basis Point is", "現在の制御座標系の原点位置は、");
  t.second_line = moved ? dlg_text("different from Machine One.", "下記のようにズレがあります")
                        : dlg_text("same as Machine Basis Point.", "機械座標系と同一です。");
  t.axis_labels[0] = dlg_text("X :", "Ｘ値＝");
  t.axis_labels[1] = dlg_text("Y :", "Ｙ値＝");
  t.axis_labels[2] = dlg_text("Z :", "Ｚ値＝");
  for (int32_t a = 0; a < 3; ++a) t.values[a] = plat_format("%9.3f", offset[a]);
  t.last_line = dlg_text("in Machine Coordinate.", "※機械座標系での位置");
  return t;
}
