// Process-wide state of the information panel: the coordinate mode, the work/machine choice of the
// point and extent rows, the block line's state and picked line, the per-axis label table and the
// measurement values the picking fills. UI thread only (the worker never touches them: it
// publishes its values, see panel_run_values.h). Allocates nothing. Reset by panel_reset_state.
#pragma once

#include <cstdint>

// The picked point's NC line (picked_line_number), the measured points, their count, results and
// axis locks belong to the view's picking and measurement.
#include "view/measurement.h"
#include "view/path_pick.h"
#include "view/picking.h"

// Rows and cells of the axis label table; each label is tab, letter, suffix and a terminating zero.
constexpr int32_t PANEL_LABEL_ROWS = 11;
constexpr int32_t PANEL_LABEL_CELLS = 5;
constexpr int32_t PANEL_LABEL_SIZE = 6;
extern char panel_axis_labels[PANEL_LABEL_ROWS][PANEL_LABEL_CELLS][PANEL_LABEL_SIZE];

// 0 control point, 1 machine coordinates at the control point, 2 machine coordinates at the tool
// point (changed by clicks on the mode title).
extern int32_t panel_coordinate_mode;
// Suffix "w" and work coordinates for the picked point rows and the extent rows, else "m".
extern int32_t points_in_work_coordinates;
extern int32_t extent_in_work_coordinates;

// State of the current-block line: 0 no program, 1 program selected, 2 running, 3 picked point
// not cut by the program, 4 picked point without a line, 5 blank (blink), 6 picked path point.
extern int32_t panel_block_display_state;

// The panel's text font height in pixels.
constexpr int32_t PANEL_FONT_PIXELS = 11;

// Rebuilds panel_axis_labels from the controller's axis letters and dialect.
void panel_build_axis_labels();
// Start values of everything above (start-up and tests).
void panel_reset_state();
