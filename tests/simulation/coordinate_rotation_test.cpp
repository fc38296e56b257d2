// A whole NC program under a three-dimensional coordinate rotation (G68 with an axis and an
// angle) run through the interpreter and the worker: the arcs programmed in the rotated system
// are cut along the rotated circle, a helix rises along the rotated normal, and after G69 the
// program continues in plain coordinates from where the tool stands. Expected points come from a
// rotation matrix built here from the G68 axis and angle.
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/worker_state.h"

namespace coordinate_rotation_test {

using namespace worktest;

namespace {

class CoordinateRotation : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
};

struct Seen {
    AxisPosition program;
    int32_t line;
};
std::vector<Seen> seen;
std::vector<RunModes> seen_modes;
void keep_step()
{
    const WorkerSnapshot s = sim_read_snapshot();
    seen.push_back({s.program_position, s.block_line});
    seen_modes.push_back(s.modes);
}

std::string write_program(const char* name, const char* text)
{
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f) {
        std::fputs(text, f);
        std::fclose(f);
    }
    return path;
}

// Rodrigues' rotation about unit axis a by angle t: m row-major.
void axis_rotation(const double a[3], double t, double m[3][3])
{
    const double c = std::cos(t), s = std::sin(t), k = 1.0 - c;
    m[0][0] = c + a[0] * a[0] * k;
    m[0][1] = a[0] * a[1] * k - a[2] * s;
    m[0][2] = a[0] * a[2] * k + a[1] * s;
    m[1][0] = a[1] * a[0] * k + a[2] * s;
    m[1][1] = c + a[1] * a[1] * k;
    m[1][2] = a[1] * a[2] * k - a[0] * s;
    m[2][0] = a[2] * a[0] * k - a[1] * s;
    m[2][1] = a[2] * a[1] * k + a[0] * s;
    m[2][2] = c + a[2] * a[2] * k;
}

// Local (rotated-system) coordinates of a plain point: the transpose applied.
void to_local(const double m[3][3], const AxisPosition& p, double out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[0][r] * p[0] + m[1][r] * p[1] + m[2][r] * p[2];
}

// Lines 6 and 8 are a quarter circle of radius 20 about the rotated origin, counter-clockwise in
// the rotated XY plane, and a clockwise helix back that sinks 5 mm along the rotated Z; the F word
// between them moves nothing. After G69 the rapid to Z50 keeps X and Y of the plain place where
// the helix ended.
TEST_F(CoordinateRotation, ArcsRunOnTheRotatedCircleAndTheCancelContinues)
{
    struct Case {
        const char* g68;
        double axis[3];
        double degrees;
    } cases[] = {
        {"G68 X0 Y0 Z0 I1. J0 K0 R30.", {1, 0, 0}, 30.0},
        {"G68 X0 Y0 Z0 I0 J1. K0 R-40.", {0, 1, 0}, -40.0},
        {"G68 X0 Y0 Z0 I0 J0 K1. R25.", {0, 0, 1}, 25.0},
    };
    const std::string dir = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g68);
        reset_all();
        ctl_read_controller_file_at(dir + "/hanuc.ctl");
        for (int i = 0; i < CTL_WORK_OFFSET_COUNT; ++i)
            for (int k = 0; k < 5; ++k) work_offsets[i][k] = 0.0;
        char text[512];
        std::snprintf(text, sizeof text,
                      "%%\nG90 G54 G17 G49 G00 X0 Y0 Z50.\n%s\nG00 X20. Y0 Z5.\nG01 Z0 F500\n"
                      "G03 X0 Y20. I-20. J0\nF400\nG02 X20. Y0 Z-5. I0 J-20.\nG69\nG00 Z50.\nM30\n%%\n",
                      c.g68);
        const std::string nc = write_program("rotation3d.nc", text);
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
        sim_use_interpreter_source();
        move_pitch_length = 1.0;
        program_position = AxisPosition{{0, 0, 50, 0, 0}};
        sim_update_current_position();
        seen.clear();
        seen_modes.clear();
        HostPlan plan;
        plan.on_redraw = keep_step;
        run_mode = 1;
        run_with_host(plan);
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(nc_error_code, 0);

        double m[3][3];
        axis_rotation(c.axis, c.degrees * kPi / 180.0, m);
        const double quarter = kPi / 2.0;
        int32_t arc_steps = 0, helix_steps = 0;
        bool arc_end = false, helix_end = false;
        for (const Seen& s : seen) {
            if (s.line != 6 && s.line != 8) continue;
            double q[3];
            to_local(m, s.program, q);
            EXPECT_NEAR(std::hypot(q[0], q[1]), 20.0, 1e-6) << s.line;
            const double phi = std::atan2(q[1], q[0]);
            EXPECT_GE(phi, -1e-9);
            EXPECT_LE(phi, quarter + 1e-9);
            if (s.line == 6) {
                ++arc_steps;
                EXPECT_NEAR(q[2], 0.0, 1e-6);
                if (std::fabs(q[0]) < 1e-9 && std::fabs(q[1] - 20.0) < 1e-9) arc_end = true;
            } else {
                ++helix_steps;
                // The helix sinks in step with the angle turned from (0, 20) towards (20, 0).
                EXPECT_NEAR(q[2], -5.0 * (quarter - phi) / quarter, 1e-6);
                if (std::fabs(q[0] - 20.0) < 1e-9 && std::fabs(q[1]) < 1e-9 && std::fabs(q[2] + 5.0) < 1e-9)
                    helix_end = true;
            }
        }
        // 31.4 mm of arc at pitch 1 and sqrt(31.4^2 + 5^2) of helix: 32 steps each.
        EXPECT_EQ(arc_steps, 32);
        EXPECT_EQ(helix_steps, 32);
        EXPECT_TRUE(arc_end);
        EXPECT_TRUE(helix_end);
        // After G69: straight up from the helix end R (20, 0, -5) in plain coordinates.
        const double end_x = m[0][0] * 20.0 - m[0][2] * 5.0, end_y = m[1][0] * 20.0 - m[1][2] * 5.0;
        EXPECT_NEAR(program_position[0], end_x, 1e-9);
        EXPECT_NEAR(program_position[1], end_y, 1e-9);
        EXPECT_NEAR(program_position[2], 50.0, 1e-9);
        std::remove(nc.c_str());
    }
}

// The modes the panel shows come with every published step: the rotation is in force on the steps
// of the lines between G68 and G69, and the steps after G69 show it off again.
TEST_F(CoordinateRotation, PublishedStepsCarryTheRotationMode)
{
    const std::string dir = ZORVEK_SAMPLES_DIR;
    ctl_read_controller_file_at(dir + "/hanuc.ctl");
    for (int i = 0; i < CTL_WORK_OFFSET_COUNT; ++i)
        for (int k = 0; k < 5; ++k) work_offsets[i][k] = 0.0;
    const std::string nc = write_program(
        "rotation_modes.nc",
        "%\nG90 G54 G17 G49 G00 X0 Y0 Z50.\nG68 X0 Y0 Z0 I0 J0 K1. R30.\nG01 X10. Z40. F500\nG69\nG00 Z50.\nM30\n%\n");
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
    sim_use_interpreter_source();
    move_pitch_length = 1.0;
    program_position = AxisPosition{{0, 0, 50, 0, 0}};
    sim_update_current_position();
    seen.clear();
    seen_modes.clear();
    HostPlan plan;
    plan.on_redraw = keep_step;
    run_mode = 1;
    run_with_host(plan);
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    int32_t rotated = 0, plain = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
        if (seen[k].line == 4) {
            EXPECT_EQ(seen_modes[k].coordinate_rotation_active, 1) << k;
            ++rotated;
        } else if (seen[k].line == 6) {
            EXPECT_EQ(seen_modes[k].coordinate_rotation_active, 0) << k;
            ++plain;
        }
        EXPECT_EQ(seen_modes[k].polar_interpolation_active, 0);
        EXPECT_EQ(seen_modes[k].angle_correction_mode, 0);
    }
    EXPECT_GT(rotated, 0);
    EXPECT_GT(plain, 0);
    run_mode = 0;
    std::remove(nc.c_str());
}

}  // namespace

}  // namespace coordinate_rotation_test
