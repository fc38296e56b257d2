// The rapid check with a tilted tool and with an axis that turns along the pass, drawn from a seed:
// a flat end, a ball or a bull nose of a drawn size cuts a level pass or a ramp along a drawn
// heading, its axis held at a drawn tilt of up to 40 degrees from Z or turning steadily step by
// step, on a grid of a drawn pitch at a drawn move pitch; then rapids come down along the tool's
// own axis onto the path between two steps, to below it, to beside it, and onto it with the axis
// turned a few degrees off the pass's. The answer is worked out apart from the work model: points
// over the rapid tool's surface against the union of the tool's poses along the pass (a point's
// distance from one pose is the distance in that pose's meridian plane from the profile), taken no
// deeper than the point lies in the block. A rapid reaching 0.05 mm or more into that material
// must be met, one within 0.006 mm must not (the check allows about 0.01, and the points may miss
// a little of the deepest place); cases between are skipped. Any seed may be run by hand
// (ZORVEK_TILT_SEED), and ZORVEK_TILT_CASES sets how many cases it draws.
#include <gtest/gtest.h>

#include "cut_work_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_tilted_property_test {

namespace {

WorkModel block;
constexpr double kToolLength = 30.0;
constexpr double kMet = 0.05;
constexpr double kClear = 0.006;

void set_tool(int32_t type, double diameter, double corner)
{
    set_cut_tool(type, diameter, corner, kToolLength);
}

// The tool as a profile revolved about its axis: radius R, a corner of radius c (0 for a flat
// end, R for a ball) whose centre lies at (R - c, c) in the meridian plane, up to kToolLength.
struct Profile {
    double radius;
    double corner;
};

double rect_distance(double x, double y, double x0, double x1, double y0, double y1)
{
    const double dx = x < x0 ? x0 - x : x > x1 ? x - x1 : 0.0;
    const double dy = y < y0 ? y0 - y : y > y1 ? y - y1 : 0.0;
    return std::sqrt(dx * dx + dy * dy);
}

// Distance in the meridian plane from (rho, h) to the tool's solid (0 inside it).
double meridian_distance(const Profile& tool, double rho, double h)
{
    const double r = tool.radius;
    const double c = tool.corner;
    double d = std::min(rect_distance(rho, h, 0.0, r - c, 0.0, kToolLength),
                        rect_distance(rho, h, 0.0, r, c, kToolLength));
    if (c > 0.0 && d > 0.0) {
        const double a = rho - (r - c);
        const double b = h - c;
        d = std::min(d, std::max(0.0, std::sqrt(a * a + b * b) - c));
    }
    return d;
}

struct Pose {
    double tip[3];
    double axis[3];
};

// The tool's poses along a straight pass, in order, each with how far along the pass its tip
// lies; `reach` bounds how far from its tip any point of a pose that lies in the block can be.
struct Pass {
    std::vector<Pose> poses;
    std::vector<double> along;
    double direction[3];
    double reach;
};

Pass pass_of(const Profile& tool, std::vector<Pose> poses, double block_top)
{
    Pass pass;
    pass.poses = std::move(poses);
    const Pose& first = pass.poses.front();
    const Pose& last = pass.poses.back();
    double length = 0.0;
    for (int k = 0; k < 3; ++k) {
        pass.direction[k] = last.tip[k] - first.tip[k];
        length += pass.direction[k] * pass.direction[k];
    }
    length = std::sqrt(length);
    for (int k = 0; k < 3; ++k) pass.direction[k] /= length;
    pass.reach = 0.0;
    for (const Pose& pose : pass.poses) {
        double t = 0.0;
        for (int k = 0; k < 3; ++k) t += (pose.tip[k] - first.tip[k]) * pass.direction[k];
        pass.along.push_back(t);
        // A point of the pose at height h above its tip lies at least (h a_z - lean R) above it.
        const double lean = std::sqrt(std::max(0.0, 1.0 - pose.axis[2] * pose.axis[2]));
        const double height = std::min(kToolLength, (block_top - pose.tip[2] + tool.radius * lean) / pose.axis[2]);
        pass.reach = std::max(pass.reach, std::sqrt(tool.radius * tool.radius + height * height));
    }
    return pass;
}

double pose_distance(const Profile& tool, const Pose& pose, const double x[3])
{
    const double v[3] = {x[0] - pose.tip[0], x[1] - pose.tip[1], x[2] - pose.tip[2]};
    const double h = v[0] * pose.axis[0] + v[1] * pose.axis[1] + v[2] * pose.axis[2];
    const double w[3] = {v[0] - h * pose.axis[0], v[1] - h * pose.axis[1], v[2] - h * pose.axis[2]};
    return meridian_distance(tool, std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]), h);
}

// Two unit vectors across a unit axis.
void frame(const double a[3], double u[3], double v[3])
{
    double e[3] = {0.0, 0.0, 0.0};
    e[std::fabs(a[0]) < 0.6 ? 0 : 1] = 1.0;
    const double ea = e[0] * a[0] + e[1] * a[1] + e[2] * a[2];
    for (int k = 0; k < 3; ++k) u[k] = e[k] - ea * a[k];
    const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int k = 0; k < 3; ++k) u[k] /= l;
    v[0] = a[1] * u[2] - a[2] * u[1];
    v[1] = a[2] * u[0] - a[0] * u[2];
    v[2] = a[0] * u[1] - a[1] * u[0];
}

// How deep the tool at `probe` reaches into the block (box) less the union of the pass's poses:
// the most, over points of the tool's surface, of the lesser of a point's distance from the union
// and its depth in the block. `near` is the pose to look at first. Stops once it passes `enough`.
// Points closer than a micrometre count as inside. Only a pose's part inside the block can come
// nearer a point than the point's depth in the block, so poses whose tips lie further along the
// pass than `reach` and that depth are passed over.
double material_depth(const Profile& tool, const Pose& probe, const Pass& pass, size_t near, const double box[6],
                      double enough)
{
    const std::vector<Pose>& poses = pass.poses;
    double u[3];
    double v[3];
    frame(probe.axis, u, v);
    // The profile's points: rings over the flat bottom, the corner, then the side.
    std::vector<double> rho;
    std::vector<double> h;
    const double flat = tool.radius - tool.corner;
    const int rings = static_cast<int>(std::ceil(flat / 0.1));
    for (int i = 0; i <= rings; ++i) {
        rho.push_back(rings > 0 ? flat * i / rings : 0.0);
        h.push_back(0.0);
    }
    for (int i = 1; i <= 24 && tool.corner > 0.0; ++i) {
        const double t = 0.5 * std::numbers::pi * i / 24.0;
        rho.push_back(flat + tool.corner * std::sin(t));
        h.push_back(tool.corner - tool.corner * std::cos(t));
    }
    // The side no higher than where the whole tool's section stands above the block.
    const double lean = std::sqrt(std::max(0.0, 1.0 - probe.axis[2] * probe.axis[2]));
    const double top = std::min(kToolLength, (box[5] - probe.tip[2] + tool.radius * lean) / probe.axis[2] + 0.1);
    for (double z = tool.corner + 0.05; z < top; z += 0.05) {
        rho.push_back(tool.radius);
        h.push_back(z);
    }
    double best = 0.0;
    constexpr int kAround = 360;
    for (int j = 0; j < kAround; ++j) {
        const double t = 2.0 * std::numbers::pi * j / kAround;
        const double cu = std::cos(t);
        const double sv = std::sin(t);
        for (size_t i = 0; i < rho.size(); ++i) {
            double x[3];
            for (int k = 0; k < 3; ++k)
                x[k] = probe.tip[k] + h[i] * probe.axis[k] + rho[i] * (cu * u[k] + sv * v[k]);
            double inside = box[5] - x[2];
            for (int k = 0; k < 3; ++k) inside = std::min(inside, std::min(x[k] - box[k], box[k + 3] - x[k]));
            // A point within a micrometre of the union (one on the sweep's own side wall) counts as
            // inside it.
            const double least = std::max(best, 0.001);
            if (inside <= least) continue;
            // The nearest pose, looking outward from `near`; a pose nearer than best ends the look.
            double d = inside;
            double t = 0.0;
            for (int k = 0; k < 3; ++k) t += (x[k] - poses.front().tip[k]) * pass.direction[k];
            bool lower = true;
            bool upper = true;
            for (size_t step = 0; (lower || upper) && d > least; ++step) {
                if (lower) {
                    lower = near >= step && t - pass.along[near - step] <= pass.reach + d;
                    if (lower) d = std::min(d, pose_distance(tool, poses[near - step], x));
                }
                if (upper && step > 0 && d > least) {
                    upper = near + step < poses.size() && pass.along[near + step] - t <= pass.reach + d;
                    if (upper) d = std::min(d, pose_distance(tool, poses[near + step], x));
                }
            }
            best = std::max(best, d);
            if (best > enough) return best;
        }
    }
    return best;
}

class TiltedRapid : public CutWorkFixture {
protected:
    TiltedRapid() : CutWorkFixture(block) {}
    static int32_t step(int32_t kind, const double tip[3], const double axis[3])
    {
        motion_kind = kind;
        material_removed = 0;
        work_cut_step(block, tip, axis);
        return material_removed;
    }
    // A rapid from high above down along `axis` to the tip, in steps of a quarter millimetre at
    // most: whether a step met material. It first rises from where the tool is along that tool's
    // own axis, and crosses over well above the block.
    static int32_t come_down(const double from[3], const double from_axis[3], const double tip[3],
                             const double axis[3])
    {
        const double clear = 12.0;
        const double lift_from = (clear - from[2]) / from_axis[2];
        const double up[3] = {from[0] + lift_from * from_axis[0], from[1] + lift_from * from_axis[1],
                              from[2] + lift_from * from_axis[2]};
        step(0, up, from_axis);
        const double lift = (clear - tip[2]) / axis[2];
        const double over[3] = {tip[0] + lift * axis[0], tip[1] + lift * axis[1], tip[2] + lift * axis[2]};
        step(0, over, axis);
        const int n = static_cast<int>(std::ceil(lift / 0.25));
        int32_t met = 0;
        for (int k = 1; k <= n; ++k) {
            const double f = 1.0 - static_cast<double>(k) / n;
            const double q[3] = {tip[0] + f * lift * axis[0], tip[1] + f * lift * axis[1], tip[2] + f * lift * axis[2]};
            met |= step(0, q, axis);
        }
        return met;
    }
};

uint32_t env_number(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

}  // namespace

TEST_F(TiltedRapid, BackAlongItsAxisPassesAndPastItsSweepIsMet)
{
    const uint32_t seed = env_number("ZORVEK_TILT_SEED", 20261217u);
    const int cases = static_cast<int>(env_number("ZORVEK_TILT_CASES", 12u));
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const double deg = std::numbers::pi / 180.0;
    int judged = 0;
    int skipped = 0;
    for (int c = 0; c < cases; ++c) {
        const int type_pick = static_cast<int>(rng() % 3);
        const double diameter = uniform(1.0, 14.0);
        const double corner = type_pick == 2 ? uniform(0.2, 0.45 * diameter) : type_pick == 1 ? 0.5 * diameter : 0.0;
        const int32_t type = type_pick == 0 ? FLAT : type_pick == 1 ? BALL : BULL;
        const double pitch = uniform(0.2, 2.0);
        move_pitch_length = uniform(0.1, 2.0);
        const bool turning = rng() % 2 == 0;
        const bool ramp = rng() % 2 == 0;
        const double heading = uniform(-std::numbers::pi, std::numbers::pi);
        const double depth = uniform(0.5, 4.0);
        const double slope = std::tan(uniform(1.0, 20.0) * deg);
        // The axis: its angle from Z and the direction it leans, each from start to end of the
        // pass (the same at both ends for a fixed tilt).
        const double tilt0 = uniform(0.0, 40.0) * deg;
        const double lean0 = uniform(-std::numbers::pi, std::numbers::pi);
        const double tilt1 = turning ? uniform(0.0, 40.0) * deg : tilt0;
        const double lean1 = turning ? lean0 + uniform(-90.0, 90.0) * deg : lean0;
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << c << " type " << type << " D " << diameter
                                          << " r " << corner << " pitch " << pitch << " move pitch "
                                          << move_pitch_length << (turning ? " turning" : " tilted")
                                          << (ramp ? " ramp " : " level ") << slope << " depth " << depth
                                          << " heading " << heading << " tilt " << tilt0 / deg << ".." << tilt1 / deg
                                          << " lean " << lean0 / deg << ".." << lean1 / deg);
        const double box[6] = {-35.0 - uniform(0.0, 1.0), -35.0 - uniform(0.0, 1.0), -20.0, 35.0, 35.0, 0.0};
        set_tool(type, diameter, corner);
        const Profile tool{0.5 * diameter, corner};
        const double along[2] = {std::cos(heading), std::sin(heading)};
        auto at = [&](double s, Pose& pose) {
            const double d = -20.0 + 40.0 * s;
            pose.tip[0] = d * along[0];
            pose.tip[1] = d * along[1];
            pose.tip[2] = ramp ? -depth - 40.0 * s * slope : -depth;
            const double tilt = tilt0 + (tilt1 - tilt0) * s;
            const double lean = lean0 + (lean1 - lean0) * s;
            pose.axis[0] = std::sin(tilt) * std::cos(lean);
            pose.axis[1] = std::sin(tilt) * std::sin(lean);
            pose.axis[2] = std::cos(tilt);
        };
        // The pass, on a fresh block: in along the axis from above, then its steps.
        const int n = std::max(2, static_cast<int>(std::ceil(40.0 / move_pitch_length)));
        Pose pose{};
        auto cut_pass = [&]() {
            make_block(box, pitch);
            at(0.0, pose);
            const double rise = (12.0 - pose.tip[2]) / pose.axis[2];
            const double high[3] = {pose.tip[0] + rise * pose.axis[0], pose.tip[1] + rise * pose.axis[1],
                                    pose.tip[2] + rise * pose.axis[2]};
            ++cut_step_path.move;
            cut_step_path.circle = 0;
            step(0, high, pose.axis);
            step(1, pose.tip, pose.axis);
            ++cut_step_path.move;
            for (int k = 1; k <= n; ++k) {
                at(static_cast<double>(k) / n, pose);
                step(1, pose.tip, pose.axis);
            }
        };
        cut_pass();
        // The geometry's poses, 0.02 mm apart along the pass.
        const int m = 2000;
        std::vector<Pose> poses(m + 1);
        for (int k = 0; k <= m; ++k) at(static_cast<double>(k) / m, poses[k]);
        const Pass swept = pass_of(tool, std::move(poses), box[5]);
        Pose last = pose;
        // A probe that is met takes its material as a feed would (the geometry here knows only the
        // pass): the probe after it comes onto the pass cut anew.
        bool last_met = false;
        for (int probe = 0; probe < 4; ++probe) {
            if (last_met) {
                cut_pass();
                last = pose;
            }
            const double s = (std::floor(uniform(0.35, 0.65) * n) + uniform(0.1, 0.9)) / n;
            Pose at_s{};
            at(s, at_s);
            Pose placed = at_s;
            const double by = uniform(0.05, 0.3);
            const char* name = "onto the path";
            if (probe == 1) {
                name = "below the path";
                placed.tip[2] -= by;
            } else if (probe == 2) {
                name = "beside the path";
                const double side = rng() % 2 == 0 ? 1.0 : -1.0;
                placed.tip[0] -= side * by * along[1];
                placed.tip[1] += side * by * along[0];
            } else if (probe == 3) {
                // Its tip on the path, its axis turned 0.5 to 3 degrees off the pass's there.
                name = "onto the path, its axis turned";
                double u[3];
                double v[3];
                frame(at_s.axis, u, v);
                const double toward = uniform(-std::numbers::pi, std::numbers::pi);
                const double turn = 10.0 * by * deg;
                for (int k = 0; k < 3; ++k)
                    placed.axis[k] = std::cos(turn) * at_s.axis[k] +
                                     std::sin(turn) * (std::cos(toward) * u[k] + std::sin(toward) * v[k]);
            }
            const size_t near = static_cast<size_t>(std::lround(s * m));
            const double truth = material_depth(tool, placed, swept, near, box, kMet);
            const int32_t met = come_down(last.tip, last.axis, placed.tip, placed.axis);
            last = placed;
            last_met = met != 0;
            if (truth > kClear && truth < kMet) {
                ++skipped;
                continue;
            }
            ++judged;
            EXPECT_EQ(met, truth >= kMet ? 1 : 0)
                << name << " at " << s << " by " << by << ": the geometry finds " << truth << " mm";
        }
    }
    RecordProperty("skipped", skipped);
    EXPECT_GT(judged, 3 * cases) << skipped << " skipped";
}

}  // namespace work_cut_tilted_property_test
