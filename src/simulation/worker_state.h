// State of the simulation worker and its run: the run flags it shares with the UI thread (atomic,
// release on set, acquire on test), the per-step and per-move values of the stepping, the process
// tables of the per-process save, the panel's current-block line and the one snapshot record the
// UI reads. The worker writes everything but the UI-set flags during a run; the UI reads the
// snapshot (under its lock) at any time and other values only while the worker waits at a
// handshake or a hold. Allocates nothing. Reset by sim_reset_state.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "definitions/machine_records.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "nc/subprogram_calls.h"
#include "workmodel/work_engagement.h"

// StepCutState of the latest step.
enum StepCutState : int32_t { STEP_NONE = 0, STEP_CUTTING = 1, STEP_AIR = 2, STEP_ALARM = 4 };

// Why the last run ended (the main window reads it after the worker has returned).
enum RunEndReason : int32_t {
    RUN_END_NONE = 0,       // not ended (or never started)
    RUN_END_FINISHED = 1,   // the program ran to its end
    RUN_END_NC_ERROR = 2,   // nc_error_code above 0 (or a run that could not start: see run_end_error)
    RUN_END_ALARM = 3,      // an alarm step and the check policy ended the run
    RUN_END_OVERTRAVEL = 4, // an axis left its stroke (overtravel_axis)
    RUN_END_ABORTED = 5,    // abort_requested
    RUN_END_LOAD_ALARM = 6, // a cutting-load alarm (interference_snapshot_taken)
};

// Failures that end a run before or beside the interpreter's own errors (run_end_error).
enum SimRunError : int32_t {
    SIM_OK = 1,
    SIM_ERR_NO_PROGRAM = -1,    // the NC program cannot be opened
    SIM_ERR_BAD_PITCH = -2,     // the move pitch is not a positive finite number
    SIM_ERR_STREAM = -3,        // the NC stream failed while it was read
    SIM_ERR_PROCESS_FULL = -4,  // more machining processes than the process tables hold
};

// Most steps one move (or one NURBS span, or one turning sweep) is split into.
constexpr int64_t SIM_STEP_COUNT_MAX = 1000000;
// Characters of the panel's block line (without the terminating NUL).
constexpr int32_t PANEL_BLOCK_TEXT_MAX = 255;

// ---- Worker state (worker thread during a run) ------------------------------------------------
extern int32_t step_cut_state;
extern int32_t step_alarm;
extern int32_t worker_stop_flag;
extern int32_t realtime_move;
extern int32_t rapid_cut_check_active;
extern int32_t tool_line_pending;
extern int32_t interference_snapshot_taken;
extern AxisPosition machine_move_start;  // (the target is machine_move_target of the interpreter)
extern double rotary_radii_start[2];
extern double rotary_radii_end[2];
extern double rotary_degree_weights[2];
extern double move_delta[5];
extern double step_length;
extern double step_cut_area;
extern double step_removal_rate;
// The load check's record (move_stepping.cpp): the newest feed steps of one tool, their loads
// (engaged section times length, or removed volume where the section cannot be told) and lengths,
// oldest first from `first` in a ring, kept over the last work pitch of travel; the tip the tool
// cut at last step (the start of the next step's section) with its tool; the meridian of the tool
// whose section is measured.
constexpr int32_t LOAD_SPAN_STEPS = 1024;
struct LoadSpan {
    double volume[LOAD_SPAN_STEPS];
    double length[LOAD_SPAN_STEPS];
    int32_t first;
    int32_t count;
    int32_t tool;
    double last_tip[3];
    int32_t last_tip_tool;  // -1: no tip kept
    uint64_t last_tip_work;  // the work's generation the tip was cut in
    double section;          // the step's engaged section (mm2), negative when not told
    int32_t meridian_tool;   // -1: no meridian worked out
    float meridian_shape[5]; // the type, diameter, corner radius, length and bottom angle it is of
    EngagementMeridian meridian;
};
extern LoadSpan load_span;
extern AxisPosition run_start_machine_position;
extern int32_t skip_redraw_line;
extern int32_t group_tool_change_from;
extern int32_t group_tool_shift_active;
extern int32_t run_end_reason;
extern int32_t run_end_error;            // SimRunError of the last run (SIM_OK when none)
extern int64_t run_step_count;           // steps simulated in this run
extern int64_t run_move_count;           // moves simulated in this run
// Tilted-plane positioning: the machine position that the plane needs (X, Y, Z of the machine,
// rotary values solved for the plane's tool axis), its rotary values, and whether the next motion
// block turns the rotary axes to them.
extern AxisPosition plane_machine_position;
extern double plane_rotary_targets[2];
extern int32_t plane_rotary_move;
// Tool centre point type 2: the tool-frame rotation of one step (the move's rotation vector / n).
extern double tcp_rotation_step[3];

// Tool of each machining process (the cut flags are process_cut_flags of run_state.h).
extern int32_t process_tool_numbers[PROCESS_MAX];
// The per-process save is switched on by the program's directive (process_save_enabled, with the
// file names' base process_save_base, of the interpreter's process table). The hook is called with
// the file name of each finished process that removed material; null: nothing saved. Starts as (and is reset to) the work-file save of the current work, workfile_save_process_file.
using ProcessSaveHook = int32_t (*)(const char* file_name);
extern ProcessSaveHook process_save_hook;
// The files of the per-process saves of the last run: written, and those whose save failed (the
// worker fills them; read after it has ended).
extern std::vector<std::string> process_saves_written;
extern std::vector<std::string> process_saves_failed;
// The work offset and the offset table that the runs of the selected program start from (-1 and
// empty before its first run): the report's check of the program starts there too. A run that
// starts from the offsets a run before it started or ended with (its G10 entries, its last G55)
// keeps them, so that the report is the same however often the program ran; a table or selection
// changed otherwise (the offset dialog, another controller file) is taken at the next run.
extern int32_t run_start_offset_index;
extern std::vector<AxisPosition> run_start_offset_table;
// Worker, when a run's interpreter has been reset (its start offsets are set) and when it ends.
void sim_record_run_start_offsets();
void sim_record_run_end_offsets();

// The panel's current-block line: 2 = shown, its line number and the NC line without its line end.
extern int32_t panel_block_state;
extern int32_t panel_block_line;
extern char panel_block_text[PANEL_BLOCK_TEXT_MAX + 1];
// The sub-program level a block line was read in: depth 0 in the main program, else the innermost
// level's name as shown (at most NC_SUBPROGRAM_NAME_SHOWN characters).
struct BlockLevel {
    int32_t depth;
    char name[NC_SUBPROGRAM_NAME_SHOWN + 1];
};
// The level of panel_block_line (set with it).
extern BlockLevel panel_block_level;
// The level the interpreter reads in now (its thread).
BlockLevel sim_current_block_level();
// The line number of a block as the panel shows it: main_line in the main program, else the line
// counter of the innermost sub-program level (the interpreter's thread).
int32_t sim_block_line_number(int32_t main_line);

// ---- The snapshot the UI reads ----------------------------------------------------------------
// The interpreter's modes that choose the panel's axis labels and values, in the order of the
// status bar's mode text.
struct RunModes {
    int32_t tcp_mode;
    int32_t work_plane_active;           // a tilted working plane is set up
    int32_t angle_correction_mode;       // OSP tool tilt correction: 1 on, 2 held, 3 being switched off
    int32_t coordinate_rotation_active;  // a coordinate rotation (G68, OSP G69) is in force
    int32_t polar_interpolation_active;
    int32_t cylindrical_interpolation_active;
    int32_t active_plane;
    // Under cylindrical interpolation: the program axis that runs along the circumference, what its
    // value is divided by to give the rotary angle (millimetres per degree), and the radius.
    int32_t cylinder_axis_index;
    double cylinder_angle_divisor;
    double cylinder_radius;
};
// The modes as the interpreter holds them now (the worker's thread during a run).
RunModes sim_current_modes();

struct WorkerSnapshot {
    int64_t sequence;                 // advanced by every publish
    AxisPosition program_position;
    AxisPosition machine_position;
    double tool_tip[3];
    double tool_axis[3];
    int32_t tool_number;
    double spindle_angle;             // degrees
    int32_t cut_enabled;              // the interpreter's cut switch
    int32_t block_state;              // panel_block_state
    int32_t block_line;
    char block_text[PANEL_BLOCK_TEXT_MAX + 1];
    BlockLevel block_level;
    int32_t step_cut_state;
    int32_t paused;                   // published at a hold
    int64_t step_count;
    RunModes modes;
};
// Copies the current values into the snapshot under its lock (the worker thread during a run;
// the UI thread before it starts one).
void sim_publish_snapshot(int32_t paused);
// A consistent copy of the snapshot (any thread).
WorkerSnapshot sim_read_snapshot();

// Copies an NC line into the panel's block line: at most PANEL_BLOCK_TEXT_MAX characters, with
// only a trailing CR and LF taken off. A null line gives an empty text.
void sim_set_panel_block_text(const char* line);

// Start values of everything above (start of sim_reset_state; never during a run).
void sim_reset_worker_state();
