// The head against the work through the work's line index: the answers follow cuts, undo and a
// new work, and agree with the test of every line (the index released) on a pocketed work, plain
// and placed, at many positions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "intf_test_support.h"
#include "definitions/part_mesh_tree.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tools.h"
#include "machine/interference_checks.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"

namespace intf_work_index_test {

using intftest::flag;

namespace {

constexpr double kPi = 3.14159265358979323846;

class IntfWorkIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        intftest::reset_all();
        work_cut_reset();
        length_check_mode = 0;
        bottom_check_mode = 0;
        motion_kind = 1;
    }
    void TearDown() override
    {
        work_cut_reset();
        intftest::reset_all();
    }
};

AxisPosition at(double x, double y, double z) { return AxisPosition{{x, y, z, 0.0, 0.0}}; }

int32_t head_hits(const AxisPosition& position)
{
    intf_reset_results();
    machine_position = position;
    intf_check_head_part();
    return flag(PAIR_HEAD_WORK);
}

void set_flat_tool(double diameter)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = FLAT;
    current_tool.diameter = static_cast<float>(diameter);
    current_tool.length = 40.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
}

// A flat end mill of diameter 14 plunged at x, y 20 down to z 10.
void plunge_hole(WorkModel& w)
{
    work_bind_grid_views(w);
    set_flat_tool(14.0);
    const double up[3] = {0, 0, 1};
    for (double z = 21.0; z >= 10.0; z -= 0.5) {
        const double tip[3] = {20.0, 20.0, z};
        work_cut_step(w, tip, up);
    }
}

// UV sphere of radius r around the origin (the machine position moves it).
std::vector<StlTriangle> sphere(double r, int slices, int stacks)
{
    std::vector<StlTriangle> out;
    auto point = [&](int i, int j, double p[3]) {
        const double th = kPi * j / stacks, ph = 2 * kPi * i / slices;
        p[0] = r * std::sin(th) * std::cos(ph);
        p[1] = r * std::sin(th) * std::sin(ph);
        p[2] = r * std::cos(th);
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
    return out;
}

// Pocket x, y 10 .. 30 from z 8 up, and a thin wall of the X lines left standing in it.
void pocket(WorkModel& w)
{
    const uint8_t a[6] = {0, 0, 0, 0, 0, 0};
    const int32_t v[6] = {0, 0, 0, 0, 0, 0};
    auto inside = [](double c) { return c > 10.0 && c < 30.0; };
    const double floor_only[2] = {0, 8};
    const double walls[4] = {0, 10, 30, 40};
    const double walls_and_fin[6] = {0, 10, 19.5, 20.5, 30, 40};
    for (int32_t y = 0; y < w.ny; ++y)
        for (int32_t x = 0; x < w.nx; ++x)
            if (inside(w.coords_x[x]) && inside(w.coords_y[y])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_Z, x, y, floor_only, a, v, 2), 1);
            }
    for (int32_t z = 0; z < w.nz; ++z)
        for (int32_t y = 0; y < w.ny; ++y)
            if (w.coords_z[z] > 8.0 && inside(w.coords_y[y])) {
                const bool fin = w.coords_y[y] > 15.0 && w.coords_y[y] < 25.0 && w.coords_z[z] < 14.0;
                ASSERT_EQ(work_store_grid_cell(w, GRID_X, y, z, fin ? walls_and_fin : walls, a, v, fin ? 6 : 4), 1);
            }
    for (int32_t x = 0; x < w.nx; ++x)
        for (int32_t z = 0; z < w.nz; ++z)
            if (w.coords_z[z] > 8.0 && inside(w.coords_x[x])) {
                ASSERT_EQ(work_store_grid_cell(w, GRID_Y, z, x, walls, a, v, 4), 1);
            }
}

}  // namespace

// A head box 4 x 4 x 10 (bottom at the machine Z) over a block 40 x 40 x 20: a hole cut under it
// turns hits into misses there and nowhere else, and undo brings them back.
TEST_F(IntfWorkIndex, FollowsACutAndItsUndo)
{
    work_models[0].level_count = 3;
    const double box[6] = {0, 0, 0, 40, 40, 20};
    ASSERT_EQ(work_create_box(work_models[0], box, 1.0), 1);
    work_defined = 1;
    WorkModel& w = work_models[0];
    intftest::set_box_part(head_mesh, {-2, -2, 0, 2, 2, 10});
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    struct Case {
        AxisPosition position;
        int32_t before, after;
    } cases[] = {
        {at(20, 20, 12), 1, 0},  // in the hole
        {at(20, 20, 10.5), 1, 0},
        {at(20, 20, 9), 1, 1},   // below its floor
        {at(30, 20, 12), 1, 1},  // beside it
        {at(20, 20, 25), 0, 0},  // above the work
    };
    for (const Case& c : cases) EXPECT_EQ(head_hits(c.position), c.before) << c.position[0] << " " << c.position[2];
    ASSERT_EQ(work_undo_push(w), 1);
    plunge_hole(w);
    for (const Case& c : cases) EXPECT_EQ(head_hits(c.position), c.after) << c.position[0] << " " << c.position[2];
    work_undo_back(w);
    for (const Case& c : cases) EXPECT_EQ(head_hits(c.position), c.before) << c.position[0] << " " << c.position[2];
}

// A work released and made again where the head was free (the same sizes, so its arrays may lie
// where the old ones did) is seen at once.
TEST_F(IntfWorkIndex, ANewWorkIsSeen)
{
    intftest::make_block_work({0, 0, 0, 40, 40, 20}, 1.0);
    intftest::set_box_part(head_mesh, {-2, -2, 0, 2, 2, 10});
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    EXPECT_EQ(head_hits(at(20, 20, 25)), 0);
    work_free(work_models[0]);
    work_models[0] = WorkModel{};
    intftest::make_block_work({0, 0, 10, 40, 40, 30}, 1.0);
    EXPECT_EQ(head_hits(at(20, 20, 25)), 1);
}

// Stopping probes of a sphere head (radius 4, 144 triangles) at random positions in and around a
// pocketed work give the same pair codes through the index as with every line tested, for the
// work in machine coordinates and placed turned and moved.
TEST_F(IntfWorkIndex, AgreesWithTheTestOfEveryLine)
{
    const double c = std::cos(0.5), s = std::sin(0.5);
    const double turned[12] = {c, s, 0, -s, c, 0, 0, 0, 1, 5, -3, 2};
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (const double* placement : {identity, turned}) {
        intftest::reset_all();
        intftest::set_part(head_mesh, sphere(4.0, 12, 7));
        pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_PAUSE;
        output_length_check_mode = 1;
        holder_check_mode = 1;
        work_models[0].level_count = 1;
        const double box[6] = {0, 0, 0, 40, 40, 20};
        ASSERT_EQ(work_create_box_placed(work_models[0], box, placement, 0.5), 1);
        work_defined = 1;
        WorkModel& w = work_models[0];
        pocket(w);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> xy(-8.0, 48.0), z(-6.0, 28.0);
        std::vector<AxisPosition> positions;
        for (int k = 0; k < 300; ++k) positions.push_back(at(xy(random), xy(random), z(random)));
        // Inside the pocket near its floor, its walls and the fin.
        for (double x = 12.0; x <= 28.0; x += 2.0)
            for (double h = 9.0; h <= 16.0; h += 1.75) positions.push_back(at(x, 20.0 + 0.37 * (x - 20.0), h + 3.0));
        std::vector<int32_t> indexed;
        for (const AxisPosition& p : positions) {
            intf_probe_head_part(p);
            indexed.push_back(head_probe_pair_code.load());
        }
        ASSERT_NE(w.line_index, nullptr);
        work_line_index_free(w);
        int32_t counts[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < positions.size(); ++k) {
            intf_probe_head_part(positions[k]);
            const int32_t code = head_probe_pair_code.load();
            EXPECT_EQ(indexed[k], code) << positions[k][0] << " " << positions[k][1] << " " << positions[k][2];
            if (code >= 11 && code <= 13) ++counts[code - 10];
            if (code == 0) ++counts[0];
        }
        // The sample holds misses and hits found by each grid.
        EXPECT_GT(counts[0], 20);
        EXPECT_GT(counts[1], 5);
        EXPECT_GT(counts[2] + counts[3], 5);
    }
}

// A detailed head (a ball of 2,208 triangles, radius 3) down a hole: its tree passes over the
// material the hole took away (the index's spans there are worked out again, tight), and sees at
// once what undo brings back, near the wall as in the middle; the stopping probe names the same
// pair as the test of every triangle in turn.
TEST_F(IntfWorkIndex, ADetailedHeadSeesWhatUndoBringsBack)
{
    work_models[0].level_count = 3;
    const double box[6] = {0, 0, 0, 40, 40, 20};
    ASSERT_EQ(work_create_box(work_models[0], box, 0.25), 1);
    work_defined = 1;
    WorkModel& w = work_models[0];
    intftest::set_part(head_mesh, sphere(3.0, 48, 24));
    ASSERT_EQ(head_mesh.count, 2208);
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    const AxisPosition middle = at(20, 20, 14), near_wall = at(23.5, 20, 14), below_floor = at(20, 20, 12.5);
    for (const AxisPosition& p : {middle, near_wall, below_floor}) EXPECT_EQ(head_hits(p), 1) << p[0] << " " << p[2];
    ASSERT_EQ(work_undo_push(w), 1);
    plunge_hole(w);  // radius 7 down to z 10
    EXPECT_EQ(head_hits(middle), 0);
    EXPECT_EQ(head_hits(near_wall), 0);  // 0.5 from the wall
    EXPECT_EQ(head_hits(below_floor), 1);
    work_undo_back(w);
    for (const AxisPosition& p : {middle, near_wall, below_floor}) EXPECT_EQ(head_hits(p), 1) << p[0] << " " << p[2];
    output_length_check_mode = 1;
    holder_check_mode = 1;
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_PAUSE;
    intf_probe_head_part(near_wall);
    const int32_t by_tree = head_probe_pair_code.load();
    head_mesh.tree = PartTree{};
    intf_probe_head_part(near_wall);
    EXPECT_EQ(by_tree, head_probe_pair_code.load());
    EXPECT_GE(by_tree, 11);
}

}  // namespace intf_work_index_test
