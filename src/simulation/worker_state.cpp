/*
 * Holds the simulation worker's run values and gives the UI a consistent view of them. The plain
 * globals are changed without a lock; sim_publish_snapshot copies those the panel shows into one
 * locked record, and sim_read_snapshot returns a copy of it. The panel's block text, line and
 * level must therefore be set before the publish that is to show them. The two offset recorders
 * work as a pair around each run and keep the program's starting offsets steady over repeated
 * runs. sim_reset_worker_state puts everything back to its start values.
 */
#include "simulation/worker_state.h"

#include <cstring>
#include <mutex>

#include "machine/kinematics.h"
#include "definitions/controller.h"
#include "nc/frame_state.h"
#include "run/current_position.h"
#include "definitions/tool_table.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/program_index.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "workfiles/workfile.h"


int32_t step_cut_state = STEP_NONE;
int32_t step_alarm = 0;
int32_t worker_stop_flag = 0;
int32_t realtime_move = 0;
int32_t rapid_cut_check_active = 0;
int32_t tool_line_pending = 0;
int32_t interference_snapshot_taken = 0;
AxisPosition machine_move_start = {};
double rotary_radii_start[2] = {1.0, 1.0};
double rotary_radii_end[2] = {1.0, 1.0};
double rotary_degree_weights[2] = {0.0, 0.0};
double move_delta[5] = {};
double step_length = 0.0;
double step_cut_area = 0.0;
double step_removal_rate = 0.0;
LoadSpan load_span{};
AxisPosition run_start_machine_position = {};
int32_t skip_redraw_line = 0;
int32_t group_tool_change_from = 0;
int32_t group_tool_shift_active = 0;
int32_t run_end_reason = RUN_END_NONE;
// SIM_OK is 1, not 0, and the errors are negative, so compare with SIM_OK rather than testing for
// zero.
int32_t run_end_error = SIM_OK;
int64_t run_step_count = 0;
int64_t run_move_count = 0;
AxisPosition plane_machine_position = {};
double plane_rotary_targets[2] = {0.0, 0.0};
int32_t plane_rotary_move = 0;
double tcp_rotation_step[3] = {0.0, 0.0, 0.0};

int32_t process_tool_numbers[PROCESS_MAX] = {};
ProcessSaveHook process_save_hook = workfile_save_process_file;
std::vector<std::string> process_saves_written;
std::vector<std::string> process_saves_failed;
int32_t run_start_offset_index = -1;
std::vector<AxisPosition> run_start_offset_table;

namespace {

// The offsets of the last run, at its start and at its end (-1: none recorded).
struct RunOffsets {
    int32_t index = -1;
    std::vector<AxisPosition> table;
};
RunOffsets last_run_start_offsets;
RunOffsets last_run_end_offsets;

// The values are compared exactly, without a tolerance: the tables are plain copies, so an
// untouched one matches to the last bit. A negative index means nothing was recorded and matches
// nothing.
bool same_offsets(const RunOffsets& r, int32_t index, const std::vector<AxisPosition>& table)
{
    if (r.index < 0 || r.index != index || r.table.size() != table.size()) return false;
    for (size_t i = 0; i < table.size(); ++i)
        for (int32_t k = 0; k < 5; ++k)
            if (r.table[i][k] != table[i][k]) return false;
    return true;
}

}  // namespace

// Example: the first run starts at index 0 and its program ends at index 1 with a changed table.
// The second run starts from that end state, which matches last_run_end_offsets, so index 0 and
// the first table stay recorded. Had the table been edited in between, neither record would match
// and the edited one would be taken.
void sim_record_run_start_offsets()
{
    const std::vector<AxisPosition> table(run_start_work_offsets, run_start_work_offsets + CTL_WORK_OFFSET_COUNT);
    const int32_t index = work_offset_index_at_start;
    const bool left_by_runs = run_start_offset_index >= 0 &&
                              (same_offsets(last_run_start_offsets, index, table) ||
                               same_offsets(last_run_end_offsets, index, table));
    if (!left_by_runs) {
        run_start_offset_index = index;
        run_start_offset_table = table;
    }
    // Only after the comparison above may the records be replaced. The end record is emptied so
    // that a run which never records its end cannot be matched by an older run's end.
    last_run_start_offsets = RunOffsets{index, table};
    last_run_end_offsets = RunOffsets{};
}

void sim_record_run_end_offsets()
{
    last_run_end_offsets.index = work_offset_index;
    last_run_end_offsets.table.assign(work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT);
}

int32_t panel_block_state = 0;
int32_t panel_block_line = 0;
char panel_block_text[PANEL_BLOCK_TEXT_MAX + 1] = {};
BlockLevel panel_block_level = {};

namespace {
constexpr double PI = 3.14159265358979323846;
// Guards only the snapshot record, not the globals it is filled from.
std::mutex snapshot_lock;
WorkerSnapshot snapshot = {};
}  // namespace

RunModes sim_current_modes()
{
    RunModes m{};
    m.tcp_mode = tcp_mode;
    m.work_plane_active = tilted_plane_state == 1 ? 1 : 0;
    m.angle_correction_mode = dialect_osp && tilted_tool_offset_state > 0 ? tilted_tool_offset_state : 0;
    m.coordinate_rotation_active = tilted_plane_active == 2 ? 1 : 0;
    m.polar_interpolation_active = osp_coordinate_mode != 0 ? 1 : 0;
    m.cylindrical_interpolation_active = cylindrical_interpolation != 0 ? 1 : 0;
    m.active_plane = active_plane;
    // An axis index other than 0 or 1 falls back to 1.
    m.cylinder_axis_index = cylindrical_axis == 0 || cylindrical_axis == 1 ? cylindrical_axis : 1;
    // The divisor falls back to 1.0 so that dividing by it is always defined, while the radius
    // falls back to 0.
    m.cylinder_angle_divisor = cylinder_mm_per_degree > 0.0 ? cylinder_mm_per_degree : 1.0;
    // One degree of arc is radius * PI / 180 long, so this inverts it: about 0.8727 mm per degree
    // gives a radius of 50 mm.
    m.cylinder_radius = cylinder_mm_per_degree > 0.0 ? cylinder_mm_per_degree * 180.0 / PI : 0.0;
    return m;
}

BlockLevel sim_current_block_level()
{
    BlockLevel level{};
    // Depth is 1-based and the nesting arrays are 0-based; a depth outside them is reported as the
    // main program, with depth 0 and an empty name.
    if (subprogram_depth <= 0 || subprogram_depth > NC_NESTING_LEVELS) return level;
    level.depth = subprogram_depth;
    const char* name = nesting_names[subprogram_depth - 1];
    size_t n = 0;
    while (n < static_cast<size_t>(NC_SUBPROGRAM_NAME_SHOWN) && name[n] != 0) ++n;
    std::memcpy(level.name, name, n);
    level.name[n] = 0;
    return level;
}

int32_t sim_block_line_number(int32_t main_line)
{
    // The same bounds as in sim_current_block_level, so that line number and level always agree on
    // main program or sub-program.
    if (subprogram_depth <= 0 || subprogram_depth > NC_NESTING_LEVELS) return main_line;
    return nesting_line_counters[subprogram_depth - 1];
}

void sim_publish_snapshot(int32_t paused)
{
    // Worked out before the lock is taken, which keeps the time a reader may wait short.
    const RunModes modes = sim_current_modes();
    std::lock_guard<std::mutex> guard(snapshot_lock);
    ++snapshot.sequence;
    snapshot.program_position = program_position;
    snapshot.machine_position = machine_position;
    std::memcpy(snapshot.tool_tip, tool_tip_work_position, sizeof snapshot.tool_tip);
    std::memcpy(snapshot.tool_axis, current_tool_axis, sizeof snapshot.tool_axis);
    snapshot.tool_number = current_tool_number;
    snapshot.spindle_angle = spindle_angle;
    snapshot.cut_enabled = cut_enabled;
    snapshot.block_state = panel_block_state;
    snapshot.block_line = panel_block_line;
    std::memcpy(snapshot.block_text, panel_block_text, sizeof snapshot.block_text);
    // The level stored with the shown line, not the interpreter's present one, which may have
    // moved on since.
    snapshot.block_level = panel_block_level;
    snapshot.step_cut_state = step_cut_state;
    snapshot.paused = paused;
    snapshot.step_count = run_step_count;
    snapshot.modes = modes;
}

WorkerSnapshot sim_read_snapshot()
{
    std::lock_guard<std::mutex> guard(snapshot_lock);
    // The copy is completed before the guard releases the lock, so no publish can mix into it.
    return snapshot;
}

// Sets the text alone; state, line number and level are left as they are. For example "G0 X1"
// followed by CR and LF has 7 characters and is stored as 5.
void sim_set_panel_block_text(const char* line)
{
    size_t n = 0;
    if (line) {
        while (n < static_cast<size_t>(PANEL_BLOCK_TEXT_MAX) && line[n] != 0) ++n;
        // Only a line end is taken off; a line cut at the bound keeps its last character.
        if (line[n] == 0) {
            while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
        }
        std::memcpy(panel_block_text, line, n);
    }
    panel_block_text[n] = 0;
}

void sim_reset_worker_state()
{
    redraw_requested.store(0, std::memory_order_release);
    worker_paused.store(0, std::memory_order_release);
    hold_blink_phase.store(0, std::memory_order_release);
    pause_requested.store(0, std::memory_order_release);
    hold_next_block.store(0, std::memory_order_release);
    view_redraw_request.store(0, std::memory_order_release);
    tool_display_repaint_requested.store(0, std::memory_order_release);
    step_cut_state = STEP_NONE;
    step_alarm = worker_stop_flag = realtime_move = rapid_cut_check_active = 0;
    tool_line_pending = interference_snapshot_taken = 0;
    machine_move_start = AxisPosition{};
    rotary_radii_start[0] = rotary_radii_start[1] = 1.0;
    rotary_radii_end[0] = rotary_radii_end[1] = 1.0;
    rotary_degree_weights[0] = rotary_degree_weights[1] = 0.0;
    std::memset(move_delta, 0, sizeof move_delta);
    step_length = step_cut_area = step_removal_rate = 0.0;
    // A count of 0 empties the ring, and the -1 marks below void the kept tip and meridian, so the
    // old array contents can stay.
    load_span.first = load_span.count = 0;
    load_span.tool = -1;
    load_span.last_tip_tool = -1;
    load_span.last_tip_work = 0;
    load_span.section = -1.0;
    load_span.meridian_tool = -1;
    load_span.meridian = EngagementMeridian{};
    run_start_machine_position = AxisPosition{};
    skip_redraw_line = 0;
    group_tool_change_from = 0;
    group_tool_shift_active = 0;
    run_end_reason = RUN_END_NONE;
    run_end_error = SIM_OK;
    run_step_count = run_move_count = 0;
    plane_machine_position = AxisPosition{};
    plane_rotary_targets[0] = plane_rotary_targets[1] = 0.0;
    plane_rotary_move = 0;
    tcp_rotation_step[0] = tcp_rotation_step[1] = tcp_rotation_step[2] = 0.0;
    std::memset(process_tool_numbers, 0, sizeof process_tool_numbers);
    // A hook set before the reset is lost; another one has to be installed after it.
    process_save_hook = workfile_save_process_file;
    process_saves_written.clear();
    process_saves_failed.clear();
    // Forgets the offsets of earlier runs, so the next run records its own start.
    run_start_offset_index = -1;
    run_start_offset_table.clear();
    last_run_start_offsets = last_run_end_offsets = RunOffsets{};
    panel_block_state = panel_block_line = 0;
    panel_block_text[0] = 0;
    panel_block_level = BlockLevel{};
    // The lock covers only the snapshot; the globals above are written without it, which is why no
    // run may be active.
    std::lock_guard<std::mutex> guard(snapshot_lock);
    snapshot = WorkerSnapshot{};
}
