/*
 * Adapts the NC interpreter to the SimMoveSource function table. The interpreter leaves its
 * results in shared globals, and the functions here copy them into a SimMove, so a record holds
 * good only for the block last fetched. Open comes first, then next_move and finish for each
 * block, because finish changes the same globals and copies the positions and arc frame again.
 * Peeking and NURBS evaluation also write interpreter state, so their place in the sequence
 * matters.
 */
#include "simulation/move_source.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "run/current_position.h"
#include "workmodel/geometry.h"
#include "run/plugin_exports.h"
#include "simulation/plugin_manager.h"
#include "simulation/worker_state.h"
#include "definitions/machine_file.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/line_fetch.h"
#include "nc/move_producer.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/nurbs_blocks.h"
#include "nc/program_file.h"
#include "nc/program_load.h"
#include "nc/tool_change_route.h"
#include "platform/shell_files.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/program_index.h"
#include "run/run_state.h"

namespace {

int32_t interpreter_open()
{
    // With RUN TYPE MEMORY the program and its sub-programs are held in memory for the pass.
    if (run_type_memory) nc_load_and_index_program();
    nc_reset_state();
    if (reader_plugin_index >= 0) return plugin_open_nc_program() ? SIM_OK : SIM_ERR_NO_PROGRAM;
    // A stream left from an earlier pass is closed first, so opening again does not leak it.
    if (nc_file_stream) {
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
    }
    if (nc_file_path[0] == 0) return SIM_ERR_NO_PROGRAM;
    nc_file_stream = app_open_file(nc_file_path, "rb");
    if (!nc_file_stream) return SIM_ERR_NO_PROGRAM;
    return SIM_OK;
}

void interpreter_close()
{
    // Both kinds of source are closed whichever was opened; the null pointer afterwards keeps a
    // second close from closing the stream twice.
    plugin_close_nc_program();
    if (nc_file_stream) std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
}

// The arc's frame as the block finish left it (turned by an active coordinate rotation).
void copy_arc_frame(SimMove& m)
{
    m.arc_3d_mode = tilted_plane_active;
    for (int i = 0; i < 3; ++i) {
        m.arc_start_unit[i] = arc_start_unit[i];
        m.arc_normal[i] = arc_plane_normal[i];
    }
    // With normal (0,0,1) and start unit (1,0,0) the side vector is (0,1,0), a quarter turn
    // counter-clockwise.
    geom_vec3_cross(arc_plane_normal, arc_start_unit, m.arc_side);
    m.arc_rise = arc_helix_rise;
}

int32_t interpreter_next_move(SimMove& m)
{
    nc_next_move();
    // The sign is turned so that an error cannot be taken for the results 1 or 0: code 12 returns
    // -12, and the record stays unfilled.
    if (nc_error_code > 0) return -nc_error_code;
    if (nc_file_stream && std::ferror(nc_file_stream)) return SIM_ERR_STREAM;
    m.kind = motion_kind;
    m.has_motion = block_has_motion;
    m.skipped = block_skipped;
    m.block_command = block_command;
    m.m_code = block_m_code;
    m.tool_number = block_tool_number;
    m.requested_tool = requested_tool_number;
    m.line_number = subprogram_depth > 0 ? nc_line_number : executed_line_number;
    if (lookahead_move) m.line_number = -m.line_number;
    m.cycle_sub_move = cycle_rapid_in_hole;
    m.cycle_active = canned_cycle_code != NC_NO_CYCLE;
    m.machine_move = machine_coordinate_move;
    m.machine_target = machine_move_target;
    m.feed = block_feed;
    // These positions are provisional; interpreter_finish replaces them.
    m.start = previous_axis_position;
    m.end = axis_position;
    for (int i = 0; i < 3; ++i) {
        m.arc_centre[i] = arc_centre_axis[i];
        m.arc_start_unit[i] = arc_start_unit[i];
    }
    m.arc_radius = arc_radius;
    m.arc_end_radius = arc_end_radius;
    m.arc_sweep = arc_sweep_angle;
    m.arc_length = arc_length;
    m.plane_first = plane_axis_first;
    m.plane_second = plane_axis_second;
    m.plane_normal = plane_normal_axis;
    m.spindle_start = m.spindle_end = 0.0;
    copy_arc_frame(m);
    // A last block that still moves is returned as a move, so its motion is not lost when the
    // program state already says ended.
    if (program_state >= 2 && !block_has_motion) return 0;
    return 1;
}

void interpreter_finish(SimMove& m)
{
    nc_finish_block_position();
    // A programmable mirror image turns the arc's direction when the block is finished.
    if ((m.kind == 2 || m.kind == 3) && (motion_kind == 2 || motion_kind == 3)) m.kind = motion_kind;
    m.start = previous_axis_position;
    m.end = axis_position;
    for (int i = 0; i < 3; ++i) m.arc_centre[i] = arc_centre_axis[i];
    copy_arc_frame(m);
}

int32_t interpreter_peek_line(const char** line)
{
    // A line already held is given again without reading, so repeated peeks do not advance the
    // program.
    if (pause_held_block) {
        *line = nc_line_buffer;
        return 1;
    }
    // Queued points, route steps and the second leg of a reference return come before the next line.
    if (point_queue_count > 0 || tool_change_step_count > 0 || machine_coordinate_move == 1 || tool_change_held)
        return 0;
    if (nc_read_line() != 1) return 0;
    pause_held_block = 1;
    *line = nc_line_buffer;
    return 1;
}

int32_t interpreter_nurbs_span(int32_t j, double* u0, double* u1, double* length)
{
    // Span j needs knots j and j + 1. With 4 points and 8 knots, j = 3 passes and j = 4 ends the
    // curve. Repeated knots still return 1, with equal parameters.
    if (!nurbs_knots || j < 0 || j + 1 >= nurbs_knot_count || j + 1 > nurbs_point_count) return 0;
    *u0 = nurbs_knots[j];
    *u1 = nurbs_knots[j + 1];
    *length = nc_nurbs_span_length(j);
    return 1;
}

void interpreter_nurbs_point(int32_t j, double u, AxisPosition& out)
{
    // Starting from the caller's position keeps its rotary values. The finish then overwrites
    // axis_position, so the point evaluated last stays as the block's position.
    move_end = out;
    nc_nurbs_evaluate_point(nurbs_order, nurbs_point_count, nurbs_knots, j, u, move_end.v);
    nc_finish_block_position();
    out = axis_position;
}

}  // namespace

SimMoveSource sim_move_source = {interpreter_open,     interpreter_close, interpreter_next_move, interpreter_finish,
                                 interpreter_peek_line, interpreter_nurbs_span, interpreter_nurbs_point};

void sim_use_interpreter_source()
{
    // Replaces the whole table, so no function of a previously installed source remains.
    sim_move_source = SimMoveSource{interpreter_open,      interpreter_close, interpreter_next_move, interpreter_finish,
                                    interpreter_peek_line, interpreter_nurbs_span, interpreter_nurbs_point};
}

