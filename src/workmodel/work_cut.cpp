// The cutting step: grid views, step set-up, the main cut and the combination of the three grids'
// removed volumes.
#include "workmodel/work_cut_internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/geometry.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_cut_trace.h"
#include "workmodel/work_cut_trace_gouge.h"
#include "workmodel/work_cut_trace_material.h"
#include "workmodel/work_cut_trace_shape.h"
#include "workmodel/work_model.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_rapid_by_grid.h"

GridView grid_views[3] = {};
double cut_tool_tip[3] = {};
double cut_tool_axis[3] = {};
double cut_piece_radius = 0.0;
double cut_piece_radius_squared = 0.0;
double cut_tool_points[5][3] = {};
CutToolPlane cut_tool_plane = {};
int32_t cut_cell_bounds[6] = {};
double cut_tool_reach_min = 0.0;
double cut_tool_reach_radius = 0.0;
int64_t cut_heap_store_count = 0;
int32_t cut_shortcuts_enabled = 2;
int32_t cut_line_bounds_enabled = 1;
CutToolValues cut_tool_values = {};
int32_t cut_timing_enabled = 0;
double cut_main_seconds = 0.0;
double cut_check_seconds = 0.0;
double cut_step_longest_removed = 0.0;
double cut_step_rapid_depth = 0.0;
bool cut_step_exact = false;
int32_t cut_end_plane_touch = 1;
CutStepPath cut_step_path = {};

namespace {

// A rapid step that reached into material between the lines (work_cut_trace_gouge.h), or into the
// exact material (work_cut_trace_material.h).
bool cut_step_gouged = false;
// The tip and tool axis of the last step cut (work coordinates) and the work it was cut on.
double last_step_tip[3] = {0.0, 0.0, 0.0};
double last_step_axis[3] = {0.0, 0.0, 1.0};
// The reach of the tool that cut it (another tool's step before tells nothing of this one's way).
double last_step_reach[2] = {0.0, 0.0};
bool last_step_known = false;
uint64_t last_step_generation = 0;
// Whether the last step was handed to the record of sweeps (a feed step, or a rapid step that met
// material): the record's open sweep then ends where it stood.
bool last_step_swept = false;
// A rapid step of a tool the record follows, waiting for its verdict: where it ends and where the
// step before it left the tool (known: on the same work, with the same tool).
struct RapidPending {
    bool set;
    bool known;
    double before_tip[3];
    double before_axis[3];
    double tip[3];
    double axis[3];
};
RapidPending rapid_pending{};

// The axis triples (a, b, line) of the X, Y and Z views.
constexpr int32_t kViewAxes[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};

bool finite3(const double v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void to_view_order(const GridView& view, const double p[3], double out[3])
{
    out[0] = p[view.axis_a];
    out[1] = p[view.axis_b];
    out[2] = p[view.axis_line];
}

// Copies the current tool's values the cut reads into cut_tool_values; 0 when the tool is not
// defined or its values cannot describe a solid.
int32_t load_tool_values()
{
    CutToolValues& t = cut_tool_values;
    if (current_tool.defined == 0) return 0;
    t.type = current_tool.type;
    t.diameter = current_tool.diameter;
    t.corner_radius = current_tool.corner_radius;
    t.upper_corner_radius = current_tool.upper_corner_radius;
    t.corner_offset_value = current_tool.corner_offset;
    t.corner_height_value = current_tool.corner_height;
    t.max_diameter = current_tool.max_diameter;
    t.t_throw_height = current_tool.t_throw_height;
    t.edge_length = current_tool.length;
    t.length1 = tool_current_lengths.values[0];
    t.length2 = tool_current_lengths.values[1];
    const double checked[] = {t.diameter, t.corner_radius, t.upper_corner_radius, t.corner_offset_value,
                              t.corner_height_value, t.max_diameter, t.t_throw_height, t.edge_length, t.length1,
                              t.length2, tool_centre_height, tool_corner_radius, tool_taper_start_height,
                              tool_taper_end_height, tool_bound_radius};
    for (double v : checked)
        if (!std::isfinite(v)) return 0;
    return 1;
}

}  // namespace

void work_bind_grid_views(WorkModel& model)
{
    WorkModel* work = &model;
    // The record of the feed sweeps belongs to the work they cut.
    work_cut_trace_bind(model);
    for (int k = 0; k < 3; ++k) {
        GridView& v = grid_views[k];
        v.work = work;
        v.axis_a = kViewAxes[k][0];
        v.axis_b = kViewAxes[k][1];
        v.axis_line = kViewAxes[k][2];
        if (work->nx == 0) {
            v.count_a = v.count_b = v.count_line = 0;
            v.last_a = v.last_b = -1;
            v.counts = nullptr;
            v.positions = nullptr;
            v.attributes = nullptr;
            v.values = nullptr;
            continue;
        }
        const int32_t n[3] = {work->nx, work->ny, work->nz};
        const double* coords[3] = {work->coords_x, work->coords_y, work->coords_z};
        const int32_t* first[3] = {work->block_first_x, work->block_first_y, work->block_first_z};
        const int32_t* last[3] = {work->block_last_x, work->block_last_y, work->block_last_z};
        v.count_a = n[v.axis_a];
        v.count_b = n[v.axis_b];
        v.count_line = n[v.axis_line];
        v.last_a = v.count_a - 1;
        v.last_b = v.count_b - 1;
        v.pitch = work->pitch;
        v.inverse_pitch = work->pitch > 0.0 ? 1.0 / work->pitch : 0.0;
        v.coords_a = coords[v.axis_a];
        v.coords_b = coords[v.axis_b];
        v.coords_line = coords[v.axis_line];
        v.block_first_a = first[v.axis_a];
        v.block_last_a = last[v.axis_a];
        v.block_first_b = first[v.axis_b];
        v.block_last_b = last[v.axis_b];
        if (k == 0) {
            v.inline_capacity = work->capacity_x;
            v.counts = work->x_counts;
            v.positions = work->x_positions;
            v.attributes = work->x_attributes;
            v.values = work->x_values;
        } else if (k == 1) {
            v.inline_capacity = work->capacity_y;
            v.counts = work->y_counts;
            v.positions = work->y_positions;
            v.attributes = work->y_attributes;
            v.values = work->y_values;
        } else {
            v.inline_capacity = work->capacity_z;
            v.counts = work->z_counts;
            v.positions = work->z_positions;
            v.attributes = work->z_attributes;
            v.values = work->z_values;
        }
    }
}

void work_normalise_tool_axis(double axis[3])
{
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
        if (axis[k] != 0.0 && std::fabs(axis[k]) < 0.00025) {
            axis[k] = 0.0;
            changed = true;
        }
    }
    if (!changed) return;
    int nonzero = 0;
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (axis[k] != 0.0) {
            ++nonzero;
            sum += axis[k] * axis[k];
        }
    }
    if (nonzero == 2) {
        const double len = std::sqrt(sum);
        for (int k = 0; k < 3; ++k) axis[k] /= len;
    } else if (nonzero == 1) {
        for (int k = 0; k < 3; ++k)
            if (axis[k] != 0.0) axis[k] = axis[k] > 0.0 ? 1.0 : -1.0;
    } else if (nonzero == 0) {
        axis[2] = -1.0;
    }
}

void work_combine_grid_volumes(double volume_x, int32_t ends_x, double volume_y, int32_t ends_y, double volume_z,
                               int32_t ends_z, double* out)
{
    double lead;
    double others[2];
    if (ends_z >= ends_x && ends_z >= ends_y) {
        lead = volume_z;
        others[0] = volume_x;
        others[1] = volume_y;
    } else if (ends_x >= ends_y && ends_x >= ends_z) {
        lead = volume_x;
        others[0] = volume_y;
        others[1] = volume_z;
    } else {
        lead = volume_y;
        others[0] = volume_x;
        others[1] = volume_z;
    }
    double sum = lead;
    int n = 1;
    for (double v : others) {
        if (v < lead) {
            sum += v;
            ++n;
        }
    }
    *out = sum / n;
}

void work_cut_reset()
{
    std::memset(grid_views, 0, sizeof grid_views);
    std::memset(cut_tool_tip, 0, sizeof cut_tool_tip);
    std::memset(cut_tool_axis, 0, sizeof cut_tool_axis);
    cut_piece_radius = 0.0;
    cut_piece_radius_squared = 0.0;
    std::memset(cut_tool_points, 0, sizeof cut_tool_points);
    cut_tool_plane = CutToolPlane{};
    std::memset(cut_cell_bounds, 0, sizeof cut_cell_bounds);
    cut_tool_reach_min = 0.0;
    cut_tool_reach_radius = 0.0;
    cut_tool_values = CutToolValues{};
    cut_step_gouged = false;
    cut_step_exact = false;
    cut_step_path = CutStepPath{};
    rapid_by_grid_clear();
    last_step_known = false;
    last_step_swept = false;
    rapid_pending = RapidPending{};
    trace_records_far_steps = false;
    trace_holding_looks_at_all = false;
    trace_quick_bound_misses = 0;
    work_cut_trace_clear();
}

namespace {

// Cuts, in the views across the axis of an axis-aligned tool (the grid `along` runs along it), the
// lines that lie in the plane of the tool's end: one row or column of each, when it is within the
// step's range.
void cut_end_plane_lines(int32_t along, bool side_by_side)
{
    for (int32_t k = 0; k < 3; ++k) {
        if (k == along) continue;
        GridView& v = grid_views[k];
        const bool across_a = v.view_axis[0] != 0.0;  // the axis runs along the view's first cross axis
        const double* coords = across_a ? v.coords_a : v.coords_b;
        const int32_t lo = across_a ? v.range_a_lo : v.range_b_lo;
        const int32_t hi = across_a ? v.range_a_hi : v.range_b_hi;
        const double end = across_a ? v.view_tip[0] : v.view_tip[1];
        if (coords == nullptr || !(v.pitch > 0.0) || lo > hi) continue;
        const double at = std::round((end - coords[0]) / v.pitch);
        if (!(at >= lo && at <= hi)) continue;
        const int32_t line = static_cast<int32_t>(at);
        if (!(std::fabs(coords[line] - end) <= 1e-6)) continue;
        const int32_t saved[4] = {v.range_a_lo, v.range_a_hi, v.range_b_lo, v.range_b_hi};
        if (across_a)
            v.range_a_lo = v.range_a_hi = line;
        else
            v.range_b_lo = v.range_b_hi = line;
        bool only[3] = {false, false, false};
        only[k] = true;
        work_cut_views_full_tool(only, side_by_side);
        v.range_a_lo = saved[0];
        v.range_a_hi = saved[1];
        v.range_b_lo = saved[2];
        v.range_b_hi = saved[3];
    }
}

// Whether a rapid step of the current tool is judged against the exact material. A turning
// part's record holds each step's placings about the turning axis apart (its steps turn the tool
// farther than a sweep follows): the grid tells there.
bool judged_exactly(const WorkModel& model)
{
    const bool turning =
        table1_kind == PART_KIND_LATHE || table2_kind == PART_KIND_LATHE || lathe1_mode != 0 || lathe2_mode != 0;
    return !turning && work_start_known(model) && trace_shape_of_tool(cut_tool_reach_radius, cut_tool_reach_min).exact;
}

// Why a rapid step is not judged against the exact material, for the run's notes.
void note_judged_by_grid(const WorkModel& model)
{
    const bool turning =
        table1_kind == PART_KIND_LATHE || table2_kind == PART_KIND_LATHE || lathe1_mode != 0 || lathe2_mode != 0;
    if (turning)
        rapid_by_grid_note(RAPID_BY_GRID_TURNING, current_tool_number);
    else if (!work_start_known(model))
        rapid_by_grid_note(RAPID_BY_GRID_STOCK, current_tool_number);
    else
        rapid_by_grid_note(RAPID_BY_GRID_SHAPE, current_tool_number);
}

void cut_step(WorkModel& model, const double tip_in[3], const double axis_in[3])
{
    WorkModel* work = &model;
    if (cut_enabled == 0 || work_defined == 0 || work_ignored > 0) return;
    if (work->nx == 0) return;
    const bool timed = cut_timing_enabled != 0;
    const auto main_start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    // The views must have been bound to this work (the caller rebinds after any change of its arrays).
    if (grid_views[2].work != work || grid_views[2].counts != work->z_counts) work_bind_grid_views(model);
    if (load_tool_values() == 0) return;
    if (!finite3(tip_in) || !finite3(axis_in)) return;
    if (!(work->pitch > 0.0) || !std::isfinite(work->pitch)) return;

    // 1. Work coordinates.
    double tip[3];
    double axis[3];
    if (work->transformed == 1) {
        double moved[3];
        geom_vec3_add(tip_in, work->inverse_offset, moved);
        geom_mat3_apply(work->inverse_rotation, moved, tip);
        geom_mat3_apply(work->inverse_rotation, axis_in, axis);
    } else {
        std::memcpy(tip, tip_in, sizeof tip);
        std::memcpy(axis, axis_in, sizeof axis);
    }
    // 2. Snap near-zero components. An axis of no length cannot place the tool: nothing is cut.
    work_normalise_tool_axis(axis);
    double len2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    if (!(len2 > 1e-24) || !std::isfinite(len2)) return;
    // The surface intersections take a unit axis; a longer or shorter one would scale the tool.
    if (std::fabs(len2 - 1.0) > 1e-12) {
        const double len = std::sqrt(len2);
        for (double& c : axis) c /= len;
        len2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    }
    std::memcpy(cut_tool_tip, tip, sizeof tip);
    std::memcpy(cut_tool_axis, axis, sizeof axis);

    const CutToolValues& t = cut_tool_values;

    // 3. Tip plane.
    CutToolPlane& plane = cut_tool_plane;
    std::memcpy(plane.normal, axis, sizeof axis);
    plane.constant = -geom_vec3_dot(tip, axis);
    plane.normal_length_squared = len2;
    plane.normal_length = std::sqrt(len2);
    plane.edge_tolerance = t.edge_length * plane.normal_length;

    // 4. Reference points on the axis.
    double heights[5];
    heights[0] = tool_centre_height;
    if (t.type == T_THROW) {
        heights[1] = t.t_throw_height - 2.0 * t.upper_corner_radius;
        heights[2] = t.t_throw_height - t.upper_corner_radius;
    } else {
        if (t.type == RADIUS)
            heights[1] = bottom_check_mode == 1 ? measured_centre_height : t.corner_height_value;
        else
            heights[1] = tool_centre_height - tool_corner_radius;
        heights[2] = t.corner_radius < 0.0 ? tool_centre_height - 2.0 * tool_corner_radius : tool_taper_start_height;
    }
    heights[3] = t.corner_radius < 0.0 ? tool_centre_height - tool_corner_radius : tool_taper_end_height;
    heights[4] = t.edge_length;
    const int32_t point_count = tool_has_upper_radius ? 5 : 4;
    for (int k = 0; k < point_count; ++k)
        for (int c = 0; c < 3; ++c) cut_tool_points[k][c] = tip[c] + axis[c] * heights[k];
    for (GridView& v : grid_views) {
        to_view_order(v, tip, v.view_tip);
        for (int k = 0; k < 5; ++k) to_view_order(v, cut_tool_points[k], v.view_points[k]);
        to_view_order(v, axis, v.view_axis);
    }

    // 5. Bounding radius.
    double radius;
    if (t.type == IMPORT) {
        const double ex = tool_mesh_max[0] - tool_mesh_min[0];
        const double ey = tool_mesh_max[1] - tool_mesh_min[1];
        radius = ex > ey ? ex : ey;
    } else if (t.type == T_THROW) {
        radius = 0.5 * t_throw_width;
    } else {
        radius = tool_bound_radius;
    }
    if (!std::isfinite(radius) || radius < 0.0) radius = 0.0;
    cut_piece_radius = radius;

    // The tool's reach: no piece starts below the lowest reference height nor lies farther from
    // the axis than the largest radius a piece is given.
    double reach_min = 0.0;
    for (int k = 0; k < point_count; ++k) reach_min = std::fmin(reach_min, heights[k]);
    double reach = radius;
    const double radii[] = {tool_bound_radius, tool_cut_radius, tool_shank_radius, 0.5 * t.diameter,
                            tool_has_upper_radius ? tool_upper_radius : 0.0, tool_taper_start_radius,
                            tool_corner_offset + tool_corner_radius, tool_bottom_radius + tool_corner_radius,
                            t.type == OVAL ? tool_oval_radius : 0.0, t.corner_offset_value};
    for (double r : radii)
        if (std::isfinite(r)) reach = std::fmax(reach, std::fabs(r));
    if (t.type == T_THROW) {
        reach = std::fmax(reach, std::fmax(t_throw_cone_low_radius, t_throw_cone_high_radius));
        reach = std::fmax(reach, t_throw_upper_corner_radius + t.upper_corner_radius);
        reach_min = std::fmin(reach_min, std::fmin(t_throw_cone_low_height, t_throw_cone_high_height));
        reach_min = std::fmin(reach_min, t_throw_upper_corner_height - t.upper_corner_radius);
    }
    if (t.corner_radius < 0.0) reach_min = std::fmin(reach_min, tool_centre_height - 2.0 * tool_corner_radius);
    // Spheres about P0 reach their radius below it (below the tip when the centre lies lower than
    // the radius, as with angles on a ball).
    if (t.type == BALL || t.type == SPHERE) reach_min = std::fmin(reach_min, heights[0] - radius);
    // A mesh tool reaches as far from its axis and as low as its corners do.
    if (t.type == IMPORT) {
        const double mx = std::fmax(std::fabs(tool_mesh_min[0]), std::fabs(tool_mesh_max[0]));
        const double my = std::fmax(std::fabs(tool_mesh_min[1]), std::fabs(tool_mesh_max[1]));
        const double reach_xy = std::sqrt(mx * mx + my * my);
        if (std::isfinite(reach_xy)) reach = std::fmax(reach, reach_xy);
        if (std::isfinite(tool_mesh_min[2])) reach_min = std::fmin(reach_min, tool_mesh_min[2]);
    }
    if (t.type == TAPERBALL) reach_min = std::fmin(reach_min, heights[0] - tool_corner_radius);
    if (t.type == T_THROW &&
        ((t_throw_neck_height == 0.0 && tool_bottom_radius == 0.0 && t_throw_upper_corner_radius == 0.0) ||
         (tool_corner_radius > 0.0 && tool_corner_radius == radius)))
        reach_min = std::fmin(reach_min, heights[0] - radius);
    cut_tool_reach_min = std::isfinite(reach_min) ? reach_min : -1e300;
    cut_tool_reach_radius = std::isfinite(reach) ? reach : 1e300;

    // 6. Touched node ranges, the tool reaching kCutReachUp up its axis.
    const double* ref = t.corner_radius < 0.0 ? tip : cut_tool_points[0];
    const int32_t counts[3] = {work->nx, work->ny, work->nz};
    const double p = work->pitch;
    const double l1 = t.length1;
    // The ranges take the part of the tool below the reference point to lie within R of it. That
    // holds for balls, corner radii and flat or shallow tips, but not for a steep point (a drill
    // point angle below 90 degrees puts the tip farther below the corner centre than R), a tall
    // oval or a body reaching below the tip: there the tilted tip would fall outside the range
    // and leave material. Such tools widen the range on the tip's side by what the part below
    // the reference point can reach.
    const double ref_height = t.corner_radius < 0.0 ? 0.0 : heights[0];
    const double below = std::isfinite(cut_tool_reach_min) ? ref_height - cut_tool_reach_min : 0.0;
    double low_radius = tool_bottom_radius;
    if (t.corner_radius < 0.0 || t.type == OVAL || t.type == IMPORT_TOOL)
        low_radius = radius;
    else if (tool_point_length > 0.0 && t.type != BALL && t.type != FLAT && t.type != VERTICAL && t.type != T_THROW &&
             t.type != RADIUS)
        low_radius = tool_point_radius;
    const bool widen = t.type != IMPORT && below > 0.0 && std::isfinite(below) && std::isfinite(low_radius) &&
                       below * below + low_radius * low_radius > radius * radius * (1.0 + 1e-9) + 1e-12;
    // The part above the edge length may be wider than the cutter (a wider shank, or the height
    // check's enlarged upper part): the ranges take in its radius as well.
    double side_radius = radius;
    if (t.type != IMPORT && tool_has_upper_radius && std::isfinite(tool_upper_radius) && tool_upper_radius > radius)
        side_radius = tool_upper_radius;
    // An oval's corner torus reaches past its diameter when the oval's radius falls short of it
    // (the corner's ring lies on the diameter): the ranges take in its tube as well.
    if (t.type == OVAL && std::isfinite(tool_bottom_radius + tool_corner_radius) &&
        tool_bottom_radius + tool_corner_radius > side_radius)
        side_radius = tool_bottom_radius + tool_corner_radius;
    // A mesh tool need not lie around its axis nor above its tip: the ranges take in the farthest
    // the mesh reaches from the axis at any spindle angle, and its lowest point along the axis.
    double mesh_below = 0.0;
    if (t.type == IMPORT) {
        const double mx = std::fmax(std::fabs(tool_mesh_min[0]), std::fabs(tool_mesh_max[0]));
        const double my = std::fmax(std::fabs(tool_mesh_min[1]), std::fabs(tool_mesh_max[1]));
        const double reach_xy = std::sqrt(mx * mx + my * my);
        if (std::isfinite(reach_xy) && reach_xy > side_radius) side_radius = reach_xy;
        const double low = std::fmin(0.0, tool_mesh_min[2]);
        if (std::isfinite(low)) mesh_below = ref_height - low;
    }
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
        const double c = ref[k] - work->origin[k];
        const double a = axis[k];
        double tip_side = side_radius;
        if (widen && a != 0.0) {
            const double fa = std::fabs(a);
            const double side = fa * below + radius * std::sqrt(std::fmax(0.0, 1.0 - fa * fa));
            if (side > tip_side) tip_side = side;
        }
        if (mesh_below > 0.0 && a != 0.0) {
            const double fa = std::fabs(a);
            const double side = fa * mesh_below + side_radius * std::sqrt(std::fmax(0.0, 1.0 - fa * fa));
            if (side > tip_side) tip_side = side;
        }
        int32_t lo;
        int32_t hi;
        if (a == 0.0) {
            lo = work_cut_index_from(std::ceil((c - side_radius) / p));
            hi = work_cut_index_from(std::trunc((c + side_radius) / p));
        } else if (a > 0.0) {
            lo = work_cut_index_from(std::ceil((c - tip_side) / p));
            const int32_t h1 = work_cut_index_from(std::trunc((c + kCutReachUp) / p));
            const int32_t h2 = work_cut_index_from(std::trunc((l1 * a + side_radius + c) / p));
            hi = h1 > h2 ? h1 : h2;
        } else {
            const int32_t l1i = work_cut_index_from(std::ceil((l1 * a + c - side_radius) / p));
            const int32_t l2i = work_cut_index_from(std::ceil((c - kCutReachUp) / p));
            lo = l1i < l2i ? l1i : l2i;
            hi = work_cut_index_from(std::trunc((c + tip_side) / p));
        }
        cut_cell_bounds[2 * k] = lo;
        cut_cell_bounds[2 * k + 1] = hi;
        if (lo >= counts[k] || hi < 0) inside = false;
    }

    bool step_cut = false;
    if (inside) {
        // 7. Per-view ranges.
        cut_piece_radius_squared = radius * radius;
        for (GridView& v : grid_views) {
            v.step_grid_volume = 0.0;
            v.removed_end_count = 0;
            v.step_longest_removed = 0.0;
            v.step_rapid_depth = 0.0;
            v.range_a_lo = work_cut_clamp_index(cut_cell_bounds[2 * v.axis_a], v.last_a);
            v.range_a_hi = work_cut_clamp_index(cut_cell_bounds[2 * v.axis_a + 1], v.last_a);
            v.range_b_lo = work_cut_clamp_index(cut_cell_bounds[2 * v.axis_b], v.last_b);
            v.range_b_hi = work_cut_clamp_index(cut_cell_bounds[2 * v.axis_b + 1], v.last_b);
        }

        // A rapid step judged against the exact material (below) is told nothing by how deep the
        // pieces its main cut removes lay (note_rapid_piece): known before the cut, they are not
        // looked at.
        cut_step_exact = motion_kind == 0 && t.type != IMPORT && judged_exactly(model);

        // Branch A, the main cut.
        if (t.type == IMPORT) {
            work_cut_mesh_tool();
            const double vx = grid_views[0].step_grid_volume;
            const double vy = grid_views[1].step_grid_volume;
            const double vz = grid_views[2].step_grid_volume;
            step_cut = vx > 0.0 || vy > 0.0 || vz > 0.0;
            if (step_cut) material_removed = 1;
            if (material_removed == 1) sim_set_process_cut_flag();
            if (motion_kind == 0 && vx < 0.001 && vy < 0.001 && vz < 0.001 && (vx == 0.0 || vy == 0.0 || vz == 0.0))
                material_removed = 0;
        } else {
            // The rows of the three grids are shared out among the cut's threads when the step is
            // large enough to pay for the hand-over. The centre-height search of a corner rounder
            // (it moves the tool's points for every view) and the failure countdown of the
            // allocation tests keep the step on this thread.
            int64_t lines = 0;
            for (const GridView& v : grid_views)
                lines += static_cast<int64_t>(v.range_a_hi - v.range_a_lo + 1) * (v.range_b_hi - v.range_b_lo + 1);
            const bool side_by_side = lines >= cut_side_by_side_min_lines && work_alloc_failure_countdown < 0 &&
                                      !(t.type == RADIUS && bottom_check_mode == 1);
            // A step that cuts into the work cuts the lines across the axis in the plane of the
            // tool's end as well (the floor of a cut on a grid plane keeps no layer there); a step
            // that removes nothing else only touches the work with its end (a tool stopping on a
            // face, a contour along it) and leaves the lines in that plane alone. The lines along
            // the axis, when one grid runs along it, are cut first: removing any of them is cutting
            // in. Otherwise the other grids are cut without their lines in the end plane, and
            // those follow when anything was removed.
            int32_t along = -1;
            for (int32_t k = 0; k < 3; ++k)
                if (grid_views[k].view_axis[0] == 0.0 && grid_views[k].view_axis[1] == 0.0) along = k;
            cut_end_plane_touch = 1;
            if (along >= 0) {
                bool first[3] = {false, false, false};
                bool rest[3] = {true, true, true};
                first[along] = true;
                rest[along] = false;
                work_cut_views_full_tool(first, side_by_side);
                const bool axial_cut = grid_views[along].step_grid_volume > 0.0;
                cut_end_plane_touch = axial_cut ? 0 : 1;
                work_cut_views_full_tool(rest, side_by_side);
                if (!axial_cut) {
                    bool cut_in = false;
                    for (int32_t k = 0; k < 3; ++k)
                        if (k != along && grid_views[k].step_grid_volume > 0.0) cut_in = true;
                    if (cut_in) {
                        cut_end_plane_touch = 0;
                        cut_end_plane_lines(along, side_by_side);
                    }
                }
                cut_end_plane_touch = 1;
            } else {
                work_cut_grids_full_tool(side_by_side);
            }
            for (const GridView& v : grid_views) cut_heap_store_count += work_cut_view_heap_stores(v.axis_line);
            const GridView& x = grid_views[0];
            const GridView& y = grid_views[1];
            const GridView& z = grid_views[2];
            work_combine_grid_volumes(x.step_grid_volume, x.removed_end_count, y.step_grid_volume,
                                      y.removed_end_count, z.step_grid_volume, z.removed_end_count,
                                      &step_removed_volume);
            cut_step_rapid_depth =
                std::fmax(x.step_rapid_depth, std::fmax(y.step_rapid_depth, z.step_rapid_depth));
            if (x.step_grid_volume > 0.0 || y.step_grid_volume > 0.0 || z.step_grid_volume > 0.0) {
                step_cut = true;
                material_removed = 1;
                // The run saves a process's work only when its flag is set, so a step that cut
                // sets it here as well, not only when the neck or holder checks run.
                sim_set_process_cut_flag();
            }
        }
    }

    // The feed steps that cut trace the sweep a later rapid may come back into (see
    // work_cut_trace.h); a rapid ends it. The steps of an arc, and of a NURBS curve (132), lie on
    // a path that bulges past the chords between them.
    // A mesh tool is followed by the hull it turns (no record when it has none).
    if (t.type != IMPORT || trace_shape_of_tool(cut_tool_reach_radius, cut_tool_reach_min).exact) {
        // A rapid step that met nothing on the lines may still reach into material between them.
        const bool known = last_step_known && last_step_generation == model.generation &&
                           last_step_reach[0] == cut_tool_reach_radius && last_step_reach[1] == cut_tool_reach_min;
        double before_tip[3];
        double before_axis[3];
        std::memcpy(before_tip, last_step_tip, sizeof before_tip);
        std::memcpy(before_axis, last_step_axis, sizeof before_axis);
        if (motion_kind == 0 && inside) {
            cut_step_exact = judged_exactly(model);
            // The run says where the grid's lines stood in for the exact material.
            if (!cut_step_exact) note_judged_by_grid(model);
            if (cut_step_exact)
                cut_step_gouged = work_cut_trace_meets(model, tip, axis, known ? last_step_tip : nullptr,
                                                       known ? last_step_axis : nullptr);
            else if (cut_step_rapid_depth != HUGE_VAL && !cut_step_gouged)
                cut_step_gouged = work_cut_trace_gouges(model, tip, axis, known ? last_step_tip : nullptr);
        }
        std::memcpy(last_step_tip, tip, sizeof last_step_tip);
        std::memcpy(last_step_axis, axis, sizeof last_step_axis);
        last_step_reach[0] = cut_tool_reach_radius;
        last_step_reach[1] = cut_tool_reach_min;
        last_step_known = true;
        last_step_generation = model.generation;
        if (motion_kind > 0) {
            // The move's circle in work coordinates, as the tip.
            TracePath path{};
            path.move = cut_step_path.move;
            path.circle = cut_step_path.circle != 0 && (motion_kind == 2 || motion_kind == 3);
            path.step_angle = cut_step_path.step_angle;
            if (work->transformed == 1) {
                double moved[3];
                geom_vec3_add(cut_step_path.centre, work->inverse_offset, moved);
                geom_mat3_apply(work->inverse_rotation, moved, path.centre);
                geom_mat3_apply(work->inverse_rotation, cut_step_path.normal, path.normal);
            } else {
                std::memcpy(path.centre, cut_step_path.centre, sizeof path.centre);
                std::memcpy(path.normal, cut_step_path.normal, sizeof path.normal);
            }
            const bool curved = motion_kind == 2 || motion_kind == 3 || motion_kind == 132;
            // The points a curve's step passes through between its two tips, in work coordinates.
            const int32_t between = std::clamp(cut_step_path.between_count, 0, kCutPathPoints);
            for (int32_t k = 0; k < between; ++k) {
                double point[3];
                if (work->transformed == 1) {
                    double moved[3];
                    geom_vec3_add(cut_step_path.between[k], work->inverse_offset, moved);
                    geom_mat3_apply(work->inverse_rotation, moved, point);
                } else {
                    std::memcpy(point, cut_step_path.between[k], sizeof point);
                }
                work_cut_trace_feed(point, axis, cut_tool_reach_radius, cut_tool_reach_min, step_cut, curved, &path);
            }
            work_cut_trace_feed(tip, axis, cut_tool_reach_radius, cut_tool_reach_min, step_cut, curved, &path);
            last_step_swept = true;
        } else {
            // A rapid step: recorded or not once it is judged (settle_rapid_step).
            rapid_pending.set = true;
            rapid_pending.known = known;
            std::memcpy(rapid_pending.before_tip, before_tip, sizeof before_tip);
            std::memcpy(rapid_pending.before_axis, before_axis, sizeof before_axis);
            std::memcpy(rapid_pending.tip, tip, sizeof rapid_pending.tip);
            std::memcpy(rapid_pending.axis, axis, sizeof rapid_pending.axis);
        }
    }

    // The needed-length searches and the cuts by neck, shank and holder follow in the same step.
    if (!timed) {
        work_cut_step_secondary_checks();
        return;
    }
    const auto checks_start = std::chrono::steady_clock::now();
    work_cut_step_secondary_checks();
    const auto checks_end = std::chrono::steady_clock::now();
    cut_main_seconds += std::chrono::duration<double>(checks_start - main_start).count();
    cut_check_seconds += std::chrono::duration<double>(checks_end - checks_start).count();
}

}  // namespace

double work_cut_rapid_tolerance(double grid_pitch)
{
    // Between feed steps p apart a tool of radius R leaves R - sqrt(R^2 - (p/2)^2) inside its
    // sweep where it passes a wall. On a work that came with cuts (whose paths it does not keep),
    // near them, that much is allowed up to kRapidToleranceMost and a quarter of the grid pitch;
    // what the work's own feed swept is told by the record (work_cut_trace.h).
    double most = kRapidToleranceMost;
    if (grid_pitch > 0.0) most = std::fmin(most, 0.25 * grid_pitch);
    return kMetLength + most;
}

namespace {

// A rapid step that met material took it as a feed does, and the run may go on past it (STOP holds
// it at the block, a batch run does not hold at all): its step is recorded as a feed step's is,
// swept from where the step before left the tool, so a later rapid through the same place meets
// nothing this one took. One that did not meet material is not: what it took lies within the
// check's allowance of the record, and a rapid that goes on along a wall, a little deeper at every
// step, is still judged against the feed's sweeps, not its own last steps. met: -1 not judged here.
void settle_rapid_step(int32_t met)
{
    if (!rapid_pending.set) return;
    rapid_pending.set = false;
    if (met > 0) {
        if (!last_step_swept && rapid_pending.known)
            work_cut_trace_feed(rapid_pending.before_tip, rapid_pending.before_axis, cut_tool_reach_radius,
                                cut_tool_reach_min, false, false);
        work_cut_trace_feed(rapid_pending.tip, rapid_pending.axis, cut_tool_reach_radius, cut_tool_reach_min, true,
                            false);
        last_step_swept = true;
    } else {
        work_cut_trace_break();
        last_step_swept = false;
    }
}

}  // namespace

void work_cut_step(WorkModel& model, const double tip[3], const double axis[3])
{
    const int32_t removed_before = material_removed;
    cut_step_longest_removed = 0.0;
    cut_step_rapid_depth = 0.0;
    cut_step_gouged = false;
    cut_step_exact = false;
    rapid_pending.set = false;
    cut_step(model, tip, axis);
    // Against the exact material the tool's cutting shape meets what it reaches into; a neck,
    // shank or holder piece still meets what it takes from the lines beyond rounding.
    if (motion_kind == 0 && removed_before == 0 && cut_step_exact) {
        material_removed = cut_step_gouged || (material_removed != 0 && cut_step_longest_removed > kMetLength) ? 1 : 0;
        settle_rapid_step(material_removed);
        return;
    }
    // A rapid step meets material only when the main cut removed some that lay deeper inside the
    // tool than rounding (kMetLength) and was not what the work's own feed steps left between them
    // (work_cut_trace.h; the cut gives such a step a depth of HUGE_VAL, see note_rapid_piece), or
    // when a neck, shank or holder piece took more
    // than rounding. The depth, not the length of a removed piece, tells: a line
    // along a wall of an earlier cut, or along the rapid's own axis, may lose a long piece that lay
    // a few micrometres inside the tool's side; the ends a retract up the tool's axis out of a
    // closed groove leaves (some 1e-13 mm past the last ones) lie on the tool's surface.
    if (motion_kind == 0 && removed_before == 0 && material_removed != 0 && cut_tool_values.type != IMPORT &&
        cut_step_rapid_depth <= work_cut_rapid_tolerance(model.pitch) && cut_step_longest_removed <= kMetLength)
        material_removed = 0;
    // Material between the lines that no feed swept is met as well.
    if (motion_kind == 0 && removed_before == 0 && cut_step_gouged) material_removed = 1;
    settle_rapid_step(removed_before == 0 ? material_removed : -1);
}
