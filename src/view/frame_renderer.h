// The frame renderer: one complete frame of the 3-D view. It brings the raised display lists up to
// date, clears to the background colour, draws the axis triad in screen space, then the scene under
// the view transform through the machine's kinematic chain: the table side (table parts, work, base
// shape, paths, markers) and the head side (head parts, tool), lit by light 0.
//
// Everything a frame reads that another thread may write (the machine position, the spindle angle,
// the spin, the cut switch, the current tool) is copied once at the start of the frame into a
// FrameInputs record by view_read_frame_inputs, and the frame uses only that copy, so one frame
// never mixes two positions.
//
// Threads: UI thread only, with the view's context current and the projection set. Allocates
// nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/turning_spin.h"
#include "view/axes_markers.h"
#include "view/display_lists.h"
#include "workmodel/work_model.h"

// Spin of a turning operation: view timer 7 advances it every 10 ms and wraps after 35; the axis
// named by spin_axis (simulation/turning_spin.h) is drawn spin_step x 10 degrees further on.
extern std::atomic<int32_t> spin_step;
// The [ and ] keys: hold the table side still along the linear axes, and against its rotary axes.
extern uint8_t view_fix_table_linear;
extern uint8_t view_fix_table_rotary;
// The cut switch the tool list was last raised for: a frame whose cut switch differs raises the
// tool list's flag and records the switch here.
extern int32_t cut_enabled_drawn;

// Written every frame: the linear motion carried by the table side (minus the position) and by
// the head side (plus the position), in view units and in millimetres. On each axis exactly one
// side moves.
extern double table_side_offset[3];
extern double head_side_offset[3];
extern double table_side_offset_mm[3];
extern double head_side_offset_mm[3];

// What one frame reads of the run and the display switches, copied once at its start.
struct FrameInputs {
  AxisPosition machine_position;
  double spindle_angle;
  int32_t spin_step;
  int32_t spin_axis;
  int32_t cut_enabled;
  int32_t current_tool;
  int32_t layout_offset_set;      // the current tool has a LAYOUT1 offset
  double layout_offset[3];        // millimetres
  int32_t tool_display_mode;
  int32_t machine_display_mode;
  int32_t work_display_mode;
  int32_t base_shape_display;
  int32_t mesh_mode;
  int32_t coordinate_axes_display;
  int32_t rotation_centre_display;
  int32_t path_display;
  int32_t path_display_linear;
  int32_t picked_point_marker;
  int32_t zoom_box_dragging;
  uint8_t fix_table_linear;
  uint8_t fix_table_rotary;
};

// Copies what the frame reads into inputs.
void view_read_frame_inputs(FrameInputs& inputs);
// Direction (x, y, z, w = 0) of light 0 for a view code.
void view_light_position(int32_t code, float position[4]);
// Side offsets (step 2 of a frame) from the inputs.
void view_set_side_offsets(const FrameInputs& inputs);

// Draws one frame of the current work with its block list id table (null: no block lists). Leaves
// the model-view matrix at identity. A call made while a frame or a list rebuild runs (from a
// message pump) draws nothing and is repainted once the running one has ended (view/rebuild_guard.h).
void view_render_frame(WorkModel& work, int32_t* list_ids);

// Restores the values above to their start-up state (part of view_reset_state).
void view_reset_frame_renderer();
