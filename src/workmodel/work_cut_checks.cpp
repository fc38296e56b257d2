// The checks that follow the main cut within one cutting step: the search of the needed neck,
// taper and holder lengths, and the cuts by the neck, shank and holder rings. Called at the end of
// every work_cut_step, also when the tool lies beside the work.
#include "workmodel/work_cut_internal.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"
#include "workmodel/work_cut_checks.h"

#include <cmath>
#include <cstring>


uint8_t piece_end_attributes[2] = {0, 0};

namespace {

// Scratch copy of one cell and its removed pieces.
double piece_positions[DEXEL_CELL_MAX + 2];
uint8_t piece_attributes[DEXEL_CELL_MAX + 2];
int32_t piece_values[DEXEL_CELL_MAX + 2];
double piece_removed[DEXEL_CELL_MAX + 4];

// The searches never take more tries than their limits allow; this bounds them also for values
// that are not numbers.
constexpr int32_t kSearchTriesMax = 20000;

bool is_finite(double v)
{
    return std::isfinite(v);
}

// The step's axis must be a unit vector for the surface intersections (the step makes it one).
bool step_axis_usable()
{
    const double* a = cut_tool_axis;
    const double len2 = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    return is_finite(len2) && std::fabs(len2 - 1.0) < 1e-9 && is_finite(cut_tool_tip[0]) && is_finite(cut_tool_tip[1]) &&
           is_finite(cut_tool_tip[2]);
}

int32_t length_kind()
{
    return tool_current_lengths.kind;
}

// The probe case of the neck and shank pieces: needed lengths are searched, not cut.
bool tool_piece_probes()
{
    return holder_check_mode == 1 && length_kind() < 10;
}

// Line intersections of the piece solids; 2 and an ordered interval, or 0.
int hit_cone(const GridView& v, double u, double w, double start, double slope, double length, double out[2])
{
    if (!(length > 0.0) || !is_finite(start) || !is_finite(slope) || start < 0.0) return 0;
    double par[2];
    int32_t n = 0;
    if (slope > 0.0)
        work_hit_line_cone(start, slope, length, v.view_tip, v.view_axis, u, w, out, par, &n);
    else if (slope < 0.0)
        work_hit_line_cone_narrowing(start, slope, length, v.view_tip, v.view_axis, u, w, out, par, &n);
    else
        work_hit_line_cylinder(start, length, v.view_tip, v.view_axis, u, w, out, par, &n);
    return n == 2 && out[0] <= out[1] ? 2 : 0;
}

int hit_cylinder(const GridView& v, double u, double w, double radius, double length, double out[2])
{
    if (!(radius > 0.0) || !(length > 0.0) || !is_finite(radius) || !is_finite(length)) return 0;
    double par[2];
    int32_t n = 0;
    work_hit_line_cylinder(radius, length, v.view_tip, v.view_axis, u, w, out, par, &n);
    return n == 2 && out[0] <= out[1] ? 2 : 0;
}

int hit_cylinder_open(const GridView& v, double u, double w, double radius, double length, double out[2])
{
    if (!(radius > 0.0) || !is_finite(radius)) return 0;
    double par[2];
    int32_t n = 0;
    work_hit_line_cylinder_open(radius, length, v.view_tip, v.view_axis, u, w, out, par, &n);
    return n == 2 && out[0] <= out[1] ? 2 : 0;
}

// The interval the tool piece of the view occupies on the line (u, w).
int tool_piece_hit(const GridView& v, double u, double w, double out[2])
{
    const CutToolPlane& pl = cut_tool_plane;
    const double length = pl.piece_length;
    if (!(length > 0.0) || !is_finite(length)) return 0;
    switch (v.piece_index) {
    case TOOL_PIECE_NECK: {
        const double a = tool_cut_radius;
        const double end = pl.piece_radius_end;
        if (!is_finite(a) || !is_finite(end)) return 0;
        if (end == a) return hit_cylinder_open(v, u, w, a, length, out);
        return hit_cone(v, u, w, a, (end - a) / length, length, out);
    }
    case TOOL_PIECE_TAPER:
        if (!is_finite(pl.piece_radius_start) || !is_finite(pl.piece_radius_end)) return 0;
        return hit_cone(v, u, w, pl.piece_radius_start, (pl.piece_radius_end - pl.piece_radius_start) / length,
                        length, out);
    case TOOL_PIECE_SHANK:
        return hit_cylinder(v, u, w, tool_shank_radius, length, out);
    default:
        return 0;
    }
}

int holder_ring_hit(const GridView& v, double u, double w, double out[2])
{
    double r0 = 0.0;
    double r1 = 0.0;
    double length = 0.0;
    if (work_holder_ring_shape(v.piece_index, &r0, &r1, &length) != 1) return 0;
    // The placed length is the one cut (the same as the ring's own).
    length = cut_tool_plane.piece_length;
    if (!(length > 0.0)) return 0;
    if (r0 == r1) return hit_cylinder(v, u, w, r0, length, out);
    return hit_cone(v, u, w, r0, (r1 - r0) / length, length, out);
}

enum class PieceKind { TOOL, HOLDER };

// A piece placed again where it has cut before meets the walls it left there: the subtraction,
// widened by 1e-9 to take up slivers, takes the widening off such a wall and then puts the wall
// back where it was. That touch removes nothing, so it is not kept as a removal (a rapid retract
// out of a hole the holder cut would otherwise count as a cut). The removed pieces are those of
// work_subtract_tool_interval, already carried back to the unwidened ends; returns how many
// ends are kept, and the view's volume loses what the touches added to it.
int32_t drop_wall_touches(GridView& v, double volume_before, double area, double lo, double hi, double* removed,
                          int32_t removed_count)
{
    const double wlo = lo - 1e-9;
    const double whi = hi + 1e-9;
    int32_t kept = 0;
    double touched = 0.0;
    for (int32_t k = 0; k + 1 < removed_count; k += 2) {
        const double from = removed[k];
        const double to = removed[k + 1];
        if (from >= hi) {
            touched += (whi - from) * area;
        } else if (to <= lo) {
            touched += (to - wlo) * area;
        } else {
            removed[kept++] = from;
            removed[kept++] = to;
        }
    }
    if (kept == 0) v.step_grid_volume = volume_before;
    else if (touched > 0.0) v.step_grid_volume -= touched;
    return kept;
}

// Cuts (or probes) the placed piece from the view's cell range. Returns 1 when a probe touched.
int32_t cut_piece_cells(GridView& v, PieceKind kind)
{
    if (v.counts == nullptr || v.count_a <= 0 || v.count_b <= 0 || v.work == nullptr) return 0;
    const bool holder = kind == PieceKind::HOLDER;
    const bool probe = holder ? holder_check_mode == 1 : tool_piece_probes();
    // The A length kinds cut with the neck and shank as with the edge: their ends are marked as the
    // main cut marks them and measured by the height check.
    const bool a_variant = !holder && length_kind() > 10;
    const int32_t axes[3] = {v.axis_a, v.axis_b, v.axis_line};
    const double p2 = v.pitch * v.pitch;
    const double na = cut_tool_plane.normal[v.axis_a];
    const double nb = cut_tool_plane.normal[v.axis_b];
    const int32_t cap = v.inline_capacity;
    for (int32_t j = v.range_b_lo; j <= v.range_b_hi; ++j) {
        const double xb = v.coords_b[j];
        const double row_area = (j == 0 || j == v.last_b) ? 0.5 * p2 : p2;
        const int64_t row_base = static_cast<int64_t>(j) * v.count_a;
        for (int32_t i = v.range_a_lo; i <= v.range_a_hi; ++i) {
            const int64_t cell = row_base + i;
            const int32_t count = v.counts[cell];
            if (count <= 0 || count > DEXEL_CELL_MAX) continue;
            const double xa = v.coords_a[i];
            double hit[2];
            const int n = holder ? holder_ring_hit(v, xa, xb, hit) : tool_piece_hit(v, xa, xb, hit);
            if (n != 2 || !(hit[0] < hit[1])) continue;
            // Leave lines whose material lies wholly beside the interval (the subtraction compares
            // against the interval widened by 1e-9; touching is no overlap).
            const double* pos = work_cell_positions(v.positions, v.counts, cell, cap);
            if (!(hit[0] - 2e-9 < pos[count - 1] && hit[1] + 2e-9 > pos[0])) continue;
            cut_tool_plane.cell_constant = na * xa + nb * xb + cut_tool_plane.constant;
            uint8_t pair[2] = {piece_end_attributes[0], piece_end_attributes[1]};
            const double cross[2] = {xa, xb};
            if (a_variant) {
                pair[0] = cut_end_attributes[0];
                pair[1] = cut_end_attributes[1];
                if (motion_kind > 0) {
                    work_mark_ends_off_tip_plane(v.axis_line, hit[0], hit[1], pair);
                    if (cut_tool_values.type == VERTICAL) work_mark_ends_near_axis(axes, cross, hit[0], hit[1], pair);
                }
            }
            int32_t n_cell = 0;
            if (work_load_cell(cell, cap, v.counts, v.positions, v.attributes, v.values, piece_positions,
                               piece_attributes, piece_values, n_cell) != 1)
                continue;
            const double area = (i == 0 || i == v.last_a) ? 0.5 * row_area : row_area;
            int32_t removed = 0;
            const double volume_before = v.step_grid_volume;
            work_subtract_tool_interval(&v, piece_positions, piece_attributes, piece_values, &n_cell, area, hit[0],
                                        hit[1], pair, cut_end_values, piece_removed, &removed);
            // A probe rubbing a wall is a touch (the needed lengths keep clear of the walls).
            if (!probe) removed = drop_wall_touches(v, volume_before, area, hit[0], hit[1], piece_removed, removed);
            if (removed <= 0) continue;
            v.removed_end_count += removed;
            if (probe) return 1;
            for (int32_t k = 0; k + 1 < removed; k += 2)
                v.step_longest_removed = std::fmax(v.step_longest_removed, piece_removed[k + 1] - piece_removed[k]);
            // On a failed allocation the cell keeps its entries; nothing else can be done here.
            work_store_cell(cell, cap, v.counts, v.positions, v.attributes, v.values, piece_positions,
                            piece_attributes, piece_values, n_cell);
            work_mark_view_cell(v, i, j, piece_removed, removed);
            if (a_variant && length_check_mode > 0)
                work_measure_axial_depth(v.axis_line, cut_tool_plane.cell_constant, piece_removed, removed);
        }
    }
    return 0;
}

// Probes the placed piece on the views in the given order; 1 at the first touch.
int32_t probe_views(PieceKind kind, const int order[3])
{
    for (int k = 0; k < 3; ++k) {
        GridView* v = &grid_views[order[k]];
        const int32_t touched =
            kind == PieceKind::HOLDER ? work_cut_grid_holder_ring(v) : work_cut_grid_tool_piece(v);
        if (touched) return 1;
    }
    return 0;
}

constexpr int kZYX[3] = {2, 1, 0};
constexpr int kXYZ[3] = {0, 1, 2};

// Cuts the placed piece on the X, Y and Z views and books the combined volume. Returns 1 when any
// grid removed material.
int32_t cut_placed_piece(PieceKind kind)
{
    for (GridView& v : grid_views) {
        if (kind == PieceKind::HOLDER)
            work_cut_grid_holder_ring(&v);
        else
            work_cut_grid_tool_piece(&v);
    }
    const GridView& x = grid_views[0];
    const GridView& y = grid_views[1];
    const GridView& z = grid_views[2];
    double combined = 0.0;
    work_combine_grid_volumes(x.step_grid_volume, x.removed_end_count, y.step_grid_volume, y.removed_end_count,
                              z.step_grid_volume, z.removed_end_count, &combined);
    const bool any = x.step_grid_volume > 0.0 || y.step_grid_volume > 0.0 || z.step_grid_volume > 0.0;
    if (is_finite(combined)) step_removed_volume += combined;
    cut_step_longest_removed = std::fmax(
        cut_step_longest_removed,
        std::fmax(x.step_longest_removed, std::fmax(y.step_longest_removed, z.step_longest_removed)));
    if (combined > 0.0) {
        material_removed = 1;
        sim_set_process_cut_flag();
    } else if (material_removed == 1) {
        sim_set_process_cut_flag();
    }
    return any ? 1 : 0;
}

double positive_or_zero(double v)
{
    return v > 0.0 && is_finite(v) ? v : 0.0;
}

// Under-neck length: the neck, taper and shank placed from needed_neck_length until they clear.
void search_neck_length()
{
    const int32_t kind = length_kind();
    const double l3 = tool_current_lengths.values[2];
    for (int32_t tries = 0; tries < kSearchTriesMax; ++tries) {
        bool touched = false;
        double s = needed_neck_length;
        if (!is_finite(s)) return;
        const double neck_end = kind == TOOL_LENGTH_2 ? tool_shank_radius : tool_neck_radius;
        cut_tool_plane.piece_radius_end = neck_end;
        if (work_place_cut_piece(s, l3, std::fmax(neck_end, tool_cut_radius), TOOL_PIECE_NECK))
            touched = probe_views(PieceKind::TOOL, kZYX) != 0;
        s += positive_or_zero(l3);
        if (!touched && kind != TOOL_LENGTH_2) {
            const double length = (tool_shank_radius - tool_neck_radius) * tool_neck_taper_factor;
            cut_tool_plane.piece_radius_start = tool_neck_radius;
            cut_tool_plane.piece_radius_end = tool_shank_radius;
            if (work_place_cut_piece(s, length, std::fmax(tool_neck_radius, tool_shank_radius), TOOL_PIECE_TAPER))
                touched = probe_views(PieceKind::TOOL, kZYX) != 0;
            s += positive_or_zero(length);
        }
        if (!touched) {
            cut_tool_plane.piece_radius_end = tool_shank_radius;
            if (work_place_cut_piece(s, SEARCH_SHANK_LENGTH, tool_shank_radius, TOOL_PIECE_SHANK))
                touched = probe_views(PieceKind::TOOL, kZYX) != 0;
        }
        if (!(needed_neck_length < NEEDED_LENGTH_LIMIT) || !touched) return;
        taper_report_pair_code = 0;
        needed_neck_length += length_search_step;
    }
}

// Taper length: the first neck taper from the top of the edge, grown until the assembly clears.
void search_taper_length()
{
    const int32_t kind = length_kind();
    const double l2 = tool_current_lengths.values[1];
    for (int32_t tries = 0; tries < kSearchTriesMax; ++tries) {
        if (!(needed_taper_length >= 0.0)) return;
        bool touched = false;
        double s = l2;
        const double length = needed_taper_length;
        double radius;
        if (kind == TOOL_LENGTH_2)
            radius = tool_shank_radius;
        else
            radius = length > 0.0 ? tool_lt_slope * length + tool_bound_radius : tool_bound_radius;
        // A radius beyond the shank, or one that has shrunk below nothing, works at no length.
        if (!is_finite(radius) || radius > tool_shank_radius || radius < 0.0) {
            needed_taper_length = -1.0;
            return;
        }
        if (length > 0.0) {
            cut_tool_plane.piece_radius_end = radius;
            if (work_place_cut_piece(s, length, std::fmax(radius, tool_cut_radius), TOOL_PIECE_NECK))
                touched = probe_views(PieceKind::TOOL, kZYX) != 0;
        }
        s += positive_or_zero(length);
        if (!touched && kind != TOOL_LENGTH_2) {
            const double taper = (tool_shank_radius - radius) * tool_neck_taper_factor;
            cut_tool_plane.piece_radius_start = radius;
            cut_tool_plane.piece_radius_end = tool_shank_radius;
            if (work_place_cut_piece(s, taper, std::fmax(radius, tool_shank_radius), TOOL_PIECE_TAPER))
                touched = probe_views(PieceKind::TOOL, kZYX) != 0;
            s += positive_or_zero(taper);
        }
        if (!touched) {
            cut_tool_plane.piece_radius_end = tool_shank_radius;
            if (work_place_cut_piece(s, SEARCH_SHANK_LENGTH, tool_shank_radius, TOOL_PIECE_SHANK))
                touched = probe_views(PieceKind::TOOL, kZYX) != 0;
        }
        if (needed_taper_length >= NEEDED_TAPER_LIMIT) {
            needed_taper_length = -1.0;
            return;
        }
        if (!touched) return;
        needed_taper_length += length_search_step;
    }
}

// The neck, taper and shank cut the work with painted ends (or, for the A kinds, as cutting parts).
void cut_necks()
{
    const int32_t kind = length_kind();
    const bool plain_neck = kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_2A;
    const double l1 = tool_current_lengths.values[0];
    const double l2 = tool_current_lengths.values[1];
    const double l3 = tool_current_lengths.values[2];
    const bool alarm = holder_check_mode > 2 && kind < 10;
    piece_end_attributes[0] = piece_end_attributes[1] = static_cast<uint8_t>(tool_pen_attribute | PAINTED);
    double s = l2;
    if (!is_finite(s)) return;
    const double neck_end = plain_neck ? tool_shank_radius : tool_neck_radius;
    cut_tool_plane.piece_radius_end = neck_end;
    if (work_place_cut_piece(s, l3, std::fmax(neck_end, tool_cut_radius), TOOL_PIECE_NECK)) {
        if (cut_placed_piece(PieceKind::TOOL) && alarm) taper_hit = 1;
    }
    s += positive_or_zero(l3);
    if (!plain_neck) {
        const double length = (tool_shank_radius - tool_neck_radius) * tool_neck_taper_factor;
        cut_tool_plane.piece_radius_start = tool_neck_radius;
        cut_tool_plane.piece_radius_end = tool_shank_radius;
        if (work_place_cut_piece(s, length, std::fmax(tool_neck_radius, tool_shank_radius), TOOL_PIECE_TAPER)) {
            if (cut_placed_piece(PieceKind::TOOL) && alarm) taper_hit = 1;
        }
        s += positive_or_zero(length);
    }
    cut_tool_plane.piece_radius_end = tool_shank_radius;
    if (work_place_cut_piece(s, l1 - s, tool_shank_radius, TOOL_PIECE_SHANK)) {
        if (cut_placed_piece(PieceKind::TOOL) && alarm) taper_hit = 1;
    }
}

int32_t holder_ring_count()
{
    const int32_t n = current_holder.point_count;
    if (n < 0) return 0;
    return n > HOLDER_POINT_MAX ? HOLDER_POINT_MAX : n;
}

// Places ring i at height s; returns 1 when placed. Writes the ring's length to length.
int32_t place_holder_ring(int32_t ring, double s, double* length)
{
    double r0 = 0.0;
    double r1 = 0.0;
    *length = 0.0;
    const int32_t usable = work_holder_ring_shape(ring, &r0, &r1, length);
    if (usable != 1) return 0;
    // The box takes the larger end, so that a ring narrowing upwards is wholly inside it.
    return work_place_cut_piece(s, *length, std::fmax(r0, r1), ring);
}

// Holder protrusion: the rings placed from needed_length until they clear the work.
void search_holder_length()
{
    if (needed_neck_length > needed_length) needed_length = needed_neck_length;
    const int32_t rings = holder_ring_count();
    for (int32_t tries = 0; tries < kSearchTriesMax; ++tries) {
        if (!is_finite(needed_length)) return;
        bool touched = false;
        double s = needed_length;
        for (int32_t i = 0; i < rings && !touched; ++i) {
            double length = 0.0;
            if (place_holder_ring(i, s, &length)) touched = probe_views(PieceKind::HOLDER, kXYZ) != 0;
            s += positive_or_zero(length);
        }
        if (!(needed_length < NEEDED_LENGTH_LIMIT) || !touched) return;
        arbor_head_report_pair_code = 0;
        needed_length += length_search_step;
        if (output_length_check_mode != 0 && holder_length + needed_length > needed_gauge_length)
            needed_gauge_length = holder_length + needed_length;
    }
}

// The holder rings cut the work with painted ends from the tool length up.
void cut_holder()
{
    const int32_t rings = holder_ring_count();
    piece_end_attributes[0] = piece_end_attributes[1] = static_cast<uint8_t>(tool_pen_attribute | PAINTED);
    double s = tool_current_lengths.values[0];
    if (!is_finite(s)) return;
    for (int32_t i = 0; i < rings; ++i) {
        double length = 0.0;
        if (place_holder_ring(i, s, &length)) {
            if (cut_placed_piece(PieceKind::HOLDER) && holder_check_mode > 2) arbor_hit = 1;
        }
        s += positive_or_zero(length);
    }
}

}  // namespace

int32_t work_holder_ring_shape(int32_t ring, double* radius_start, double* radius_end, double* length)
{
    *radius_start = *radius_end = *length = 0.0;
    if (!current_holder.defined || ring < 0 || ring >= holder_ring_count()) return 0;
    const double l = current_holder.lengths[ring];
    *length = positive_or_zero(l);
    const double d = 0.5 * current_holder.diameters[ring];
    double r0 = d;
    double r1 = d;
    if (current_holder.kind == HOLDER_ARBOR2) {
        r0 = ring == 0 ? tool_shank_radius : 0.5 * current_holder.diameters[ring - 1];
    } else if (current_holder.kind == HOLDER_ARBOR3 && current_holder.steps[ring] != 0) {
        r1 = 0.5 * current_holder.diameters[ring + 1];  // diameters hold one more than the rings
    }
    if (!is_finite(r0) || !is_finite(r1) || r0 < 0.0 || r1 < 0.0 || (r0 <= 0.0 && r1 <= 0.0)) return 0;
    if (!(*length > 0.0)) return 0;
    *radius_start = r0;
    *radius_end = r1;
    return 1;
}

int32_t work_place_cut_piece(double start, double length, double radius, int32_t piece_index)
{
    WorkModel* work = grid_views[2].work;
    if (work == nullptr || work->nx == 0 || grid_views[2].counts == nullptr) return 0;
    if (!is_finite(start) || !is_finite(length) || !(length > 0.0) || !is_finite(radius) || !(radius >= 0.0)) return 0;
    const double p = work->pitch;
    if (!(p > 0.0) || !is_finite(p)) return 0;
    const double* tip = cut_tool_tip;
    const double* axis = cut_tool_axis;
    double point[3];
    for (int k = 0; k < 3; ++k) point[k] = tip[k] + axis[k] * start;
    if (!is_finite(point[0]) || !is_finite(point[1]) || !is_finite(point[2])) return 0;
    const int32_t counts[3] = {work->nx, work->ny, work->nz};
    int32_t lo[3];
    int32_t hi[3];
    for (int k = 0; k < 3; ++k) {
        const double c = point[k] - work->origin[k];
        const double a = axis[k];
        if (a == 0.0) {
            lo[k] = work_cut_index_from(std::ceil((c - radius) / p));
            hi[k] = work_cut_index_from(std::trunc((c + radius) / p));
        } else if (a > 0.0) {
            lo[k] = work_cut_index_from(std::ceil((c - radius) / p));
            hi[k] = work_cut_index_from(std::trunc((length * a + c + radius) / p));
        } else {
            lo[k] = work_cut_index_from(std::ceil((length * a + c - radius) / p));
            hi[k] = work_cut_index_from(std::trunc((c + radius) / p));
        }
        if (lo[k] >= counts[k] || hi[k] < 0) return 0;
    }
    std::memcpy(cut_tool_points[0], point, sizeof point);
    cut_tool_plane.piece_length = length;
    for (GridView& v : grid_views) {
        v.view_tip[0] = point[v.axis_a];
        v.view_tip[1] = point[v.axis_b];
        v.view_tip[2] = point[v.axis_line];
        v.piece_index = piece_index;
        v.step_grid_volume = 0.0;
        v.removed_end_count = 0;
        v.step_longest_removed = 0.0;
        v.range_a_lo = work_cut_clamp_index(lo[v.axis_a], v.last_a);
        v.range_a_hi = work_cut_clamp_index(hi[v.axis_a], v.last_a);
        v.range_b_lo = work_cut_clamp_index(lo[v.axis_b], v.last_b);
        v.range_b_hi = work_cut_clamp_index(hi[v.axis_b], v.last_b);
    }
    return 1;
}

int32_t work_cut_grid_tool_piece(GridView* view)
{
    if (view == nullptr) return 0;
    return cut_piece_cells(*view, PieceKind::TOOL);
}

int32_t work_cut_grid_holder_ring(GridView* view)
{
    if (view == nullptr) return 0;
    return cut_piece_cells(*view, PieceKind::HOLDER);
}

void work_cut_step_secondary_checks()
{
    WorkModel* work = grid_views[2].work;
    if (work == nullptr || work->nx == 0 || grid_views[2].counts == nullptr) return;
    if (!step_axis_usable()) return;
    const int32_t kind = length_kind();
    const int32_t mode = holder_check_mode;
    if ((mode > 0 && kind > 1) || kind > 10) {
        if (mode == 1 && kind < 10) {
            search_neck_length();
            search_taper_length();
        } else {
            cut_necks();
        }
    }
    if (mode > 0 && current_holder.defined) {
        if (mode == 1)
            search_holder_length();
        else
            cut_holder();
    }
}

void work_cut_checks_reset()
{
    piece_end_attributes[0] = piece_end_attributes[1] = 0;
}
