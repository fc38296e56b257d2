/*
 * Decides whether a triangle meets the solid stretches stored along a grid's parallel lines, by
 * crossing each line with the triangle's plane and testing the crossing point against the
 * triangle. The first function scans an inclusive rectangle of lines cell by cell. The second
 * walks the same rectangle in index blocks, skips those whose spans miss the triangle's extent
 * along the lines, and passes the clipped rest to the first. Both work on the caller's plane,
 * filled when a segment first needs it and then reused.
 */
#include "definitions/triangle_geometry.h"
#include "machine/interference_geometry.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"
// Triangle against the material of one dexel grid direction of the work: the exact test under the
// machine-part checks against the work. Pure function of its arguments apart from reading the
// grid's cell storage; any thread may call it while no other thread changes that grid. Allocates
// nothing: cells are read in place (inline slots or heap arrays).

int intf_triangle_hits_material(const double vertices[9], TrianglePlane& plane, int line_axis, int inner_axis,
                                int outer_axis, int32_t inner_first, int32_t inner_last, int32_t outer_first,
                                int32_t outer_last, int64_t stride, const double* inner_coords,
                                const double* outer_coords, int32_t capacity, const int32_t* counts,
                                const double* positions)
{
    if (outer_last < outer_first || inner_last < inner_first) return 0;
    double tmin = vertices[line_axis];
    double tmax = tmin;
    for (int p = 1; p < 3; ++p) {
        const double c = vertices[p * 3 + line_axis];
        if (c < tmin) tmin = c;
        if (c > tmax) tmax = c;
    }
    double* pl = plane.v;
    // A zero normal marks a plane not worked out yet, so the caller has to clear it before passing
    // a different triangle; an old normal would be used as it stands.
    bool plane_known = !(pl[0] == 0.0 && pl[1] == 0.0 && pl[2] == 0.0);
    for (int32_t o = outer_first; o <= outer_last; ++o) {
        const double u = outer_coords[o];
        const int64_t row = static_cast<int64_t>(o) * stride;
        for (int32_t i = inner_first; i <= inner_last; ++i) {
            const int64_t cell = row + i;
            const int32_t count = counts[cell];
            if (count < 2) continue;
            const double* e = work_cell_positions(positions, counts, cell, capacity);
            // Looking only at the first and last positions relies on them ascending within the
            // cell. The comparisons are strict, so a segment that just touches the extent stays
            // in.
            if (e[0] > tmax || e[count - 1] < tmin) continue;
            const double v = inner_coords[i];
            const int32_t segments = count / 2;
            for (int32_t j = 0; j < segments; ++j) {
                const double lo = e[2 * j];
                const double hi = e[2 * j + 1];
                if (lo > tmax || hi < tmin) continue;
                if (!plane_known) {
                    intf_triangle_plane(vertices, pl);
                    plane_known = true;
                }
                // A triangle without area has no plane and meets no line.
                if (pl[0] == 0.0 && pl[1] == 0.0 && pl[2] == 0.0) return 0;
                // The test also keeps a zero divisor out of the next line.
                if (pl[line_axis] == 0.0) continue;  // parallel to the lines
                // Solves the plane equation for the coordinate along the line, the two cross
                // coordinates being fixed. With line axis 2, normal (0, 0, 2) and pl[3] = -10, t
                // is 10 / 2 = 5, which a segment from 3 to 7 contains.
                const double t = -(pl[inner_axis] * v + pl[outer_axis] * u + pl[3]) / pl[line_axis];
                // Both ends count as material, and the negated form also rejects a t that is NaN.
                if (!(lo <= t && t <= hi)) continue;
                double q[3];
                q[line_axis] = t;
                q[inner_axis] = v;
                q[outer_axis] = u;
                if (intf_classify_point_in_triangle(vertices, q) > 0) return 1;
            }
        }
    }
    return 0;
}

int intf_triangle_hits_material_indexed(const double vertices[9], TrianglePlane& plane, int line_axis, int inner_axis,
                                        int outer_axis, int32_t inner_first, int32_t inner_last, int32_t outer_first,
                                        int32_t outer_last, int64_t stride, const double* inner_coords,
                                        const double* outer_coords, int32_t capacity, const int32_t* counts,
                                        const double* positions, WorkModel& work, int32_t grid)
{
    const LineIndexGrid& index = work.line_index->grids[grid];
    if (outer_last < outer_first || inner_last < inner_first) return 0;
    double tmin = vertices[line_axis];
    double tmax = tmin;
    for (int p = 1; p < 3; ++p) {
        const double c = vertices[p * 3 + line_axis];
        if (c < tmin) tmin = c;
        if (c > tmax) tmax = c;
    }
    // A block whose spans miss [tmin, tmax] holds no segment the cell test would look at.
    const int32_t bi0 = inner_first >> LINE_INDEX_EDGE_SHIFT;
    const int32_t bi1 = inner_last >> LINE_INDEX_EDGE_SHIFT;
    for (int32_t bo = outer_first >> LINE_INDEX_EDGE_SHIFT; bo <= outer_last >> LINE_INDEX_EDGE_SHIFT; ++bo) {
        const int32_t o0 = bo << LINE_INDEX_EDGE_SHIFT;
        const int32_t o1 = o0 + LINE_INDEX_EDGE - 1;
        const int64_t row = static_cast<int64_t>(bo) * index.blocks_inner;
        for (int32_t bi = bi0; bi <= bi1; ++bi) {
            if (!line_index_block_meets_now(work, grid, row + bi, tmin, tmax)) continue;
            const int32_t i0 = bi << LINE_INDEX_EDGE_SHIFT;
            const int32_t i1 = i0 + LINE_INDEX_EDGE - 1;
            // Outer blocks can reach past the requested rectangle, so each is cut back to it: in
            // the example above, block 2 spans 16 to 23 but is scanned only to 18.
            if (intf_triangle_hits_material(vertices, plane, line_axis, inner_axis, outer_axis,
                                            i0 > inner_first ? i0 : inner_first, i1 < inner_last ? i1 : inner_last,
                                            o0 > outer_first ? o0 : outer_first, o1 < outer_last ? o1 : outer_last,
                                            stride, inner_coords, outer_coords, capacity, counts, positions))
                return 1;
        }
    }
    return 0;
}
