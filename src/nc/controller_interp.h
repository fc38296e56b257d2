// Interpreter values that the controller reader sets or clears when it loads a controller file,
// and the plane mapping it calls. The block parser and the reset own their full use.
#pragma once

#include <cstdint>

#include "definitions/definitions.h"
#include "nc/kinematics_move_state.h"

enum { NC_SUBPROGRAM_MAX = 1000, NC_NESTING_LEVELS = 4 };

// Index of the sub-programs of the loaded program (at most 1000): numbers, text offsets, lines,
// sizes (int32 columns) and the OSP names (5 bytes each). Columns are heap blocks or nullptr.
struct SubprogramIndex {
    int32_t* numbers;
    int32_t* offsets;
    int32_t* lines;
    int32_t* sizes;
    char* osp_names;
    int32_t count;
};
extern SubprogramIndex subprogram_index;
// The in-memory program text (heap, or nullptr) with its size.
extern char* nc_program_text;
extern int64_t nc_program_text_size;
// Sub-program nesting.
extern int32_t subprogram_depth;
extern int32_t nesting_line_counters[NC_NESTING_LEVELS];
extern int32_t nesting_in_memory[NC_NESTING_LEVELS];
extern int32_t nesting_entries[NC_NESTING_LEVELS];
extern int64_t nesting_delivered_offsets[NC_NESTING_LEVELS];
extern char nesting_names[NC_NESTING_LEVELS][256];
extern char nc_program_folder[1024];
extern int64_t nc_program_file_time;

// Modal values the controller file gives defaults for.
extern int32_t active_plane;  // 17, 18, 19 as programmed; negative when seen reversed
extern int32_t tool_length_axis;
extern int32_t cut_enabled;
extern int32_t tcp_mode;
extern int32_t lathe_mode;
extern int32_t run_type_memory;
extern int32_t rotary_axis_locked[2];
extern int32_t radius_offset_alarm;
extern AxisPosition work_offset_adjustments[201];
extern double scaling_centre[3];
// The three interpolation-mode flags of the block parser that a controller read clears.
extern int32_t nc_interpolation_flags[3];

// Maps active_plane (17, 18 or 19 as programmed) onto the machine plane by the controller's plane
// codes: sets active_plane (signed) and the three plane axis indices.
void nc_select_plane_axes();
