/*
 * Brings the interpreter to its start-of-pass state through three nested entry points.
 * nc_reset_state first runs the reset of each module, then overwrites some of those values with
 * controller defaults, the selected work offset and a start position derived from
 * program_position, so its steps depend on their order. nc_reset_state_keeping_notes wraps it,
 * setting the notes aside and putting them back afterwards. nc_reset_state_keeping_run_record
 * wraps that one in turn and also carries the error details and two open file handles across. A
 * value that must survive a reset is saved and restored in one of these wrappers.
 */
#include "nc/nc_reset.h"

#include "nc/alarm_log.h"
#include "nc/codes_not_read.h"
#include "nc/comment_tools.h"
#include "nc/compensation_lookahead.h"
#include "nc/process_table.h"
#include "nc/keyword_state.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "run/modal_state.h"
#include "nc/move_record.h"
#include "run/move_state.h"
#include "nc/nc_errors.h"
#include "nc/point_queue.h"
#include "nc/position_routines.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/rapid_profile.h"
#include "nc/subprogram_calls.h"
#include "nc/tool_change_route.h"
#include "nc/tool_offsets.h"
#include "run/current_position.h"
#include "run/interference_file.h"
#include "run/plugin_exports.h"
#include "definitions/display_flags.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/plane_axes.h"
#include "definitions/tools.h"
#include "run/axis_position.h"
#include "run/interference_file.h"

#include <cstring>
#include <string>
#include <vector>

void nc_reset_state() {
    // These four settings outlive a pass. They are read before the module resets run and written
    // back further down, so the copies must stay ahead of the first reset call.
    const int32_t keep_tool = keep_comment_tool;
    const int32_t comment_tool = tool_from_comment;
    const int32_t memory = run_type_memory;
    const int32_t lathe = lathe_mode;

    // 1. Every value to its start-up state; the plane; no call level open.
    nc_reset_modal_state();
    nc_reset_move_state();
    nc_reset_program_file();
    nc_reset_call_levels();
    nc_reset_errors();
    nc_reset_codes_not_read();
    nc_reset_frame_state();
    nc_reset_move_record();
    nc_reset_point_queues();
    nc_reset_rapid_substeps();
    nc_reset_compensation();
    // The alarm log and the interference file are closed before their handles are forgotten.
    nc_discard_alarm_log();
    // The check is needed because fclose must not be given a null pointer, and clearing the handle
    // afterwards keeps a second reset from closing the same file twice.
    if (interference_file) std::fclose(interference_file);
    interference_file = nullptr;
    nc_reset_process_save();
    nc_reset_comment_tool_status();
    nc_reset_keyword_state();
    nc_control_point_offset_calls = 0;
    nc_tilted_tool_offset_calls = 0;
    subprogram_start_line = 0;
    run_type_memory = memory;
    keep_comment_tool = keep_tool;
    // A tool number taken from a comment is carried over only while keep_comment_tool is on;
    // otherwise it falls back to 0.
    tool_from_comment = keep_tool ? comment_tool : 0;
    // The plane is set before nc_select_plane_axes, which takes no argument, and the plane axes
    // must be settled before the tool length axis is chosen in step 10.
    active_plane = initial_plane;
    if (dialect_heidenhain) nc_set_rotary_shortest_path(0);
    nc_select_plane_axes();

    // 2. Modal defaults of the controller.
    incremental_mode = 0;
    motion_kind = 0;
    tcp_mode = tcp_mode_default;
    cut_enabled = cut_enabled_default;
    // A lathe type forces lathe mode on; other machines get back the mode they had before the
    // reset.
    lathe_mode = lathe_type ? 1 : lathe;
    return_level_mode = return_level_default;
    decimal_mode = decimal_point_default;
    canned_cycle_code = NC_NO_CYCLE;
    heidenhain_cycle_code = NC_NO_CYCLE;
    block_tool_number = -1;
    goto_target_number = -1;
    goto_target_name[0] = 0;
    coordinate_axes_dirty = 1;
    // Without an end-of-record character, or with a reader plugin, there is no start line to wait
    // for and the program counts as started. With '%' and no plugin the value is 0. This must
    // follow nc_reset_move_record, which clears it.
    program_started = (end_of_record_char == ' ' || end_of_record_char == 0 || reader_plugin_index >= 0) ? 1 : 0;
    tool_change_step_count = 0;
    tool_change_step_index = 0;
    nc_clear_held_tool_change();
    for (AxisPosition& w : work_offset_adjustments) w = AxisPosition{};

    // 3. Work offset (an angle it holds on a machine without rotary axes is listed with the first
    // block).
    ctl_select_work_offset();
    nc_hold_start_offset_angles(work_offset_index);
    work_offset_index_at_start = work_offset_index;
    for (int32_t i = 0; i < CTL_WORK_OFFSET_COUNT; ++i) run_start_work_offsets[i] = work_offsets[i];
    run_start_work_offset = active_work_offset;

    // 4. The tool of an empty spindle.
    if (tool_table_entry_count > 0) {
        // Entry 0 stands for the empty spindle. Each table has its own null check, so one that is
        // not allocated is passed over.
        if (tool_entries) tool_entries[0].type = -1;
        if (tool_pen) tool_pen[0] = -1;
        if (tool_shift) tool_shift[0] = no_tool_shift_marker;
        if (holder_profiles) holder_profiles[0].diameters[0] = 0.0f;
        if (tool_length_entries) tool_length_entries[0].values[0] = 0.0f;
    }

    // 5. Start position: the machine's current position.
    move_end = axis_position = block_program_position = previous_axis_position = program_position;
    move_start = move_end;
    start_point = program_position;
    AxisPosition machine = program_position;
    // Machine position is program position plus work offset on all five axes: program X 10 with an
    // offset of 100 gives 110.
    for (int32_t a = 0; a < 5; ++a) machine[a] += active_work_offset[a];
    // The difference between gauge length and current tool length shifts the machine position,
    // along the base tool direction with an angle head and along Z otherwise. A gauge length of
    // 150 with a tool of 100 raises machine Z by 50.
    const double d = tool_gauge_length - double(current_tool_length);
    if (angle_head_active) {
        for (int32_t a = 0; a < 3; ++a) machine[a] += d * base_tool_direction[a];
    } else {
        machine[2] += d;
    }
    machine_position = machine;
    machine_move_target = machine;

    // 7-9. Offsets of the current tool.
    if (auto_length_offset || automatic_tool_offset) nc_compute_control_point_offset();
    // The angle passed is program angle plus work offset, the same sum that machine[3] received
    // above.
    if ((lathe_type || dialect_mazak) && automatic_tool_offset && rotary_axis_letters[0] == 'B')
        nc_compute_tilted_tool_offset(active_work_offset[3] + program_position[3]);
    // Only X and Z are shifted by the tip offset. move_start is copied again so that the first
    // move still begins where move_end stands; start_point and machine_position are not adjusted
    // here.
    if (automatic_tool_offset) {
        move_end[0] -= tool_tip_offset[0];
        move_end[2] -= tool_tip_offset[2];
        block_program_position[0] -= tool_tip_offset[0];
        block_program_position[2] -= tool_tip_offset[2];
        move_start = move_end;
    }

    // 10. Tool length axis.
    tool_length_axis = length_offset_type == 1 ? plane_normal_axis : length_offset_type == 2 ? 2 : xy_plane_normal_axis;

    // 11. The pending-point queue (allocated once).
    if (nc_point_queue_allocate() != NC_OK)
        nc_alarm("Not enough memory for the point queue", "点の待ち行列を確保できません");
}

void nc_reset_state_keeping_notes() {
    uint8_t g_used[NC_CODES_USED_MAX], m_used[NC_CODES_USED_MAX];
    std::memcpy(g_used, g_codes_used, sizeof g_used);
    std::memcpy(m_used, m_codes_used, sizeof m_used);
    std::vector<std::string> alarms;
    // Swapping moves the lines out without copying them and leaves an empty list for the reset to
    // work on.
    alarms.swap(nc_alarm_lines);
    std::vector<NcCodeNotRead> not_read;
    not_read.swap(nc_codes_not_read);
    const int32_t not_read_more = nc_codes_not_read_more;
    const int32_t alarm_count = nc_alarm_count, inch_blocks = inch_blocks_seen, inch_line = inch_first_line;
    nc_reset_state();
    nc_hold_start_offset_angles(-1);  // the notes kept are those of the pass that ran
    std::memcpy(g_codes_used, g_used, sizeof g_used);
    std::memcpy(m_codes_used, m_used, sizeof m_used);
    nc_alarm_lines.swap(alarms);
    nc_codes_not_read.swap(not_read);
    nc_codes_not_read_more = not_read_more;
    nc_alarm_count = alarm_count;
    inch_blocks_seen = inch_blocks;
    inch_first_line = inch_line;
}

void nc_reset_state_keeping_run_record() {
    std::FILE* const alarm_log = nc_alarm_log;
    std::FILE* const interference = interference_file;
    // Both handles are hidden before the reset, which would otherwise close the files, and are put
    // back once it has returned.
    nc_alarm_log = nullptr;
    interference_file = nullptr;
    // Line, column and character are kept along with the code because nc_error_message builds its
    // text from them.
    const int32_t error = nc_error_code, line = nc_line_number, column = error_column;
    const int32_t too_long_as_read = nc_line_too_long_as_read;
    const char character = invalid_character;
    nc_reset_state_keeping_notes();
    nc_error_code = error;
    nc_line_too_long_as_read = too_long_as_read;
    nc_line_number = line;
    error_column = column;
    invalid_character = character;
    nc_alarm_log = alarm_log;
    interference_file = interference;
}
