// The full-tool cut leaves lines outside the tool's reach and answers cylinders along or across a
// line itself. With those shortcuts switched off the cut must give exactly the same result: this
// test cuts two equal works with every tool of the sample table (and a few more shapes) along
// random, axis-aligned and half-aligned axes and compares every entry, volume and measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_shortcut_test {

namespace {

// Tools beyond the sample table: a negative corner radius, T-slot cutters widening upwards and
// without corners, an oval without corner radius, a cutter with angles, drills with a flat tip
// and with a steep point.
const char* kExtraTable =
    "MAGAZINE 1 = CUTTER 10, -2, 3, 3, 0, 0, 30 \"negative corner\"\n"
    " LENGTH 40\n"
    "MAGAZINE 2 = T-THROW 16;20, 5, 1, 1, 8 \"t widening\"\n"
    " LENGTH 40\n"
    "MAGAZINE 3 = T-THROW 20, 4, 0, 0, 8 \"t plain\"\n"
    " LENGTH 40\n"
    "MAGAZINE 4 = OVAL 12, 2, 8, 20 \"oval\"\n"
    " LENGTH 30\n"
    "MAGAZINE 5 = CUTTER 10, 1, 0, 0, 10, 5, 30 \"angled cutter\"\n"
    " LENGTH2 40, 20, 5, 14\n"
    "MAGAZINE 6 = CUTTER 10, 0, 0, 0, 30;2, 0, 30 \"drill with flat tip\"\n"
    " LENGTH 40\n"
    "MAGAZINE 7 = BALL 8, 20 \"ball with thin upper part\"\n"
    " LENGTH 40;4\n"
    "MAGAZINE 8 = RADIUS 12, 3, 1 \"radius low\"\n"
    " LENGTH 30\n"
    "MAGAZINE 9 = DRILL 10, 60, 30 \"steep point\"\n"
    " LENGTH 40\n";

struct Snapshot {
    std::vector<double> p;
    std::vector<uint8_t> a;
    std::vector<int32_t> v;
    std::vector<int32_t> n;
    std::vector<uint8_t> blocks;
};

Snapshot snapshot(WorkModel& w)
{
    Snapshot s;
    work_bind_grid_views(w);
    std::vector<double> p(DEXEL_CELL_MAX);
    std::vector<uint8_t> a(DEXEL_CELL_MAX);
    std::vector<int32_t> v(DEXEL_CELL_MAX);
    for (const GridView& g : grid_views) {
        for (int64_t cell = 0; cell < static_cast<int64_t>(g.count_a) * g.count_b; ++cell) {
            int32_t n = 0;
            work_load_cell(cell, g.inline_capacity, g.counts, g.positions, g.attributes, g.values, p.data(), a.data(),
                           v.data(), n);
            s.n.push_back(n);
            s.p.insert(s.p.end(), p.begin(), p.begin() + n);
            s.a.insert(s.a.end(), a.begin(), a.begin() + n);
            s.v.insert(s.v.end(), v.begin(), v.begin() + n);
        }
    }
    const int64_t blocks = static_cast<int64_t>(w.blocks_x) * w.blocks_y * w.blocks_z;
    s.blocks.assign(w.block_changed, w.block_changed + blocks);
    return s;
}

struct Results {
    std::vector<double> volumes;
    double height, tip_width, centre_height;
    int32_t length_hit, bottom_hit, removed;
};

class CutShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        dir_ = std::filesystem::temp_directory_path() /
               ("zorvek_cut_shortcut_" + std::to_string(std::random_device{}()) + "_" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        for (WorkModel& w : works_)
            if (w.nx != 0) work_free(w);
        reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static void reset()
    {
        cut_shortcuts_enabled = 2;
        work_cut_reset();
        sim_reset_run_state();
        tool_reset_state();
        ttl_reset_state();
        cfg_reset_settings();
        work_defined = 0;
        length_check_mode = 0;
        bottom_check_mode = 0;
        holder_check_mode = 0;
    }
    void load_table(const std::string& path)
    {
        max_magazine = 20;
        ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
        tool_alloc_rings();
        tool_table_path = path;
        ttl_read_tool_table();
        ASSERT_EQ(tool_table_loaded, 1);
    }
    // Cuts both works with the same random sequence, the first with the shortcuts, the second
    // without, and compares.
    void compare_tool(int32_t magazine, uint32_t seed)
    {
        compare_selected([magazine] { tool_select_current(magazine, 1.0); }, seed);
    }
    // A 20 x 18 x 14 block at the pitch, bound and ready to cut.
    static bool fresh_work(WorkModel& w, double pitch, int32_t levels = 1)
    {
        if (w.nx != 0) work_free(w);
        w = WorkModel{};
        w.level_count = levels;
        const double box[6] = {0, 0, 0, 20, 18, 14};
        if (work_create_box(w, box, pitch) < 0) return false;
        work_bind_grid_views(w);
        work_defined = 1;
        cut_enabled = 1;
        return true;
    }
    void compare_selected(const std::function<void()>& select, uint32_t seed)
    {
        select();
        ASSERT_EQ(current_tool.defined, 1);
        if (current_tool.type == IMPORT) return;  // the mesh cut has no shortcuts
        Results res[2];
        for (int run = 0; run < 2; ++run) {
            WorkModel& w = works_[run];
            ASSERT_TRUE(fresh_work(w, 0.7));
            cut_shortcuts_enabled = run == 0 ? 2 : 0;
            select();
            sim_reset_tool_measurements();
            length_exceeded_hit = 0;
            bottom_cut_hit = 0;
            material_removed = 0;
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> unit(-1.0, 1.0);
            std::uniform_int_distribution<int> pick(0, 9);
            if (pocket_) {
                // A vertical tool pocketing at constant heights: the lines it re-cuts end exactly at
                // its tip, or where an earlier step left them, or around a gap an earlier pass left.
                const double axis[3] = {0.0, 0.0, 1.0};
                motion_kind = 1;
                length_check_mode = static_cast<int32_t>(seed % 3);
                bottom_check_mode = static_cast<int32_t>((seed / 3) % 3);
                for (int level = 0; level < 2; ++level) {
                    const double z = 11.5 - 1.3 * level;
                    for (int pass = 0; pass < 4; ++pass) {
                        const double y = 5.0 + 2.1 * pass;
                        for (int s = 0; s <= 30; ++s) {
                            const double x = pass % 2 == 0 ? 3.0 + 0.35 * s : 13.5 - 0.35 * s;
                            const double at[3] = {x, y, z};
                            step_removed_volume = 0.0;
                            work_cut_step(w, at, axis);
                            res[run].volumes.push_back(step_removed_volume);
                        }
                    }
                }
            }
            for (int config = 0; config < (pocket_ ? 0 : 14); ++config) {
                double axis[3];
                const int kind = pick(rng);
                const double x = unit(rng), y = unit(rng), z = unit(rng);
                if (kind <= 1) {  // exactly along a work axis, either way
                    axis[0] = axis[1] = axis[2] = 0.0;
                    axis[pick(rng) % 3] = x < 0 ? -1.0 : 1.0;
                } else if (kind <= 4) {  // in a work plane: along a cross axis in one view
                    axis[0] = x;
                    axis[1] = y;
                    axis[2] = z;
                    axis[pick(rng) % 3] = 0.0;
                } else if (kind == 5) {  // just off an axis (above the snapping threshold)
                    axis[0] = 0.0004 * x;
                    axis[1] = 0.0004 * y;
                    axis[2] = z < 0 ? -1.0 : 1.0;
                } else {
                    axis[0] = x;
                    axis[1] = y;
                    axis[2] = z;
                }
                const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
                if (!(len > 1e-3)) continue;
                for (double& c : axis) c /= len;
                const double tip[3] = {-4.0 + 28.0 * (unit(rng) + 1.0) / 2.0, -4.0 + 26.0 * (unit(rng) + 1.0) / 2.0,
                                       -2.0 + 18.0 * (unit(rng) + 1.0) / 2.0};
                const double dir[3] = {unit(rng), unit(rng), unit(rng) * 0.3};
                motion_kind = pick(rng) < 2 ? 0 : 1;
                length_check_mode = pick(rng) % 3;
                bottom_check_mode = pick(rng) % 3;
                for (int s = 0; s < 4; ++s) {
                    const double at[3] = {tip[0] + s * 0.7 * dir[0], tip[1] + s * 0.7 * dir[1],
                                          tip[2] + s * 0.7 * dir[2]};
                    step_removed_volume = 0.0;
                    work_cut_step(w, at, axis);
                    res[run].volumes.push_back(step_removed_volume);
                }
            }
            res[run].height = measured_height;
            res[run].tip_width = measured_tip_width;
            res[run].centre_height = measured_centre_height;
            res[run].length_hit = length_exceeded_hit;
            res[run].bottom_hit = bottom_cut_hit;
            res[run].removed = material_removed;
        }
        cut_shortcuts_enabled = 2;
        EXPECT_EQ(res[0].volumes, res[1].volumes);
        EXPECT_EQ(res[0].height, res[1].height);
        EXPECT_EQ(res[0].tip_width, res[1].tip_width);
        EXPECT_EQ(res[0].centre_height, res[1].centre_height);
        EXPECT_EQ(res[0].length_hit, res[1].length_hit);
        EXPECT_EQ(res[0].bottom_hit, res[1].bottom_hit);
        EXPECT_EQ(res[0].removed, res[1].removed);
        double total = 0.0;
        for (double v : res[0].volumes) total += v;
        EXPECT_GT(total, 0.0);
        expect_same_works();
    }
    // Both works hold the same entries, attributes, values and changed display blocks.
    void expect_same_works()
    {
        const Snapshot a = snapshot(works_[0]);
        const Snapshot b = snapshot(works_[1]);
        EXPECT_EQ(a.n, b.n);
        EXPECT_TRUE(a.p == b.p);
        EXPECT_TRUE(a.a == b.a);
        EXPECT_TRUE(a.v == b.v);
        EXPECT_TRUE(a.blocks == b.blocks);
    }
    std::filesystem::path dir_;
    WorkModel works_[2];
    bool pocket_ = false;
};

TEST_F(CutShortcutTest, SampleToolsCutTheSameWithoutShortcuts)
{
    load_table(std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl");
    for (int32_t m = 1; m <= 15; ++m) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "magazine " << m << " seed " << seed);
            compare_tool(m, seed + static_cast<uint32_t>(m));
        }
    }
}

TEST_F(CutShortcutTest, FurtherShapesCutTheSameWithoutShortcuts)
{
    const std::filesystem::path path = dir_ / "extra.ttl";
    {
        std::ofstream out(path);
        out << kExtraTable;
    }
    load_table(path.string());
    for (int32_t m = 1; m <= 9; ++m) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "magazine " << m << " seed " << seed);
            compare_tool(m, seed + static_cast<uint32_t>(m));
        }
    }
}

TEST_F(CutShortcutTest, PocketingCutsTheSameWithoutShortcuts)
{
    pocket_ = true;
    load_table(std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl");
    for (int32_t m = 1; m <= 15; ++m) {
        SCOPED_TRACE(testing::Message() << "sample magazine " << m);
        compare_tool(m, static_cast<uint32_t>(m));
    }
    const std::filesystem::path path = dir_ / "extra.ttl";
    {
        std::ofstream out(path);
        out << kExtraTable;
    }
    load_table(path.string());
    for (int32_t m = 1; m <= 9; ++m) {
        SCOPED_TRACE(testing::Message() << "further magazine " << m);
        compare_tool(m, static_cast<uint32_t>(m + 4));
    }
}

}  // namespace

namespace {

TEST_F(CutShortcutTest, EnlargedUpperPartsCutTheSameWithoutShortcuts)
{
    // HEIGHT CHECK TYPE B widens the part above the edge of tools on a wider shank.
    load_table(std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl");
    height_check_type = 1;
    height_check_offset = 2.5;
    int with_upper = 0;
    for (int32_t m = 1; m <= 15; ++m) {
        tool_select_current(m, 1.0);
        if (current_tool.type == IMPORT || tool_has_upper_radius == 0) continue;
        ++with_upper;
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "magazine " << m << " seed " << seed);
            compare_tool(m, 7 * seed + static_cast<uint32_t>(m));
        }
    }
    EXPECT_GE(with_upper, 3);
}

}  // namespace

namespace {

// Tools of every type with random sizes, angles and length lines.
class RandomToolShortcutTest : public CutShortcutTest {
protected:
    void compare_random_tools(uint32_t seed);
};

TEST_F(RandomToolShortcutTest, RandomToolsCutTheSameWithoutShortcuts)
{
    compare_random_tools(4242);
}

// A vertical tool pocketing: its chords on the lines across it and its runs along its own lines
// are found per row and per line without the pieces; random shapes give every combination.
TEST_F(RandomToolShortcutTest, RandomToolsPocketTheSameWithoutShortcuts)
{
    pocket_ = true;
    compare_random_tools(777);
}

void RandomToolShortcutTest::compare_random_tools(uint32_t seed)
{
    const int32_t types[] = {DRILL, BALL, FLAT, BULL, TAPERBALL, VERTICAL, OVAL, T_THROW, SPHERE, RADIUS, KEGAKI};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (int n = 0; n < 66; ++n) {
        ToolEntry tool{};
        tool.defined = 1;
        tool.type = types[n % 11];
        const double d = 2.0 + 14.0 * u01(rng);
        tool.diameter = static_cast<float>(d);
        tool.corner_radius = static_cast<float>((u01(rng) < 0.2 ? -0.3 : 0.5) * d * u01(rng));
        if (tool.type == BALL) tool.corner_radius = static_cast<float>(d / 2);
        tool.corner_offset = static_cast<float>(d * u01(rng));
        tool.corner_height = static_cast<float>(d * u01(rng));
        if (u01(rng) < 0.5) tool.bottom_angle = static_cast<float>(70.0 * u01(rng));
        if (u01(rng) < 0.3) tool.bottom_angle_extra = static_cast<float>(d * 0.3 * u01(rng));
        if (u01(rng) < 0.4) tool.side_angle = static_cast<float>(15.0 * u01(rng));
        if (u01(rng) < 0.5) tool.max_diameter = static_cast<float>(d * (0.7 + 0.6 * u01(rng)));
        tool.vertical_value = static_cast<float>(d * 0.4 * u01(rng));
        tool.t_throw_height = static_cast<float>(1.0 + 5.0 * u01(rng));
        if (tool.type == T_THROW) {
            tool.corner_radius = static_cast<float>(0.3 * tool.t_throw_height * u01(rng));
            tool.upper_corner_radius = static_cast<float>(0.3 * tool.t_throw_height * u01(rng));
        }
        tool.shank_diameter = static_cast<float>(d * (0.3 + 0.6 * u01(rng)));
        tool.length = static_cast<float>(5.0 + 25.0 * u01(rng));
        ToolLengthEntry lengths{};
        lengths.semicolon_value = -1.0f;
        const double k = u01(rng);
        if (k < 0.3) {
            lengths.kind = TOOL_LENGTH_1;
            lengths.values[0] = tool.length + 10.0f;
        } else if (k < 0.6) {
            lengths.kind = TOOL_LENGTH_2;
            lengths.values[0] = tool.length + 15.0f;
            lengths.values[1] = tool.length + 3.0f;
            lengths.values[2] = 4.0f;
            lengths.values[5] = static_cast<float>(d * (0.6 + 0.8 * u01(rng)));
            if (u01(rng) < 0.5) lengths.semicolon_value = static_cast<float>(d * (0.5 + u01(rng)));
        }
        const int32_t check_type = u01(rng) < 0.5 ? 1 : 0;
        auto select = [tool, lengths, check_type] {
            current_tool = tool;
            tool_current_lengths = lengths;
            current_holder = HolderProfile{};
            height_check_type = check_type;
            height_check_offset = 1.5;
            tool_derive_current_geometry(-1);
            tool_pen_attribute = 2 * 16;
        };
        SCOPED_TRACE(testing::Message() << "tool " << n << " type " << tool.type << " D " << tool.diameter << " r "
                                        << tool.corner_radius << " alpha " << tool.bottom_angle << " beta "
                                        << tool.side_angle);
        compare_selected(select, 100u + static_cast<uint32_t>(n));
    }
}

}  // namespace

namespace {

// The step cuts only the cell ranges it works out from the tool's size; cutting every line of the
// grid with the same step state must give the same work.
TEST_F(CutShortcutTest, RangesLeaveNothingOfTheTool)
{
    const int32_t types[] = {DRILL, BALL, FLAT, BULL, TAPERBALL, VERTICAL, OVAL, T_THROW, SPHERE, RADIUS, KEGAKI};
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    WorkModel setup{};
    int differing_total = 0;
    for (int n = 0; n < 132; ++n) {
        ToolEntry tool{};
        tool.defined = 1;
        tool.type = types[n % 11];
        const double d = 2.0 + 10.0 * u01(rng);
        tool.diameter = static_cast<float>(d);
        tool.corner_radius = static_cast<float>((u01(rng) < 0.2 ? -0.3 : 0.5) * d * u01(rng));
        // Sizes as the tool table gives them: angles only on drills (and the side of a taper
        // ball), corner radii not on flat and vertical tools, negative ones only on drills.
        if (tool.type == BALL) tool.corner_radius = static_cast<float>(d / 2);
        if (tool.type == FLAT || tool.type == VERTICAL || tool.type == KEGAKI) tool.corner_radius = 0.0f;
        if (tool.type != DRILL && tool.corner_radius < 0.0f) tool.corner_radius = -tool.corner_radius;
        tool.corner_offset = static_cast<float>(d * u01(rng));
        tool.corner_height = static_cast<float>(d * u01(rng));
        if (tool.type == DRILL && u01(rng) < 0.7) tool.bottom_angle = static_cast<float>(70.0 * u01(rng));
        if (tool.type == KEGAKI) tool.bottom_angle = 45.0f;
        if (u01(rng) < 0.3) tool.bottom_angle_extra = static_cast<float>(d * 0.3 * u01(rng));
        if ((tool.type == DRILL || tool.type == TAPERBALL) && u01(rng) < 0.5)
            tool.side_angle = static_cast<float>(15.0 * u01(rng));
        if (u01(rng) < 0.5) tool.max_diameter = static_cast<float>(d * (0.7 + 0.6 * u01(rng)));
        tool.vertical_value = static_cast<float>(d * 0.4 * u01(rng));
        tool.t_throw_height = static_cast<float>(1.0 + 5.0 * u01(rng));
        if (tool.type == T_THROW) {
            tool.corner_radius = static_cast<float>(0.3 * tool.t_throw_height * u01(rng));
            tool.upper_corner_radius = static_cast<float>(0.3 * tool.t_throw_height * u01(rng));
        }
        tool.shank_diameter = static_cast<float>(d * (0.3 + 0.6 * u01(rng)));
        tool.length = static_cast<float>(5.0 + 25.0 * u01(rng));
        // As the table reader derives them: the inner radius of a corner rounder from its corner,
        // the widest diameter of a tapered tool kept between the corner's tangent point and the
        // top of the edge. Ovals are written without corner radius and no wider than the tool
        // (the corner ring of an oval reaches beyond the tool's radius and is left to the ranges).
        if (tool.type == RADIUS) {
            tool.corner_radius = static_cast<float>(d / 4 * u01(rng));
            tool.corner_offset = static_cast<float>(
                tool_corner_inner_radius(d, tool.corner_radius, tool.corner_height));
        }
        if (tool.type == OVAL) {
            tool.corner_radius = 0.0f;
            tool.corner_offset = static_cast<float>(d / 2 * u01(rng));
        }
        if (tool.side_angle > 0.0f)
            tool_taper_extent(tool.diameter, tool.corner_radius, tool.bottom_angle, tool.side_angle, tool.length,
                              tool.max_diameter);
        current_tool = tool;
        tool_current_lengths = ToolLengthEntry{};
        tool_current_lengths.semicolon_value = -1.0f;
        tool_current_lengths.kind = TOOL_LENGTH_1;
        tool_current_lengths.values[0] = tool.length + 10.0f;
        // Some on a wider shank with the height check's enlarged upper part.
        height_check_type = 0;
        if (n % 4 == 1) {
            tool_current_lengths.kind = TOOL_LENGTH_2;
            tool_current_lengths.values[1] = tool.length + 3.0f;
            tool_current_lengths.values[2] = 4.0f;
            tool_current_lengths.values[5] = static_cast<float>(3.0 * d);
            height_check_type = 1;
            height_check_offset = 1.5;
        }
        current_holder = HolderProfile{};
        tool_derive_current_geometry(-1);
        double axis[3] = {unit(rng), unit(rng), unit(rng)};
        if (n % 3 == 0) axis[n % 2] = 0.0;
        const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (!(len > 0.05)) continue;
        for (double& c : axis) c /= len;
        const double tip[3] = {2.0 + 16.0 * u01(rng), 2.0 + 14.0 * u01(rng), 2.0 + 10.0 * u01(rng)};
        SCOPED_TRACE(testing::Message() << "tool " << n << " type " << tool.type << " D " << tool.diameter << " r "
                                        << tool.corner_radius << " alpha " << tool.bottom_angle << " beta "
                                        << tool.side_angle << " axis " << axis[0] << " " << axis[1] << " "
                                        << axis[2]);
        WorkModel* ws[3] = {&works_[0], &works_[1], &setup};
        for (WorkModel* w : ws) {
            if (w->nx != 0) work_free(*w);
            *w = WorkModel{};
            w->level_count = 1;
            const double box[6] = {0, 0, 0, 20, 18, 14};
            ASSERT_GE(work_create_box(*w, box, 0.5), 0);
        }
        work_defined = 1;
        cut_enabled = 1;
        motion_kind = 1;
        // The step on the first work, by its ranges.
        work_bind_grid_views(works_[0]);
        work_cut_step(works_[0], tip, axis);
        // The same step state on a third work, then every line of the second work.
        work_bind_grid_views(setup);
        work_cut_step(setup, tip, axis);
        work_bind_grid_views(works_[1]);
        cut_shortcuts_enabled = 0;
        for (GridView& v : grid_views) {
            v.range_a_lo = 0;
            v.range_a_hi = v.last_a;
            v.range_b_lo = 0;
            v.range_b_hi = v.last_b;
            work_cut_grid_full_tool(&v);
        }
        cut_shortcuts_enabled = 2;
        const Snapshot a = snapshot(works_[0]);
        const Snapshot b = snapshot(works_[1]);
        const bool same = a.n == b.n && a.p == b.p;
        EXPECT_TRUE(same);
        if (!same) ++differing_total;
    }
    work_free(setup);
    EXPECT_EQ(differing_total, 0);
}

}  // namespace

namespace {

// Makes a bull-nose end mill of the given diameter and corner radius, 30 mm long, the current tool.
void select_bull(float diameter, double corner)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = BULL;
    current_tool.diameter = diameter;
    current_tool.corner_radius = static_cast<float>(corner);
    current_tool.length = 30.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 16;
}

// Tilted tools with a corner torus moved along the lines of each grid in turn, and back over the
// same places: the lines of the grid along the move meet the tool at the same place across it step
// after step, and the cut takes their quartics from what it remembered. It must leave exactly what
// the pieces leave one by one.
TEST_F(CutShortcutTest, TiltedToolsMovedAlongTheLinesCutTheSameWithoutShortcuts)
{
    const double pitch = 0.25;
    const double axes[3][3] = {{0.3, 0.0, 0.95}, {-0.2, 0.35, 0.9}, {0.0, -0.5, 0.8}};
    for (double corner : {2.0, 0.5}) {
        auto select = [corner] { select_bull(6.0f, corner); };
        for (const auto& a : axes) {
            const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            const double axis[3] = {a[0] / len, a[1] / len, a[2] / len};
            std::vector<double> volumes[2];
            for (int run = 0; run < 2; ++run) {
                WorkModel& w = works_[run];
                ASSERT_TRUE(fresh_work(w, pitch));
                motion_kind = 1;
                cut_shortcuts_enabled = run == 0 ? 2 : 0;
                select();
                double at[3] = {3.0, 6.0, 11.5};
                auto move = [&](int along, double step, int steps) {
                    for (int s = 0; s < steps; ++s) {
                        at[along] += step;
                        step_removed_volume = 0.0;
                        work_cut_step(w, at, axis);
                        volumes[run].push_back(step_removed_volume);
                    }
                };
                move(0, 0.3, 20);    // along X
                move(1, 0.25, 16);   // along Y
                move(2, -0.2, 8);    // down Z
                move(0, -0.3, 20);   // back along X, lower
                move(1, -0.25, 16);  // back along Y
            }
            cut_shortcuts_enabled = 2;
            SCOPED_TRACE(testing::Message() << "corner " << corner << " axis " << axis[0] << " " << axis[1] << " "
                                            << axis[2]);
            EXPECT_EQ(volumes[0], volumes[1]);
            double total = 0.0;
            for (double v : volumes[0]) total += v;
            EXPECT_GT(total, 0.0);
            expect_same_works();
        }
    }
}

// A tilted tool reaches up its axis far past the material, and the rows leave the lines whose
// material lies wholly below that reach by the highest end of each row. Material put into a line
// after those ends were taken (a stored cell, an undo) must still be cut there, as without the
// shortcuts.
TEST_F(CutShortcutTest, MaterialRaisedAfterATiltedCutIsCutByTheShank)
{
    const double pitch = 0.25;
    const double len = std::sqrt(0.3 * 0.3 + 0.95 * 0.95);
    const double axis[3] = {0.3 / len, 0.0, 0.95 / len};
    double tall_before = 0.0;
    double tall_after[2] = {0.0, 0.0};
    for (int run = 0; run < 2; ++run) {
        WorkModel& w = works_[run];
        ASSERT_TRUE(fresh_work(w, pitch, 2));
        motion_kind = 1;
        cut_shortcuts_enabled = run == 0 ? 2 : 0;
        select_bull(6.0f, 1.0);
        // A slot along X, 2 mm deep: every row's highest end is the block's top.
        for (int s = 0; s <= 20; ++s) {
            const double at[3] = {2.0 + 0.4 * s, 9.0, 12.0};
            work_cut_step(w, at, axis);
        }
        // A Z line under the shank, 5 mm beside the tip (x 12 + 5) where the shank passes above
        // the block's top, raised to 30 mm.
        const int32_t i = static_cast<int32_t>(std::lround(17.0 / pitch));
        const int32_t j = static_cast<int32_t>(std::lround(9.0 / pitch));
        const double tall[2] = {0.0, 30.0};
        const uint8_t attributes[2] = {0, 0};
        const int32_t values[2] = {0, 0};
        ASSERT_EQ(work_store_grid_cell(w, GRID_Z, i, j, tall, attributes, values, 2), 1);
        work_bind_grid_views(w);
        const int64_t cell = i + static_cast<int64_t>(j) * w.nx;
        tall_before = work_cell_positions(w.z_positions, w.z_counts, cell, w.capacity_z)[w.z_counts[cell] - 1];
        const double at[3] = {12.0, 9.0, 12.0};
        work_cut_step(w, at, axis);
        work_bind_grid_views(w);
        tall_after[run] = work_cell_positions(w.z_positions, w.z_counts, cell, w.capacity_z)[w.z_counts[cell] - 1];
        // Back one level and the same again: the level's own material is cut, not the bounds of
        // the level cut before.
        ASSERT_EQ(work_undo_push(w), 1);
        work_bind_grid_views(w);
        const double at2[3] = {14.0, 9.0, 11.0};
        work_cut_step(w, at2, axis);
        work_undo_back(w);
        work_bind_grid_views(w);
        work_cut_step(w, at2, axis);
        work_bind_grid_views(w);
    }
    cut_shortcuts_enabled = 2;
    EXPECT_EQ(tall_before, 30.0);
    EXPECT_LT(tall_after[0], 20.0);
    EXPECT_EQ(tall_after[0], tall_after[1]);
    expect_same_works();
}

// A tilted bull nose leaves a Z line without solving its pieces when the line's material ends
// clearly below the tool. Lines whose material ends a hair below or above the tool's lowest point
// on them (found by a first cut without the shortcuts) must be left or cut exactly as the pieces
// leave or cut them one by one.
TEST_F(CutShortcutTest, MaterialJustBelowATiltedCornerIsLeftOrCutAsByThePieces)
{
    const double pitch = 0.25;
    const double len = std::sqrt(0.3 * 0.3 + 0.95 * 0.95);
    const double axis[3] = {0.3 / len, 0.0, 0.95 / len};
    const double at[3] = {10.0, 9.0, 12.0};
    // The tool's lowest point on each Z line under it, from a cut of the whole block.
    struct Probe {
        int32_t i, j;
        double bottom;
    };
    std::vector<Probe> probes;
    {
        WorkModel& w = works_[0];
        ASSERT_TRUE(fresh_work(w, pitch));
        motion_kind = 1;
        cut_shortcuts_enabled = 0;
        select_bull(6.0f, 1.0);
        work_cut_step(w, at, axis);
        work_bind_grid_views(w);
        for (int32_t j = 0; j < w.ny; ++j)
            for (int32_t i = 0; i < w.nx; ++i) {
                const int64_t cell = i + static_cast<int64_t>(j) * w.nx;
                const int32_t n = w.z_counts[cell];
                if (n != 2) continue;
                const double top = work_cell_positions(w.z_positions, w.z_counts, cell, w.capacity_z)[1];
                if (top < 14.0) probes.push_back({i, j, top});
            }
    }
    ASSERT_GT(probes.size(), 100u);
    // Below the tool by more than, about and less than the shortcut's margin, and above it.
    const double offsets[] = {-2e-4, -1.01e-4, -0.99e-4, -5e-5, -1e-7, 0.0, 1e-7, 5e-5, 2e-4};
    const size_t kinds = sizeof offsets / sizeof offsets[0];
    int32_t lines_cut[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        WorkModel& w = works_[run];
        ASSERT_TRUE(fresh_work(w, pitch));
        motion_kind = 1;
        cut_shortcuts_enabled = run == 0 ? 2 : 0;
        select_bull(6.0f, 1.0);
        for (size_t k = 0; k < probes.size(); ++k) {
            const double line[2] = {0.0, probes[k].bottom + offsets[k % kinds]};
            const uint8_t attributes[2] = {0, 0};
            const int32_t values[2] = {0, 0};
            ASSERT_EQ(work_store_grid_cell(w, GRID_Z, probes[k].i, probes[k].j, line, attributes, values, 2), 1);
        }
        work_bind_grid_views(w);
        work_cut_step(w, at, axis);
        work_bind_grid_views(w);
        for (size_t k = 0; k < probes.size(); ++k) {
            const int64_t cell = probes[k].i + static_cast<int64_t>(probes[k].j) * w.nx;
            const double top = work_cell_positions(w.z_positions, w.z_counts, cell, w.capacity_z)[1];
            if (top < probes[k].bottom + offsets[k % kinds]) ++lines_cut[run];
        }
    }
    cut_shortcuts_enabled = 2;
    // The lines stored above the tool's lowest point are cut back to it; the others are left.
    EXPECT_GT(lines_cut[0], 0);
    EXPECT_EQ(lines_cut[0], lines_cut[1]);
    expect_same_works();
}

// Rows that meet a vertical bull nose's corner torus a hair inside its lowest or highest height:
// there the torus's section is a ring so thin that its inner and outer chords can round to one
// position. The cut with shortcuts must still leave exactly what the pieces leave one by one.
// Vertical tools in crossing slots and a ramp at a fine pitch (the lines across them split into
// heap lines, the lines along them cut step by step): the display blocks each step flags, not only
// their sum over the run, are the same without the shortcuts, and so are the steps' volumes.
TEST_F(CutShortcutTest, VerticalSlotsFlagTheSameBlocksEveryStep)
{
    load_table(std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl");
    const double pitch = 0.2;
    for (int32_t m : {1, 2, 3, 4, 12}) {
        std::vector<double> volumes[2];
        std::vector<uint8_t> flags[2];
        for (int run = 0; run < 2; ++run) {
            WorkModel& w = works_[run];
            ASSERT_TRUE(fresh_work(w, pitch));
            cut_shortcuts_enabled = run == 0 ? 2 : 0;
            tool_select_current(m, pitch);
            motion_kind = 1;
            const double axis[3] = {0.0, 0.0, 1.0};
            const int64_t blocks = static_cast<int64_t>(w.blocks_x) * w.blocks_y * w.blocks_z;
            auto step = [&](double x, double y, double z) {
                const double at[3] = {x, y, z};
                step_removed_volume = 0.0;
                work_cut_step(w, at, axis);
                volumes[run].push_back(step_removed_volume);
                flags[run].insert(flags[run].end(), w.block_changed, w.block_changed + blocks);
                std::memset(w.block_changed, 0, static_cast<size_t>(blocks));
            };
            for (int s = 0; s <= 60; ++s) step(2.0 + 0.27 * s, 9.0, 11.0);
            for (int s = 0; s <= 50; ++s) step(10.0, 1.5 + 0.31 * s, 10.4);
            for (int s = 0; s <= 40; ++s) step(3.0 + 0.3 * s, 4.0 + 0.2 * s, 12.5 - 0.08 * s);
        }
        cut_shortcuts_enabled = 2;
        SCOPED_TRACE(testing::Message() << "magazine " << m);
        EXPECT_EQ(volumes[0], volumes[1]);
        EXPECT_TRUE(flags[0] == flags[1]);
        double total = 0.0;
        for (double v : volumes[0]) total += v;
        EXPECT_GT(total, 0.0);
        expect_same_works();
    }
}

TEST_F(CutShortcutTest, RowsAtTheCornerTangentsCutTheSameWithoutShortcuts)
{
    const double pitch = 0.5;
    const double offsets[] = {1e-15, 1e-13, 1e-11, 1e-9, 1e-7, 1e-5};
    for (double corner : {2.0, 0.5}) {
        auto select = [corner] { select_bull(10.0f, corner); };
        std::vector<double> volumes[2];
        for (int run = 0; run < 2; ++run) {
            WorkModel& w = works_[run];
            ASSERT_TRUE(fresh_work(w, pitch));
            motion_kind = 1;
            cut_shortcuts_enabled = run == 0 ? 2 : 0;
            select();
            const double axis[3] = {0.0, 0.0, 1.0};
            int k = 0;
            for (double off : offsets) {
                for (double sign : {1.0, -1.0}) {
                    // The corner torus spans heights 0 to 2r above the tip: put a row of nodes a hair
                    // above its bottom and a hair below its top, in turn.
                    const double z = 10.0 + (sign > 0 ? -off : -2.0 * corner + off);
                    const double at[3] = {4.0 + 0.37 * k, 6.0 + 0.23 * k, z};
                    step_removed_volume = 0.0;
                    work_cut_step(w, at, axis);
                    volumes[run].push_back(step_removed_volume);
                    ++k;
                }
            }
        }
        cut_shortcuts_enabled = 2;
        SCOPED_TRACE(testing::Message() << "corner " << corner);
        EXPECT_EQ(volumes[0], volumes[1]);
        expect_same_works();
    }
}

}  // namespace

}  // namespace work_cut_shortcut_test
