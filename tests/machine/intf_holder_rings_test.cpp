// Holder-ring interference: a tool of radius 5 (rings 0-2, up to 40 above the tip) in a holder of
// radius 20 (rings 2-4, from 40 to 80), tested against a vice, tables and basic models.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "intf_test_support.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "machine/interference_checks.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"

namespace intf_holder_rings_test {

using intftest::flag;

namespace {

constexpr double RADII[5] = {5, 5, 5, 20, 20};
constexpr double HEIGHTS[5] = {0, 20, 40, 40, 80};
constexpr int32_t TAPER_END = 3;  // rings 0 .. 2
constexpr int32_t RING_COUNT = 5;
constexpr double TOOL_LENGTH = 100;

struct RangeBox {
    double min[3], max[3];
    double corners[24];
};

class IntfHolderRings : public ::testing::Test {
protected:
    RangeBox taper{}, arbor{};

    void SetUp() override {
        intftest::reset_all();
        make_rings();
        // The vice: x 10 .. 30, y -10 .. 10, top at z = 0.
        vice_model_count = 1;
        intftest::set_box_fixture(vice_meshes[0], {10, -10, -50, 30, 10, 0});
    }
    void TearDown() override { intftest::reset_all(); }

    void make_rings() {
        ASSERT_EQ(tool_alloc_rings(), TOOL_OK);
        for (int r = 0; r < RING_COUNT; ++r)
            for (int i = 0; i < TOOL_RING_POINTS; ++i) {
                const double a = i * 10.0 * kintest::kDeg;
                const double p[3] = {RADII[r] * std::cos(a), RADII[r] * std::sin(a), HEIGHTS[r]};
                for (int k = 0; k < 3; ++k) tool_ring_point(0, r, i)[k] = tool_ring_point(1, r, i)[k] = p[k];
            }
        tool_ring_count = RING_COUNT;
        tool_cut_ring_count = TAPER_END;
        set_box(taper, -5, 0, 5, 40);
        set_box(arbor, -20, 40, 20, 80);
        tool_gauge_length = TOOL_LENGTH;
    }

    static void set_box(RangeBox& b, double r_min, double z_min, double r_max, double z_max) {
        const double lo[3] = {r_min, r_min, z_min}, hi[3] = {r_max, r_max, z_max};
        for (int k = 0; k < 3; ++k) {
            b.min[k] = lo[k];
            b.max[k] = hi[k];
        }
        double c[8][3];
        part_box_corners(lo, hi, c);
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k) b.corners[3 * i + k] = c[i][k];
    }

    // Check at the machine position whose tool tip (zero angles) is tip.
    void check(int32_t first, int32_t end, const RangeBox& box, const double tip[3]) {
        machine_position = AxisPosition{{tip[0], tip[1], tip[2] + TOOL_LENGTH, 0, 0}};
        intf_check_holder_rings(first, end, box.min, box.max, box.corners, tip);
    }
    void probe(int32_t first, int32_t end, const RangeBox& box, const double tip[3]) {
        const AxisPosition m{{tip[0], tip[1], tip[2] + TOOL_LENGTH, 0, 0}};
        intf_probe_holder_rings(first, end, box.min, box.max, box.corners, m, tip);
    }
};

}  // namespace

TEST_F(IntfHolderRings, RingsTouchingAVice)
{
    pair_check_modes[PAIR_TOOL_VICE] = PAIR_CHECK_ALARM;
    pair_check_modes[PAIR_ARBOR_VICE] = PAIR_CHECK_ALARM;
    struct Case {
        const char* name;
        int32_t first, end;
        double tip[3];
        int32_t want_tool, want_arbor;
    } cases[] = {
        // The tool reaches x 3 .. 13 and crosses the vice top between z -10 and 10.
        {"taper over the vice edge", 0, TAPER_END, {8, 0, -10}, 1, 0},
        {"taper beside the vice", 0, TAPER_END, {4.5, 0, -10}, 0, 0},
        {"taper above the vice", 0, TAPER_END, {8, 0, 0.5}, 0, 0},
        {"taper tip on the vice top", 0, TAPER_END, {8, 0, 0}, 1, 0},
        // The holder (radius 20) from z -10 to 30 reaches into the vice; the tool does not.
        {"arbor into the vice", TAPER_END - 1, RING_COUNT, {0, 0, -50}, 0, 1},
        {"taper below the holder", 0, TAPER_END, {0, 0, -50}, 0, 0},
        {"arbor above the vice", TAPER_END - 1, RING_COUNT, {0, 0, -39.5}, 0, 0},
        // The same tool rings as part of a range that starts at ring 1 (z 20 .. 40 above the tip)
        // set the ARBOR pair.
        {"tool rings in a range from ring 1", 1, TAPER_END, {8, 0, -30}, 0, 1},
        {"tool rings from ring 1 above the vice", 1, TAPER_END, {8, 0, -10}, 0, 0},
        {"one ring has no segments", 0, 1, {8, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        intf_reset_results();
        const RangeBox& box = c.end <= TAPER_END ? taper : arbor;
        check(c.first, c.end, box, c.tip);
        EXPECT_EQ(flag(PAIR_TOOL_VICE), c.want_tool) << c.name;
        EXPECT_EQ(flag(PAIR_ARBOR_VICE), c.want_arbor) << c.name;
    }
}

TEST_F(IntfHolderRings, ProbeCodesForTheLengthSearch)
{
    pair_check_modes[PAIR_TOOL_VICE] = PAIR_CHECK_ALARM;
    pair_check_modes[PAIR_ARBOR_VICE] = PAIR_CHECK_ALARM;
    const double tip[3] = {8, 0, -30};  // rings 0 .. 2 from z -30 to 10 cross the vice top
    struct Case {
        const char* name;
        int32_t first, run, output_all, holder_mode;
        int32_t want_code, want_tool, want_arbor;
    } cases[] = {
        {"range from ring 1 in a run", 1, 1, 1, 1, 4, 0, 0},
        {"range from ring 0 never stops", 0, 1, 1, 1, 0, 1, 0},
        {"outside a run", 1, 0, 1, 1, 0, 0, 1},
        {"output length of the work only", 1, 1, 0, 1, 0, 0, 1},
        {"holder check mode alarm", 1, 1, 1, 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        intf_reset_results();
        holder_probe_pair_code = 77;
        run_mode = c.run;
        output_length_check_mode = c.output_all;
        holder_check_mode = c.holder_mode;
        probe(c.first, TAPER_END, taper, tip);
        EXPECT_EQ(holder_probe_pair_code.load(), c.want_code) << c.name;
        EXPECT_EQ(flag(PAIR_TOOL_VICE), c.want_tool) << c.name;
        EXPECT_EQ(flag(PAIR_ARBOR_VICE), c.want_arbor) << c.name;
    }
    // A range of one ring leaves the code 0.
    holder_probe_pair_code = 77;
    run_mode = output_length_check_mode = holder_check_mode = 1;
    probe(1, 2, taper, tip);
    EXPECT_EQ(holder_probe_pair_code.load(), 0);
}

// A TABLE machine (A then C, both on the table): TABLE1 sees the tool at B = 0, TABLE at A = B = 0,
// so turning those axes does not move the rings relative to them.
TEST_F(IntfHolderRings, TableMachineFixturesIgnoreTheirOwnAxes)
{
    int n = 0;
    const kintest::MachineCase* machines = kintest::machine_table(&n);
    kintest::apply_machine(machines[5]);  // table A-C, pivot (10, 20, -30); resets the tool
    make_rings();
    table1_piece_count = TABLE1_PIECE_MAX;
    intftest::set_box_fixture(table1_meshes[4], {10, -10, -50, 30, 10, 0});
    intftest::set_box_fixture(table_mesh, {10, -10, -50, 30, 10, 0});
    pair_check_modes[PAIR_TOOL_TABLE1] = PAIR_CHECK_ALARM;
    pair_check_modes[PAIR_TOOL_TABLE] = PAIR_CHECK_ALARM;
    struct Case {
        double x, a, b;
        int32_t want_table1, want_table;
    } cases[] = {
        {8, 0, 0, 1, 1},  {8, 0, 37, 1, 1},   {0, 0, 0, 0, 0},
        {0, 0, 37, 0, 0}, {8, 30, 37, -1, 1}, {0, 30, 37, -1, 0},
    };
    for (const auto& c : cases) {
        kintest::set_current_angles(c.a, c.b);
        machine_position = AxisPosition{{c.x, 0, 90, c.a, c.b}};
        double tip[3], axis[3];
        kin_tool_tip_from_machine_axes(machine_position, tip, axis);
        intf_reset_results();
        intf_check_holder_rings(0, TAPER_END, taper.min, taper.max, taper.corners, tip);
        if (c.want_table1 >= 0) {
            EXPECT_EQ(flag(PAIR_TOOL_TABLE1), c.want_table1) << c.x << " " << c.a << " " << c.b;
        }
        EXPECT_EQ(flag(PAIR_TOOL_TABLE), c.want_table) << c.x << " " << c.a << " " << c.b;
    }
}

TEST_F(IntfHolderRings, SingleBasicModelFreeBox)
{
    vice_model_count = 0;
    pair_check_modes[PAIR_TOOL_BASIC] = PAIR_CHECK_ALARM;
    basic_model_count = 1;
    basic_mesh_count = BASIC_PIECE_MAX;
    intftest::set_box_fixture(basic_meshes[3], {10, -10, -50, 30, 10, 0});
    const double tip[3] = {8, 0, -10};  // range box x 3 .. 13, y -5 .. 5, z -10 .. 30
    struct Case {
        const char* name;
        double low[3], high[3];
        int32_t want;
    } cases[] = {
        {"free box holds the range", {-50, -50, -20}, {50, 50, 50}, 0},
        {"free box touches the range", {3, -50, -20}, {50, 50, 50}, 1},
        {"free box elsewhere", {500, 500, 500}, {600, 600, 600}, 1},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            basic_gap_low[0][k] = c.low[k];
            basic_gap_high[0][k] = c.high[k];
        }
        intf_reset_results();
        check(0, TAPER_END, taper, tip);
        EXPECT_EQ(flag(PAIR_TOOL_BASIC), c.want) << c.name;
    }
    pair_check_modes[PAIR_ARBOR_BASIC] = PAIR_CHECK_PAUSE;
    run_mode = output_length_check_mode = holder_check_mode = 1;
    const double lower_tip[3] = {8, 0, -30};  // rings 1 and 2 from z -10 to 10
    probe(1, TAPER_END, taper, lower_tip);
    EXPECT_EQ(holder_probe_pair_code.load(), 8);
}

// Several basic models: segments inside a model's free box are passed over, the rest still tested.
TEST_F(IntfHolderRings, SeveralBasicModelsPassOverSegmentsInTheFreeBox)
{
    vice_model_count = 0;
    pair_check_modes[PAIR_ARBOR_BASIC] = PAIR_CHECK_ALARM;
    basic_model_count = 2;
    basic_mesh_count = 2;
    intftest::set_box_fixture(basic_meshes[0], {200, 200, 0, 220, 220, 10});
    intftest::set_box_fixture(basic_meshes[1], {10, -10, -50, 30, 10, 0});
    for (int k = 0; k < 3; ++k) {
        basic_gap_low[0][k] = 500;
        basic_gap_high[0][k] = 600;
    }
    const double tip[3] = {8, 0, -30};  // rings 1 and 2 from z -10 to 10
    // The points of the tool ring reach x = 13 (8 + 5); those beyond x = 10 cross the model's top.
    struct Case {
        const char* name;
        double high_x;
        int32_t want;
    } cases[] = {
        {"every crossing segment inside the free box", 13.5, 0},
        {"the outermost segments outside it", 12.5, 1},
        {"free box ending at the model", 10.0, 1},
    };
    for (const Case& c : cases) {
        // Free box over x < high_x around the segments from ring 1 to ring 2 (z -20 .. 10.5).
        const double low[3] = {-50, -20, -20}, high[3] = {c.high_x, 20, 10.5};
        for (int k = 0; k < 3; ++k) {
            basic_gap_low[1][k] = low[k];
            basic_gap_high[1][k] = high[k];
        }
        intf_reset_results();
        check(1, TAPER_END, taper, tip);
        EXPECT_EQ(flag(PAIR_ARBOR_BASIC), c.want) << c.name;
    }
}

// The worker and the UI thread may check at the same time (the UI while the worker is held, or
// between steps): each call places its rings in its own scratch, so one caller's points never
// leak into the other's test.
TEST_F(IntfHolderRings, ConcurrentCallersKeepTheirOwnPlacedRings)
{
    pair_check_modes[PAIR_TOOL_VICE] = PAIR_CHECK_ALARM;
    pair_check_modes[PAIR_ARBOR_VICE] = PAIR_CHECK_ALARM;
    machine_position = AxisPosition{{0, 0, 0, 0, 0}};
    const double hitting_tip[3] = {8, 0, -10};
    const double far_tip[3] = {0, 0, 500};
    std::atomic<int> misses{0};
    std::atomic<bool> go{false};
    const int rounds = 20000;
    std::thread tool([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < rounds; ++i) {
            interference_hit_flags[PAIR_TOOL_VICE].store(0);
            intf_check_holder_rings(0, TAPER_END, taper.min, taper.max, taper.corners, hitting_tip);
            if (interference_hit_flags[PAIR_TOOL_VICE].load() != 1) ++misses;
        }
    });
    std::thread holder([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < rounds; ++i)
            intf_check_holder_rings(1, RING_COUNT, arbor.min, arbor.max, arbor.corners, far_tip);
    });
    go.store(true);
    tool.join();
    holder.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(flag(PAIR_ARBOR_VICE), 0);
}

// On a HEAD machine the basic models see the rings turned by both head axes; the range box that
// decides the free-box return is turned the same way, so a holder that leaves the free box only
// once it is turned is still tested.
TEST_F(IntfHolderRings, HeadMachineBasicBoxFollowsTheTurnedRings)
{
    int n = 0;
    const kintest::MachineCase* machines = kintest::machine_table(&n);
    kintest::apply_machine(machines[1]);  // head C-A; resets the tool
    make_rings();
    pair_check_modes[PAIR_TOOL_BASIC] = PAIR_CHECK_ALARM;
    basic_model_count = 1;
    basic_mesh_count = BASIC_PIECE_MAX;
    // A = 90 about X turns the tool axis (0, 0, 1) into (0, -1, 0): the rings run from the tip
    // toward -Y, 40 long.
    kintest::set_current_angles(0, 90);
    machine_position = AxisPosition{{0, 0, 0, 0, 90}};
    double tip[3], axis[3];
    kin_tool_tip_from_machine_axes(machine_position, tip, axis);
    ASSERT_NEAR(axis[1], -1.0, 1e-12);
    intftest::set_box_fixture(basic_meshes[2], {tip[0] - 10, tip[1] - 30, tip[2] - 10, tip[0] + 10, tip[1] - 20,
                                                tip[2] + 10});
    // Free box around the range box as it stands before turning (tip + (+-5, +-5, 0 .. 40)).
    const double low[3] = {tip[0] - 6, tip[1] - 6, tip[2] - 1}, high[3] = {tip[0] + 6, tip[1] + 6, tip[2] + 41};
    for (int k = 0; k < 3; ++k) {
        basic_gap_low[0][k] = low[k];
        basic_gap_high[0][k] = high[k];
    }
    intf_check_holder_rings(0, TAPER_END, taper.min, taper.max, taper.corners, tip);
    EXPECT_EQ(flag(PAIR_TOOL_BASIC), 1);
}

}  // namespace intf_holder_rings_test
