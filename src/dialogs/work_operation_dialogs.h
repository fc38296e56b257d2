// The dialogs of the work commands that change the current work: delete, ignore or make available
// the work (template 281), the parameters of difference painting (271), the shift of a move (224),
// the direction and distance of a surface offset (201) and the axis and angle of a rotation (280).
// Each edits working copies and stores them on OK; none changes the work itself, the commands do.
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

enum WorkOperationKind : int32_t {
  WORK_OPERATION_DELETE_IGNORE = 0,  // "Work Delete/Ignore/Available"
  WORK_OPERATION_DIFFERENCE = 1,     // "Paint by Difference"
  WORK_OPERATION_MOVE = 2,           // "Move"
  WORK_OPERATION_OFFSET = 3,         // "Offset"
  WORK_OPERATION_ROTATE = 4,         // "Rotary Method"
};

enum WorkOperationId : int32_t {
  // Delete / ignore: 2 delete, 1 ignore, 0 available (work_ignored).
  WORKOP_ID_IGNORE = 2101,
  // Difference painting.
  WORKOP_ID_AREA = 2110,          // 1 plus side, -1 minus side
  WORKOP_ID_MARGIN = 2111,        // "%8.4f"
  WORKOP_ID_COLOUR = 2112,        // 0 paint, 1 pen colour
  WORKOP_ID_PEN = 2113,           // "%d", 1-15 when the pen colour is chosen
  WORKOP_ID_KEEP_COLOURS = 2114,  // check box: checked keeps the colours already painted
  WORKOP_ID_WIDTH = 2115,         // "%8.3f" emphasis range
  // Move: the coordinate pair (0 machine, 1 workpiece) and the shift X, Y, Z.
  WORKOP_ID_MOVE_COORDINATES = 2120,
  WORKOP_ID_MOVE_X = 2121,  // + k
  // Offset: direction (1 normal, 2 Z, 3 horizontal) and distance.
  WORKOP_ID_OFFSET_DIRECTION = 2130,
  WORKOP_ID_OFFSET_DISTANCE = 2131,
  // Rotate: coordinates (1 workpiece, 0 machine), axis (0 X, 1 Y, 2 Z), angle in degrees.
  WORKOP_ID_ROTATION_COORDINATES = 2140,
  WORKOP_ID_ROTATION_AXIS = 2141,
  WORKOP_ID_ROTATION_ANGLE = 2142,
};

// Binds the model of the dialog kind to its settings; open it with dlg_open (or DialogWindow::run).
//   delete/ignore: work_ignored;
//   difference: difference_area, difference_margin, difference_colour_by_pen, difference_pen_number,
//     difference_clear_colours_first (shown inverted as "Keep Original Color"),
//     difference_emphasis_range; with the pen colour chosen OK refuses a pen outside 1-15
//     ("Pen No = 1-15") and the dialog stays open;
//   move: input_in_work_coordinates (the pair greyed while the table placement is not rotated) and
//     work_move_shift;
//   offset: work_offset_direction and work_offset_distance;
//   rotate: rotation_in_work_coordinates (never greyed), work_rotation_axis and work_rotation_angle
//     (stored rounded to single precision).
void dlg_setup_work_operation(DialogModel& model, int32_t kind);
