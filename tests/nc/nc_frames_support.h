// Trace of the frame topics for the interpreter's golden files: each block's trace line extended
// with the finished axis position, the active work offset, the arc record, the modal cycle words
// and the tilted-plane matrix, after the block position finish ran the way the worker runs it.
#pragma once

#include <cmath>
#include <string>

#include "nc/frame_words.h"
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "nc/block_parser.h"
#include "nc/frame_state.h"
#include "nc/line_fetch.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "nc/tool_change_route.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace nctest {

// "%.4f" without a negative zero.
inline std::string num(double v)
{
    double r = std::round(v * 10000.0) / 10000.0;
    if (r == 0.0) r = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", r);
    return text;
}

inline std::string frames_block_line()
{
    std::string line = trace_block();
    line.pop_back();
    line += " | P";
    for (int32_t k = 0; k < 5; ++k) line += " " + num(axis_position[k]);
    line += " | W " + num(active_work_offset[0]) + " " + num(active_work_offset[1]) + " " + num(active_work_offset[2]);
    if ((motion_kind == 2 || motion_kind == 3) && block_has_motion) {
        line += " | K" + std::to_string(motion_kind) + " C " + num(arc_center[0]) + " " + num(arc_center[1]) + " " +
                num(arc_center[2]);
        const int32_t p = plane_axis_first, q = plane_axis_second;
        line += " S " + num(arc_start_unit[p]) + " " + num(arc_start_unit[q]);
        line += " E " + num(arc_end_unit[p]) + " " + num(arc_end_unit[q]);
        line += " R " + num(arc_radius) + " " + num(arc_end_radius);
        line += " A " + num(arc_sweep_angle * 180.0 / 3.14159265358979323846) + " L " + num(arc_length);
    }
    if (canned_cycle_code != NC_NO_CYCLE) {
        line += " | Y" + std::to_string(canned_cycle_code) + " Z " + num(cycle_words[CYCLE_Z]) + " R " +
                num(cycle_words[CYCLE_R]) + " Q " + num(cycle_words[CYCLE_Q]) + " P " + num(cycle_words[CYCLE_P]) +
                " I " + num(cycle_initial_level) + " K" + std::to_string(cycle_repeat_count);
    }
    if (tilted_plane_state == 1) {
        line += " | M";
        for (int32_t r = 0; r < 3; ++r) {
            if (r) line += " /";
            for (int32_t c = 0; c < 3; ++c) line += " " + num(tilted_plane_matrix[3 * r + c]);
        }
        line += " O " + num(tilted_plane_origin[0]) + " " + num(tilted_plane_origin[1]) + " " +
                num(tilted_plane_origin[2]);
    }
    return line + "\n";
}

// Runs the open program like the worker: each block is executed, its position finished, and the
// reached position becomes the program position.
inline std::string trace_frames_open_program(int32_t max_blocks = 10000)
{
    std::string out;
    for (int32_t n = 0; n < max_blocks; ++n) {
        if (tool_change_step_count > 0) {
            nc_next_tool_change_step();
            out += trace_route_step();
            continue;
        }
        block_command = 0;
        block_m_code = -1;
        block_has_motion = 0;
        requested_tool_number = 0;
        for (int32_t& f : machine_move_axes) f = 0;
        if (nc_read_line() == 1) {
            nc_execute_block(nc_line_buffer);
            nc_finish_block_position();
            program_position = axis_position;
            out += frames_block_line();
            if (nc_error_code > 0) break;
            continue;
        }
        if (nc_error_code > 0 || program_state >= 2) break;
    }
    return out;
}

inline std::string trace_frames_program(const std::string& path)
{
    nc_reset_state();
    set_program_path(path);
    nc_file_stream = std::fopen(path.c_str(), "rb");
    EXPECT_NE(nc_file_stream, nullptr) << path;
    if (!nc_file_stream) return "";
    std::string out = trace_frames_open_program();
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    return out;
}

}  // namespace nctest
