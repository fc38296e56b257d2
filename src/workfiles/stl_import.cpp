// STL import into the dexel grids (see stl_import.h): transforms, point-in-triangle tests, the
// crossing import, the height import with its smoothing, the extent of a new work and the STL
// branch of the work-file read.
// UI thread only, inside a load. Allocates the line buffer and the collected crossings of the long
// lines of one crossing import, the work and the heap arrays of long lines.
#include "workfiles/stl_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "workfiles/workfile_internal.h"
#include "definitions/import_transform.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "machine/kinematics.h"
#include "run/long_edit_guard.h"
#include "run/progress.h"
#include "run/status_display.h"
#include "workfiles/work_offset.h"
#include "workfiles/workfile.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

using namespace workfile_detail;

// Set by stl_setup_import_placement, reset by stl_clear_import_placement and read by
// crossing_facet and stl_place_vertex. The extent scan and the height import do not look at it;
// they use only scale and mirror.
ImportPlacement import_placement_state;

namespace {

// Maxima start at minus this and minima at plus this, so a scan that meets no usable facet leaves
// min above max, which read_stl tests for.
constexpr double IMPORT_EXTENT_START = 9999999.0;
constexpr double CROSSING_EXTENT_START = 999999999.9;
// Heights computed further than this outside a triangle's range along w are taken as failed.
constexpr double HEIGHT_SLACK = 5.0;

bool finite_values(const double* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

// The three vertices of a facet with the scale and mirror applied when asked; false when one of
// them is not a finite number (before or after).
bool facet_vertices(const double facet[12], bool scale_mirror, double p[9])
{
    // A facet is twelve doubles: the normal in 0 to 2, then the three vertices as x, y, z from 3
    // on.
    std::memcpy(p, facet + 3, 9 * sizeof(double));
    if (!finite_values(p, 9)) return false;
    if (!scale_mirror) return true;
    for (int k = 0; k < 3; ++k) stl_apply_scale_mirror(p + 3 * k);
    return finite_values(p, 9);
}

double clamp(double x, double lo, double hi)
{
    // A NaN fails both comparisons and comes back as NaN, so callers must test for it themselves.
    return x < lo ? lo : (x > hi ? hi : x);
}

// Angle from unit vector p to q, signed by their 2-D cross product.
double signed_angle(const double p[2], const double q[2])
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN; hence the clamp.
    const double angle = std::acos(clamp(p[0] * q[0] + p[1] * q[1], -1.0, 1.0));
    return p[0] * q[1] - p[1] * q[0] < 0.0 ? -angle : angle;
}

// Adds the signed angles under which the point sees the three edges. From inside, all three have
// one sign and add up to a full turn, about 6.283 either way; from outside they cancel to about 0.
// Callers therefore compare the absolute value with 6.0.
double angle_sum(const double unit[3][2])
{
    return signed_angle(unit[0], unit[1]) + signed_angle(unit[1], unit[2]) + signed_angle(unit[2], unit[0]);
}

// First line index at or above lo (ceil), kept within 0 ... last.
int32_t first_line_from(double lo, double origin, double pitch, int32_t last)
{
    const double t = std::ceil((lo - origin) / pitch);
    if (!(t > 0.0)) return 0;
    return t >= double(last) ? last : int32_t(t);
}

// A triangle's bounding box and the grid lines of one direction that its (u, v) bounds reach.
struct TriangleSpan {
    double lo[3], hi[3];
    int32_t iu0, iu1, iv0, iv1;
};

TriangleSpan triangle_span(const double* p, int32_t u, int32_t v, const double* origin, double pitch, int32_t last_u,
                           int32_t last_v)
{
    TriangleSpan t{};
    for (int k = 0; k < 3; ++k) {
        t.lo[k] = std::min({p[k], p[3 + k], p[6 + k]});
        t.hi[k] = std::max({p[k], p[3 + k], p[6 + k]});
    }
    t.iu0 = first_line_from(t.lo[u], origin[u], pitch, last_u);
    t.iu1 = first_line_from(t.hi[u], origin[u], pitch, last_u);
    t.iv0 = first_line_from(t.lo[v], origin[v], pitch, last_v);
    t.iv1 = first_line_from(t.hi[v], origin[v], pitch, last_v);
    return t;
}

// The crossings of one line beyond its inline slots, in the order they were found.
struct LongLine {
    // The three vectors run in parallel: entry i of each belongs to the same crossing, so they
    // must grow together.
    std::vector<double> positions;
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
};

// Grid lines crossing the mesh: the state of one stl_import_dexel_columns call.
struct CrossingJob {
    // The pointers refer to the caller's arrays; the job owns only its vectors and the map. u and
    // v are the plane axes, w is the axis the lines run along, and the extents are updated at
    // index w only.
    int32_t u, v, w;
    const double* origin;
    double* extent_max;
    double* extent_min;
    double pitch;
    int32_t cells_u, last_u, last_v, capacity;
    int32_t* counts;
    double* positions;
    uint8_t* attributes;
    int32_t* values;
    bool scale_mirror;
    // Scratch copy of one cell, sized to DEXEL_CELL_MAX before the scan, so store_crossing can
    // write at index n as long as n stays below that limit.
    std::vector<double> line_positions;
    std::vector<uint8_t> line_attributes;
    std::vector<int32_t> line_values;
    // Stays 1 while all goes well; otherwise it keeps the code of the store that failed, which the
    // caller reads before the scan's own result.
    int32_t failure = 1;
    // Lines whose crossings outgrow their inline slots collect them here and are stored once,
    // after the whole mesh has been read (a line crossed a hundred times is then not copied and
    // reallocated a hundred times).
    std::unordered_map<int64_t, size_t> long_line_of_cell;
    // The map holds indices into this vector, not pointers, because the vector may move its
    // elements when it grows.
    std::vector<LongLine> long_lines;
};

void too_many_crossings_message()
{
    plat_show_message(PLAT_MESSAGE_ERROR, "Data error", "データエラー",
                      "A grid line crosses the STL mesh more than 10,000 times; the mesh cannot be imported. "
                      "Try a larger pitch or check the mesh for stacked copies of its faces.",
                      "1本の格子線がSTLメッシュと10,000回を超えて交差するため、読み込めません。"
                      "ピッチを大きくするか、面が重なっていないか確認して下さい。");
}

// Stores the collected crossings of every long line into its cell, in the order they were found.
int32_t store_long_lines(CrossingJob& job)
{
    // The map's order is arbitrary, which does no harm: each cell appears once and is written
    // independently of the others.
    for (const auto& [cell, index] : job.long_line_of_cell) {
        const LongLine& line = job.long_lines[index];
        const int32_t rc =
            work_store_cell(cell, job.capacity, job.counts, job.positions, job.attributes, job.values,
                            line.positions.data(), line.attributes.data(), line.values.data(),
                            int32_t(line.positions.size()));
        if (rc != 1) return rc;
    }
    return 1;
}

// Appends one crossing to a line. A line already collected aside grows there; any other is loaded,
// extended by one entry and then either stored back or moved aside. Returns 1, or the code that
// ends the import.
int32_t store_crossing(CrossingJob& job, int64_t cell, double h, uint8_t flag)
{
    // This lookup has to come first: the cell of a long line still holds its old inline entries
    // and count, so loading it would miss everything collected since.
    const auto found = job.long_line_of_cell.find(cell);
    if (found != job.long_line_of_cell.end()) {
        LongLine& line = job.long_lines[found->second];
        if (line.positions.size() >= size_t(DEXEL_CELL_MAX)) {
            too_many_crossings_message();
            return STL_IMPORT_TOO_MANY_CROSSINGS;
        }
        line.positions.push_back(h);
        line.attributes.push_back(flag);
        line.values.push_back(0);
    } else {
        int32_t n = 0;
        int32_t rc = work_load_cell(cell, job.capacity, job.counts, job.positions, job.attributes, job.values,
                                    job.line_positions.data(), job.line_attributes.data(), job.line_values.data(),
                                    n);
        // A full line is refused before the new entry is written, since index n would be past the
        // end of the scratch buffers.
        if (rc == 1 && n >= DEXEL_CELL_MAX) rc = STL_IMPORT_TOO_MANY_CROSSINGS;
        if (rc == STL_IMPORT_TOO_MANY_CROSSINGS || rc == WORK_CELL_TOO_LONG) {
            too_many_crossings_message();
            return STL_IMPORT_TOO_MANY_CROSSINGS;
        }
        if (rc != 1) return rc;
        job.line_positions[size_t(n)] = h;
        job.line_attributes[size_t(n)] = flag;
        job.line_values[size_t(n)] = 0;
        // With a capacity of 4, the fourth crossing (n = 3) is still stored inline, while the
        // fifth (n = 4) moves all five aside.
        if (n + 1 <= job.capacity) {
            rc = work_store_cell(cell, job.capacity, job.counts, job.positions, job.attributes, job.values,
                                 job.line_positions.data(), job.line_attributes.data(), job.line_values.data(),
                                 n + 1);
            if (rc != 1) return rc;
        } else {
            // The line leaves its inline slots: from now on its crossings are collected aside; the
            // cell keeps its inline entries until store_long_lines.
            LongLine line;
            line.positions.assign(job.line_positions.begin(), job.line_positions.begin() + n + 1);
            line.attributes.assign(job.line_attributes.begin(), job.line_attributes.begin() + n + 1);
            line.values.assign(job.line_values.begin(), job.line_values.begin() + n + 1);
            // The size before push_back is the index the new line is about to get, so these two
            // statements must keep their order.
            job.long_line_of_cell.emplace(cell, job.long_lines.size());
            job.long_lines.push_back(std::move(line));
        }
    }
    // Reached only once the crossing has been kept, so the extent never includes one that was
    // refused.
    if (h > job.extent_max[job.w]) job.extent_max[job.w] = h;
    if (h < job.extent_min[job.w]) job.extent_min[job.w] = h;
    return 1;
}

// Callback of stl_scan_facets for one facet: places the vertices, finds the plane, then walks the
// grid lines under the triangle's box and stores one height for each line that hits it. A facet
// that cannot be used is skipped with 0; only a failed store returns another code.
int32_t crossing_facet(void* context, const double facet[12])
{
    CrossingJob& job = *static_cast<CrossingJob*>(context);
    double p[9];
    std::memcpy(p, facet + 3, sizeof p);
    if (!finite_values(p, 9)) return 0;
    const ImportPlacement& placement = import_placement_state;
    // A ready placement takes the vertices into the target work's frame and leaves scale and
    // mirror out altogether. Only without one are scale and mirror applied here.
    if (placement.ready == 1) {
        if (placement.needed == 1)
            for (int k = 0; k < 3; ++k) stl_place_vertex(p + 3 * k);
    } else if (job.scale_mirror) {
        for (int k = 0; k < 3; ++k) stl_apply_scale_mirror(p + 3 * k);
    }
    // Checked again because the transform can overflow finite input.
    if (!finite_values(p, 9)) return 0;
    const int32_t u = job.u, v = job.v, w = job.w;
    // Two vertices on one point of the grid plane: the triangle is seen edge-on.
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        if (p[3 * a + u] == p[3 * b + u] && p[3 * a + v] == p[3 * b + v]) return 0;
    }
    // A triangle lying exactly in a coordinate plane gets an exact unit normal, so its height
    // comes out without rounding: with all z at 5 the normal is (0, 0, 1), c is 5 and every height
    // along Z is 5.
    double n[3] = {0.0, 0.0, 0.0};
    if (p[0] == p[3] && p[0] == p[6]) {
        n[0] = 1.0;
    } else if (p[1] == p[4] && p[1] == p[7]) {
        n[1] = 1.0;
    } else if (p[2] == p[5] && p[2] == p[8]) {
        n[2] = 1.0;
    } else {
        const double e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
        const double e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
        const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
        stl_exact_direction(cross, n);
    }
    // Zero means the triangle runs parallel to the lines and has no single crossing height. It
    // also catches a triangle without area, for which stl_exact_direction leaves the preset zeros
    // in place.
    if (n[w] == 0.0 || !finite_values(n, 3)) return 0;
    // The plane is n·x = c; below it is solved for the w coordinate.
    const double c = n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
    const double* o = job.origin;
    const TriangleSpan span = triangle_span(p, u, v, o, job.pitch, job.last_u, job.last_v);
    const double* lo = span.lo;
    const double* hi = span.hi;
    const int32_t iu0 = span.iu0, iu1 = span.iu1, iv0 = span.iv0, iv1 = span.iv1;
    for (int32_t iv = iv0; iv <= iv1; ++iv) {
        const double lv = o[v] + iv * job.pitch;
        if (lv < lo[v] || lv > hi[v]) continue;
        // A triangle is convex, so its hits in one row are contiguous and the first miss after an
        // interior hit ends the row. Vertex and edge hits do not set this, as the row may touch
        // the border before it gets inside.
        bool entered = false;
        for (int32_t iu = iu0; iu <= iu1; ++iu) {
            const double lu = o[u] + iu * job.pitch;
            double point[3] = {0.0, 0.0, 0.0};
            point[u] = lu;
            point[v] = lv;
            const bool inside = lu >= lo[u] && lu <= hi[u];
            const int32_t kind = inside ? stl_classify_point_in_triangle(p, u, v, point) : 0;
            if (kind == 0) {
                if (entered) break;
                continue;
            }
            double h;
            // Codes 1 to 3 name a vertex, whose own coordinate is taken unchanged, so neighbouring
            // facets sharing it give exactly the same height.
            if (kind <= 3) {
                h = p[3 * (kind - 1) + w];
            } else if (kind <= 6) {
                // Codes 4 to 6 name the edge from vertex e1 to the next one, wrapping round: code
                // 6 is the edge from vertex 2 back to vertex 0.
                const int e1 = kind - 4, e2 = (kind - 3) % 3;
                const double w1 = p[3 * e1 + w], w2 = p[3 * e2 + w];
                if (w1 == w2) {
                    h = w1;
                } else {
                    // Linear interpolation, each end weighted by the distance to the other end.
                    // With heights 0 and 10 at distances 1 and 3 the result is (10·1 + 0·3) / 4 =
                    // 2.5.
                    const double d1 = std::hypot(p[3 * e1 + u] - lu, p[3 * e1 + v] - lv);
                    const double d2 = std::hypot(p[3 * e2 + u] - lu, p[3 * e2 + v] - lv);
                    h = clamp((w2 * d1 + w1 * d2) / (d1 + d2), lo[w], hi[w]);
                }
            } else {
                // The clamp keeps rounding on steep triangles from pushing the height outside the
                // triangle's own range.
                h = clamp((c - n[u] * lu - n[v] * lv) / n[w], lo[w], hi[w]);
                entered = true;
            }
            // Records which sides of the triangle's (u, v) box the line lies on exactly: 1 low u,
            // 2 high u, 4 low v, 8 high v. A line at the low u and high v corner gets 9, one
            // strictly inside the box 0.
            const uint8_t flag = uint8_t((lu == lo[u] ? 1 : 0) | (lu == hi[u] ? 2 : 0) | (lv == lo[v] ? 4 : 0) |
                                         (lv == hi[v] ? 8 : 0));
            // The cell index is formed in 64 bits, because the product of two line counts can
            // exceed 32.
            const int32_t rc = store_crossing(job, int64_t(iv) * job.cells_u + iu, h, flag);
            if (rc != 1) {
                job.failure = rc;
                return rc;
            }
        }
    }
    return 0;
}

// Height map along one axis: the state of one stl_import_height_grid call.
struct HeightJob {
    // With a positive sign the upper end of each cell is raised to the highest surface; otherwise
    // the lower end is brought down to the lowest one.
    int32_t u, v, w, sign;
    const double* origin;
    double* extent_max;
    double* extent_min;
    double pitch;
    int32_t cells_u, last_u, last_v, last_w, capacity;
    double* positions;
    bool scale_mirror;
    // Tells whether the normals read from the file keep their direction under the scaling.
    bool uniform_scale;
};

// Callback of stl_scan_facets for one facet. It uses the file's normal where that is still valid,
// otherwise one computed from the vertices, and writes heights straight into the first two inline
// entries of each cell, which stl_import_height_grid must have prepared.
int32_t height_facet(void* context, const double facet[12])
{
    HeightJob& job = *static_cast<HeightJob*>(context);
    double p[9];
    if (!facet_vertices(facet, job.scale_mirror, p)) return 0;
    double n[3] = {facet[0], facet[1], facet[2]};
    if (!finite_values(n, 3)) n[0] = n[1] = n[2] = 0.0;
    // Uneven scaling tilts the surface, so the file's normal is dropped and computed again below.
    // Even scaling keeps its direction, and a mirror only flips the component of the mirrored
    // axis.
    if (job.scale_mirror) {
        if (!job.uniform_scale) {
            n[0] = n[1] = n[2] = 0.0;
        } else {
            for (int k = 0; k < 3; ++k)
                if (import_mirror_axes[k]) n[k] = -n[k];
        }
    }
    // Also reached when the file stores a zero or non-finite normal. A triangle without area keeps
    // a zero normal and is dropped by the next test.
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) {
        const double e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
        const double e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0.0)
            for (double& x : n) x /= len;
    }
    const int32_t u = job.u, v = job.v, w = job.w;
    // Nearly parallel triangles would divide by almost nothing. The negated form rejects NaN as
    // well.
    if (!(std::fabs(n[w]) >= 1e-8)) return 0;
    const double c = n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
    const double* o = job.origin;
    const TriangleSpan span = triangle_span(p, u, v, o, job.pitch, job.last_u, job.last_v);
    const double* lo = span.lo;
    const double* hi = span.hi;
    const int32_t iu0 = span.iu0, iu1 = span.iu1, iv0 = span.iv0, iv1 = span.iv1;
    const int64_t cap = job.capacity;
    for (int32_t iv = iv0; iv <= iv1; ++iv) {
        const double lv = o[v] + iv * job.pitch;
        bool inside_seen = false;
        for (int32_t iu = iu0; iu <= iu1; ++iu) {
            const double lu = o[u] + iu * job.pitch;
            double point[3] = {0.0, 0.0, 0.0};
            point[u] = lu;
            point[v] = lv;
            const int32_t r = stl_point_in_triangle(p, u, v, point);
            if (r == 0) {
                if (inside_seen) break;
                continue;
            }
            // Only a true interior hit arms the early end of the row; codes 1 and 2 mean close to
            // a vertex or on an edge, where the row may not have entered yet.
            if (r == 3) inside_seen = true;
            double h = (c - n[u] * lu - n[v] * lv) / n[w];
            // For a triangle from 0 to 10, a height of 12 is clamped to 10, while 16 or NaN counts
            // as failed. A failed one becomes the grid's lower end for a positive sign and its
            // upper end otherwise, the value least likely to win the comparison below.
            if (!(h <= hi[w] + HEIGHT_SLACK && h >= lo[w] - HEIGHT_SLACK))
                h = job.sign > 0 ? o[w] : o[w] + job.last_w * job.pitch;
            else
                h = clamp(h, lo[w], hi[w]);
            // Entry 0 is the lower end of the cell's segment and entry 1 the upper end.
            double* cell = job.positions + (int64_t(iv) * job.cells_u + iu) * cap;
            if (job.sign > 0) {
                if (h > cell[1]) {
                    cell[1] = h;
                    if (h > job.extent_max[w]) job.extent_max[w] = h;
                }
            } else if (h < cell[0]) {
                cell[0] = h;
                if (h < job.extent_min[w]) job.extent_min[w] = h;
            }
        }
    }
    return 0;
}

struct ExtentJob {
    double* max_out;
    double* min_out;
    bool scale_mirror;
};

int32_t extent_facet(void* context, const double facet[12])
{
    ExtentJob& job = *static_cast<ExtentJob*>(context);
    double p[9];
    if (!facet_vertices(facet, job.scale_mirror, p)) return 0;
    // The nine values are x, y, z three times over, so k % 3 is the axis: k = 7 is the y of the
    // third vertex.
    for (int k = 0; k < 9; ++k) {
        if (p[k] > job.max_out[k % 3]) job.max_out[k % 3] = p[k];
        if (p[k] < job.min_out[k % 3]) job.min_out[k % 3] = p[k];
    }
    return 0;
}

// Empties a cell that holds heap arrays (left from an earlier content of the grid).
void release_cell(int64_t cell, int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
                  int32_t* values)
{
    double p[1] = {0.0};
    uint8_t a[1] = {0};
    int32_t v[1] = {0};
    // Storing a count of zero empties the cell. The one-element arrays are there only to pass real
    // pointers; no entry is meant to be taken from them.
    work_store_cell(cell, capacity, counts, positions, attributes, values, p, a, v, 0);
}

// Common exit for failures once the grid has been set up, so that no half-built work is left
// behind.
int32_t fail(WorkModel& work, int32_t code)
{
    clear_work(work);
    return code;
}

// Grid of the work whose lines run along axis (0 X, 1 Y, 2 Z) with its plane axes.
struct GridDirection {
    int32_t u, v, w;
    int32_t cells_u, last_u, last_v, last_w;
    int64_t cells;
    int32_t capacity;
    int32_t* counts;
    double* positions;
    uint8_t* attributes;
    int32_t* values;
};

// The axes follow in cyclic order, so X lines have (Y, Z) as their plane and Y lines (Z, X);
// swapping u and v would change the cell numbering iv · cells_u + iu. The array pointers are
// borrowed from the work, so call this after work_alloc.
GridDirection grid_direction(WorkModel& work, int32_t axis)
{
    switch (axis) {
    case 0:
        return {1, 2, 0, work.ny, work.last_y, work.last_z, work.last_x, work.cells_x, work.capacity_x,
                work.x_counts, work.x_positions, work.x_attributes, work.x_values};
    case 1:
        return {2, 0, 1, work.nz, work.last_z, work.last_x, work.last_y, work.cells_y, work.capacity_y,
                work.y_counts, work.y_positions, work.y_attributes, work.y_values};
    default:
        return {0, 1, 2, work.nx, work.last_x, work.last_y, work.last_z, work.cells_z, work.capacity_z,
                work.z_counts, work.z_positions, work.z_attributes, work.z_values};
    }
}

}  // namespace

// Prepares the way from the file's coordinates into the frame of an existing work. The target's
// placement holds a rotation in 0 to 8 and a translation in 9 to 11; its inverse is kept as a
// negated translation followed by an inverse rotation. Call it before the crossing import and
// clear it afterwards.
void stl_setup_import_placement(const WorkModel& target)
{
    ImportPlacement& s = import_placement_state;
    s = ImportPlacement{};
    s.ready = 1;
    s.needed = 1;
    const double* m = target.placement;
    // When the work is placed exactly as the table placement, applying one and undoing the other
    // cancels out, so the vertices can be used as they are and pick up no rounding.
    if (import_in_work_coordinates == 1) {
        bool equal = true;
        for (int k = 0; k < 9; ++k) equal = equal && m[k] == table_placement_rotation[k];
        for (int k = 0; k < 3; ++k) equal = equal && m[9 + k] == table_placement_offset[k];
        if (equal) {
            s.needed = 0;
            return;
        }
    }
    static const double IDENTITY3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool identity = true;
    for (int k = 0; k < 9; ++k) identity = identity && m[k] == IDENTITY3[k];
    if (!identity) {
        s.rotate = 1;
        double inverse[9];
        if (geom_mat3_inverse(m, inverse) == 1) std::memcpy(s.inverse_rotation, inverse, sizeof inverse);
    } else {
        // The identity is its own inverse, so it is copied directly.
        std::memcpy(s.inverse_rotation, m, 9 * sizeof(double));
    }
    if (m[9] == 0.0 && m[10] == 0.0 && m[11] == 0.0) {
        for (double& t : s.negated_translation) t = 0.0;
        // Nothing remains to be done only if the file is not in work coordinates either; otherwise
        // the table placement must still be applied to each vertex.
        if (s.rotate == 0 && import_in_work_coordinates == 0) s.needed = 0;
    } else {
        s.translate = 1;
        for (int k = 0; k < 3; ++k) s.negated_translation[k] = -m[9 + k];
    }
}

void stl_clear_import_placement()
{
    ImportPlacement& s = import_placement_state;
    // With ready at 0, crossing_facet goes back to scale and mirror. A placement left ready would
    // also steer the next new-work import, since read_stl does not reset it. The stored matrix may
    // stay, as it is read only while rotate is set.
    s.ready = s.translate = s.rotate = s.needed = 0;
}

int32_t stl_scale_mirror_active()
{
    for (int k = 0; k < 3; ++k)
        if (import_scale_axes[k] || import_mirror_axes[k]) return 1;
    return 0;
}

// Scales about the centre first, then mirrors; the order matters. With centre 10, factor 2 and
// mirror plane 5, x = 12 becomes 14 and then -4, whereas mirroring first would give -2 and then
// -14.
void stl_apply_scale_mirror(double p[3])
{
    for (int k = 0; k < 3; ++k)
        if (import_scale_axes[k]) p[k] = (p[k] - import_scale_centre[k]) * import_scale_factors[k] + import_scale_centre[k];
    for (int k = 0; k < 3; ++k)
        if (import_mirror_axes[k]) p[k] = 2.0 * import_mirror_planes[k] - p[k];
}

// Applies the table placement first when the file is in work coordinates, then undoes the work's
// own placement. Depends on the flags left by stl_setup_import_placement.
void stl_place_vertex(double p[3])
{
    const ImportPlacement& s = import_placement_state;
    if (import_in_work_coordinates == 1) {
        if (table_placement_rotated) {
            double q[3];
            geom_mat3_apply(table_placement_rotation, p, q);
            std::memcpy(p, q, sizeof q);
        }
        for (int k = 0; k < 3; ++k) p[k] += table_placement_offset[k];
    }
    // A point q of the work sits at R·q + t, so undoing it means subtracting t before applying the
    // inverse of R. Exchanging the two steps would rotate the translation too.
    if (s.translate)
        for (int k = 0; k < 3; ++k) p[k] += s.negated_translation[k];
    if (s.rotate) {
        double q[3];
        geom_mat3_apply(s.inverse_rotation, p, q);
        std::memcpy(p, q, sizeof q);
    }
}

// Tolerant test used by the height import, seen in the plane of axes a and b: 1 close to a vertex,
// 2 on an edge, 3 inside, 0 outside.
int32_t stl_point_in_triangle(const double triangle[9], int32_t a, int32_t b, const double point[3])
{
    double unit[3][2];
    for (int k = 0; k < 3; ++k) {
        const double da = triangle[3 * k + a] - point[a];
        const double db = triangle[3 * k + b] - point[b];
        const double len = std::sqrt(da * da + db * db);
        // Besides catching near vertices, this keeps the divisions below away from zero.
        if (len < 0.01) return 1;
        unit[k][0] = da / len;
        unit[k][1] = db / len;
    }
    auto dot = [&](int i, int j) { return clamp(unit[i][0] * unit[j][0] + unit[i][1] * unit[j][1], -1.0, 1.0); };
    // Two vertices seen in opposite directions put the point on the edge between them. The limit
    // allows about 0.08 degrees off a straight line.
    if (dot(0, 1) < -0.999999 || dot(2, 1) < -0.999999 || dot(0, 2) < -0.999999) return 2;
    return std::fabs(angle_sum(unit)) > 6.0 ? 3 : 0;
}

// Exact counterpart for the crossing import, without a distance tolerance: 1 to 3 a vertex, 4 to 6
// an edge parallel to a or b, 7 the interior or a slanted edge, 0 outside. crossing_facet picks
// its height formula by this code.
int32_t stl_classify_point_in_triangle(const double triangle[9], int32_t a, int32_t b, const double point[3])
{
    const double pa = point[a], pb = point[b];
    for (int k = 0; k < 3; ++k)
        if (triangle[3 * k + a] == pa && triangle[3 * k + b] == pb) return k + 1;
    double unit[3][2];
    bool flagged[3];
    for (int k = 0; k < 3; ++k) {
        const double da = triangle[3 * k + a] - pa;
        const double db = triangle[3 * k + b] - pb;
        const double len = std::sqrt(da * da + db * db);
        unit[k][0] = da / len;
        unit[k][1] = db / len;
        // Marks a direction that rounded to exactly one axis although it is slightly off it, as
        // with offsets 1e9 and 1. A dot product of -1 built from such a direction does not prove
        // that the point is on the edge.
        flagged[k] = (std::fabs(unit[k][0]) >= 1.0 && db != 0.0) || (std::fabs(unit[k][1]) >= 1.0 && da != 0.0);
    }
    for (int e = 0; e < 3; ++e) {
        const int s = e, t = (e + 1) % 3;
        const double sa = triangle[3 * s + a], sb = triangle[3 * s + b];
        const double ta = triangle[3 * t + a], tb = triangle[3 * t + b];
        if (sa == pa && ta == pa) {
            // The comparisons are strict because the end points were already returned as vertices.
            // Both orders are tested since the edge may run either way.
            if ((pb > sb && pb < tb) || (pb < sb && pb > tb)) return 4 + e;
        } else if (sb == pb && tb == pb) {
            if ((pa > sa && pa < ta) || (pa < sa && pa > ta)) return 4 + e;
        } else {
            // Slanted edges report 7, so the height is taken from the plane. A point counts as on
            // the edge if its ends lie exactly opposite, or if it has gone the same fraction along
            // both axes: (2, 1) on the edge from (0, 0) to (4, 2) gives 0.5 twice.
            const double d = clamp(unit[s][0] * unit[t][0] + unit[s][1] * unit[t][1], -1.0, 1.0);
            if (d == -1.0 && !flagged[s] && !flagged[t]) return 7;
            if (sa != ta && sb != tb) {
                const double qa = (pa - sa) / (ta - sa);
                const double qb = (pb - sb) / (tb - sb);
                if (qa == qb && qa >= 0.0 && qa <= 1.0) return 7;
            }
        }
    }
    return std::fabs(angle_sum(unit)) > 6.0 ? 7 : 0;
}

// Direction of v, with exact components for the diagonals of a coordinate plane: (3, 0, 3) becomes
// (1, 0, 1), not two rounded values of 0.7071. Such a result is not of unit length, which suits
// crossing_facet because the length cancels when it divides by n[w].
void stl_exact_direction(const double v[3], double out[3])
{
    const double x = v[0], y = v[1], z = v[2];
    // Leaves out untouched, so the caller must preset it if it wants to recognise a zero vector.
    if (x == 0.0 && y == 0.0 && z == 0.0) return;
    auto sign_of = [](double s) { return s > 0.0 ? 1.0 : -1.0; };
    if (y == 0.0 && x == z) {
        const double s = sign_of(x);
        out[0] = s, out[1] = 0.0, out[2] = s;
    } else if (y == 0.0 && x == -z) {
        const double s = sign_of(x);
        out[0] = s, out[1] = 0.0, out[2] = -s;
    } else if (x == 0.0 && y == z) {
        const double s = sign_of(y);
        out[0] = 0.0, out[1] = s, out[2] = s;
    } else if (x == 0.0 && y == -z) {
        const double s = sign_of(y);
        out[0] = 0.0, out[1] = s, out[2] = -s;
    } else if (z == 0.0 && x == y) {
        const double s = sign_of(x);
        out[0] = s, out[1] = s, out[2] = 0.0;
    } else if (z == 0.0 && x == -y) {
        const double s = sign_of(x);
        out[0] = s, out[1] = -s, out[2] = 0.0;
    } else {
        const double len = std::sqrt(x * x + y * y + z * z);
        out[0] = x / len, out[1] = y / len, out[2] = z / len;
    }
}

// Extent of the mesh after scale and mirror, without any placement. The result of the scan is not
// passed on; a caller recognises an unreadable or empty mesh by min lying above max.
void stl_transformed_extent(StlKind kind, const std::string& path, double max_out[3], double min_out[3])
{
    for (int k = 0; k < 3; ++k) {
        max_out[k] = -IMPORT_EXTENT_START;
        min_out[k] = IMPORT_EXTENT_START;
    }
    ExtentJob job{max_out, min_out, stl_scale_mirror_active() != 0};
    stl_scan_facets(kind, path, extent_facet, &job, 0, 1);
}

int32_t stl_import_dexel_columns(StlKind kind, const std::string& path, int32_t u, int32_t v, int32_t w,
                                 const double origin[3], double extent_max[3], double extent_min[3], double pitch,
                                 int32_t cells_u, int32_t last_u, int32_t last_v, int64_t cell_count,
                                 int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
                                 int32_t* values)
{
    // Heap arrays of lines left from an earlier import are released with the counts.
    for (int64_t cell = 0; cell < cell_count; ++cell)
        if (counts[cell] > capacity)
            release_cell(cell, capacity, counts, positions, attributes, values);
    // Must follow the release above: a count beyond the capacity is the only mark of a cell with
    // heap arrays. The empty counts then let store_crossing append from the first entry.
    std::memset(counts, 0, size_t(cell_count) * sizeof(int32_t));
    extent_max[w] = -CROSSING_EXTENT_START;
    extent_min[w] = CROSSING_EXTENT_START;
    CrossingJob job{u, v, w, origin, extent_max, extent_min, pitch, cells_u, last_u, last_v, capacity,
                    counts, positions, attributes, values, stl_scale_mirror_active() != 0, {}, {}, {}, 1, {}, {}};
    job.line_positions.resize(DEXEL_CELL_MAX);
    job.line_attributes.resize(DEXEL_CELL_MAX);
    job.line_values.resize(DEXEL_CELL_MAX);
    const int32_t rc = stl_scan_facets(kind, path, crossing_facet, &job, 1, 1);
    // The store's own code is the more exact one, so it takes precedence over what the scan
    // returned.
    if (job.failure != 1) return job.failure;
    if (rc < 0) return rc;
    // Done only after a complete scan, as the cells of long lines hold just their first entries
    // until now.
    return store_long_lines(job);
}

// Fills the Z, X and Y grids in turn, reading the whole file once for each. The first failure ends
// it, leaving the remaining grids unfilled.
int32_t stl_import_crossings(StlKind kind, const std::string& path, WorkModel& work)
{
    for (int32_t a : {2, 0, 1}) {
        const GridDirection g = grid_direction(work, a);
        const int32_t code = stl_import_dexel_columns(kind, path, g.u, g.v, g.w, work.origin, work.extent_max,
                                                      work.extent_min, work.pitch, g.cells_u, g.last_u, g.last_v,
                                                      g.cells, g.capacity, g.counts, g.positions, g.attributes,
                                                      g.values);
        if (code != 1) return code;
    }
    return 1;
}

int32_t stl_import_height_grid(StlKind kind, const std::string& path, int32_t u, int32_t v, int32_t w,
                               int32_t sign, const double origin[3], double extent_max[3], double extent_min[3],
                               double pitch, int32_t cells_u, int32_t last_u, int32_t last_v, int64_t cell_count,
                               int32_t last_w, int32_t capacity, int32_t* counts, double* positions,
                               uint8_t* attributes, int32_t* values)
{
    // The extents are input here: they must already hold the mesh's range along w. Every cell
    // starts at the end opposite to the side being built, and that side's extent is pulled back to
    // the same level so that height_facet can grow it from there.
    const double k = sign > 0 ? extent_min[w] : extent_max[w];
    if (sign > 0) extent_max[w] = k;
    else extent_min[w] = k;
    for (int64_t cell = 0; cell < cell_count; ++cell) {
        if (counts[cell] > capacity)
            release_cell(cell, capacity, counts, positions, attributes, values);
        // Each cell becomes a segment of zero length at k, so the capacity must be at least 2.
        // With a positive sign and k = 0, a surface at 7 turns (0, 0) into (0, 7); a cell no facet
        // covers stays at zero length.
        counts[cell] = 2;
        const int64_t at = cell * capacity;
        positions[at] = positions[at + 1] = k;
        attributes[at] = attributes[at + 1] = 0;
        values[at] = values[at + 1] = 0;
    }
    // True when no axis is scaled or when all three are scaled by the same factor.
    bool uniform = true;
    const int32_t scaled = import_scale_axes[0] + import_scale_axes[1] + import_scale_axes[2];
    if (scaled != 0)
        uniform = import_scale_axes[0] && import_scale_axes[1] && import_scale_axes[2] &&
                  import_scale_factors[0] == import_scale_factors[1] && import_scale_factors[1] == import_scale_factors[2];
    HeightJob job{u, v, w, sign, origin, extent_max, extent_min, pitch, cells_u, last_u, last_v, last_w, capacity,
                  positions, stl_scale_mirror_active() != 0, uniform};
    const int32_t rc = stl_scan_facets(kind, path, height_facet, &job, 1, 0);
    return rc < 0 ? rc : 1;
}

// Closes gaps one cell wide in the height map. base must be the level the cells started from,
// since a cell still at that level is what counts as a gap.
void stl_smooth_height_grid(int32_t sign, int32_t cells_u, int32_t cells_v, int32_t capacity, double* positions,
                            double base)
{
    const int side = sign > 0 ? 1 : 0;
    auto at = [&](int32_t iu, int32_t iv) -> double& {
        return positions[(int64_t(iv) * cells_u + iu) * capacity + side];
    };
    auto beyond = [&](double h) { return sign > 0 ? h > base + 0.1 : h < base - 0.1; };
    // With base 0 and a positive sign, an untouched cell between heights 4 and 6 becomes 5. Two
    // empty cells side by side stay empty in this direction, because each has the other as a
    // neighbour at base level.
    auto fill = [&](double& cell, double before, double after) {
        if (std::fabs(cell - base) <= 1e-4 && beyond(before) && beyond(after)) cell = (before + after) * 0.5;
    };
    // Works in place, along u first and then along v, so the second pass already sees the cells
    // filled by the first. Border cells lack a neighbour on one side and are skipped.
    for (int32_t iv = 0; iv < cells_v; ++iv)
        for (int32_t iu = 1; iu + 1 < cells_u; ++iu) fill(at(iu, iv), at(iu - 1, iv), at(iu + 1, iv));
    for (int32_t iu = 0; iu < cells_u; ++iu)
        for (int32_t iv = 1; iv + 1 < cells_v; ++iv) fill(at(iu, iv), at(iu, iv - 1), at(iu, iv + 1));
}

namespace {

// Builds a new work from the file. A stl_axis of 0 imports all crossings; 1 to 3 and -1 to -3
// build a height map along X, Y or Z, with the sign choosing the side.
int32_t read_stl(WorkModel& work, const std::string& path, const double import_placement_matrix[12], double pitch,
                 int32_t stl_axis)
{
    // Comes before all checks, so the earlier work is gone even if the file is then refused.
    clear_work(work);
    if (!(pitch > 0.0) || !std::isfinite(pitch)) return WORKFILE_BAD_DATA;
    if (stl_axis < -3 || stl_axis > 3) stl_axis = 0;

    // 1. Placement of the new work.
    double placement[12];
    if (import_in_work_coordinates == 1) {
        double given[12];
        std::memcpy(given, table_placement_rotation, 9 * sizeof(double));
        std::memcpy(given + 9, table_placement_offset, 3 * sizeof(double));
        work_snap_placement_matrix(given, placement);
    } else {
        double given[12];
        std::memcpy(given, import_placement_matrix, sizeof given);
        workfile_read_matrix_file(given);
        work_snap_placement_matrix(given, placement);
    }
    // The inverse itself is not used; this only refuses a placement that cannot be undone.
    double inverse[9];
    if (!finite_values(placement, 12) || geom_mat3_inverse(placement, inverse) != 1) return WORKFILE_BAD_DATA;

    // 2, 3. Kind and extent.
    const StlKind kind = stl_detect_kind(path);
    if (kind == STL_KIND_NONE) return WORKFILE_BAD_DATA;
    double mx[3], mn[3];
    stl_transformed_extent(kind, path, mx, mn);
    for (int k = 0; k < 3; ++k)
        if (!(mn[k] <= mx[k])) return WORKFILE_BAD_DATA;  // no facet with finite vertices

    // 4. Grid frame.
    const int32_t axis = stl_axis == 0 ? -1 : std::abs(stl_axis) - 1;
    int32_t lines[3];
    for (int k = 0; k < 3; ++k) {
        // The crossing import starts on a whole coordinate. For a range of 0.3 to 10.1 at pitch
        // 0.5 the origin is 0 and 21 steps make 22 lines, the last at 10.5.
        work.origin[k] = stl_axis != 0 ? mn[k] : std::floor(mn[k]);
        double n = std::ceil((mx[k] - work.origin[k]) / pitch) + 1.0;
        if (n < 2.0) n = 2.0;
        // Counts the model cannot address fail like an allocation, before any memory is asked for.
        if (!(n < 2147483647.0)) return WORK_GRID_TOO_LARGE;
        lines[k] = int32_t(n);
        // From the negative side the last line has to meet the upper end of the mesh exactly. For
        // 0.3 to 10.1 at pitch 0.5 there are 21 lines and the origin moves to 0.1.
        if (stl_axis < 0 && k == axis) work.origin[k] = mx[k] - (lines[k] - 1) * pitch;
    }
    // Unsigned: three products of counts below 2^31 may pass 2^63 (but not 2^64).
    const uint64_t all_cells = uint64_t(lines[0]) * uint64_t(lines[1]) + uint64_t(lines[1]) * uint64_t(lines[2]) +
                               uint64_t(lines[0]) * uint64_t(lines[2]);
    // A limit of zero or less means no limit.
    if (workfile_cell_limit > 0 && all_cells > uint64_t(workfile_cell_limit)) return WORKFILE_BAD_DATA;

    // 5. Grids.
    std::memcpy(work.placement, placement, sizeof placement);
    work.nx = lines[0];
    work.ny = lines[1];
    work.nz = lines[2];
    work.pitch = pitch;
    work.level_count = new_work_levels();
    int32_t code = work_setup_grid(work);
    if (code == WORK_GRID_DEGENERATE) return fail(work, WORKFILE_BAD_DATA);
    if (code == 1) code = work_alloc(work);
    if (code != 1) return fail(work, code);

    // 6. Progress.
    const int64_t size = plat_file_size(plat_resolve_path(path));
    // The total is scaled by the file size; at least 1 is used so that it is never zero or
    // negative.
    sim_progress_begin((stl_axis != 0 ? 2 : 4) * std::max<int64_t>(size, 1), "STL読み込み計算", "Reading STL");
    // Called right after the reading in both branches and before its result is tested, so the
    // progress display also ends on failure.
    auto end_progress = [] {
        sim_progress_end();
        sim_status_set_part(0, "データ整合中");
    };

    if (stl_axis != 0) {
        // 7. Height map along the axis, the two other grids derived from it.
        for (int k = 0; k < 3; ++k) {
            // The height import takes its starting level from these, so they must be set before
            // the call.
            work.extent_min[k] = mn[k];
            work.extent_max[k] = mx[k];
        }
        const int32_t sign = stl_axis > 0 ? 1 : -1;
        GridDirection g = grid_direction(work, axis);
        code = stl_import_height_grid(kind, path, g.u, g.v, g.w, sign, work.origin, work.extent_max,
                                      work.extent_min, pitch, g.cells_u, g.last_u, g.last_v, g.cells, g.last_w,
                                      g.capacity, g.counts, g.positions, g.attributes, g.values);
        end_progress();
        if (code != 1) {
            sim_status_set_part(0, "");
            return fail(work, WORKFILE_BAD_DATA);
        }
        // Has to run before the other two grids are derived, or they would keep the gaps. The base
        // passed is the level at which the cells started.
        if (stl_filter_on)
            stl_smooth_height_grid(sign, g.cells_u, g.last_v + 1, g.capacity, g.positions,
                                   sign > 0 ? work.extent_min[axis] : work.extent_max[axis]);
        code = workfile_derive_grids_from_one(work, axis, stl_axis);
        if (code != 1) {
            sim_status_set_part(0, "");
            return fail(work, code == WORK_CELL_NO_MEMORY ? code : WORKFILE_BAD_DATA);
        }
        workfile_empty_inverted_cells(work, axis);
    } else {
        // 8. Crossings of all three grids, then the finishing step.
        code = stl_import_crossings(kind, path, work);
        end_progress();
        if (code == 1) code = workfile_finish_stl_voxels(work, 0);
        if (code != 1) {
            sim_status_set_part(0, "");
            // Too many crossings and a file that cannot be opened are reported as bad data; other
            // codes, such as lack of memory, go through unchanged.
            return fail(work, code == STL_IMPORT_TOO_MANY_CROSSINGS || code == STL_ERR_OPEN ? WORKFILE_BAD_DATA : code);
        }
    }

    if (finish_work(work) != 1) {
        sim_status_set_part(0, "");
        return fail(work, WORKFILE_BAD_DATA);
    }
    double lo[3], hi[3];
    // The extents gathered while reading are replaced by those of the finished work.
    work_get_extent(work, lo, hi);
    std::memcpy(work.extent_min, lo, sizeof lo);
    std::memcpy(work.extent_max, hi, sizeof hi);
    sim_status_set_part(0, "");
    return WORKFILE_OK;
}

}  // namespace

int32_t workfile_read_stl(WorkModel& work, const std::string& path, const double import_placement_matrix[12],
                          double pitch, int32_t stl_axis)
{
    // The import pumps messages while it tidies the lines: nothing may reach the work meanwhile.
    const LongEditScope guard("STL import");
    // Refused before read_stl runs, so the present work is left untouched.
    if (!guard.entered()) return WORKEDIT_BUSY;
    return read_stl(work, path, import_placement_matrix, pitch, stl_axis);
}
