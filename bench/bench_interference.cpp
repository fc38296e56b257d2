// Interference checks: a machine head (sphere meshes of about 1k, 10k and 100k triangles, with the
// tree the machine file's loader builds) deep in a pocket of a work of about 1M dexel cells without
// touching it (alone, and with a pin standing in its box, so that the head's box meets material
// and its tree is gone down to the triangles near the pin); and the holder-ring check of a full
// TAPER and ARBOR range between the jaws of a vice. Counts heap allocations made inside the timed loops (expected: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/platform.h"

#include "bench_alloc_counter.h"
#include "definitions/machine_file.h"
#include "definitions/part_mesh_tree.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tools.h"
#include "machine/interference_checks.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "workmodel/work_model.h"

namespace {

constexpr double PI = 3.14159265358979323846;

void add_triangle(std::vector<StlTriangle>& out, const double a[3], const double b[3], const double c[3]) {
    StlTriangle t{};
    for (int k = 0; k < 3; ++k) {
        t.v[3 + k] = a[k];
        t.v[6 + k] = b[k];
        t.v[9 + k] = c[k];
    }
    out.push_back(t);
}

// UV sphere of radius r around centre: slices x stacks, poles as fans.
std::vector<StlTriangle> sphere(const double centre[3], double r, int slices, int stacks) {
    std::vector<StlTriangle> out;
    auto point = [&](int i, int j, double p[3]) {
        const double th = PI * j / stacks, ph = 2 * PI * i / slices;
        p[0] = centre[0] + r * std::sin(th) * std::cos(ph);
        p[1] = centre[1] + r * std::sin(th) * std::sin(ph);
        p[2] = centre[2] + r * std::cos(th);
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            double a[3], b[3], c[3], d[3];
            point(i, j, a);
            point(i + 1, j, b);
            point(i, j + 1, c);
            point(i + 1, j + 1, d);
            if (j > 0) add_triangle(out, a, b, d);
            if (j < stacks - 1) add_triangle(out, a, d, c);
        }
    return out;
}

// Box [lo, hi] with every face split into g x g squares (two triangles each).
void tessellated_box(std::vector<StlTriangle>& out, const double lo[3], const double hi[3], int g) {
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i < g; ++i)
                for (int j = 0; j < g; ++j) {
                    double p[4][3];
                    for (int c = 0; c < 4; ++c) {
                        p[c][axis] = side ? hi[axis] : lo[axis];
                        p[c][u] = lo[u] + (hi[u] - lo[u]) * (i + (c & 1)) / g;
                        p[c][v] = lo[v] + (hi[v] - lo[v]) * (j + (c >> 1)) / g;
                    }
                    add_triangle(out, p[0], p[1], p[3]);
                    add_triangle(out, p[0], p[3], p[2]);
                }
        }
}

void set_mesh(PartMesh& m, std::vector<StlTriangle> triangles, bool with_bounds) {
    m = PartMesh{};
    m.triangles = std::move(triangles);
    m.count = static_cast<int32_t>(m.triangles.size());
    for (int k = 0; k < 3; ++k) {
        m.min_corner[k] = 1e300;
        m.max_corner[k] = -1e300;
    }
    for (const StlTriangle& t : m.triangles)
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                m.min_corner[k] = std::min(m.min_corner[k], t.v[3 + 3 * v + k]);
                m.max_corner[k] = std::max(m.max_corner[k], t.v[3 + 3 * v + k]);
            }
    part_box_corners(m.min_corner, m.max_corner, m.box_corners);
    if (with_bounds) {
        m.bounds.resize(m.triangles.size());
        stl_build_triangle_bounds(m.count, m.triangles.data(), m.bounds.data());
        stl_sort_triangles_by_top(m.count, m.triangles.data(), m.bounds.data());
    } else {
        part_tree_build(m.tree, m.triangles.data(), m.count);  // as the machine file's loader does
    }
}

// A 100 mm cube of 577 lines per axis (3 x 333k cells) with a pocket x, y 20 .. 80, z 40 .. 100.
bool make_pocketed_work() {
    static bool made = false;
    if (made) return true;
    WorkModel& w = work_models[0];
    w.level_count = 1;
    const double box[6] = {0, 0, 0, 100, 100, 100};
    if (work_create_box(w, box, 100.0 / 576.0) != 1) return false;
    auto in_pocket = [](double c) { return c > 20.0 && c < 80.0; };
    const double floor_only[2] = {0, 40};
    const double walls[4] = {0, 20, 80, 100};
    const uint8_t attributes[4] = {0, 0, 0, 0};
    const int32_t values[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < w.ny; ++j)
        for (int32_t i = 0; i < w.nx; ++i)
            if (in_pocket(w.coords_x[i]) && in_pocket(w.coords_y[j]))
                work_store_grid_cell(w, GRID_Z, i, j, floor_only, attributes, values, 2);
    for (int32_t z = 0; z < w.nz; ++z)
        for (int32_t y = 0; y < w.ny; ++y)
            if (w.coords_z[z] > 40.0 && in_pocket(w.coords_y[y]))
                work_store_grid_cell(w, GRID_X, y, z, walls, attributes, values, 4);
    for (int32_t x = 0; x < w.nx; ++x)
        for (int32_t z = 0; z < w.nz; ++z)
            if (w.coords_z[z] > 40.0 && in_pocket(w.coords_x[x]))
                work_store_grid_cell(w, GRID_Y, z, x, walls, attributes, values, 4);
    work_defined = 1;
    made = true;
    return true;
}

void BM_HeadInPocket(benchmark::State& state) {
    if (!make_pocketed_work()) {
        state.SkipWithError("work not built");
        return;
    }
    const int slices = static_cast<int>(state.range(0)), stacks = slices / 2;
    // A sphere of radius 25 with its lowest point at the machine Z: 5 mm from every pocket face.
    const double centre[3] = {0, 0, 25};
    set_mesh(head_mesh, sphere(centre, 25.0, slices, stacks), false);
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    machine_position = AxisPosition{{50, 50, 45, 0, 0}};
    interference_hit_flags[PAIR_HEAD_WORK] = 0;
    intf_check_head_part();  // the first check after the work changed brings the work's index up to date
    const long before = g_allocations.load();
    for (auto _ : state) {
        intf_check_head_part();
        benchmark::ClobberMemory();
    }
    const long after = g_allocations.load();
    state.counters["triangles"] = head_mesh.count;
    state.counters["cells"] = static_cast<double>(work_models[0].cells_x + work_models[0].cells_y +
                                                  work_models[0].cells_z);
    state.counters["hit"] = interference_hit_flags[PAIR_HEAD_WORK].load();
    state.counters["allocations"] = static_cast<double>(after - before);
}

// The same head with a pin 1 x 1 mm standing in the pocket under the corner of its box, 9 mm
// from the sphere: the part's box meets material, so the tree's nodes are tested down to where
// their boxes leave the pin's lines.
bool add_pin()
{
    static bool added = false;
    if (added) return true;
    if (!make_pocketed_work()) return false;
    WorkModel& w = work_models[0];
    auto in_pin = [](double c) { return c > 26.0 && c < 27.0; };
    auto in_pocket = [](double c) { return c > 20.0 && c < 80.0; };
    const double full[2] = {0, 100};
    const uint8_t attributes[6] = {0, 0, 0, 0, 0, 0};
    const int32_t values[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t j = 0; j < w.ny; ++j)
        for (int32_t i = 0; i < w.nx; ++i)
            if (in_pin(w.coords_x[i]) && in_pin(w.coords_y[j]))
                work_store_grid_cell(w, GRID_Z, i, j, full, attributes, values, 2);
    const double walls_and_pin[6] = {0, 20, 26.0, 27.0, 80, 100};
    for (int32_t z = 0; z < w.nz; ++z)
        for (int32_t y = 0; y < w.ny; ++y)
            if (w.coords_z[z] > 40.0 && in_pocket(w.coords_y[y]) && in_pin(w.coords_y[y]))
                work_store_grid_cell(w, GRID_X, y, z, walls_and_pin, attributes, values, 6);
    for (int32_t x = 0; x < w.nx; ++x)
        for (int32_t z = 0; z < w.nz; ++z)
            if (w.coords_z[z] > 40.0 && in_pocket(w.coords_x[x]) && in_pin(w.coords_x[x]))
                work_store_grid_cell(w, GRID_Y, z, x, walls_and_pin, attributes, values, 6);
    added = true;
    return true;
}

void BM_HeadBesidePin(benchmark::State& state) {
    if (!add_pin()) {
        state.SkipWithError("work not built");
        return;
    }
    const int slices = static_cast<int>(state.range(0)), stacks = slices / 2;
    const double centre[3] = {0, 0, 25};
    set_mesh(head_mesh, sphere(centre, 25.0, slices, stacks), false);
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    machine_position = AxisPosition{{50, 50, 45, 0, 0}};
    interference_hit_flags[PAIR_HEAD_WORK] = 0;
    intf_check_head_part();  // the first check after the work changed brings the work's index up to date
    const long before = g_allocations.load();
    for (auto _ : state) {
        intf_check_head_part();
        benchmark::ClobberMemory();
    }
    const long after = g_allocations.load();
    state.counters["triangles"] = head_mesh.count;
    state.counters["hit"] = interference_hit_flags[PAIR_HEAD_WORK].load();
    state.counters["allocations"] = static_cast<double>(after - before);
}

// Building the tree of a head mesh, as the machine file's loader does after reading it.
void BM_HeadTreeBuild(benchmark::State& state)
{
    const int slices = static_cast<int>(state.range(0)), stacks = slices / 2;
    const double centre[3] = {0, 0, 25};
    const std::vector<StlTriangle> triangles = sphere(centre, 25.0, slices, stacks);
    PartTree tree;
    for (auto _ : state) {
        part_tree_build(tree, triangles.data(), static_cast<int32_t>(triangles.size()));
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
    state.counters["depth"] = tree.depth;
}

// Rings: 20 tool rings (radius 5, z 0 .. 60) and 30 holder rings (radius 16 .. 32, z 60 .. 160),
// the last tool ring shared; a vice of two jaws (x beyond +-35, z 0 .. 100) and a table below.
bool make_holder_scene() {
    if (tool_alloc_rings() != TOOL_OK) return false;
    const int taper_end = 20, ring_count = 49;
    for (int r = 0; r < ring_count; ++r) {
        const double radius = r < taper_end ? 5.0 : 16.0 + 16.0 * (r - taper_end) / (ring_count - taper_end - 1);
        const double z = r < taper_end ? 60.0 * r / (taper_end - 1) : 60.0 + 100.0 * (r - taper_end + 1) / (ring_count - taper_end);
        for (int i = 0; i < TOOL_RING_POINTS; ++i) {
            const double a = i * 10.0 * PI / 180.0;
            double* p = tool_ring_point(0, r, i);
            p[0] = radius * std::cos(a);
            p[1] = radius * std::sin(a);
            p[2] = z;
        }
    }
    tool_ring_count = ring_count;
    tool_cut_ring_count = taper_end;
    std::vector<StlTriangle> jaws;
    const double j1[2][3] = {{-80, -50, 0}, {-35, 50, 100}}, j2[2][3] = {{35, -50, 0}, {80, 50, 100}};
    tessellated_box(jaws, j1[0], j1[1], 6);
    tessellated_box(jaws, j2[0], j2[1], 6);
    vice_model_count = 1;
    set_mesh(vice_meshes[0], jaws, true);
    std::vector<StlTriangle> table;
    const double t[2][3] = {{-300, -200, -30}, {300, 200, 0}};
    tessellated_box(table, t[0], t[1], 9);
    set_mesh(table_mesh, table, true);
    for (int p : {PAIR_TOOL_VICE, PAIR_TOOL_TABLE, PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE})
        pair_check_modes[p] = PAIR_CHECK_ALARM;
    return true;
}

void BM_HolderRings(benchmark::State& state) {
    if (!make_holder_scene()) {
        state.SkipWithError("rings not allocated");
        return;
    }
    const bool arbor = state.range(0) != 0;
    const int32_t first = arbor ? tool_cut_ring_count - 1 : 0;
    const int32_t end = arbor ? tool_ring_count : tool_cut_ring_count;
    double lo[3] = {1e12, 1e12, 1e12}, hi[3] = {-1e12, -1e12, -1e12};
    for (int r = first; r < end; ++r)
        for (int i = 0; i < TOOL_RING_POINTS; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], tool_ring_point(0, r, i)[k]);
                hi[k] = std::max(hi[k], tool_ring_point(0, r, i)[k]);
            }
    double corners[8][3];
    part_box_corners(lo, hi, corners);
    const double tip[3] = {0, 0, 5};
    machine_position = AxisPosition{{0, 0, 5, 0, 0}};
    for (auto& f : interference_hit_flags) f = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        intf_check_holder_rings(first, end, lo, hi, &corners[0][0], tip);
        benchmark::ClobberMemory();
    }
    const long after = g_allocations.load();
    int32_t hits = 0;
    for (auto& f : interference_hit_flags) hits += f.load();
    state.counters["segments"] = (end - first - 1) * TOOL_RING_POINTS;
    state.counters["fixture_triangles"] = vice_meshes[0].count + table_mesh.count;
    state.counters["hits"] = hits;
    state.counters["allocations"] = static_cast<double>(after - before);
}

}  // namespace

BENCHMARK(BM_HeadInPocket)->ArgName("slices")->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadBesidePin)->ArgName("slices")->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadTreeBuild)->ArgName("slices")->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HolderRings)->ArgName("arbor")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
