// Shared helpers of the interference tests: a clean state with every pair off, closed box meshes
// built independently of the loader, and fixture meshes with sorted bounds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kin_test_support.h"
#include "platform/platform.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/part_mesh_tree.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "machine/interference_checks.h"
#include "platform/shell_values.h"
#include "workmodel/work_model.h"

namespace intftest {

inline void reset_all() {
    kintest::reset_all();  // definitions, kinematics and interference results, nc, simulation
    plat_reset();
    work_model_reset();
    for (int32_t& m : pair_check_modes) m = PAIR_CHECK_NO;
    output_length_check_mode = 0;
    holder_check_mode = 0;
    for (int k = 0; k < 3; ++k) table_moved_axes[k] = 0;
    intf_reset_results();
}

inline void add_triangle(std::vector<StlTriangle>& out, const double a[3], const double b[3], const double c[3]) {
    StlTriangle t{};
    for (int k = 0; k < 3; ++k) {
        t.v[3 + k] = a[k];
        t.v[6 + k] = b[k];
        t.v[9 + k] = c[k];
    }
    out.push_back(t);
}

// The 12 triangles of the closed box [lo, hi].
inline std::vector<StlTriangle> box_triangles(const double lo[3], const double hi[3]) {
    std::vector<StlTriangle> out;
    double c[8][3];
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) c[i][k] = ((i >> k) & 1) ? hi[k] : lo[k];
    // Faces as corner quadruples (a, b, d, c order around the face).
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        add_triangle(out, c[f[0]], c[f[1]], c[f[2]]);
        add_triangle(out, c[f[0]], c[f[2]], c[f[3]]);
    }
    return out;
}

// A part (head) mesh: triangles, count, box from the vertices and tree, as the loader makes them.
inline void set_part(PartMesh& m, const std::vector<StlTriangle>& triangles) {
    m = PartMesh{};
    m.triangles = triangles;
    m.count = static_cast<int32_t>(triangles.size());
    for (int k = 0; k < 3; ++k) {
        m.min_corner[k] = 1e300;
        m.max_corner[k] = -1e300;
    }
    for (const StlTriangle& t : triangles)
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                m.min_corner[k] = std::min(m.min_corner[k], t.v[3 + 3 * v + k]);
                m.max_corner[k] = std::max(m.max_corner[k], t.v[3 + 3 * v + k]);
            }
    part_box_corners(m.min_corner, m.max_corner, m.box_corners);
    part_tree_build(m.tree, m.triangles.data(), m.count);
}

// A fixture mesh: as a part, with per-triangle bounds sorted by top.
inline void set_fixture(PartMesh& m, const std::vector<StlTriangle>& triangles) {
    set_part(m, triangles);
    m.bounds.resize(triangles.size());
    stl_build_triangle_bounds(m.count, m.triangles.data(), m.bounds.data());
    stl_sort_triangles_by_top(m.count, m.triangles.data(), m.bounds.data());
    part_tree_build(m.tree, m.triangles.data(), m.count);  // over the sorted order
}

inline void set_box_part(PartMesh& m, std::initializer_list<double> lo_hi) {
    const double* v = lo_hi.begin();
    set_part(m, box_triangles(v, v + 3));
}

inline void set_box_fixture(PartMesh& m, std::initializer_list<double> lo_hi) {
    const double* v = lo_hi.begin();
    set_fixture(m, box_triangles(v, v + 3));
}

// A block work [lo, hi] at the given pitch, defined and current.
inline void make_block_work(std::initializer_list<double> lo_hi, double pitch) {
    const double* v = lo_hi.begin();
    const double box[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
    work_models[0].level_count = 1;
    ASSERT_EQ(work_create_box(work_models[0], box, pitch), 1);
    work_defined = 1;
}

inline int32_t flag(int32_t pair) { return interference_hit_flags[pair].load(); }

}  // namespace intftest
