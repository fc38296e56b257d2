// The model of the pen colour removal dialog (see pen_removal_dialog.h).
#include "dialogs/pen_removal_dialog.h"

int32_t pen_removal_flags[PEN_REMOVAL_PENS] = {};
int32_t pen_strip_code = 0;

namespace {

constexpr int32_t CHECK_IDS[PEN_REMOVAL_PENS] = {1020, 1021, 1022, 1047, 1044, 1045, 1046, 1068,
                                                 1070, 1072, 1074, 1076, 1078, 1080, 1084};
constexpr int32_t SWATCH_IDS[PEN_REMOVAL_PENS] = {1030, 1031, 1032, 1040, 1041, 1042, 1043, 1069,
                                                  1071, 1073, 1075, 1077, 1079, 1081, 1085};

int32_t pen_of(int32_t control_id) {
  for (int32_t k = 0; k < PEN_REMOVAL_PENS; ++k)
    if (CHECK_IDS[k] == control_id || SWATCH_IDS[k] == control_id) return k + 1;
  return 0;
}

}  // namespace

int32_t dlg_pen_check_id(int32_t pen) { return pen >= 1 && pen <= PEN_REMOVAL_PENS ? CHECK_IDS[pen - 1] : 0; }
int32_t dlg_pen_swatch_id(int32_t pen) { return pen >= 1 && pen <= PEN_REMOVAL_PENS ? SWATCH_IDS[pen - 1] : 0; }

void dlg_setup_pen_removal(DialogModel& m) {
  m = DialogModel{};
  m.title_en = "Remove Pen Colors";
  m.title_ja = "はがすペンの色を指定";
  m.topmost = 1;
  for (int32_t& f : pen_removal_flags) f = 0;
  pen_strip_code = 0;
  // The flags are written at every click, not on OK: the boxes are dialog-only values.
  for (int32_t k = 0; k < PEN_REMOVAL_PENS; ++k) dlg_bind_choice(m, CHECK_IDS[k], nullptr);
  dlg_bind_choice(m, PEN_REMOVAL_ID_CHECK_ALL, nullptr);
  m.rules = [](DialogModel& model, int32_t id) {
    if (id == PEN_REMOVAL_ID_CHECK_ALL) {
      const int32_t all = dlg_choice(model, PEN_REMOVAL_ID_CHECK_ALL);
      for (int32_t& f : pen_removal_flags) f = all;
    } else if (const int32_t pen = pen_of(id); pen > 0) {
      pen_removal_flags[pen - 1] = dlg_choice(model, CHECK_IDS[pen - 1]) != 0 ? 1 : 0;
    }
    // The check marks follow the flags.
    for (int32_t k = 0; k < PEN_REMOVAL_PENS; ++k) dlg_value(model, CHECK_IDS[k])->copy = pen_removal_flags[k];
  };
  m.apply = [](DialogModel&) {
    int32_t chosen = 0;
    for (int32_t f : pen_removal_flags) chosen += f != 0 ? 1 : 0;
    if (chosen == PEN_REMOVAL_PENS) pen_strip_code = 16;
  };
}

void dlg_pen_removal_click(DialogModel& m, int32_t control_id) {
  if (control_id == PEN_REMOVAL_ID_CHECK_ALL) {
    dlg_toggle(m, PEN_REMOVAL_ID_CHECK_ALL);
    return;
  }
  const int32_t pen = pen_of(control_id);
  if (pen > 0) dlg_toggle(m, CHECK_IDS[pen - 1]);
}
