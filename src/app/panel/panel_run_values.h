// The read side of the panel during a run: the values the panel shows of the worker's run (the
// positions, the tool tip, the current block, the hold, the interpreter's modes and the reader
// plug-in's move), taken as one complete record at the UI's poll. The worker never paints: it
// publishes, and the UI thread reads the published record and repaints the changed cells. UI
// thread only; allocates nothing.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/program_index.h"
#include "run/run_state.h"

// Characters of the block line's text and of a sub-program name (without the terminating zero).
constexpr int32_t PANEL_BLOCK_TEXT_CHARS = 255;
constexpr int32_t PANEL_SUBPROGRAM_NAME_CHARS = 31;

struct PanelRunValues {
  int64_t sequence = 0;             // advances with every publish of the worker
  AxisPosition program_position{};  // workpiece coordinates
  AxisPosition machine_position{};  // machine axes
  double tool_tip[3] = {};          // tool tip in work coordinates
  double tool_axis[3] = {0, 0, 1};
  int32_t run_mode = 0;             // 0 idle, 1 real cut, 2 skip cut, 3 cut and show result
  int32_t held = 0;                 // the run holds at a block
  int32_t blink_phase = 0;          // the hold blink's visible half
  int32_t new_block = 0;            // a new block was published (block line state 2)
  int32_t block_line = 0;           // line number of the current block
  char block_text[PANEL_BLOCK_TEXT_CHARS + 1] = {};
  int32_t subprogram_depth = 0;     // 0 in the main program
  char subprogram_name[PANEL_SUBPROGRAM_NAME_CHARS + 1] = {};
  // The interpreter's modes that choose the axis labels and values.
  int32_t tcp_mode = 0;
  int32_t work_plane_active = 0;
  int32_t angle_correction_mode = 0;
  int32_t coordinate_rotation_active = 0;
  int32_t polar_interpolation_active = 0;
  int32_t cylindrical_interpolation_active = 0;
  int32_t active_plane = 17;
  int32_t cylinder_axis_index = 0;
  double cylinder_angle_divisor = 1.0;
  double cylinder_radius = 0.0;
  // The reader plug-in's move (reader_plugin 0: the block text is the NC line).
  int32_t reader_plugin = 0;
  int32_t reader_ijk = 0;
  int32_t motion_kind = 0;
  double move_end[3] = {};
  double feed = 0.0;
};

// The values the panel shows now; the panel's painters read only this copy.
extern PanelRunValues panel_run;

// Takes the values of the run at the UI's poll.
void panel_read_run_values(PanelRunValues& out);

// Copies a text into a fixed field of `capacity` bytes, cut to fit and always terminated.
void panel_copy_text(char* field, int32_t capacity, const char* text);
