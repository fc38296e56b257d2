// The pitch dialog's model (see pitch_dialog.h).
#include "dialogs/pitch_dialog.h"

#include <cmath>
#include <cstdint>

#include "definitions/settings.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/dialog_texts.h"
#include "platform/shell_values.h"

namespace {

void show_tentative(PitchDialog& d) {
  const int32_t japanese = ui_english ? 0 : 1;
  d.work_tentative = japanese && work_pitch_auto == 1 ? 1 : 0;
  d.move_tentative = japanese && work_pitch_auto == 1 && move_pitch_auto == 1 ? 1 : 0;
}

// The moving pitch field follows rate x work pitch, both as their fields read now.
void recompute_move(DialogModel& m) {
  const double pitch = dlg_read_field(m, PITCH_ID_WORK);
  const double rate = dlg_read_field(m, PITCH_ID_RATE);
  dlg_set_copy(m, PITCH_ID_MOVE, rate * pitch);
}

void enable_fields(DialogModel& m) {
  const int32_t work_auto = work_pitch_auto == 1 ? 1 : 0;
  const int32_t move_auto = move_pitch_auto == 1 ? 1 : 0;
  dlg_set_enabled(m, PITCH_ID_WORK, work_auto ? 0 : 1);
  dlg_set_enabled(m, PITCH_ID_MAX_CELLS, work_auto);
  dlg_set_enabled(m, PITCH_ID_MINIMUM, work_auto);
  dlg_set_enabled(m, PITCH_ID_MOVE, move_auto ? 0 : 1);
  dlg_set_enabled(m, PITCH_ID_RATE, move_auto);
}

bool positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

void dlg_setup_pitch_dialog(PitchDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Setting of Pitch";
  m.title_ja = "ピッチの設定";
  m.topmost = 1;
  m.shows = DLG_SHOWS_SCRIPT_SETTINGS;
  d.cell_budget = static_cast<int32_t>(auto_pitch_cell_budget > 0x7fffffffu ? 0x7fffffffu : auto_pitch_cell_budget);
  dlg_bind_number(m, PITCH_ID_WORK, &initial_work_pitch, "%5.3f");
  dlg_bind_number(m, PITCH_ID_MOVE, &move_pitch_length, "%5.3f");
  // The check boxes act on the settings themselves (see the rules), not on working copies.
  dlg_bind_choice(m, PITCH_ID_WORK_AUTO, nullptr);
  dlg_bind_integer(m, PITCH_ID_MAX_CELLS, &d.cell_budget, "%10d");
  dlg_bind_number(m, PITCH_ID_MINIMUM, &minimum_work_pitch, "%5.3f");
  dlg_bind_choice(m, PITCH_ID_MOVE_AUTO, nullptr);
  dlg_bind_number(m, PITCH_ID_RATE, &move_pitch_auto_ratio, "%5.3f");
  PitchDialog* self = &d;
  m.rules = [self](DialogModel& model, int32_t id) {
    if (id == 0) {
      dlg_value(model, PITCH_ID_WORK_AUTO)->copy = work_pitch_auto == 1 ? 1 : 0;
      dlg_value(model, PITCH_ID_MOVE_AUTO)->copy = move_pitch_auto == 1 ? 1 : 0;
    } else if (id == PITCH_ID_WORK_AUTO) {
      work_pitch_auto = work_pitch_auto == 1 ? 0 : 1;
      dlg_value(model, PITCH_ID_WORK_AUTO)->copy = work_pitch_auto;
    } else if (id == PITCH_ID_MOVE_AUTO) {
      move_pitch_auto = move_pitch_auto == 1 ? 0 : 1;
      dlg_value(model, PITCH_ID_MOVE_AUTO)->copy = move_pitch_auto;
      if (move_pitch_auto == 1) recompute_move(model);
    } else if ((id == PITCH_ID_WORK || id == PITCH_ID_RATE) && move_pitch_auto == 1) {
      recompute_move(model);
    }
    enable_fields(model);
    show_tentative(*self);
  };
  // Nothing is stored while the work pitch is 0 or less or the moving pitch is negative. A moving
  // pitch of 0 is taken (a run then refuses to start, as it cannot step a move by 0); so is a rate
  // of 0, which gives that pitch. A negative rate, whose moving pitch would be negative, and a cell
  // budget of 0 or less, which no work fits, are refused with the same warning.
  m.check = [](DialogModel& model) -> int32_t {
    const double move = dlg_copy(model, PITCH_ID_MOVE), rate = dlg_copy(model, PITCH_ID_RATE);
    const bool good = positive(dlg_copy(model, PITCH_ID_WORK)) && std::isfinite(move) && move >= 0.0 &&
                      std::isfinite(rate) && rate >= 0.0 && dlg_copy(model, PITCH_ID_MAX_CELLS) > 0.0;
    if (good) return 1;
    dlg_show_warning("Warning", "警告", "The pitch is 0.0 or less.", "ピッチが0.0以下になっています。");
    return 0;
  };
  m.apply = [self](DialogModel&) {
    auto_pitch_cell_budget = static_cast<uint32_t>(self->cell_budget);
    // The rate is kept to single precision, as the settings file writes it.
    move_pitch_auto_ratio = static_cast<double>(static_cast<float>(move_pitch_auto_ratio));
  };
}
