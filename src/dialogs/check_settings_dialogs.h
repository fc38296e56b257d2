// The models of the two check dialogs: "Interference of Machine", the 25 pairs of a moving machine
// part against a fixed object (each No / Yes / Stop: ignore, alarm and end the run, hold at the
// block), with the rows the machine does not have greyed; and "Check Interference", the four
// checks of the cutting tool itself. Both edit working copies, store them on OK and then recompute
// interference_pause_enabled; Cancel leaves everything as it was.
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>

#include "definitions/settings.h"
#include "dialogs/dialog_model.h"

// Control ids: the radio group of pair p (PairCheckIndex) is MACHINE_CHECK_ID_PAIR + p; the
// cutting checks have one group each.
constexpr int32_t MACHINE_CHECK_ID_PAIR = 2201;  // + PairCheckIndex, 25 groups
enum CheckDialogId : int32_t {
  CUTTING_CHECK_ID_RAPID = 2301,
  CUTTING_CHECK_ID_HOLDER = 2302,
  CUTTING_CHECK_ID_LENGTH = 2303,
  CUTTING_CHECK_ID_BOTTOM = 2304,
};

// The five groups of the machine dialog and their rows, in the dialog's order.
constexpr int32_t MACHINE_CHECK_GROUP_COUNT = 5;
struct MachineCheckGroup {
  const char* caption;      // "TOOL vs" ...
  int32_t first_pair;       // PairCheckIndex of the first row
  int32_t row_count;
};
extern const MachineCheckGroup machine_check_groups[MACHINE_CHECK_GROUP_COUNT];
// The target named by a pair's row ("VICE", "TABLE2", ...).
const char* dlg_machine_check_row_caption(int32_t pair);

// One radio button of a cutting check group: the value it stores and its texts.
struct CuttingCheckButton {
  int32_t value;
  const char* en;
  const char* ja;
};
struct CuttingCheckGroup {
  int32_t id;
  const char* caption_en;
  const char* caption_ja;
  int32_t button_count;
  CuttingCheckButton buttons[5];  // in the dialog's order
};
constexpr int32_t CUTTING_CHECK_GROUP_COUNT = 4;
extern const CuttingCheckGroup cutting_check_groups[CUTTING_CHECK_GROUP_COUNT];

struct MachineCheckDialog {
  DialogModel model;
};
struct CuttingCheckDialog {
  DialogModel model;
};

// Binds the pairs to pair_check_modes; opening greys the rows the machine has not got (by
// rotary_type). Greyed rows keep and store their value unchanged.
void dlg_setup_machine_check(MachineCheckDialog& dialog);
// Binds the four checks (rapid_check_mode, holder_check_mode, length_check_mode, bottom_check_mode).
void dlg_setup_cutting_check(CuttingCheckDialog& dialog);
