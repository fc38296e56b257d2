// The rapid check against the space the tool's own shape swept, as a matrix: each sample tool (flat,
// ball, bull nose, taper ball) and a 90 degree V-bit cuts one pass (level, a ramp, an arc), then
// rapids straight down to a probe: onto the pass's own path (it meets only what the steps left, so
// no alarm), below it or beside it (material the tool's shape never swept: met). The passes run
// along the edge of a block as the sample stock's corner lies under program zero, at the sample
// pitches and finer ones, with the probe's offsets and the passes' sizes as parameters; the cases
// are generated from them. A tilted tool's groove and one whose axis turns along the way follow.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_rapid_matrix_test {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
const double kUp[3] = {0.0, 0.0, 1.0};

// The probes' offsets and the passes' sizes (those of the matrix by default, and others).
struct Options {
    std::vector<double> ramps;  // degrees
    double below;               // under a level pass or an arc
    double ramp_below;          // under a ramp
    double side;                // beside any pass
    double depth;               // of the level pass and the arc
    double arc_radius;
};
const Options kOptions[] = {{{3.0, 10.0}, 0.05, 0.15, 0.05, 2.0, 20.0},
                            {{5.0, 8.0}, 0.08, 0.15, 0.1, 1.0, 30.0},
                            {{4.0}, 0.1, 0.1, 0.03, 3.0, 50.0},
                            {{15.0, 20.0}, 0.05, 0.15, 0.05, 2.0, 20.0}};

// The grid and move pitches: the samples' (1, 1) and finer ones, then a coarser grid and the
// samples' grid under finer steps (where a gouge narrower than the pitch lies between the lines).
struct Pitches {
    double grid, move;
};
const Pitches kPitches[] = {{1.0, 1.0}, {0.2, 0.2}, {2.0, 2.0}, {1.0, 0.2}};

// The sample tools 1 to 4 and a V-bit (a CUTTER with a 45 degree end) as tool 16.
const int32_t kTools[] = {1, 2, 3, 4, 16};

class RapidMatrix : public ::testing::Test {
protected:
    WorkModel work{};
    std::filesystem::path dir;
    double saved_move_pitch = 0.0;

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
    void SetUp() override
    {
        reset();
        saved_move_pitch = move_pitch_length;
        dir = std::filesystem::temp_directory_path() /
              ("zorvek_rapid_matrix_" + std::to_string(std::random_device{}()) + "_" +
               std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir);
        // The sample tool table without its holder file, and the V-bit.
        std::ifstream in(std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl");
        std::ostringstream table;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("ATL ", 0) != 0) table << line << "\n";
        table << "MAGAZINE 16 = CUTTER 6, 0, 0, 0, 45, 0, 20 \"V-bit 90\"\n LENGTH 40\n";
        std::ofstream(dir / "matrix.ttl") << table.str();
        max_magazine = 20;
        ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
        tool_alloc_rings();
        tool_table_path = (dir / "matrix.ttl").string();
        ttl_read_tool_table();
        ASSERT_EQ(tool_table_loaded, 1);
    }
    void TearDown() override
    {
        if (work.nx != 0) work_free(work);
        work = WorkModel{};
        reset();
        move_pitch_length = saved_move_pitch;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The block from program zero: 30 x depth x 12 (its top at z = 0), as the corner of the sample
    // stock lies under the matrix's program zero (its passes and probes lie within 26 of it).
    void fresh_block(double pitch, double depth = 15.0)
    {
        if (work.nx != 0) work_free(work);
        work = WorkModel{};
        work.level_count = 1;
        const double box[6] = {0.0, 0.0, -12.0, 30.0, depth, 0.0};
        ASSERT_GE(work_create_box(work, box, pitch), 0);
        work_bind_grid_views(work);
        work_defined = 1;
        cut_enabled = 1;
    }
    int32_t step(int32_t kind, const double tip[3], const double axis[3] = kUp)
    {
        motion_kind = kind;
        material_removed = 0;
        work_cut_step(work, tip, axis);
        return material_removed;
    }
    // A straight move from `from` to `to` in steps no longer than the move pitch; returns whether
    // any step removed (a feed) or met (a rapid) material.
    int32_t line(int32_t kind, double from[3], const double to[3])
    {
        const double len = std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
        const int n = std::max(1, static_cast<int>(std::ceil(len / move_pitch_length - 1e-9)));
        int32_t any = 0;
        for (int k = 1; k <= n; ++k) {
            const double f = static_cast<double>(k) / n;
            const double p[3] = {from[0] + f * (to[0] - from[0]), from[1] + f * (to[1] - from[1]),
                                 from[2] + f * (to[2] - from[2])};
            any |= step(kind, p);
        }
        for (int k = 0; k < 3; ++k) from[k] = to[k];
        return any;
    }
    int run_matrix(const Options& o, const Pitches& pitch);
};

// One pass of the matrix: its feed moves (after the approach from (-30, 0, 5) to its start), the
// probe's place on its path and the path's height there, and the unit normal of the path in the
// plan at the probe.
struct Pass {
    std::string name;
    bool ramp = false;
    double ramp_degrees = 0.0;
    double start[3];
    double end[3];
    bool arc = false;
    double centre[2] = {0.0, 0.0};
    double radius = 0.0;
    double probe[3];
    double normal[2] = {0.0, 1.0};
};

std::vector<Pass> passes(const Options& o)
{
    std::vector<Pass> out;
    const double d = o.depth;
    out.push_back(Pass{"level", false, 0.0, {-20.0, 0.0, -d}, {20.0, 0.0, -d}, false, {0, 0}, 0, {5.0, 0.0, -d}});
    for (double a : o.ramps) {
        const double t = std::tan(a * kDegree);
        Pass p{"ramp " + std::to_string(a), true, a, {-20.0, 0.0, 0.0}, {20.0, 0.0, -40.0 * t}, false, {0, 0}, 0,
               {0.0, 0.0, -20.0 * t}};
        out.push_back(p);
    }
    // An arc about (0, 5 - r) from (-15, y0) over the top to (15, y0) (G2).
    const double r = o.arc_radius;
    const double cy = 5.0 - r;
    const double y0 = cy + std::sqrt(r * r - 225.0);
    out.push_back(Pass{"arc", false, 0.0, {-15.0, y0, -d}, {15.0, y0, -d}, true, {0.0, cy}, r, {0.0, 5.0, -d}});
    return out;
}

}  // namespace

// Every case of one set of options at one pair of pitches; returns the number of cases.
int RapidMatrix::run_matrix(const Options& o, const Pitches& pitch)
{
    int cases = 0;
    {
        {
            for (int32_t tool : kTools) {
                for (const Pass& pass : passes(o)) {
                    struct Probe {
                        const char* what;
                        double dx, dy, dz;
                        bool met;
                    };
                    const double below = pass.ramp ? o.ramp_below : o.below;
                    // (A flat end's crescent under its ramp is met between the lines as well.)
                    const bool below_met = true;
                    const Probe probes[] = {{"on the path", 0.0, 0.0, 0.0, false},
                                            {"below", 0.0, 0.0, -below, below_met},
                                            {"beside", pass.normal[0] * o.side, pass.normal[1] * o.side, 0.0, true}};
                    for (const Probe& probe : probes) {
                        SCOPED_TRACE(::testing::Message()
                                     << "T" << tool << " " << pass.name << " " << probe.what << ", pitch "
                                     << pitch.grid << ":" << pitch.move << ", below " << below << " side " << o.side
                                     << " depth " << o.depth << " arc radius " << o.arc_radius);
                        fresh_block(pitch.grid);
                        if (work.nx == 0) return cases;
                        move_pitch_length = pitch.move;
                        tool_select_current(tool, pitch.move);
                        double at[3] = {-30.0, 0.0, 5.0};
                        line(1, at, pass.start);
                        if (pass.arc) {
                            // G2 over the top: the angle falls from the start's to the end's.
                            const double a0 = std::atan2(pass.start[1] - pass.centre[1], pass.start[0] - pass.centre[0]);
                            const double a1 = std::atan2(pass.end[1] - pass.centre[1], pass.end[0] - pass.centre[0]);
                            const int n = static_cast<int>(std::ceil(pass.radius * (a0 - a1) / pitch.move - 1e-9));
                            for (int k = 1; k <= n; ++k) {
                                const double a = a0 + (a1 - a0) * k / n;
                                const double p[3] = {pass.centre[0] + pass.radius * std::cos(a),
                                                     pass.centre[1] + pass.radius * std::sin(a), pass.start[2]};
                                step(2, p);
                            }
                            for (int k = 0; k < 3; ++k) at[k] = pass.end[k];
                        } else {
                            line(1, at, pass.end);
                        }
                        const double up[3] = {at[0], at[1], 10.0};
                        EXPECT_EQ(line(0, at, up), 0) << "the retract";
                        const double over[3] = {pass.probe[0] + probe.dx, pass.probe[1] + probe.dy, 10.0};
                        EXPECT_EQ(line(0, at, over), 0) << "the move over the probe";
                        const double down[3] = {over[0], over[1], pass.probe[2] + probe.dz};
                        EXPECT_EQ(line(0, at, down), probe.met ? 1 : 0);
                        ++cases;
                    }
                }
            }
        }
    }
    return cases;
}

// The matrix's own options at the samples' pitches and at finer ones, then others of the same kind.
TEST_F(RapidMatrix, DefaultsAtTheSamplePitches)
{
    EXPECT_EQ(run_matrix(kOptions[0], kPitches[0]), 5 * 3 * 4);
}

TEST_F(RapidMatrix, DefaultsAtFinerPitches)
{
    EXPECT_EQ(run_matrix(kOptions[0], kPitches[1]), 5 * 3 * 4);
}

TEST_F(RapidMatrix, OtherRampsOffsetsAndSizesAtTheSamplePitches)
{
    EXPECT_EQ(run_matrix(kOptions[1], kPitches[0]), 5 * 3 * 4);
    EXPECT_EQ(run_matrix(kOptions[2], kPitches[0]), 5 * 3 * 3);
}

TEST_F(RapidMatrix, OtherRampsOffsetsAndSizesAtFinerPitches)
{
    EXPECT_EQ(run_matrix(kOptions[1], kPitches[1]), 5 * 3 * 4);
    EXPECT_EQ(run_matrix(kOptions[2], kPitches[1]), 5 * 3 * 3);
}

// On a grid of 2 mm a probe 0.05 mm beside a level pass, and under a ramp at steps of 0.2 on the
// samples' grid, reach into material no line passes through (a sliver along the pass's wall, a
// crescent at the trailing edge of a flat end): they are met all the same.
TEST_F(RapidMatrix, DefaultsBetweenTheLinesOfCoarseGrids)
{
    EXPECT_EQ(run_matrix(kOptions[0], kPitches[2]), 5 * 3 * 4);
    EXPECT_EQ(run_matrix(kOptions[0], kPitches[3]), 5 * 3 * 4);
    EXPECT_EQ(run_matrix(kOptions[1], kPitches[2]), 5 * 3 * 4);
}

// Under a steep ramp the probe's end runs into material outside the ramp's sweep only in a sliver
// at its rim, where the stock's face meets the sweep's side: it is met all the same.
TEST_F(RapidMatrix, SteepRampsAtTheSamplePitchesAndFinerOnes)
{
    EXPECT_EQ(run_matrix(kOptions[3], kPitches[0]), 5 * 3 * 4);
    EXPECT_EQ(run_matrix(kOptions[3], kPitches[1]), 5 * 3 * 4);
}

TEST_F(RapidMatrix, TiltedAndTurningToolsBackOntoTheirPathPassButNotBelowOrBesideIt)
{
    // A D6 ball and the V-bit cut a groove along Y 1 mm deep with their axis tilted 30 degrees
    // along the way (a ball under A-30 and G43.4), or turning from 20 to 35 degrees along it, half a
    // degree a step; a rapid straight down to the path between two steps (the axis there half way
    // between theirs) meets only what the steps left; one 0.05 mm below the path meets the floor,
    // one 0.1 mm beside it the wall (the V-bit's wall leans 45 degrees: 0.07 mm into it). The
    // rapids come down the tool's axis.
    const double x0 = 20.0, z = -1.0, y0 = 5.0;
    struct Turn {
        const char* what;
        double from, per_step;  // degrees
    } turns[] = {{"tilted", 30.0, 0.0}, {"turning", 20.0, 0.5}};
    for (const Pitches& pitch : {kPitches[0], kPitches[1]}) {
        for (int32_t tool : {2, 16}) {
            for (const Turn& turn : turns) {
                auto axis_at = [&](double k, double a[3]) {
                    const double t = (turn.from + turn.per_step * k) * kDegree;
                    a[0] = 0.0;
                    a[1] = -std::sin(t);
                    a[2] = std::cos(t);
                };
                for (double k : {7.5, 13.5}) {
                    struct Probe {
                        const char* what;
                        double dx, dz;
                        bool met;
                    } probes[] = {{"on the path", 0.0, 0.0, false}, {"below", 0.0, -0.05, true},
                                  {"beside", 0.1, 0.0, true}};
                    for (const Probe& probe : probes) {
                        SCOPED_TRACE(::testing::Message() << "T" << tool << " " << turn.what << " " << probe.what
                                                          << " at step " << k << ", pitch " << pitch.grid);
                        fresh_block(pitch.grid, 30.0);
                        ASSERT_NE(work.nx, 0);
                        move_pitch_length = pitch.move;
                        tool_select_current(tool, pitch.move);
                        const double step_length = pitch.move;
                        int32_t cut = 0;
                        for (int s = 0; s <= static_cast<int>(std::lround(20.0 / step_length)); ++s) {
                            double a[3];
                            axis_at(s * step_length, a);
                            const double p[3] = {x0, y0 + s * step_length, z};
                            cut |= step(1, p, a);
                        }
                        ASSERT_EQ(cut, 1);
                        double a[3];
                        axis_at(k, a);
                        const double al = std::hypot(a[0], a[1], a[2]);
                        for (double& c : a) c /= al;
                        // Down the axis to the probe.
                        int32_t met = 0;
                        for (double h = 10.0; h >= -1e-9; h -= step_length) {
                            const double p[3] = {x0 + probe.dx + h * a[0], y0 + k + h * a[1], z + probe.dz + h * a[2]};
                            met |= step(0, p, a);
                        }
                        EXPECT_EQ(met, probe.met ? 1 : 0);
                    }
                }
            }
        }
    }
}

}  // namespace work_cut_rapid_matrix_test
