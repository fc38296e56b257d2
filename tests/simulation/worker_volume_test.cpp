// Removed volume of whole programs against an independent computation: the swept material of the
// tool path integrated on a fine grid (worker_host.h), within the error that the work pitch and the
// move pitch allow. Scripted slot and pocket paths, and the sample programs run through the NC
// interpreter on a block stock.
#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/worker_state.h"

namespace worker_volume_test {

using namespace worktest;

namespace {

class WorkerVolume : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override
    {
        reset_all();
        tool_free_tables();
    }

    // Runs the script's moves along path (tip points) in result mode.
    void run_path(const std::vector<AxisPosition>& points, const std::vector<int32_t>& kinds)
    {
        use_script();
        for (size_t i = 1; i < points.size(); ++i)
            script.moves.push_back(line_move(kinds[i - 1], points[i - 1], points[i], static_cast<int32_t>(i)));
        program_position = points[0];
        run_mode = 3;
        run_with_host();
        ASSERT_EQ(run_end_reason, RUN_END_FINISHED);
    }
};

std::vector<Segment> segments_of(const std::vector<AxisPosition>& points)
{
    std::vector<Segment> out;
    for (size_t i = 1; i < points.size(); ++i) {
        Segment s;
        for (int k = 0; k < 3; ++k) {
            s.a[k] = points[i - 1][k];
            s.b[k] = points[i][k];
        }
        out.push_back(s);
    }
    return out;
}

// The error a dexel grid of pitch p may make along the outline of a cut of the given depth.
double pitch_bound(double outline_length, double p, double depth) { return outline_length * p * 0.5 * depth; }

TEST_F(WorkerVolume, SlotOfAFlatEndMill)
{
    const double box[6] = {0, -20, -10, 40, 20, 0};
    make_stock(box[0], box[1], box[2], box[3], box[4], box[5], 0.5);
    set_tool(FLAT, 10.0, 0.0, 20.0);
    move_pitch_length = 0.5;
    const double before = z_grid_volume();
    const std::vector<AxisPosition> path = {{{-10, 0, 5, 0, 0}}, {{-10, 0, -2, 0, 0}}, {{50, 0, -2, 0, 0}},
                                            {{50, 0, 5, 0, 0}}};
    run_path(path, {0, 1, 0});
    const double removed = before - z_grid_volume();
    const double expected = swept_volume(segments_of(path), false, 5.0, box, 0.05);
    EXPECT_NEAR(expected, 40.0 * 10.0 * 2.0, 1.0);  // the integrator itself: a 40 x 10 x 2 slot
    EXPECT_NEAR(removed, expected, pitch_bound(80.0, 0.5, 2.0));
}

TEST_F(WorkerVolume, RectangularPocketPathOfABallEndMill)
{
    const double box[6] = {0, 0, -20, 100, 80, 0};
    make_stock(box[0], box[1], box[2], box[3], box[4], box[5], 0.5);
    set_tool(BALL, 6.0, 3.0, 12.0);
    move_pitch_length = 0.5;
    const double before = z_grid_volume();
    const std::vector<AxisPosition> path = {{{20, 20, 5, 0, 0}},  {{20, 20, -2, 0, 0}}, {{80, 20, -2, 0, 0}},
                                            {{80, 60, -2, 0, 0}}, {{20, 60, -2, 0, 0}}, {{20, 20, -2, 0, 0}},
                                            {{20, 20, 50, 0, 0}}};
    run_path(path, {1, 1, 1, 1, 1, 0});
    const double removed = before - z_grid_volume();
    const double expected = swept_volume(segments_of(path), true, 3.0, box, 0.05);
    // Outline: both sides of the 200 mm loop.
    EXPECT_NEAR(removed, expected, pitch_bound(400.0, 0.5, 2.0));
    EXPECT_GT(removed, 0.9 * expected);
}

// The tip path of face_default.nc: down at X-10 Y0, then ten passes 6.5 apart, alternately to X110
// and back to X-10, and up at Y58.5.
std::vector<AxisPosition> face_default_path()
{
    std::vector<AxisPosition> path = {{{-10, 0, 10, 0, 0}}, {{-10, 0, -0.5, 0, 0}}};
    double x = -10.0;
    for (int pass = 0; pass < 10; ++pass) {
        const double y = 6.5 * pass;
        if (pass > 0) path.push_back(AxisPosition{{x, y, -0.5, 0, 0}});
        x = x < 0.0 ? 110.0 : -10.0;
        path.push_back(AxisPosition{{x, y, -0.5, 0, 0}});
    }
    path.push_back(AxisPosition{{x, 58.5, 10, 0, 0}});
    return path;
}

// The sample programs through the interpreter, with the sample controllers and tool table.
TEST_F(WorkerVolume, SampleProgramsEndInTheExpectedState)
{
    struct Case {
        const char* controller;
        const char* program;
        bool ball;
        double radius;
        std::vector<AxisPosition> path;  // the programmed tip path, from the first cutting move
        double end[3];                   // where the tool tip ends
        int32_t tool;                    // the tool in the spindle at the end
    } cases[] = {
        {"hanuc.ctl", "face_default.nc", false, 5.0, face_default_path(), {-10, 58.5, NAN},
         1},  // Z after G28 G91 Z0 is the interpreter's reference point: not checked
        {"siemens.ctl", "pocket_siemens.mpf", true, 3.0,
         {{{20, 20, 5, 0, 0}}, {{20, 20, -2, 0, 0}}, {{80, 20, -2, 0, 0}}, {{80, 60, -2, 0, 0}},
          {{20, 60, -2, 0, 0}}, {{20, 20, -2, 0, 0}}, {{20, 20, 50, 0, 0}}},
         {20, 20, 50}, 2},
    };
    const std::string dir = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        reset_all();
        ctl_read_controller_file_at(dir + "/" + c.controller);
        tool_table_path = dir + "/atc.ttl";
        ttl_read_tool_table();
        // The programmed point lies the tool length above the tip: a tool's length (its SHIFT) must
        // agree with the length offset the program calls for it (H1 of the sample controller);
        // the sample table gives none.
        for (int32_t t = 1; t <= 2; ++t) tool_shift[t] = length_offsets[t];
        // The stock lies at the program's work origin (external offset plus G54) in machine coordinates.
        const double box[6] = {0, 0, -20, 100, 80, 0};
        double o[3];
        for (int k = 0; k < 3; ++k) o[k] = work_offsets[0][k] + work_offsets[1][k];
        make_stock(box[0] + o[0], box[1] + o[1], box[2] + o[2], box[3] + o[0], box[4] + o[1], box[5] + o[2], 0.5);
        work_pitch = 0.5;
        move_pitch_length = 0.5;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s/%s", dir.c_str(), c.program);
        sim_use_interpreter_source();
        // Start high above the stock: the programmed point of the tool tip at Z 400.
        program_position = AxisPosition{{0, 0, 400, 0, 0}};
        const double before = z_grid_volume();
        run_mode = 3;
        run_with_host();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_GT(run_move_count, 4);
        const double removed = before - z_grid_volume();
        const double expected = swept_volume(segments_of(c.path), c.ball, c.radius, box, 0.05);
        EXPECT_GT(expected, 100.0);
        EXPECT_NEAR(removed, expected, pitch_bound(400.0, 0.5, 2.0));
        EXPECT_EQ(nc_file_stream, nullptr);
        for (int k = 0; k < 3; ++k) {
            if (!std::isnan(c.end[k])) {
                EXPECT_NEAR(tool_tip_work_position[k] - o[k], c.end[k], 1e-4);
            }
        }
        EXPECT_EQ(current_tool_number, c.tool);
        EXPECT_EQ(step_cut_state, STEP_NONE);  // the last move is a rapid in the air
    }
}

}  // namespace

}  // namespace worker_volume_test
