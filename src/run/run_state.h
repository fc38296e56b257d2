// Process-wide state of a simulation run that the cutting step and the interpreter read and write:
// run mode, the current NC process and its cut flags, the data given to new segment ends, the
// step results, the first-interference record and the cut measurements that the tool report
// prints. One thread at a time writes these (the worker during a run, the UI otherwise).
#pragma once

#include <atomic>
#include <cstdint>

#include "run/axis_position.h"
#include "run/current_position.h"

// Number of NC processes a run keeps cut flags for.
constexpr int32_t PROCESS_MAX = 200;

// 0 idle, 1 real cut, 2 skip cut, 3 cut and show result.
extern std::atomic<int32_t> run_mode;

// Index of the current NC process; set when a run starts and advanced at process boundaries.
extern int32_t process_index;
// Entry i is 1 when a step of process i removed material.
extern int32_t process_cut_flags[PROCESS_MAX];

// NC line numbers given to the lower and upper new end of a cut interval (0 outside a run).
extern int32_t cut_end_values[2];
// Attribute bytes given to new ends on rapid moves and by the mesh-tool cut.
extern uint8_t cut_end_attributes[2];

// 1 for a rapid of an expanded canned cycle inside the hole. (The kind of the move being cut,
// motion_kind, and the cut switch, cut_enabled, are the interpreter's: nc/modal_state.h.)
extern int32_t cycle_rapid_in_hole;
// 1 while the data check drives the interpreter.
extern int32_t data_check_running;
// Positive while the user has the work ignored; the cutting step then does nothing.
extern int32_t work_ignored;

// Results of the cutting step: set when a step removed material; volume of the last step (mm^3).
extern int32_t material_removed;
extern double step_removed_volume;

// Oriented spindle angle in degrees (turns the mesh tool about its axis).
extern double spindle_angle;

// Cut measurements kept per tool (the tool report prints and resets them).
extern double measured_height;
extern double measured_tip_width;
extern double measured_centre_height;
// Flags raised by the measurements in alarm and pause modes.
extern int32_t length_exceeded_hit;
extern int32_t bottom_cut_hit;

// Needed tool lengths found by the searches of the neck, taper and holder.
extern double needed_neck_length;
extern double needed_taper_length;
extern double needed_length;
extern double needed_gauge_length;
// Flags raised when a neck, shank or holder cut the work, and the report pair codes.
extern int32_t taper_hit;
extern int32_t arbor_hit;
extern int32_t taper_report_pair_code;
extern int32_t arbor_head_report_pair_code;

// Record saved when an interference is first seen. Every tool table read sets its tool number
// to -1.
struct InterferencePositionSnapshot {
    int32_t tool_number;
    AxisPosition program_position;
    AxisPosition machine_position;
    AxisPosition work_offset;
    double tool_tip[3];
    double tool_axis[3];
};
extern InterferencePositionSnapshot interference_position_snapshot;

// Sets the cut flag of the current process; an index outside the table is ignored (returns 0),
// 1 when the flag was set.
int32_t sim_set_process_cut_flag();
// The cut flag of process i, 0 for an index outside the table.
int32_t sim_process_cut_flag(int32_t i);

// Sets the measured and needed values and their report pair codes to 0 (start of a run and after
// each tool line of the tool report).
void sim_reset_tool_measurements();

// Restores every value above to its start-up state (start of a run; part of sim_reset_state).
void sim_reset_run_state();
