// Move-trace printer of the interpreter tests: drives nc_next_move over a whole program and prints
// one line per delivered move (and per machine-coordinate leg, skipped call or block without
// motion when asked), so that a golden file of expected moves can be compared with it.
#pragma once

#include <cstdio>
#include <string>

#include "nc_test_support.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/move_producer.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/nurbs_blocks.h"
#include "nc/program_file.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"

namespace nctest {

inline const char* move_kind_name(int32_t kind)
{
    switch (kind) {
    case 0: return "G0";
    case 1: return "G1";
    case 2: return "G2";
    case 3: return "G3";
    case 132: return "NURBS";
    default: return "G?";
    }
}

// Appends " <prefix>a,b,c" (three coordinates) or " <prefix>a" to out.
inline void append_values(std::string& out, const char* prefix, const double* v, int32_t n)
{
    out += prefix;
    for (int32_t i = 0; i < n; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, i == 0 ? "%.4f" : ",%.4f", v[i]);
        out += text;
    }
}

// One line of the move just handed over: line, kind, start > end (X Y Z, rotary axes when not 0),
// feed of feed moves, arc centre, radius and sweep, NURBS counts with the curve's first and last
// point, and the flags LA (look-ahead point), IN (cycle rapid in the hole), MC1 / MC2 with the
// machine target on the axes the block moved.
inline std::string trace_move_line()
{
    std::string out = std::to_string(executed_line_number) + " " + move_kind_name(motion_kind);
    append_values(out, " ", move_start.v, 3);
    append_values(out, " > ", move_end.v, 3);
    if (move_end[3] != 0.0 || move_end[4] != 0.0 || move_start[3] != 0.0 || move_start[4] != 0.0)
        append_values(out, " AB ", move_end.v + 3, 2);
    if (motion_kind != 0) {
        char text[64];
        std::snprintf(text, sizeof text, " F%.1f", block_feed);
        out += text;
    }
    if (motion_kind == 2 || motion_kind == 3) {
        const double centre[2] = {arc_center[plane_axis_first], arc_center[plane_axis_second]};
        append_values(out, " C", centre, 2);
        append_values(out, " R", &arc_radius, 1);
        append_values(out, " SW", &arc_sweep_angle, 1);
    }
    if (motion_kind == 132 && nurbs_point_count > 0) {
        out += " P" + std::to_string(nurbs_point_count) + " K" + std::to_string(nurbs_knot_count);
        double p[3] = {};
        const int32_t first = nurbs_order - 1, last = nurbs_point_count - 1;
        nc_nurbs_evaluate_point(nurbs_order, nurbs_point_count, nurbs_knots, first, nurbs_knots[first], p);
        append_values(out, " [", p, 3);
        nc_nurbs_evaluate_point(nurbs_order, nurbs_point_count, nurbs_knots, last, nurbs_knots[last + 1], p);
        append_values(out, " .. ", p, 3);
        out += "]";
    }
    if (lookahead_move) out += " LA";
    if (cycle_rapid_in_hole) out += " IN";
    if (machine_coordinate_move == 1) out += " MC1";
    if (machine_coordinate_move == 2) {
        out += " MC2";
        for (int32_t a = 0; a < 3; ++a) {
            if (!machine_move_axes[a]) continue;
            const char prefix[3] = {' ', "XYZ"[a], 0};
            append_values(out, prefix, &machine_move_target[a], 1);
        }
    }
    return out + "\n";
}

// Calls nc_next_move until the program is finished (or an error, or max_calls) and prints every
// delivered move; with all_calls also the calls that delivered none ("skip" or "block").
inline std::string trace_moves(bool all_calls = false, int32_t max_calls = 200000)
{
    std::string out;
    for (int32_t n = 0; n < max_calls && program_state != 2 && nc_error_code <= 0; ++n) {
        nc_next_move();
        if (block_has_motion || machine_coordinate_move != 0)
            out += trace_move_line();
        else if (all_calls)
            out += std::to_string(executed_line_number) + (block_skipped ? " skip\n" : " block\n");
        // What the worker does after each move: the axis position of the block.
        nc_finish_block_position();
        program_position = axis_position;
    }
    if (nc_error_code > 0) out += "error " + std::to_string(nc_error_code) + "\n";
    return out;
}

// Resets, opens path as the main program and traces its moves.
inline std::string trace_program_moves(const std::string& path, bool all_calls = false)
{
    nc_reset_state();
    set_program_path(path);
    nc_file_stream = std::fopen(path.c_str(), "rb");
    EXPECT_NE(nc_file_stream, nullptr) << path;
    if (!nc_file_stream) return "";
    std::string out = trace_moves(all_calls);
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    return out;
}

}  // namespace nctest
