// The three dialogs that define a new stock before the work definition commands build it: a block
// by two corner points, a block placed per axis around the workpiece origin, and a cylinder or
// pipe. Each also edits the pitch of the new work (its "Detail" button opens the pitch dialog) and
// chooses where the control point goes after the definition (its "Control Point" button opens the
// control point dialog and writes SPECIFIED POINT to the settings file at once). The dialogs only
// store values; a pitch of 0 or less is refused before anything is stored.
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/dialog_model.h"

enum WorkDefinitionKind : int32_t {
  WORK_DEFINITION_TWO_POINTS = 0,  // "Define Work by 2-Points"
  WORK_DEFINITION_BY_ORIGIN = 1,   // "Define Work by Origin Point"
  WORK_DEFINITION_CYLINDER = 2,    // "Define Cylinder Work"
};

enum WorkDefinitionId : int32_t {
  WORKDEF_ID_PITCH = 2001,             // the work pitch field
  WORKDEF_ID_CONTROL_POINT_MODE = 2002,  // 0 XY-min,Z-max, 1 current position, 2 specify
  WORKDEF_ID_COORDINATES = 2003,       // 0 machine, 1 workpiece (two points, cylinder)
  // Two points: XMIN, YMIN, ZMIN, XMAX, YMAX, ZMAX.
  WORKDEF_ID_MIN_X = 2010,
  WORKDEF_ID_MAX_X = 2013,
  // By origin, per axis k: side code (-1, 0, 1), size, lower and upper margin.
  WORKDEF_ID_SIDE_X = 2020,     // + k
  WORKDEF_ID_SIZE_X = 2023,     // + k
  WORKDEF_ID_LOWER_X = 2026,    // + k
  WORKDEF_ID_UPPER_X = 2029,    // + k
  // Cylinder: base point X, Y, Z, axis, length, outer and inner diameter.
  WORKDEF_ID_BASE_X = 2040,     // + k
  WORKDEF_ID_AXIS = 2043,
  WORKDEF_ID_LENGTH = 2044,
  WORKDEF_ID_OUTER = 2045,
  WORKDEF_ID_INNER = 2046,
};

struct WorkDefinitionDialog {
  int32_t kind = WORK_DEFINITION_TWO_POINTS;
  DialogModel model;
  // Text beside "Specify": the specified point as "( %.3f, %.3f, %.3f )".
  std::string specified_text;
};

// Binds the model of the dialog kind to its settings; open it with dlg_open (or DialogWindow::run).
void dlg_setup_work_definition(WorkDefinitionDialog& dialog, int32_t kind);

// "Detail": run_pitch shows the pitch dialog model it is given (open, edits, OK or Cancel) and
// returns its result. After OK with no work defined, the new pitch is in use at once (work_pitch,
// its square and the current tool's pitch-derived values); with a work defined only the field
// changes. Returns the pitch dialog's result; the caller repaints the panel's Pitch cell.
int32_t dlg_work_definition_detail(WorkDefinitionDialog& dialog,
                                   const std::function<int32_t(DialogModel& pitch_model)>& run_pitch);
// "Control Point": run_control_point shows the control point dialog and returns its result. After
// 1 the specified point (kept as it was) is shown and written to the settings file at once,
// section "Define", key "SPECIFIED POINT" as "(%.3f,%.3f,%.3f)". Returns that result.
int32_t dlg_work_definition_control_point(WorkDefinitionDialog& dialog,
                                          const std::function<int32_t()>& run_control_point);
