// The model of the discoloration region dialog (see discoloration_dialog.h).
#include "dialogs/discoloration_dialog.h"

#include "view/axes_markers.h"

int32_t discoloration_mode = 0;
int32_t discoloration_bands[3] = {0, 0, 0};
float discoloration_lower[3] = {0.0F, 0.0F, 0.0F};
float discoloration_upper[3] = {0.0F, 0.0F, 0.0F};

namespace {

constexpr int32_t BAND_IDS[3] = {1017, 1020, 1023};
constexpr int32_t UPPER_IDS[3] = {1018, 1022, 1025};
constexpr int32_t LOWER_IDS[3] = {1019, 1021, 1024};
constexpr int32_t UPPER_BUTTON_IDS[3] = {1170, 1172, 1174};
constexpr int32_t LOWER_BUTTON_IDS[3] = {1169, 1171, 1173};
constexpr const char* LEVEL_FORMAT = "%9.3f";

int32_t band_of(int32_t id) {
  for (int32_t k = 0; k < 3; ++k)
    if (BAND_IDS[k] == id) return k;
  return -1;
}

int32_t on(const DialogModel& m, int32_t k) { return dlg_choice(m, BAND_IDS[k]) != 0 ? 1 : 0; }

// A band's fields and buttons follow its switch; the boxes follow the nesting.
void apply_rules(DialogModel& m) {
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t enabled = on(m, k);
    dlg_set_enabled(m, UPPER_IDS[k], enabled);
    dlg_set_enabled(m, LOWER_IDS[k], enabled);
    dlg_set_enabled(m, UPPER_BUTTON_IDS[k], enabled);
    dlg_set_enabled(m, LOWER_BUTTON_IDS[k], enabled);
  }
  dlg_set_enabled(m, BAND_IDS[0], !on(m, 1));
  dlg_set_enabled(m, BAND_IDS[1], on(m, 0) && !on(m, 2));
  dlg_set_enabled(m, BAND_IDS[2], on(m, 1));
}

}  // namespace

int32_t dlg_discoloration_band_id(int32_t k) { return k >= 0 && k < 3 ? BAND_IDS[k] : 0; }
int32_t dlg_discoloration_upper_id(int32_t k) { return k >= 0 && k < 3 ? UPPER_IDS[k] : 0; }
int32_t dlg_discoloration_lower_id(int32_t k) { return k >= 0 && k < 3 ? LOWER_IDS[k] : 0; }
int32_t dlg_discoloration_upper_button_id(int32_t k) { return k >= 0 && k < 3 ? UPPER_BUTTON_IDS[k] : 0; }
int32_t dlg_discoloration_lower_button_id(int32_t k) { return k >= 0 && k < 3 ? LOWER_BUTTON_IDS[k] : 0; }

void dlg_setup_discoloration(DialogModel& m) {
  m = DialogModel{};
  m.title_en = "Discoloration Region in Work";
  m.title_ja = "被切削材変色域の指定";
  m.topmost = 1;
  for (int32_t k = 0; k < 3; ++k) {
    dlg_bind_choice(m, BAND_IDS[k], &discoloration_bands[k]);
    dlg_bind_number(m, UPPER_IDS[k], &discoloration_upper[k], LEVEL_FORMAT);
    dlg_bind_number(m, LOWER_IDS[k], &discoloration_lower[k], LEVEL_FORMAT);
    dlg_bind_choice(m, UPPER_BUTTON_IDS[k], nullptr);
    dlg_bind_choice(m, LOWER_BUTTON_IDS[k], nullptr);
  }
  m.rules = [](DialogModel& model, int32_t id) {
    // A greyed box keeps its state: band 1 stays on while band 2 is on, band 2 while band 3 is on,
    // and no band comes on without the one below it.
    const int32_t k = band_of(id);
    if (k >= 0 && dlg_value(model, id)->enabled == 0) dlg_value(model, id)->copy = dlg_value(model, id)->copy != 0.0 ? 0 : 1;
    apply_rules(model);
  };
  m.apply = [](DialogModel&) {
    discoloration_mode = discoloration_bands[2] ? 3 : discoloration_bands[1] ? 2 : discoloration_bands[0] ? 1 : 0;
  };
}

void dlg_discoloration_measure(DialogModel& m, int32_t button_id) {
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t field = UPPER_BUTTON_IDS[k] == button_id ? UPPER_IDS[k] : LOWER_BUTTON_IDS[k] == button_id ? LOWER_IDS[k] : 0;
    if (field == 0) continue;
    const DialogValue* button = dlg_value(m, button_id);
    if (button != nullptr && button->enabled != 0) dlg_set_copy(m, field, picked_point[2]);
    return;
  }
}

void dlg_reset_discoloration() {
  discoloration_mode = 0;
  for (int32_t k = 0; k < 3; ++k) {
    discoloration_bands[k] = 0;
    discoloration_lower[k] = 0.0F;
    discoloration_upper[k] = 0.0F;
  }
}
