// Work replacement and redisplay steps of the main window: the fixed sequences that every command
// replacing the current work runs around the creation or reading of the new one (throw the old
// work away with its display lists, re-derive the machine position, snapshot the position, build
// the view-side state of the new work, place the control point) and the clearing of the base
// shape fitted to the work. UI thread only (the GL lists are deleted with the view's context
// current). Allocates the new work's display-list id table (through the view); frees the old
// work, its tables and the base shape.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/position_swap.h"
#include "run/run_state.h"

// 1 from the first work fitted to a program or loaded from a file on; never cleared.
extern int32_t work_ever_defined;
// Per-axis display extent of the work (mm) and the largest of them as the display scale (the
// scale itself is the view's display_scale).
extern double display_extent[3];
// The base shape's display list count and its title (the status bar's basic_model_title).
extern int32_t base_shape_list_count;
extern std::string& base_shape_title;

// Where the control point of a new work comes from: a work definition (NEW CONTROL POINT, written
// back to the settings file) or a loaded work (NEW CONTROL POINTD, nothing written).
enum ControlPointKind : int32_t { CONTROL_POINT_FOR_DEFINITION = 0, CONTROL_POINT_FOR_LOAD = 1 };

// Frees the current work with everything the view holds for it: its display lists up to the
// highest used undo level (and no other), its id table, the mesh tool's dexels, and the base shape.
// Nothing happens while the current work holds no work (nx 0). work_defined is left as it was.
// keep_base_shape 1 keeps the base shape (a stock definition, which reads no file, keeps it).
void app_discard_current_work(int32_t keep_base_shape = 0);
// Re-derives the machine position from the program position before a new work is defined.
void app_reset_machine_to_program();
// Copies the current positions into saved_position_state.
void app_snapshot_position();
// After a new work was created or read: its display-list ids, grid views, display scale and
// extents, fit zoom and radius, work_defined, and the rebuild flags of everything drawn with it.
// The display scale is never 0: a work without extent takes its grid's box, else 500.
void app_finish_new_work();
// The display extents and scale, the fit zoom (with FULL VIEW WORK) and the fit radius from the
// current work's extent, as a new work sets them; a moved or rotated work sets them again.
void app_update_display_extent();
// The block line names the selected program (or says that none is selected) and holds no block
// of an earlier run, as at a run's start; nothing while a run is on.
void app_name_program_in_block_line();
// Places the control point (the programmed position a run starts from) on the new work.
void app_place_control_point(int32_t kind);
// Throws the base shape and its cached difference reference away; with show_message it tells the
// user (caption: the base shape's path) to specify it again.
void app_clear_base_shape(int32_t show_message);

// Restores the values above to their start-up state (frees the difference reference).
void app_reset_work_replace();
