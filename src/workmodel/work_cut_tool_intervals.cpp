// The interval helpers of the tool's cut that other parts of the cut use too (declared in
// work_cut.h): the union of a head, body and upper part, the marks of new ends (off the tip plane,
// near the axis of a VERTICAL tool), the distance from the tool axis, and the subtraction of one
// widened tool interval from a cell's copy (the checks' path; it adds to the view's step volume).
// Called from any thread that cuts; they read the step's tool values. Allocate nothing.
#include "workmodel/work_cut_cell.h"
#include "workmodel/work_cut_axial.h"

#include <cstdint>

#include "definitions/tools.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

void work_union_tool_intervals(double* result, int32_t* result_count, const double* second, int32_t second_count,
                               const double* third, int32_t third_count)
{
    work_cut_axial_detail::union_tool_intervals(result, result_count, second, second_count, third, third_count);
}

void work_mark_ends_off_tip_plane(int32_t line_axis, double t_lo, double t_hi, uint8_t pair[2])
{
    work_cut_tool::mark_ends_off_tip_plane(line_axis, cut_tool_plane.cell_constant, t_lo, t_hi, pair);
}

namespace {
double squared_distance_from_axis(const int32_t axes[3], const double cross[2], double t)
{
    // In work order: the point on the line and P0.
    double point[3];
    point[axes[0]] = cross[0];
    point[axes[1]] = cross[1];
    point[axes[2]] = t;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = cut_tool_points[0][k] - point[k];
    const double* ax = cut_tool_axis;
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double da = d[0] * ax[0] + d[1] * ax[1] + d[2] * ax[2];
    const double aa = ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2];
    return dd - da * da / aa;
}
}  // namespace

void work_mark_ends_near_axis(const int32_t axes[3], const double cross[2], double t_lo, double t_hi, uint8_t pair[2])
{
    if (squared_distance_from_axis(axes, cross, t_lo) < tool_vertical_inner_radius_squared) pair[0] |= 1;
    if (squared_distance_from_axis(axes, cross, t_hi) < tool_vertical_inner_radius_squared) pair[1] |= 1;
}

double work_cut_squared_distance_from_axis(const int32_t axes[3], const double cross[2], double t)
{
    return squared_distance_from_axis(axes, cross, t);
}

void work_subtract_tool_interval(const GridView* view, double* positions, uint8_t* attributes, int32_t* values,
                                 int32_t* count, double area, double lo, double hi, const uint8_t attr_pair[2],
                                 const int32_t value_pair[2], double* removed, int32_t* removed_count)
{
    // Compare against the widened interval, then put the unwidened ends where the widened ones
    // were written.
    const double wlo = lo - 1e-9;
    const double whi = hi + 1e-9;
    GridView* v = const_cast<GridView*>(view);
    work_cut_interval_recorded(positions, attributes, values, *count, v->pitch, v->coords_line[0], area,
                               v->step_grid_volume, removed, *removed_count, wlo, whi, attr_pair, value_pair,
                               DEXEL_CELL_MAX);
    for (int32_t k = 0; k < *count; ++k) {
        if (positions[k] == wlo) positions[k] = lo;
        else if (positions[k] == whi) positions[k] = hi;
    }
    for (int32_t k = 0; k < *removed_count; ++k) {
        if (removed[k] == wlo) removed[k] = lo;
        else if (removed[k] == whi) removed[k] = hi;
    }
}
