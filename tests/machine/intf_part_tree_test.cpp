// The head parts against the work through their meshes' trees give the answers of the test of
// every triangle in turn: the same flags and the same pair codes (the first triangle in mesh order
// that meets material, and the grid it meets first), on every kind of rotary machine, turned and
// straight, with the work in machine coordinates and placed turned and moved, and the same flags
// against a vice and basic models. Also the tree itself: every triangle in exactly one leaf, each
// box holding what lies under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "intf_test_support.h"
#include "kin_test_support.h"
#include "definitions/machine_file.h"
#include "definitions/part_mesh_tree.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "machine/interference_checks.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "workmodel/work_model.h"

namespace intf_part_tree_test {

using intftest::flag;

namespace {

constexpr double kPi = 3.14159265358979323846;

class IntfPartTree : public ::testing::Test {
protected:
    void SetUp() override { intftest::reset_all(); }
    void TearDown() override { intftest::reset_all(); }
};

// A lumpy ball around centre (its radius wavers with the angles), its triangles shuffled so that
// mesh order says nothing of where a triangle lies.
std::vector<StlTriangle> shuffled_ball(const double centre[3], double r, int slices, int stacks, unsigned seed)
{
    std::vector<StlTriangle> out;
    auto point = [&](int i, int j, double p[3]) {
        const double th = kPi * j / stacks, ph = 2 * kPi * i / slices;
        const double rr = r * (1.0 + 0.15 * std::sin(3 * ph) * std::sin(2 * th));
        p[0] = centre[0] + rr * std::sin(th) * std::cos(ph);
        p[1] = centre[1] + rr * std::sin(th) * std::sin(ph);
        p[2] = centre[2] + rr * std::cos(th);
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            double a[3], b[3], c[3], d[3];
            point(i, j, a);
            point(i + 1, j, b);
            point(i, j + 1, c);
            point(i + 1, j + 1, d);
            if (j > 0) intftest::add_triangle(out, a, b, d);
            if (j < stacks - 1) intftest::add_triangle(out, a, d, c);
        }
    std::mt19937 random(seed);
    std::shuffle(out.begin(), out.end(), random);
    return out;
}

// Pocket x, y 8 .. 32 from z 6 up in a block 40 x 40 x 20 (work coordinates).
void pocket(WorkModel& w)
{
    const uint8_t a[4] = {0, 0, 0, 0};
    const int32_t v[4] = {0, 0, 0, 0};
    auto inside = [](double c) { return c > 8.0 && c < 32.0; };
    const double floor_only[2] = {0, 6};
    const double walls[4] = {0, 8, 32, 40};
    for (int32_t y = 0; y < w.ny; ++y)
        for (int32_t x = 0; x < w.nx; ++x)
            if (inside(w.coords_x[x]) && inside(w.coords_y[y])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_Z, x, y, floor_only, a, v, 2), 1);
            }
    for (int32_t z = 0; z < w.nz; ++z)
        for (int32_t y = 0; y < w.ny; ++y)
            if (w.coords_z[z] > 6.0 && inside(w.coords_y[y])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_X, y, z, walls, a, v, 4), 1);
            }
    for (int32_t x = 0; x < w.nx; ++x)
        for (int32_t z = 0; z < w.nz; ++z)
            if (w.coords_z[z] > 6.0 && inside(w.coords_x[x])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_Y, z, x, walls, a, v, 4), 1);
            }
}

struct Part {
    PartMesh* mesh;
    int32_t pair;
    void (*probe)(const AxisPosition&);
    void (*check)();
};

const Part kParts[] = {
    {&head_mesh, PAIR_HEAD_WORK, intf_probe_head_part, intf_check_head_part},
    {&head1_mesh, PAIR_HEAD1_WORK, intf_probe_head1_part, intf_check_head1_part},
    {&head2_mesh, PAIR_HEAD2_WORK, intf_probe_head2_part, intf_check_head2_part},
};

struct Answer {
    int32_t code;  // stopping probe
    int32_t flag;  // check
};

Answer answer(const Part& part, const AxisPosition& x)
{
    output_length_check_mode = 1;
    holder_check_mode = 1;
    part.probe(x);
    Answer a{head_probe_pair_code.load(), 0};
    output_length_check_mode = 0;
    holder_check_mode = 0;
    intf_reset_results();
    machine_position = x;
    part.check();
    a.flag = flag(part.pair);
    return a;
}

}  // namespace

// Every machine of the kinematics table, each head part, at random positions and angles around a
// pocketed work: the codes and flags through the tree equal those of the triangles one by one.
TEST_F(IntfPartTree, AgreesWithEveryTriangleInTurnOnEveryMachine)
{
    int machine_count = 0;
    const kintest::MachineCase* machines = kintest::machine_table(&machine_count);
    const double c = std::cos(0.4), s = std::sin(0.4);
    const double turned[12] = {c, 0, -s, 0, 1, 0, s, 0, c, 4, -6, 3};
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> xy(-15.0, 55.0), z(-15.0, 30.0), angle(-12.0, 12.0);
    int32_t hits = 0, misses = 0, grid_hits[3] = {0, 0, 0};
    for (int m = 0; m < machine_count; ++m) {
        kintest::apply_machine(machines[m]);
        intftest::reset_all();
        const double* placement = m % 2 == 0 ? identity : turned;
        work_models[0].level_count = 1;
        const double box[6] = {0, 0, 0, 40, 40, 20};
        ASSERT_EQ(work_create_box_placed(work_models[0], box, placement, 0.5), 1);
        work_defined = 1;
        pocket(work_models[0]);
        const double centre[3] = {1.5, -1.0, 5.0};
        for (const Part& part : kParts) {
            intftest::set_part(*part.mesh, shuffled_ball(centre, 5.0, 20, 11, 100 + m));
            ASSERT_FALSE(part.mesh->tree.nodes.empty());
            pair_check_modes[part.pair] = PAIR_CHECK_PAUSE;
        }
        for (int k = 0; k < 40; ++k) {
            const double a1 = k % 4 == 0 ? 0.0 : angle(random), a2 = k % 4 == 0 ? 0.0 : angle(random);
            kintest::set_current_angles(a1, a2);
            const AxisPosition x{{xy(random), xy(random), z(random), a1, a2}};
            for (const Part& part : kParts) {
                const Answer by_tree = answer(part, x);
                PartTree tree = part.mesh->tree;
                part.mesh->tree = PartTree{};
                const Answer one_by_one = answer(part, x);
                part.mesh->tree = tree;
                EXPECT_EQ(by_tree.code, one_by_one.code) << machines[m].name << " pair " << part.pair << " at "
                                                         << x[0] << " " << x[1] << " " << x[2] << " " << a1 << " " << a2;
                EXPECT_EQ(by_tree.flag, one_by_one.flag) << machines[m].name << " pair " << part.pair;
                EXPECT_EQ(by_tree.flag, by_tree.code != 0 ? 1 : 0) << machines[m].name << " pair " << part.pair;
                if (by_tree.code == 0) ++misses;
                else ++hits;
                if (by_tree.code % 10 >= 1 && by_tree.code % 10 <= 3) ++grid_hits[by_tree.code % 10 - 1];
            }
        }
    }
    // The sample holds misses and hits found in each grid.
    EXPECT_GT(misses, 100);
    EXPECT_GT(hits, 100);
    for (int32_t g : grid_hits) EXPECT_GT(g, 5);
}

// The tree of a mesh: every triangle in one leaf, every node's box holding its triangles and its
// children's boxes, the lowest index right, leaves within their size; a mesh with a vertex that
// is not a number has none (the test of every triangle stands).
TEST_F(IntfPartTree, TreeCoversEveryTriangleOnce)
{
    const double centre[3] = {0, 0, 0};
    std::vector<StlTriangle> ball = shuffled_ball(centre, 10.0, 30, 15, 3);
    PartMesh mesh;
    intftest::set_part(mesh, ball);
    const PartTree& tree = mesh.tree;
    ASSERT_TRUE(part_tree_matches(tree, mesh.triangles.data(), mesh.count));
    std::vector<int> seen(ball.size(), 0);
    auto inside = [](const double* p, const PartTreeNode& n) {
        for (int k = 0; k < 3; ++k)
            if (p[k] < n.lo[k] || p[k] > n.hi[k]) return false;
        return true;
    };
    // Walk from the root with the lowest index worked out from below.
    int32_t max_depth = 0;
    std::function<int32_t(int32_t, int32_t)> walk = [&](int32_t at, int32_t depth) -> int32_t {
        const PartTreeNode& n = tree.nodes[at];
        max_depth = std::max(max_depth, depth);
        int32_t low = INT32_MAX;
        if (n.count > 0) {
            EXPECT_LE(n.count, PART_TREE_LEAF_MAX);
            for (int32_t k = 0; k < n.count; ++k) {
                const int32_t t = tree.order[n.child_or_first + k];
                if (k > 0) {
                    EXPECT_LT(tree.order[n.child_or_first + k - 1], t);
                }
                ++seen[t];
                for (int v = 0; v < 3; ++v) EXPECT_TRUE(inside(mesh.triangles[t].v + 3 + 3 * v, n)) << t;
                low = std::min(low, t);
            }
        } else {
            for (int32_t child : {n.child_or_first, n.child_or_first + 1}) {
                const PartTreeNode& c = tree.nodes[child];
                const double lo[3] = {c.lo[0], c.lo[1], c.lo[2]}, hi[3] = {c.hi[0], c.hi[1], c.hi[2]};
                EXPECT_TRUE(inside(lo, n) && inside(hi, n)) << child;
                low = std::min(low, walk(child, depth + 1));
            }
        }
        EXPECT_EQ(n.lowest, low) << at;
        return low;
    };
    walk(0, 0);
    for (size_t t = 0; t < seen.size(); ++t) EXPECT_EQ(seen[t], 1) << t;
    EXPECT_EQ(tree.depth, max_depth);
    EXPECT_LT(tree.depth, 40);

    ball[7].v[3 + 4] = std::nan("");
    intftest::set_part(mesh, ball);
    EXPECT_TRUE(mesh.tree.nodes.empty());
    // A tree left from other triangles is not used (it does not match them).
    PartMesh other;
    intftest::set_part(other, shuffled_ball(centre, 10.0, 30, 15, 3));
    PartMesh copy = other;
    EXPECT_FALSE(part_tree_matches(copy.tree, copy.triangles.data(), copy.count));
}

// The head parts against a vice (its box test) and two basic models (their free boxes) on every
// machine: the flags through the tree equal those of the triangles one by one.
TEST_F(IntfPartTree, FixturesAgreeWithEveryTriangleInTurnOnEveryMachine)
{
    int machine_count = 0;
    const kintest::MachineCase* machines = kintest::machine_table(&machine_count);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> xy(-25.0, 45.0), z(-10.0, 30.0), angle(-12.0, 12.0);
    const int32_t pairs[] = {PAIR_HEAD_VICE,  PAIR_HEAD1_VICE,  PAIR_HEAD2_VICE,
                             PAIR_HEAD_BASIC, PAIR_HEAD1_BASIC, PAIR_HEAD2_BASIC};
    int32_t hits = 0, misses = 0;
    for (int m = 0; m < machine_count; ++m) {
        kintest::apply_machine(machines[m]);
        intftest::reset_all();
        vice_model_count = 1;
        std::vector<StlTriangle> jaws;
        for (const auto& jaw : {std::array<double, 6>{-5, -20, 0, 5, -8, 12}, std::array<double, 6>{-5, 8, 0, 5, 20, 12}}) {
            const std::vector<StlTriangle> b = intftest::box_triangles(jaw.data(), jaw.data() + 3);
            jaws.insert(jaws.end(), b.begin(), b.end());
        }
        intftest::set_fixture(vice_meshes[0], jaws);
        basic_model_count = 2;
        basic_mesh_count = 2;
        intftest::set_box_fixture(basic_meshes[0], {20, 20, -5, 40, 40, 5});
        intftest::set_fixture(basic_meshes[1], shuffled_ball(std::array<double, 3>{-15, 25, 5}.data(), 8.0, 16, 9, 2));
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k) {
                basic_gap_low[i][k] = k == 2 ? 8.0 : -4.0;
                basic_gap_high[i][k] = k == 2 ? 40.0 : 4.0;
            }
        for (const Part& part : kParts) {
            const double centre[3] = {1.5, -1.0, 5.0};
            intftest::set_part(*part.mesh, shuffled_ball(centre, 5.0, 20, 11, 200 + m));
        }
        for (int32_t p : pairs) pair_check_modes[p] = PAIR_CHECK_ALARM;
        for (int k = 0; k < 24; ++k) {
            const double a1 = k % 4 == 0 ? 0.0 : angle(random), a2 = k % 4 == 0 ? 0.0 : angle(random);
            kintest::set_current_angles(a1, a2);
            machine_position = AxisPosition{{xy(random), xy(random), z(random), a1, a2}};
            for (const Part& part : kParts) {
                intf_reset_results();
                part.check();
                int32_t by_tree[6];
                for (int i = 0; i < 6; ++i) by_tree[i] = flag(pairs[i]);
                PartTree tree = part.mesh->tree;
                part.mesh->tree = PartTree{};
                intf_reset_results();
                part.check();
                part.mesh->tree = tree;
                for (int i = 0; i < 6; ++i) {
                    EXPECT_EQ(by_tree[i], flag(pairs[i])) << machines[m].name << " pair " << pairs[i] << " at "
                                                          << machine_position[0] << " " << machine_position[1] << " "
                                                          << machine_position[2] << " " << a1 << " " << a2;
                    if (flag(pairs[i]) != 0) ++hits;
                    else ++misses;
                }
            }
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

}  // namespace intf_part_tree_test
