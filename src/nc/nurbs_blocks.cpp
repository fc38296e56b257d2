// NURBS blocks (see nurbs_blocks.h).
#include "nc/nurbs_blocks.h"

#include <cmath>
#include <new>

#include "definitions/controller.h"
#include "nc/block_parser.h"
#include "nc/frame_state.h"
#include "run/move_state.h"
#include "nc/line_fetch.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/nc_errors.h"
#include "nc/position_routines.h"
#include "nc/word_readers.h"
#include "run/modal_state.h"

double* nurbs_control_x = nullptr;
double* nurbs_control_y = nullptr;
double* nurbs_control_z = nullptr;
double* nurbs_weights = nullptr;
double* nurbs_knots = nullptr;
int32_t nurbs_order = 4;
int32_t nurbs_point_count = 0;
int32_t nurbs_knot_count = 0;
int32_t nurbs_allocated = 0;

// All five arrays exist or none do: nurbs_allocated is set only after the last one succeeded, so
// the evaluation functions need to test just that flag. Repeated calls return at once.
int32_t nc_nurbs_allocate()
{
    if (nurbs_allocated) return NC_OK;
    nurbs_control_x = new (std::nothrow) double[NC_NURBS_POINT_MAX];
    nurbs_control_y = new (std::nothrow) double[NC_NURBS_POINT_MAX];
    nurbs_control_z = new (std::nothrow) double[NC_NURBS_POINT_MAX];
    nurbs_weights = new (std::nothrow) double[NC_NURBS_POINT_MAX];
    nurbs_knots = new (std::nothrow) double[NC_NURBS_KNOT_MAX];
    if (!nurbs_control_x || !nurbs_control_y || !nurbs_control_z || !nurbs_weights || !nurbs_knots) {
        // Releases whichever arrays did succeed; delete[] on a null pointer does nothing.
        nc_nurbs_free();
        return NC_ERR_NO_MEMORY;
    }
    nurbs_allocated = 1;
    return NC_OK;
}

void nc_nurbs_free()
{
    delete[] nurbs_control_x;
    delete[] nurbs_control_y;
    delete[] nurbs_control_z;
    delete[] nurbs_weights;
    delete[] nurbs_knots;
    nurbs_control_x = nurbs_control_y = nurbs_control_z = nurbs_weights = nurbs_knots = nullptr;
    nurbs_allocated = 0;
    nurbs_point_count = nurbs_knot_count = 0;
}

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Axis word a of a control point line: the programmed value as the parser keeps it, scaled.
double read_axis_value(int32_t a, int32_t& pos, const char* line)
{
    // An axis word in a block other than 49 or 354 moves this state on from 1 to 2.
    if (g49_keep_state == 1 && block_command != 49 && block_command != 354) g49_keep_state = 2;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    if (axis_code_negated[a]) v = -v;
    if (incremental_mode) v += block_program_position[a];
    // The unscaled value is stored, so incremental words add up in program coordinates. From
    // position 10 an incremental 5 stores 15; scaling then changes only the returned value, and
    // the next increment starts from 15 again.
    block_program_position[a] = v;
    if (scaling_active && block_command != 92) nc_scale_coordinate(a, v);
    return v;
}

}  // namespace

int32_t nc_load_nurbs_block(int32_t column)
{
    if (nc_nurbs_allocate() != NC_OK) {
        nc_alarm("Not enough memory for the NURBS block", "NURBS ブロックを記憶できません");
        return NC_ERR_NO_MEMORY;
    }
    block_has_motion = 1;
    nurbs_order = 4;
    nurbs_point_count = nurbs_knot_count = 0;
    bool reading_points = true;
    bool overflow = false;
    int32_t i = 0;          // line index of the block
    int32_t pos = column;
    for (;;) {
        const char* line = nc_line_buffer;
        bool weight_given = false;
        bool point_word = false;
        // Past the array limit, lines are still read but no longer stored, so the reader reaches
        // the end of the block and the rest is not taken for ordinary moves.
        const bool store_point = reading_points && i < NC_NURBS_POINT_MAX;
        if (reading_points && !store_point) overflow = true;
        if (i >= NC_NURBS_KNOT_MAX) overflow = true;
        int32_t end = 0;
        while (line[end] && line[end] != '\n') ++end;
        while (pos < end) {
            const char c = line[pos];
            // The knot letter is tested before the axis letters, so it wins if both are the same.
            if (c == nurbs_knot_letter) {
                ++pos;
                double v = 0.0;
                nc_read_word_value(pos, line, v);
                if (i < NC_NURBS_KNOT_MAX) nurbs_knots[i] = v;
                continue;
            }
            int32_t a = -1;
            for (int32_t k = 0; k < 3; ++k)
                if (c == machine_axis_letters[k]) a = k;
            if (a >= 0) {
                ++pos;
                const double v = read_axis_value(a, pos, line);
                move_end[a] = v;
                point_word = true;
                continue;
            }
            if (c == 'R') {
                ++pos;
                double v = 0.0;
                nc_read_word_value(pos, line, v);
                if (store_point) nurbs_weights[i] = v;
                weight_given = true;
                // A weight alone makes the line a control point: it repeats the previous position
                // with the new weight.
                point_word = true;
                continue;
            }
            // Order and feed are taken from the first line only; on later lines these letters are
            // skipped like other unknown characters.
            if (i == 0 && c == 'P') {
                ++pos;
                int32_t p = 0;
                nc_read_int_word(pos, line, p);
                nurbs_order = p;
                while (pos < end && !is_letter(line[pos])) ++pos;
                continue;
            }
            if (i == 0 && c == 'F') {
                nc_parse_f_word(pos, line);
                continue;
            }
            ++pos;
        }
        if (reading_points && !point_word && i > 0) {
            reading_points = false;
            nurbs_point_count = i;
            // Added in 64 bits, since a huge P word plus the point count could overflow 32 bits.
            // The result is limited to 0 to INT32_MAX and the size check below refuses what is too
            // large.
            const int64_t knots = int64_t(i) + nurbs_order;
            nurbs_knot_count = knots > INT32_MAX ? INT32_MAX : knots < 0 ? 0 : int32_t(knots);
        } else if (store_point) {
            // Axes not given keep the current end point, which is the previous control point.
            nurbs_control_x[i] = move_end[0];
            nurbs_control_y[i] = move_end[1];
            nurbs_control_z[i] = move_end[2];
            if (!weight_given) nurbs_weights[i] = 1.0;
        }
        ++i;
        // The block ends after its knot-only lines (an order outside 1-16 counts as 16 for this).
        if (!reading_points) {
            const int32_t order = nurbs_order < 1 ? 1 : nurbs_order > NC_NURBS_ORDER_MAX ? NC_NURBS_ORDER_MAX : nurbs_order;
            // i has already been advanced, so with 7 points and order 4 the loop ends at i = 11,
            // after the fourth knot-only line.
            if (i >= nurbs_point_count + order) break;
        }
        // If the program ends while points are still being read, nurbs_point_count is still 0 and
        // the block is refused below.
        if (nc_read_line() != 1) break;
        if (reading_points) move_start = move_end;
        pos = 0;
    }
    move_start = move_end;
    const bool bad_order = nurbs_order < 1 || nurbs_order > NC_NURBS_ORDER_MAX;
    // 1000 points of order 10 need 1010 knots and just fit; order 11 would need 1011 and is
    // refused. A curve also needs at least as many points as its order.
    if (overflow || bad_order || nurbs_point_count > NC_NURBS_POINT_MAX || nurbs_knot_count > NC_NURBS_KNOT_MAX ||
        nurbs_point_count < nurbs_order) {
        nc_alarm(bad_order ? "NURBS order outside 1 to 16: the block is not executed"
                           : "NURBS block with too many points or knots, or too few points: the block is not executed",
                 bad_order ? "NURBS の階数が 1 から 16 の範囲外です: ブロックを実行しません"
                           : "NURBS ブロックの点またはノットの数が不正です: ブロックを実行しません");
        // With the counts at 0, nc_nurbs_span_length returns 0 and no length of the refused block
        // is used.
        nurbs_point_count = nurbs_knot_count = 0;
        block_has_motion = 0;
        return NC_ERR_NURBS;
    }
    return NC_OK;
}

// Cox-de Boor recursion done in place: each pass of d raises the order by one and adds one
// function. With order 2, knots 0 0 1 1, j = 1 and u = 0.25, left is 0.25 and right 0.75, giving n
// = 0.75, 0.25. The caller must keep j at order - 1 or above, or the knot index runs too low; with
// an invalid order n is left unwritten.
void nc_nurbs_basis(int32_t order, int32_t point_count, const double* knots, int32_t j, double u, double* n)
{
    (void)point_count;
    if (order < 1 || order > NC_NURBS_ORDER_MAX) return;
    double left[NC_NURBS_ORDER_MAX + 1], right[NC_NURBS_ORDER_MAX + 1];
    n[0] = 1.0;
    for (int32_t d = 1; d < order; ++d) {
        left[d] = u - knots[j + 1 - d];
        right[d] = knots[j + d] - u;
        double saved = 0.0;
        for (int32_t r = 0; r < d; ++r) {
            const double denominator = right[r + 1] + left[d - r];
            const double t = denominator == 0.0 ? 0.0 : n[r] / denominator;
            n[r] = saved + right[r + 1] * t;
            // Carries the second share of the old n[r] into the next function, because n[r] itself
            // has just been overwritten.
            saved = left[d - r] * t;
        }
        n[d] = saved;
    }
}

int32_t nc_nurbs_evaluate_point(int32_t order, int32_t point_count, const double* knots, int32_t j, double u,
                                double* position)
{
    if (!nurbs_allocated || !knots || order < 1 || order > NC_NURBS_ORDER_MAX) return 0;
    // Span j uses control points j - order + 1 to j, so with order 4 and 7 points only spans 3 to
    // 6 are valid. The knot and point limits keep the indices inside the arrays.
    if (j < order - 1 || j >= point_count || j + order > NC_NURBS_KNOT_MAX || point_count > NC_NURBS_POINT_MAX) return 0;
    double n[NC_NURBS_ORDER_MAX];
    nc_nurbs_basis(order, point_count, knots, j, u, n);
    double sx = 0.0, sy = 0.0, sz = 0.0, sw = 0.0;
    for (int32_t k = 0; k < order; ++k) {
        const int32_t p = j - order + 1 + k;
        const double nw = n[k] * nurbs_weights[p];
        sx += nw * nurbs_control_x[p];
        sy += nw * nurbs_control_y[p];
        sz += nw * nurbs_control_z[p];
        sw += nw;
    }
    // Weights that cancel out leave no point to divide for; position has not been touched yet.
    if (sw == 0.0) return 0;
    position[xy_plane_first_axis] = sx / sw;
    position[xy_plane_second_axis] = sy / sw;
    position[xy_plane_normal_axis] = sz / sw;
    return 1;
}

double nc_nurbs_span_length(int32_t j)
{
    if (!nurbs_allocated || j < 0 || j + 1 >= nurbs_knot_count) return 0.0;
    const double u0 = nurbs_knots[j], u1 = nurbs_knots[j + 1];
    const double h = (u1 - u0) / 10.0;
    double previous[3] = {}, current[3] = {};
    double length = 0.0;
    for (int32_t i = 0; i <= 10; ++i) {
        // The two ends use the knots themselves, so rounding in u0 + i * h cannot step outside the
        // span.
        const double u = i == 0 ? u0 : i == 10 ? u1 : u0 + i * h;
        // One point that cannot be evaluated makes the whole span count as 0, not as a partial
        // length.
        if (!nc_nurbs_evaluate_point(nurbs_order, nurbs_point_count, nurbs_knots, j, u, current)) return 0.0;
        if (i > 0)
            length += std::sqrt((current[0] - previous[0]) * (current[0] - previous[0]) +
                                (current[1] - previous[1]) * (current[1] - previous[1]) +
                                (current[2] - previous[2]) * (current[2] - previous[2]));
        for (int32_t k = 0; k < 3; ++k) previous[k] = current[k];
    }
    return length;
}

double nc_nurbs_total_length()
{
    double total = 0.0;
    if (!nurbs_allocated) return 0.0;
    // The bounds are the valid spans: order 4 with 11 knots runs j from 3 to 6.
    for (int32_t j = nurbs_order - 1; j <= nurbs_knot_count - nurbs_order - 1; ++j)
        if (nurbs_knots[j] < nurbs_knots[j + 1]) total += nc_nurbs_span_length(j);
    return total;
}
