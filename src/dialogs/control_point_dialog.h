// The control point dialog ("Control Point"): puts the machine's control point at five typed axis
// values, in workpiece or machine coordinates, and treats the move like one step of a run. OK
// checks the stroke limits (when the machine file gives any), cuts the work with the current tool
// and its group at the new position, and reports a cut or an interference with the run's alarms
// and their sounds.
// An overtravel shows alarm 91 and keeps the dialog open with the machine where it was before, so
// that Cancel changes nothing; a field that holds no number is refused (it would move the axis to
// 0 and cut there).
//
// Plain C++, no toolkit. UI thread only (it moves the current position while no run is in
// progress). Allocates the model's values.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

enum ControlPointDialogId : int32_t {
  CONTROL_POINT_ID_X = 156,     // fields 156..160: X, Y, Z, first rotary, second rotary
  CONTROL_POINT_ID_MODE = 1399,  // 0 "Workpiece Coordinate", 1 "Machine Coordinate"
};
constexpr int32_t CONTROL_POINT_FIELD_COUNT = 5;

struct ControlPointDialog {
  DialogModel model;
  int32_t mode = 0;  // the coordinate system the fields are in now
  // The five labels: an axis letter, a blank and a colon.
  char labels[CONTROL_POINT_FIELD_COUNT][4] = {};
  // After OK: 1 when material was removed or an interference flag is set (the alarm was shown and
  // the work's display lists of its current level must be rebuilt).
  int32_t cut_reported = 0;
  // After a refused OK: 1 when it stopped at an overtravel (alarm 91 shown).
  int32_t overtravel = 0;
};

// Binds the model; machine_coordinates 1 opens in machine coordinates (the information panel
// shows machine coordinates), 0 in workpiece coordinates. Open it with dlg_open (or
// DialogWindow::run): the fields then show the current position in that system.
void dlg_setup_control_point(ControlPointDialog& dialog, int32_t machine_coordinates);
