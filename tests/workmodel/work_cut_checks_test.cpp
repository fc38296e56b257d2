// Tests of the checks that follow the main cut: the needed-length searches and the cuts by neck,
// shank and holder. Expected lengths, heights and volumes are worked out by hand from the tool and
// holder dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/platform.h"
#include "cut_test_support.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_checks.h"
#include "workmodel/work_model.h"

namespace work_cut_checks_test {

namespace {

using cuttest::CellData;
using cuttest::grid_volume;
using cuttest::read_cell;
using cuttest::read_line;

constexpr double kPi = 3.14159265358979323846;
const double kUp[3] = {0.0, 0.0, 1.0};

WorkModel check_work;

// Every byte of the work's grids: the four arrays of each grid as stored, the entries of the cells
// kept in heap arrays, and the display-block flags.
std::vector<uint8_t> work_bytes(const WorkModel& w)
{
    std::vector<uint8_t> out;
    auto add = [&out](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    for (int k = 0; k < 3; ++k) {
        const GridView& g = grid_views[k];
        const int64_t cells = static_cast<int64_t>(g.count_a) * g.count_b;
        const size_t cap = static_cast<size_t>(g.inline_capacity);
        add(g.counts, static_cast<size_t>(cells) * sizeof(int32_t));
        add(g.positions, static_cast<size_t>(cells) * cap * sizeof(double));
        add(g.attributes, static_cast<size_t>(cells) * cap);
        add(g.values, static_cast<size_t>(cells) * cap * sizeof(int32_t));
        for (int64_t c = 0; c < cells; ++c) {
            if (g.counts[c] <= g.inline_capacity) continue;
            const CellData d = read_cell(k, c);
            add(d.p.data(), d.p.size() * sizeof(double));
            add(d.a.data(), d.a.size());
            add(d.v.data(), d.v.size() * sizeof(int32_t));
        }
    }
    add(w.block_changed, static_cast<size_t>(w.block_count));
    return out;
}

struct LengthLine {
    int32_t kind;
    double l1, l2, l3, l4, l5, l6;
};

struct Holder {
    int32_t kind;
    std::vector<double> diameters;
    std::vector<double> lengths;
    std::vector<int32_t> steps;
};

// A FLAT end mill of diameter 10 and edge length 20 with a length line and an optional holder.
void set_tool(const LengthLine& line, const Holder* holder)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = FLAT;
    current_tool.diameter = 10.0f;
    current_tool.length = 20.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.kind = line.kind;
    const double values[6] = {line.l1, line.l2, line.l3, line.l4, line.l5, line.l6};
    for (int k = 0; k < 6; ++k) tool_current_lengths.values[k] = static_cast<float>(values[k]);
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    if (holder != nullptr) {
        current_holder.defined = 1;
        current_holder.kind = holder->kind;
        current_holder.point_count = static_cast<int32_t>(holder->lengths.size());
        for (size_t k = 0; k < holder->diameters.size(); ++k)
            current_holder.diameters[k] = static_cast<float>(holder->diameters[k]);
        for (size_t k = 0; k < holder->lengths.size(); ++k)
            current_holder.lengths[k] = static_cast<float>(holder->lengths[k]);
        for (size_t k = 0; k < holder->steps.size(); ++k) current_holder.steps[k] = holder->steps[k];
    }
    tool_derive_current_geometry(-1);
    ASSERT_EQ(tool_build_profile(), TOOL_OK);
    tool_pen_attribute = 3 * 16;
}

class CutChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset_run_state();
        work_cut_reset();
        work_cut_checks_reset();
        mtl_reset_machine_records();
        ASSERT_EQ(tool_alloc_rings(), TOOL_OK);
        length_check_mode = 0;
        bottom_check_mode = 0;
        holder_check_mode = 0;
        output_length_check_mode = 0;
        height_check_type = 0;
        work_defined = 1;
        cut_enabled = 1;
        motion_kind = 1;
    }
    void TearDown() override
    {
        if (check_work.nx != 0) work_free(check_work);
        check_work = WorkModel{};
        work_defined = 0;
        work_cut_reset();
        work_cut_checks_reset();
        sim_reset_run_state();
        tool_free_profile();
        current_tool = ToolEntry{};
        current_holder = HolderProfile{};
        tool_current_lengths = ToolLengthEntry{};
        holder_check_mode = 0;
        output_length_check_mode = 0;
        length_check_mode = 0;
    }
    // A block 40 x 40 with its top at z = 0 and 40 deep.
    void make_block(double pitch)
    {
        if (check_work.nx != 0) work_free(check_work);
        check_work = WorkModel{};
        check_work.level_count = 1;
        const double box[6] = {-20, -20, -40, 20, 20, 0};
        ASSERT_GE(work_create_box(check_work, box, pitch), 0);
        work_bind_grid_views(check_work);
    }
    // The tool axis is off the grid nodes so that no line lies exactly on a piece's surface.
    void plunge(double depth)
    {
        const double tip[3] = {0.13, 0.07, -depth};
        work_cut_step(check_work, tip, kUp);
    }
    double total_volume()
    {
        return grid_volume(2);
    }
};

const LengthLine kLength2 = {TOOL_LENGTH_2, 50, 20, 5, 0, 0, 16};   // neck 5 mm from R5 to the R8 shank
const LengthLine kLength3 = {TOOL_LENGTH_3, 60, 20, 10, 0, 45, 16};  // neck 10 mm at R5, taper 45 deg to R8
// The same with a neck narrowing at 2 degrees: R5 - 10 tan 2 = 4.6508 at its end, then 45 deg to R8.
const LengthLine kLength3Narrow = {TOOL_LENGTH_3, 60, 20, 10, -2, 45, 16};
const LengthLine kLength1 = {TOOL_LENGTH_1, 30, 0, 0, 0, 0, 0};      // 30 mm out of the holder
const Holder kArbor = {HOLDER_ARBOR, {40, 50}, {30, 20}, {}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Needed lengths
// ---------------------------------------------------------------------------------------------

TEST_F(CutChecksTest, NeckAndTaperSearchesFindTheFirstClearLength)
{
    // The block's top lies `depth` above the tip. The main cut clears the radius 5 of the edge all
    // the way up; a piece touches the work when a part of it at least as wide as the edge lies
    // below the top (a neck exactly as wide as the edge rubs the wall the edge cut):
    // - LENGTH2: the neck cone widens from R5 at its start, so it clears when it starts above the
    //   top: Lu = depth rounded up to the search step.
    // - LENGTH3 with a straight neck (L4 = 0): the neck has the edge's radius: the same Lu.
    // - LENGTH3 with a neck narrowing by 2 degrees: only the taper above the 10 mm neck reaches
    //   R5 again, 10 + 10 tan 2 = 10.349 above the neck's start: Lu = 25.35 - 10.349 = 15.0008,
    //   rounded up 15.1.
    // - Taper length: its first piece starts at L2 = 20. Clear at once when the top lies below
    //   20 (Lt 0). Otherwise the LENGTH2 piece of shank radius touches at every length until the
    //   search gives up (-1); the straight LENGTH3 neck (L4 = 0) makes the first taper radius
    //   infinite as soon as it has length (-1); the narrowing one makes it negative at 0.2 (-1).
    struct Case {
        LengthLine line;
        double depth;
        double neck;
        double taper;
    } cases[] = {
        {kLength2, 12.35, 12.4, 0.0},
        {kLength2, 25.35, 25.4, -1.0},
        {kLength3, 25.35, 25.4, -1.0},
        {kLength3, 12.35, 12.4, 0.0},
        {kLength3Narrow, 25.35, 15.1, -1.0},
        {kLength3Narrow, 12.35, 2.1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.line.kind << " depth " << c.depth);
        make_block(0.5);
        set_tool(c.line, nullptr);
        holder_check_mode = 1;
        sim_reset_tool_measurements();
        plunge(c.depth);
        EXPECT_NEAR(needed_neck_length, c.neck, 1e-9);
        EXPECT_NEAR(needed_taper_length, c.taper, 1e-9);
        EXPECT_EQ(taper_hit, 0);
        // The search goes on from the value reached: a second step at the same place adds nothing.
        plunge(c.depth);
        EXPECT_NEAR(needed_neck_length, c.neck, 1e-9);
    }
}

TEST_F(CutChecksTest, HolderSearchFindsTheProtrusionAndGaugeLength)
{
    // LENGTH 30 in an ARBOR holder of two rings (D40 x 30, D50 x 20) plunged 35.05 deep: the
    // holder's lowest ring (radius 20) clears the top from a protrusion of 35.05 on, so the search
    // stops at 35.1. The holder is 50 long above the 30 mm protrusion, so the gauge length needed is
    // 50 + 35.1.
    make_block(0.5);
    set_tool(kLength1, &kArbor);
    EXPECT_NEAR(holder_length, 50.0, 1e-9);
    holder_check_mode = 1;
    output_length_check_mode = 1;
    plunge(35.05);
    EXPECT_NEAR(needed_length, 35.1, 1e-9);
    EXPECT_NEAR(needed_gauge_length, 85.1, 1e-9);
    EXPECT_EQ(arbor_hit, 0);

    // A LENGTH2 tool: the holder search starts from the neck's needed length. Plunged 12.35 deep
    // the neck needs 12.4, where the holder is clear at once, so the gauge length is not raised.
    make_block(0.5);
    const Holder holder = {HOLDER_ARBOR, {40}, {30}, {}};
    set_tool(kLength2, &holder);
    sim_reset_tool_measurements();
    plunge(12.35);
    EXPECT_NEAR(needed_neck_length, 12.4, 1e-9);
    EXPECT_NEAR(needed_length, 12.4, 1e-9);
    EXPECT_EQ(needed_gauge_length, 0.0);
}

TEST_F(CutChecksTest, HolderProbeLeavesTheWorkByteIdentical)
{
    make_block(0.5);
    set_tool(kLength1, &kArbor);
    holder_check_mode = 1;
    plunge(35.05);
    ASSERT_NEAR(needed_length, 35.1, 1e-9);
    // Step again from a needed length of 0: every try up to 35.1 touches the work, none may change it.
    std::memset(check_work.block_changed, 0, static_cast<size_t>(check_work.block_count));
    const std::vector<uint8_t> before = work_bytes(check_work);
    sim_reset_tool_measurements();
    material_removed = 0;
    plunge(35.05);
    EXPECT_NEAR(needed_length, 35.1, 1e-9);
    EXPECT_EQ(step_removed_volume, 0.0);
    EXPECT_EQ(material_removed, 0);
    EXPECT_TRUE(work_bytes(check_work) == before);

    // The same for the neck and taper probes of a LENGTH3 tool plunged past its neck.
    make_block(0.5);
    set_tool(kLength3Narrow, &kArbor);
    plunge(25.35);
    std::memset(check_work.block_changed, 0, static_cast<size_t>(check_work.block_count));
    const std::vector<uint8_t> before_neck = work_bytes(check_work);
    sim_reset_tool_measurements();
    plunge(25.35);
    EXPECT_NEAR(needed_neck_length, 15.1, 1e-9);
    EXPECT_TRUE(work_bytes(check_work) == before_neck);
}

TEST_F(CutChecksTest, SearchesStopAtTheirLimit)
{
    // A tall block: the holder keeps touching far beyond the search's limit of 499 mm. From 498.95
    // the search takes one more step, to 499.05, and stops there with the value reached.
    if (check_work.nx != 0) work_free(check_work);
    check_work = WorkModel{};
    check_work.level_count = 1;
    const double box[6] = {-10, -10, -520, 10, 10, 0};
    ASSERT_GE(work_create_box(check_work, box, 1.0), 0);
    work_bind_grid_views(check_work);
    set_tool(kLength1, &kArbor);
    holder_check_mode = 1;
    needed_length = 498.95;
    const double tip[3] = {0.13, 0.07, -510.0};
    work_cut_step(check_work, tip, kUp);
    EXPECT_NEAR(needed_length, 499.05, 1e-9);
}

TEST_F(CutChecksTest, UnusableHolderValuesCutNothing)
{
    // A holder ring without a diameter or with no length cuts nothing and places no NaN.
    make_block(0.5);
    const Holder broken = {HOLDER_ARBOR, {std::numeric_limits<double>::quiet_NaN(), 40.0}, {30, -5}, {}};
    set_tool(kLength1, &broken);
    holder_check_mode = 2;
    const double before = total_volume();
    plunge(35.05);
    const double edge = kPi * 25 * 35.05;
    EXPECT_NEAR(before - total_volume(), edge, 0.01 * edge);  // the edge only
    EXPECT_EQ(arbor_hit, 0);
    EXPECT_TRUE(std::isfinite(step_removed_volume));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(grid_views[k].step_grid_volume));
}

// ---------------------------------------------------------------------------------------------
// Cuts by neck, shank and holder
// ---------------------------------------------------------------------------------------------

TEST_F(CutChecksTest, ShankCutsWithPaintedEndsAndRaisesTheAlarmOnlyInAlarmModes)
{
    // LENGTH2 plunged 30 deep: the neck cone (R5 to R8 from 20 to 25 above the tip, z -10 to -5)
    // and the shank (R8 from z -5 up) cut what the edge left: frustum less cylinder 90 pi, annulus
    // pi (64 - 25) 5 = 195 pi; the edge itself 25 pi 30 = 750 pi.
    const double expected = (750.0 + 90.0 + 195.0) * kPi;
    struct Case {
        int32_t mode;
        int32_t hit;
    } cases[] = {{2, 0}, {3, 1}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        make_block(0.5);
        set_tool(kLength2, nullptr);
        holder_check_mode = c.mode;
        taper_hit = 0;
        const double before = total_volume();
        plunge(30.0);
        const double removed = before - total_volume();
        EXPECT_NEAR(removed, expected, 0.01 * expected);
        EXPECT_NEAR(step_removed_volume, expected, 0.02 * expected);
        EXPECT_EQ(taper_hit, c.hit);
        EXPECT_EQ(material_removed, 1);
        // The Z line at (6.5, 0), 6.3704 from the axis, now ends on the neck cone: z = -10 +
        // (6.3704 - 5) * 5 / 3, with the painted pen attribute.
        const GridView& z = grid_views[2];
        const double rho = std::hypot(6.5 - 0.13, 0.0 - 0.07);
        const CellData line = read_line(2, static_cast<int32_t>((6.5 + 20) / z.pitch), 40);
        ASSERT_EQ(line.p.size(), 2u);
        EXPECT_NEAR(line.p[1], -10.0 + (rho - 5.0) * 5.0 / 3.0, 1e-9);
        EXPECT_EQ(line.a[1], static_cast<uint8_t>(3 * 16 + 1));
    }

    // Without the holder check the neck and shank do not cut.
    make_block(0.5);
    set_tool(kLength2, nullptr);
    holder_check_mode = 0;
    const double before = total_volume();
    plunge(30.0);
    EXPECT_NEAR(before - total_volume(), 750.0 * kPi, 0.01 * 750.0 * kPi);
}

TEST_F(CutChecksTest, HolderCutsFromTheToolLength)
{
    // LENGTH 30, ARBOR D40 x 30 then D50 x 20, plunged 35.05: the first ring cuts the annulus
    // R5..R20 over the 5.05 mm of it below the top; the edge cuts 25 pi 35.05.
    const double edge = 25.0 * kPi * 35.05;
    const double ring = (400.0 - 25.0) * kPi * 5.05;
    struct Case {
        int32_t mode;
        double removed;
        int32_t hit;
    } cases[] = {{1, edge, 0}, {2, edge + ring, 0}, {3, edge + ring, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        make_block(0.5);
        set_tool(kLength1, &kArbor);
        holder_check_mode = c.mode;
        arbor_hit = 0;
        const double before = total_volume();
        plunge(35.05);
        EXPECT_NEAR(before - total_volume(), c.removed, 0.01 * c.removed);
        EXPECT_EQ(arbor_hit, c.hit);
        // The Z line at (12.5, 0.5) ends at the holder's base (z = -5.05) when the holder cut.
        const CellData line = read_line(2, static_cast<int32_t>((12.5 + 20) / 0.5), static_cast<int32_t>(20.5 / 0.5));
        ASSERT_EQ(line.p.size(), 2u);
        if (c.mode >= 2) {
            EXPECT_NEAR(line.p[1], -5.05, 1e-9);
            EXPECT_EQ(line.a[1], static_cast<uint8_t>(3 * 16 + 1));
        } else {
            EXPECT_EQ(line.p[1], 0.0);
        }
    }
}

TEST_F(CutChecksTest, HolderRingShapesFollowTheHolderKind)
{
    current_tool = ToolEntry{};
    tool_shank_radius = 8.0;
    current_holder = HolderProfile{};
    current_holder.defined = 1;
    current_holder.point_count = 2;
    current_holder.diameters[0] = 30;
    current_holder.diameters[1] = 40;
    current_holder.diameters[2] = 44;
    current_holder.lengths[0] = 10;
    current_holder.lengths[1] = 12;
    current_holder.steps[1] = 1;
    struct Case {
        int32_t kind;
        int32_t ring;
        double r0, r1, length;
    } cases[] = {
        {HOLDER_ARBOR, 0, 15, 15, 10},  {HOLDER_ARBOR, 1, 20, 20, 12},
        {HOLDER_ARBOR2, 0, 8, 15, 10},  {HOLDER_ARBOR2, 1, 15, 20, 12},
        {HOLDER_ARBOR3, 0, 15, 15, 10}, {HOLDER_ARBOR3, 1, 20, 22, 12},
    };
    for (const Case& c : cases) {
        current_holder.kind = c.kind;
        double r0 = -1, r1 = -1, length = -1;
        ASSERT_EQ(work_holder_ring_shape(c.ring, &r0, &r1, &length), 1);
        EXPECT_EQ(r0, c.r0);
        EXPECT_EQ(r1, c.r1);
        EXPECT_EQ(length, c.length);
    }
    double r0, r1, length;
    EXPECT_EQ(work_holder_ring_shape(2, &r0, &r1, &length), 0);
    EXPECT_EQ(work_holder_ring_shape(-1, &r0, &r1, &length), 0);
    current_holder.point_count = 1000;  // beyond the profile's room: bounded
    EXPECT_EQ(work_holder_ring_shape(HOLDER_POINT_MAX, &r0, &r1, &length), 0);
    current_holder = HolderProfile{};
}

TEST_F(CutChecksTest, NarrowingArbor2RingCutsItsWholeCone)
{
    // ARBOR2 rings are cones from the previous diameter: after a 1 mm ring widening from the R5
    // shank to D60, a 10 mm ring narrows from R30 to R10. Plunged 35 deep (LENGTH 30) the first
    // ring spans z -5..-4 and the second z -4..6. A Z line rho from the axis is cut by the first
    // ring from z0 = -5 + (rho - 5) / 25 and by the second up to z1 = -4 + (30 - rho) / 2, although
    // the second ring's own diameter (20) is far smaller than 2 rho.
    make_block(0.5);
    const Holder narrowing = {HOLDER_ARBOR2, {60, 20}, {1, 10}, {}};
    set_tool(kLength1, &narrowing);
    holder_check_mode = 2;
    plunge(35.0);
    const double rho = std::hypot(18.0 - 0.13, 18.0 - 0.07);  // 25.31
    const CellData line = read_line(2, static_cast<int32_t>((18.0 + 20) / 0.5), static_cast<int32_t>((18.0 + 20) / 0.5));
    ASSERT_EQ(line.p.size(), 4u);
    EXPECT_EQ(line.p[0], -40.0);
    EXPECT_NEAR(line.p[1], -5.0 + (rho - 5.0) / 25.0, 1e-9);
    EXPECT_NEAR(line.p[2], -4.0 + (30.0 - rho) / 2.0, 1e-9);
    EXPECT_EQ(line.p[3], 0.0);
}

TEST_F(CutChecksTest, LengthAVariantsCutLikeTheEdgeWithoutAlarm)
{
    // LENGTH2A: the neck belongs to the cutting part. The edge length becomes L2 + L3 = 25, so the
    // neck's ends (at most 25 above the tip) are not painted, and no taper alarm is raised, whatever
    // the holder check.
    LengthLine line = kLength2;
    line.kind = TOOL_LENGTH_2A;
    for (int32_t mode : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        make_block(0.5);
        set_tool(line, nullptr);
        EXPECT_EQ(current_tool.length, 25.0f);
        holder_check_mode = mode;
        taper_hit = 0;
        plunge(30.0);
        EXPECT_EQ(taper_hit, 0);
        const double rho = std::hypot(6.5 - 0.13, 0.0 - 0.07);
        const CellData cell = read_line(2, static_cast<int32_t>((6.5 + 20) / 0.5), 40);
        ASSERT_EQ(cell.p.size(), 2u);
        EXPECT_NEAR(cell.p[1], -10.0 + (rho - 5.0) * 5.0 / 3.0, 1e-9);
        EXPECT_EQ(cell.a[1], static_cast<uint8_t>(3 * 16));
    }
}

TEST_F(CutChecksTest, ProcessFlagsStayWithinTheTable)
{
    struct Case {
        int32_t index;
        int32_t flagged;  // the entry expected set, -1 none
    } cases[] = {{5, 5}, {PROCESS_MAX, -1}, {-1, -1}, {1 << 30, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "process " << c.index);
        make_block(0.5);
        set_tool(kLength2, nullptr);
        holder_check_mode = 3;
        std::memset(process_cut_flags, 0, sizeof process_cut_flags);
        process_index = c.index;
        plunge(30.0);
        EXPECT_EQ(material_removed, 1);
        EXPECT_EQ(taper_hit, 1);
        for (int32_t k = 0; k < PROCESS_MAX; ++k) EXPECT_EQ(process_cut_flags[k], k == c.flagged ? 1 : 0) << k;
    }
    process_index = 0;
}

TEST_F(CutChecksTest, RetractFromWhereTheHolderCutRemovesNothing)
{
    // The holder face 20 mm above the tip (LENGTH 20, ARBOR D40): plunged 21, 21.1 and 21.13 mm
    // below the top in steps of about 0.5, the holder cuts a D40 hole 1 to 1.13 mm deep. Straight
    // back up, tool and holder pass only through what they cleared: no step removes anything, the
    // holder raises no hit, and the work stays as it was, also while the holder's face still lies
    // below the top.
    const LengthLine line = {TOOL_LENGTH_1, 20, 0, 0, 0, 0, 0};
    for (int32_t mode : {2, 4}) {
        for (double depth : {21.0, 21.1, 21.13}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " depth " << depth);
            make_block(0.5);
            set_tool(line, &kArbor);
            holder_check_mode = mode;
            const int n = static_cast<int>(std::ceil((depth + 5.0) / 0.5));
            for (int j = 1; j <= n; ++j) plunge(j == n ? depth : -5.0 + j * (depth + 5.0) / n);
            const double hole = kPi * 20 * 20 * (depth - 20);
            const double edge = kPi * 5 * 5 * depth;
            const double cut = grid_volume(2);
            EXPECT_NEAR(40.0 * 40.0 * 40.0 - cut, hole + edge - kPi * 5 * 5 * (depth - 20), 0.02 * hole);
            const std::vector<uint8_t> before = work_bytes(check_work);
            for (int j = 1; j <= 8; ++j) {
                arbor_hit = 0;
                material_removed = 0;
                step_removed_volume = 0.0;
                plunge(depth - j * 0.5);
                EXPECT_EQ(material_removed, 0) << "step " << j;
                EXPECT_EQ(step_removed_volume, 0.0) << "step " << j;
                EXPECT_EQ(arbor_hit, 0) << "step " << j;
                for (int k = 0; k < 3; ++k) EXPECT_EQ(grid_views[k].step_grid_volume, 0.0) << "step " << j;
            }
            EXPECT_TRUE(work_bytes(check_work) == before);
        }
    }
}

}  // namespace work_cut_checks_test
