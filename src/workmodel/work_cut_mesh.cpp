// The cut of an IMPORT tool given as a triangle mesh (tool-dexel lists subtracted from the work).
#include "run/core_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "workmodel/work_internal.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "definitions/triangle_geometry.h"
#include "platform/shell_values.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"
#include "workmodel/work_cut_mesh.h"

ToolDexelLists tool_dexel_lists = {};

namespace {

// Scratch copy of a long cell and the removed pieces of one subtraction.
double mesh_positions[DEXEL_CELL_MAX + 2];
uint8_t mesh_attributes[DEXEL_CELL_MAX + 2];
int32_t mesh_values[DEXEL_CELL_MAX + 2];
double mesh_removed[DEXEL_CELL_MAX + 4];

// The arena never grows beyond this many positions (512 MiB).
constexpr int64_t kArenaMax = int64_t{1} << 26;
// Smallest arena and smallest long-list block.
constexpr int64_t kArenaMin = 4096;

bool is_finite(double v)
{
    return std::isfinite(v);
}

// Offset and size of a long list's block, kept in the first two inline slots.
void read_block(const double* cell_positions, int64_t* offset, int64_t* size)
{
    std::memcpy(offset, cell_positions, sizeof *offset);
    std::memcpy(size, cell_positions + 1, sizeof *size);
}

void write_block(double* cell_positions, int64_t offset, int64_t size)
{
    std::memcpy(cell_positions, &offset, sizeof offset);
    std::memcpy(cell_positions + 1, &size, sizeof size);
}

// Reserves n positions at the end of the arena; returns their offset or -1.
int64_t arena_take(int64_t n)
{
    ToolDexelLists& t = tool_dexel_lists;
    if (n <= 0 || t.arena_used > kArenaMax - n) return -1;
    if (t.arena_used + n > t.arena_capacity) {
        int64_t capacity = std::max<int64_t>(kArenaMin, t.arena_capacity);
        while (capacity < t.arena_used + n) capacity *= 2;
        if (capacity > kArenaMax) capacity = kArenaMax;
        double* grown = work_alloc_array<double>(capacity);
        if (grown == nullptr) return -1;
        if (t.arena != nullptr) {
            if (t.arena_used > 0) std::memcpy(grown, t.arena, static_cast<size_t>(t.arena_used) * sizeof(double));
            work_free_array(t.arena);
        }
        t.arena = grown;
        t.arena_capacity = capacity;
    }
    const int64_t offset = t.arena_used;
    t.arena_used += n;
    return offset;
}

double* cell_slots(ToolDexelGrid& g, int64_t cell)
{
    return g.positions + cell * g.inline_capacity;
}

void touch(ToolDexelGrid& g, int32_t a_lo, int32_t a_hi, int32_t b_lo, int32_t b_hi)
{
    if (g.touched_a_lo > g.touched_a_hi) {
        g.touched_a_lo = a_lo;
        g.touched_a_hi = a_hi;
        g.touched_b_lo = b_lo;
        g.touched_b_hi = b_hi;
        return;
    }
    g.touched_a_lo = std::min(g.touched_a_lo, a_lo);
    g.touched_a_hi = std::max(g.touched_a_hi, a_hi);
    g.touched_b_lo = std::min(g.touched_b_lo, b_lo);
    g.touched_b_hi = std::max(g.touched_b_hi, b_hi);
}

void untouch(ToolDexelGrid& g)
{
    g.touched_a_lo = 0;
    g.touched_a_hi = -1;
    g.touched_b_lo = 0;
    g.touched_b_hi = -1;
}

// Empties the touched lists of one grid.
void clear_touched(ToolDexelGrid& g)
{
    if (g.counts == nullptr) return;
    for (int32_t j = g.touched_b_lo; j <= g.touched_b_hi; ++j) {
        int32_t* row = g.counts + static_cast<int64_t>(j) * g.count_a;
        std::fill(row + g.touched_a_lo, row + g.touched_a_hi + 1, 0);
    }
    untouch(g);
}

// Node range of [lo, hi] along one work axis; false when it holds no node.
bool node_range(double lo, double hi, const double* coords, int32_t count, double origin, double pitch,
                int32_t* first, int32_t* last)
{
    if (count <= 0) return false;
    if (hi < coords[0] || lo > coords[count - 1]) return false;
    const double a = std::ceil((lo - origin) / pitch);
    const double b = std::trunc((hi - origin) / pitch);
    const int32_t f = a < 0.0 ? 0 : (a > count - 1 ? count - 1 : static_cast<int32_t>(a));
    const int32_t l = b > count - 1 ? count - 1 : (b < 0.0 ? -1 : static_cast<int32_t>(b));
    if (l < f) return false;
    *first = f;
    *last = l;
    return true;
}

// Where the point (pa, pb) lies against the triangle projected onto the cross axes la, lb: 0
// outside, 1-3 on that vertex, 4-6 on the edge V1V2, V2V3, V3V1, 7 inside. Watertight: a point on
// an edge or vertex shared by triangles that cover its surroundings belongs to exactly one of them.
// Each edge's side is computed with its end points in one fixed order, so both triangles of an
// edge get the same value with opposite signs; a point exactly on an edge belongs to the triangle
// that has the edge on its top or left (counter-clockwise order).
int mesh_point_in_triangle(const double vertices[9], int la, int lb, double pa, double pb)
{
    double x[3] = {vertices[la], vertices[3 + la], vertices[6 + la]};
    double y[3] = {vertices[lb], vertices[3 + lb], vertices[6 + lb]};
    int order[3] = {0, 1, 2};
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (!(area != 0.0) || !std::isfinite(area)) return 0;  // seen edge-on from the line
    if (area < 0.0) {
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
        std::swap(order[1], order[2]);
    }
    int on_edge = -1;
    for (int e = 0; e < 3; ++e) {
        const int f = (e + 1) % 3;
        // Edge e -> f of the counter-clockwise triangle.
        const bool forward = x[e] < x[f] || (x[e] == x[f] && y[e] < y[f]);
        const double ux = forward ? x[e] : x[f];
        const double uy = forward ? y[e] : y[f];
        const double vx = forward ? x[f] : x[e];
        const double vy = forward ? y[f] : y[e];
        double side = (vx - ux) * (pb - uy) - (vy - uy) * (pa - ux);
        if (!forward) side = -side;
        if (side < 0.0) return 0;
        if (side == 0.0) {
            const double dx = x[f] - x[e];
            const double dy = y[f] - y[e];
            const bool top_left = dy < 0.0 || (dy == 0.0 && dx < 0.0);
            if (!top_left) return 0;
            on_edge = order[e] + order[f];  // 1: V1V2, 3: V2V3, 2: V3V1
        }
    }
    for (int k = 0; k < 3; ++k)
        if (x[k] == pa && y[k] == pb) return order[k] + 1;
    if (on_edge == 1) return 4;
    if (on_edge == 3) return 5;
    if (on_edge == 2) return 6;
    return 7;
}

// The line coordinate of the point (pa, pb) on the projected edge from vertex i to vertex j,
// interpolated from the edge's end points in one fixed order, so that every triangle sharing the
// edge gives the same value.
double edge_crossing(const double vertices[9], int i, int j, int la, int lb, int ll, double pa, double pb)
{
    const double* u = vertices + 3 * i;
    const double* v = vertices + 3 * j;
    if (v[la] < u[la] || (v[la] == u[la] && v[lb] < u[lb])) std::swap(u, v);
    const double da = v[la] - u[la];
    const double db = v[lb] - u[lb];
    const double s = std::fabs(da) >= std::fabs(db) ? (pa - u[la]) / da : (pb - u[lb]) / db;
    return u[ll] + s * (v[ll] - u[ll]);
}

// Lists allocated for this work's sizes and capacities.
bool lists_fit(const WorkModel& work)
{
    const ToolDexelLists& t = tool_dexel_lists;
    if (t.nx != work.nx || t.ny != work.ny || t.nz != work.nz) return false;
    const int32_t caps[3] = {work.capacity_x, work.capacity_y, work.capacity_z};
    for (int k = 0; k < 3; ++k)
        if (t.grids[k].counts == nullptr || t.grids[k].inline_capacity != caps[k]) return false;
    return true;
}

// Places one mesh vertex (tool coordinates) at the machine position in work coordinates.
void place_vertex(const WorkModel& work, const double in[3], double out[3])
{
    double p[3];
    rotate_xy_degrees_hook(in, p);
    p[2] -= tool_gauge_length;
    if (rotary_type == ROTARY_HEAD)
        place_point_turned_by_axis2_hook(machine_position, p, out);
    else if (rotary_type == ROTARY_TABLE)
        place_point_turned_by_table_axis1_hook(machine_position, p, out);
    else
        place_point_turned_by_axis1_hook(machine_position, p, out);
    apply_model_placement_hook(work.transformed == 1 ? 1 : 0, work.inverse_offset, work.inverse_rotation, out);
}

}  // namespace

int32_t work_alloc_tool_dexels(const WorkModel& work)
{
    work_free_tool_dexels();
    if (work.nx <= 0 || work.ny <= 0 || work.nz <= 0) return TOOL_DEXEL_NO_WORK;
    ToolDexelLists& t = tool_dexel_lists;
    // X lines over YZ, Y lines over ZX, Z lines over XY, as the work's grids.
    const int32_t sizes[3][2] = {{work.ny, work.nz}, {work.nz, work.nx}, {work.nx, work.ny}};
    const int32_t caps[3] = {work.capacity_x, work.capacity_y, work.capacity_z};
    for (int k = 0; k < 3; ++k) {
        ToolDexelGrid& g = t.grids[k];
        g.count_a = sizes[k][0];
        g.count_b = sizes[k][1];
        g.cells = static_cast<int64_t>(g.count_a) * g.count_b;
        g.inline_capacity = caps[k];
        untouch(g);
        if (g.inline_capacity < 2) {
            work_free_tool_dexels();
            return TOOL_DEXEL_NO_MEMORY;
        }
        g.counts = work_alloc_array<int32_t>(g.cells);
        g.positions = work_alloc_array<double>(g.cells * g.inline_capacity);
        if (g.counts == nullptr || g.positions == nullptr) {
            work_free_tool_dexels();
            return TOOL_DEXEL_NO_MEMORY;
        }
        std::memset(g.counts, 0, static_cast<size_t>(g.cells) * sizeof(int32_t));
    }
    t.nx = work.nx;
    t.ny = work.ny;
    t.nz = work.nz;
    return TOOL_DEXEL_OK;
}

void work_free_tool_dexels()
{
    ToolDexelLists& t = tool_dexel_lists;
    for (ToolDexelGrid& g : t.grids) {
        work_free_array(g.counts);
        work_free_array(g.positions);
        g = ToolDexelGrid{};
        untouch(g);
    }
    work_free_array(t.arena);
    t.arena_capacity = 0;
    t.arena_used = 0;
    t.nx = t.ny = t.nz = 0;
}

void work_clear_tool_dexels()
{
    ToolDexelLists& t = tool_dexel_lists;
    for (ToolDexelGrid& g : t.grids) {
        if (g.counts != nullptr) std::memset(g.counts, 0, static_cast<size_t>(g.cells) * sizeof(int32_t));
        untouch(g);
    }
    t.arena_used = 0;
}

int32_t work_append_hit(int32_t inline_capacity, int32_t* count, double* cell_positions, double value)
{
    const int32_t n = *count;
    if (n < 0) return 0;
    if (!is_finite(value) || inline_capacity < 2) {
        *count = TOOL_DEXEL_OVERFLOW;
        return 0;
    }
    if (n < inline_capacity) {
        cell_positions[n] = value;
        *count = n + 1;
        return 1;
    }
    if (n >= DEXEL_CELL_MAX) {
        *count = TOOL_DEXEL_OVERFLOW;
        return 0;
    }
    ToolDexelLists& t = tool_dexel_lists;
    int64_t offset = 0;
    int64_t size = 0;
    if (n == inline_capacity) {
        // The inline values move to a block of twice their room.
        size = std::min<int64_t>(2 * static_cast<int64_t>(inline_capacity), DEXEL_CELL_MAX);
        offset = arena_take(size);
        if (offset < 0) {
            *count = TOOL_DEXEL_OVERFLOW;
            return 0;
        }
        std::memcpy(t.arena + offset, cell_positions, static_cast<size_t>(n) * sizeof(double));
        write_block(cell_positions, offset, size);
    } else {
        read_block(cell_positions, &offset, &size);
        if (n >= size) {
            const int64_t grown = std::min<int64_t>(2 * size, DEXEL_CELL_MAX);
            const int64_t moved = arena_take(grown);
            if (moved < 0) {
                *count = TOOL_DEXEL_OVERFLOW;
                return 0;
            }
            std::memmove(t.arena + moved, t.arena + offset, static_cast<size_t>(n) * sizeof(double));
            offset = moved;
            size = grown;
            write_block(cell_positions, offset, size);
        }
    }
    t.arena[offset + n] = value;
    *count = n + 1;
    return 1;
}

double* work_tool_dexel_list(ToolDexelGrid& g, int64_t cell)
{
    if (g.counts == nullptr || cell < 0 || cell >= g.cells) return nullptr;
    const int32_t n = g.counts[cell];
    if (n <= 0) return nullptr;
    double* slots = cell_slots(g, cell);
    if (n <= g.inline_capacity) return slots;
    int64_t offset = 0;
    int64_t size = 0;
    read_block(slots, &offset, &size);
    return tool_dexel_lists.arena + offset;
}

void work_rasterise_mesh_triangle(const double vertices[9], const double plane[4], const GridView& view,
                                  ToolDexelGrid& grid, int32_t a_lo, int32_t a_hi, int32_t b_lo, int32_t b_hi)
{
    const int32_t la = view.axis_a;
    const int32_t lb = view.axis_b;
    const int32_t ll = view.axis_line;
    const double n_line = plane[ll];
    // A triangle parallel to the lines crosses none of them. Only an exact zero counts: this
    // component is the triangle's area seen along the lines (the same products as the area test of
    // the point classification), and a nearly parallel triangle still covers a thin strip that its
    // neighbours leave to it; dropping it would leave the lines in that strip one crossing short.
    if (!(n_line != 0.0)) return;
    const double na = plane[la];
    const double nb = plane[lb];
    const double d = plane[3];
    if (!is_finite(na) || !is_finite(nb) || !is_finite(d) || !is_finite(n_line)) return;
    // A crossing lies within the triangle's extent along the line; rounding on steep triangles may
    // not move it beyond.
    const double t_min = std::min({vertices[ll], vertices[3 + ll], vertices[6 + ll]});
    const double t_max = std::max({vertices[ll], vertices[3 + ll], vertices[6 + ll]});
    bool touched = false;
    for (int32_t j = b_lo; j <= b_hi; ++j) {
        const double xb = view.coords_b[j];
        const int64_t row = static_cast<int64_t>(j) * view.count_a;
        for (int32_t i = a_lo; i <= a_hi; ++i) {
            const int64_t cell = row + i;
            if (view.counts[cell] <= 1) continue;  // lines that hold material only
            const double xa = view.coords_a[i];
            double t = -(na * xa + nb * xb + d) / n_line;
            const int where = mesh_point_in_triangle(vertices, la, lb, xa, xb);
            if (where == 0) continue;
            if (where >= 1 && where <= 3)
                t = vertices[(where - 1) * 3 + ll];
            else if (where >= 4 && where <= 6)
                t = edge_crossing(vertices, where - 4, (where - 3) % 3, la, lb, ll, xa, xb);
            if (t < t_min) t = t_min;
            if (t > t_max) t = t_max;
            work_append_hit(grid.inline_capacity, &grid.counts[cell], cell_slots(grid, cell), t);
            touched = true;
        }
    }
    if (touched) touch(grid, a_lo, a_hi, b_lo, b_hi);
}

void work_sort_points(int32_t count, double* list)
{
    if (count < 2) return;
    if (count <= 16) {
        // Selection sort: each pass swaps the first smallest value of the rest into place.
        for (int32_t i = 0; i + 1 < count; ++i) {
            int32_t m = i;
            for (int32_t k = i + 1; k < count; ++k)
                if (list[k] < list[m]) m = k;
            if (m != i) std::swap(list[i], list[m]);
        }
        return;
    }
    std::sort(list, list + count);
}

void work_drop_duplicate_points(int32_t* count, double* list)
{
    const int32_t n = *count;
    if (n <= 0) return;
    int32_t kept = 1;
    for (int32_t k = 1; k < n; ++k) {
        if (list[k] != list[kept - 1]) list[kept++] = list[k];
    }
    *count = kept < 2 ? 0 : kept;
}

void work_clean_tool_dexels(const GridView& view, ToolDexelGrid& grid)
{
    if (grid.counts == nullptr || view.counts == nullptr) return;
    const int32_t cap = grid.inline_capacity;
    for (int32_t j = grid.touched_b_lo; j <= grid.touched_b_hi; ++j) {
        const int64_t row = static_cast<int64_t>(j) * grid.count_a;
        for (int32_t i = grid.touched_a_lo; i <= grid.touched_a_hi; ++i) {
            const int64_t cell = row + i;
            int32_t n = grid.counts[cell];
            if (n < 2) continue;  // empty, overflowed, or a single crossing that is never used
            const int32_t wn = view.counts[cell];
            if (wn <= 0 || wn > DEXEL_CELL_MAX) {
                grid.counts[cell] = 0;
                continue;
            }
            const double* wp = work_cell_positions(view.positions, view.counts, cell, view.inline_capacity);
            const double w0 = wp[0];
            const double w1 = wp[wn - 1];
            double* list = work_tool_dexel_list(grid, cell);
            if (n == 2) {
                if (list[1] < list[0]) std::swap(list[0], list[1]);
                if (list[1] < w0 || list[0] > w1 || list[0] == list[1]) grid.counts[cell] = 0;
                continue;
            }
            work_sort_points(n, list);
            if (list[n - 1] < w0 || list[0] > w1) {
                grid.counts[cell] = 0;
                continue;
            }
            int32_t first = 0;
            if (list[0] == list[1]) first = 1;
            if (n - first >= 2 && list[n - 1] == list[n - 2]) --n;
            n -= first;
            double* values = list + first;
            if (n >= 2 && (n & 1)) work_drop_duplicate_points(&n, values);
            if (n < 2) {
                grid.counts[cell] = 0;
                continue;
            }
            double* slots = cell_slots(grid, cell);
            if (n <= cap) {
                // Back into the inline slots (the arena block is given up until the clear).
                std::memmove(slots, values, static_cast<size_t>(n) * sizeof(double));
            } else if (first > 0) {
                std::memmove(list, values, static_cast<size_t>(n) * sizeof(double));
            }
            grid.counts[cell] = n;
        }
    }
}

void work_subtract_tool_dexels(GridView* view, ToolDexelGrid& grid)
{
    if (view == nullptr || view->counts == nullptr || grid.counts == nullptr) return;
    GridView& v = *view;
    const int32_t cap = v.inline_capacity;
    const double p2 = v.pitch * v.pitch;
    const double layer_origin = v.coords_line[0];
    for (int32_t j = grid.touched_b_lo; j <= grid.touched_b_hi; ++j) {
        const double row_area = (j == 0 || j == v.last_b) ? 0.5 * p2 : p2;
        const int64_t row = static_cast<int64_t>(j) * v.count_a;
        for (int32_t i = grid.touched_a_lo; i <= grid.touched_a_hi; ++i) {
            const int64_t cell = row + i;
            int32_t tn = grid.counts[cell];
            if (tn < 2) continue;
            const int32_t wn = v.counts[cell];
            if (wn <= 0 || wn > DEXEL_CELL_MAX) continue;
            const double* list = work_tool_dexel_list(grid, cell);
            // Three crossings: the interval from the first to the last.
            double three[2];
            if (tn == 3) {
                three[0] = list[0];
                three[1] = list[2];
                list = three;
                tn = 2;
            }
            const double area = (i == 0 || i == v.last_a) ? 0.5 * row_area : row_area;
            bool in_scratch = false;
            bool dirty = false;
            int32_t scount = 0;
            for (int32_t k = 0; k + 1 < tn; k += 2) {
                const int32_t count = in_scratch ? scount : v.counts[cell];
                if (count <= 0) break;
                const double lo = list[k];
                const double hi = list[k + 1];
                const double* pos =
                    in_scratch ? mesh_positions : work_cell_positions(v.positions, v.counts, cell, cap);
                if (pos[0] > hi) continue;
                if (lo > pos[count - 1]) break;
                int32_t removed = 0;
                bool done = false;
                if (!in_scratch && count <= cap) {
                    const int64_t base = cell * cap;
                    const int32_t r = work_cut_interval_recorded(
                        v.positions + base, v.attributes + base, v.values + base, v.counts[cell], v.pitch,
                        layer_origin, area, v.step_grid_volume, mesh_removed, removed, lo, hi, cut_end_attributes,
                        cut_end_values, cap);
                    done = r != WORK_CELL_NO_ROOM;
                }
                if (!done) {
                    if (!in_scratch) {
                        if (work_load_cell(cell, cap, v.counts, v.positions, v.attributes, v.values, mesh_positions,
                                           mesh_attributes, mesh_values, scount) != 1)
                            break;
                        in_scratch = true;
                    }
                    removed = 0;
                    work_cut_interval_recorded(mesh_positions, mesh_attributes, mesh_values, scount, v.pitch,
                                               layer_origin, area, v.step_grid_volume, mesh_removed, removed, lo, hi,
                                               cut_end_attributes, cut_end_values, DEXEL_CELL_MAX);
                    if (removed > 0) dirty = true;
                }
                if (removed > 0) {
                    v.removed_end_count += removed;
                    work_mark_view_cell(v, i, j, mesh_removed, removed);
                }
            }
            if (in_scratch && dirty) {
                // On a failed allocation the cell keeps its entries; nothing else can be done here.
                work_store_cell(cell, cap, v.counts, v.positions, v.attributes, v.values, mesh_positions,
                                mesh_attributes, mesh_values, scount);
            }
        }
    }
}

void work_cut_with_mesh_tool()
{
    if (tool_mesh_triangle_count <= 0 || import_tool_triangles == nullptr) return;
    if (work_defined == 0 || work_ignored > 0) return;
    WorkModel* work = grid_views[2].work;
    if (work == nullptr || work->nx == 0 || grid_views[0].counts == nullptr || grid_views[1].counts == nullptr ||
        grid_views[2].counts == nullptr)
        return;
    if (!(work->pitch > 0.0) || !is_finite(work->pitch)) return;
    for (int k = 0; k < 3; ++k)
        if (!is_finite(machine_position[k])) return;
    if (!is_finite(tool_gauge_length) || !is_finite(spindle_angle)) return;
    // The callers reallocate the lists when the work's grids change; lists of other sizes would be
    // indexed out of their bounds, so they are made to fit here.
    if (!lists_fit(*work) && work_alloc_tool_dexels(*work) != TOOL_DEXEL_OK) return;

    ToolDexelLists& t = tool_dexel_lists;
    const int32_t counts[3] = {work->nx, work->ny, work->nz};
    const double* coords[3] = {work->coords_x, work->coords_y, work->coords_z};
    for (int32_t n = 0; n < tool_mesh_triangle_count; ++n) {
        const double* tri = import_tool_triangles[n].v;
        double vertices[9];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            place_vertex(*work, tri + 3 + 3 * k, vertices + 3 * k);
            ok = is_finite(vertices[3 * k]) && is_finite(vertices[3 * k + 1]) && is_finite(vertices[3 * k + 2]);
        }
        if (!ok) continue;
        double lo[3];
        double hi[3];
        intf_triangle_bounds(vertices, lo, hi);
        int32_t first[3] = {0, 0, 0};
        int32_t last[3] = {-1, -1, -1};
        bool has[3];
        for (int k = 0; k < 3; ++k)
            has[k] = node_range(lo[k], hi[k], coords[k], counts[k], work->origin[k], work->pitch, &first[k], &last[k]);
        double plane[4] = {0.0, 0.0, 0.0, 0.0};
        bool plane_made = false;
        for (int g = 0; g < 3; ++g) {
            const GridView& v = grid_views[g];
            if (!has[v.axis_a] || !has[v.axis_b]) continue;
            if (!plane_made) {
                intf_triangle_plane(vertices, plane);
                plane_made = true;
                // A triangle without area has no plane.
                if (!is_finite(plane[0]) || !is_finite(plane[1]) || !is_finite(plane[2]) || !is_finite(plane[3])) break;
            }
            work_rasterise_mesh_triangle(vertices, plane, v, t.grids[g], first[v.axis_a], last[v.axis_a],
                                         first[v.axis_b], last[v.axis_b]);
        }
    }
    for (int g = 0; g < 3; ++g) work_clean_tool_dexels(grid_views[g], t.grids[g]);
    for (int g = 0; g < 3; ++g) work_subtract_tool_dexels(&grid_views[g], t.grids[g]);
    for (ToolDexelGrid& g : t.grids) clear_touched(g);
    t.arena_used = 0;
}

void work_cut_mesh_tool()
{
    work_cut_with_mesh_tool();
}

void work_prepare_mesh_tool_lists()
{
    const WorkModel& work = work_models[current_work_index];
    if (tool_mesh_triangle_count > 0 && tool_dexel_lists.nx == 0 && work_defined && work.nx > 0)
        work_alloc_tool_dexels(work);
}
