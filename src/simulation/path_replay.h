// The tool-path replay: the whole NC program run through the interpreter and the worker's move
// preparation without cutting, each step's tool tip (work coordinates, mm) handed to a sink as the
// vertices of line strips, rapid moves dashed or left out. Blocks without motion, the move
// preparation and the step positions are the worker's own (mode_blocks, sim_prepare_path_move,
// sim_plan_steps / sim_step_point); the progress shows "Draw Path". Afterwards every position, the tool and
// the interpreter are as they were. The sink is how the view turns the path into GL; the replay
// itself draws nothing.
//
// Threads: UI thread only, and only while no run is active (it shares the worker's state).
// Allocates nothing of its own (the interpreter opens the program as for a run).
#pragma once

#include <cstdint>

// Colours a primitive is drawn in: a pen code 0 (work colour) to 15, or one of these.
enum PathColour : int32_t {
  PATH_COLOUR_TOP = -1,           // the tool-path colour
  PATH_COLOUR_CUT = -2,           // the path without rotary interpolation
  PATH_COLOUR_CONSTRUCTION = -3,  // construction points
};

enum PathPrimitive : int32_t { PATH_LINE_STRIP = 1, PATH_POINTS = 2 };

// Receives the path. Every begin is followed by vertices and one end; stipple switches dashing
// (factor 1, pattern 0xF0F0) on or off between primitives.
struct PathSink {
  void* data;
  void (*begin)(void* data, int32_t primitive, int32_t colour);
  void (*vertex)(void* data, const double point[3]);
  void (*end)(void* data);
  void (*stipple)(void* data, int32_t on);
};

// 0 the tool path, 1 the path without rotary interpolation (every rapid and linear move one
// straight segment). Set by whoever builds the list.
extern int32_t path_list_kind;
// Rapid moves get no vertices at all (set by the main window).
extern int32_t path_hide_rapid;
// Last-write time of the NC program file (plat_file_time units) as last recorded by the main
// window's file watch; a path replay records it again so that the watch does not take the replay
// for a change of the file.
extern int64_t nc_file_write_time;

// Replays the current NC program into sink. Returns the number of primitives emitted, or a
// negative value when the program could not be opened (nothing emitted, state untouched).
int32_t sim_draw_tool_path(const PathSink& sink);

// Restores the values above to their start-up state (part of sim_reset_state).
void sim_reset_path_replay();
