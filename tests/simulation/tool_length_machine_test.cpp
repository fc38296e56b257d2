// The tool's length places the machine: programs run through the interpreter on machines written
// here (machine file, controller file, tool table and part models as files), and what the run does
// is checked against hand-worked values. The machine position is the spindle gauge point, so the Z
// stroke, the swing of a tilted head and the head's place above the fixtures all carry the length
// from the tool tip to the gauge point.
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "machine/interference_checks.h"
#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/data_check.h"
#include "nc/machining_time.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/worker_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace tool_length_machine_test {

using namespace worktest;

namespace {

// The folders the tests made, removed when the program ends.
struct ScratchDirs {
    std::vector<std::string> made;
    ~ScratchDirs()
    {
        for (const std::string& dir : made) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
};

// A folder of its own for the files of one test.
std::string scratch_dir(const std::string& name)
{
    static ScratchDirs dirs;
    const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "_" + "tool_length_" + name;
    std::filesystem::create_directories(dir);
    dirs.made.push_back(dir);
    return dir;
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
}

// An ASCII STL of the closed box [lo, hi].
void write_box_stl(const std::string& path, const double lo[3], const double hi[3])
{
    double c[8][3];
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) c[i][k] = ((i >> k) & 1) ? hi[k] : lo[k];
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::string s = "solid box\n";
    auto vertex = [&](int i) {
        char line[128];
        std::snprintf(line, sizeof line, "      vertex %g %g %g\n", c[i][0], c[i][1], c[i][2]);
        s += line;
    };
    for (const auto& f : faces) {
        for (int t = 0; t < 2; ++t) {
            s += "  facet normal 0 0 0\n    outer loop\n";
            vertex(f[0]);
            vertex(f[1 + t]);
            vertex(f[2 + t]);
            s += "    endloop\n  endfacet\n";
        }
    }
    s += "endsolid box\n";
    write_file(path, s);
}

// Controller: lengths in millimetres, no length offsets; the rotary letters of the machine.
std::string controller_text(const char* rotary1, const char* rotary2)
{
    return std::string("NAME=TEST\nDECIMAL POINT=YES\nROTARY1 CHAR=") + rotary1 + "\nROTARY2 CHAR=" + rotary2 +
           "\nMEMORY G54= (0,0,0,0,0)\n";
}

// One D10 flat end mill; LENGTH is its tip-to-gauge length (no holder, no TOOL HOLDER OFFSET).
std::string tool_table_text(double length)
{
    char text[256];
    std::snprintf(text, sizeof text, "I1\n\nMAGAZINE 1 = FLAT 10, 30 \"End mill D10\"\n LENGTH %g PEN 1\n", length);
    return text;
}

class ToolLengthMachine : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override
    {
        reset_all();
        part_free_models();
        tool_free_tables();
    }

    // Reads the three definition files of dir and the program, cuts a block stock when one is
    // given, and runs the program from the program point start.
    HostResult run(const std::string& dir, const std::string& program, const double* stock, double pitch,
                   AxisPosition start, int32_t head_vice_mode = PAIR_CHECK_NO)
    {
        // Programs give the tool tip (a head machine would otherwise take the gauge point).
        tool_base_point = TOOL_BASE_BOTTOM;
        tool_base_point_given = 1;
        // The models of the checked pairs are loaded with the machine file.
        pair_check_modes[PAIR_HEAD_VICE] = head_vice_mode;
        machine_file_path = dir + "/machine.mtl";
        mtl_read_machine_file(1);
        EXPECT_EQ(machine_file_loaded, 1);
        if (machine_file_loaded != 1) return HostResult{};
        ctl_read_controller_file_at(dir + "/controller.ctl");
        tool_table_path = dir + "/tools.ttl";
        ttl_read_tool_table();
        if (stock) make_stock(stock[0], stock[1], stock[2], stock[3], stock[4], stock[5], pitch);
        work_pitch = pitch;
        move_pitch_length = pitch;
        const std::string nc = dir + "/program.nc";
        write_file(nc, program);
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
        sim_use_interpreter_source();
        program_position = start;
        sim_update_current_position();
        volume_before = z_grid_volume();
        run_mode = 3;
        return run_with_host();
    }

    double removed() const { return volume_before - z_grid_volume(); }

    double volume_before = 0.0;
};

// The material intervals of the Z line nearest (x, y).
std::vector<double> z_line(double x, double y)
{
    const GridView& g = grid_views[2];
    const int32_t i = static_cast<int32_t>(std::lround((x - g.work->origin[0]) / g.pitch));
    const int32_t j = static_cast<int32_t>(std::lround((y - g.work->origin[1]) / g.pitch));
    std::vector<double> p(DEXEL_CELL_MAX);
    int32_t n = 0;
    work_load_cell_positions(i + static_cast<int64_t>(j) * g.count_a, g.inline_capacity, g.counts, g.positions,
                             p.data(), n);
    p.resize(n);
    return p;
}

void expect_intervals(const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                      const char* where)
{
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tolerance) << where << " end " << k;
}

// A 70 mm tool (tip to gauge point) on a Z stroke ending at 250: program Z179 puts the gauge point
// at 249, inside; Z181 puts it at 251, beyond, and the run stops at that block.
TEST_F(ToolLengthMachine, ZStrokeCountsTheToolLength)
{
    const std::string dir = scratch_dir("stroke");
    write_file(dir + "/machine.mtl",
               "NAME = Stroke test\nSTROKE RANGE(X) = -500, 500\nSTROKE RANGE(Y) = -500, 500\n"
               "STROKE RANGE(Z) = -100, 250\n");
    write_file(dir + "/controller.ctl", controller_text("A", "C"));
    write_file(dir + "/tools.ttl", tool_table_text(70));
    struct Case {
        const char* z;
        bool overtravel;
    } cases[] = {{"179.", false}, {"181.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        reset_all();
        const std::string program = std::string("%\nT1 M6\nG90 G0 X0. Y0. Z100.\nG0 Z") + c.z +
                                    "\nG0 X50.\nG0 Z100.\nM30\n%\n";
        run(dir, program, nullptr, 1.0, AxisPosition{{0, 0, 0, 0, 0}});
        ASSERT_EQ(current_tool_number, 1);
        EXPECT_DOUBLE_EQ(tool_gauge_length, 70.0);
        if (!c.overtravel) {
            EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
            EXPECT_EQ(overtravel_axis, -1);
            continue;
        }
        EXPECT_EQ(run_end_reason, RUN_END_OVERTRAVEL);
        EXPECT_EQ(overtravel_axis, 2);
        EXPECT_EQ(nc_line_number, 4);  // the G0 Z181. block
        const InterferencePositionSnapshot& s = interference_position_snapshot;
        EXPECT_GT(s.machine_position[2], 250.0);
        EXPECT_LE(s.machine_position[2], 251.0 + 1e-9);
        EXPECT_NEAR(s.machine_position[2] - s.program_position[2], 70.0, 1e-9);
        EXPECT_NEAR(s.tool_tip[2], s.program_position[2], 1e-9);
    }
}

// A C/B head: HEAD POSITION (0, 0, 50), HEAD OFFSET (20, 0, 100), tool 100 mm to the gauge point.
// At B90 the tip lies at the program point + (-150, 0, 150) with the tool along +X; at C90 B90 at
// + (20, -170, 150) with the tool along +Y. Each program slots the side face of the stock
// (-20..20, -20..20, 0..20) 3.75 mm deep at Z 10 with the end face: a 3.75 x 10 section 40 long
// (the slot's floor lies between grid lines, so the grid measures it exactly).
TEST_F(ToolLengthMachine, TiltedHeadSwingsTheTipByTheToolLength)
{
    const std::string dir = scratch_dir("head");
    write_file(dir + "/machine.mtl",
               "NAME = Head test\nROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = B\n"
               "HEAD POSITION = 0, 0, 50\nHEAD OFFSET = 20, 0, 100\nTOOL HOLDER OFFSET = 0\n");
    write_file(dir + "/controller.ctl", controller_text("C", "B"));
    write_file(dir + "/tools.ttl", tool_table_text(100));
    const double stock[6] = {-20, -20, 0, 20, 20, 20};
    struct Case {
        const char* name;
        const char* program;
        double tip_offset[3];  // tip minus program point
        double axis[3];
        double probe[2];       // a Z line through the slot
    } cases[] = {
        {"B90",
         // The tip at X16.25 Z10, along Y from -30 to 30.
         "%\nT1 M6\nG90 G0 Z300.\nG0 B90.\nG0 X166.25 Y-30.\nG0 Z-140.\nG1 Y30. F1000\nG0 Z300.\nM30\n%\n",
         {-150, 0, 150},
         {1, 0, 0},
         {18, 0}},
        {"C90 B90",
         // The tip at Y16.25 Z10, along X from -30 to 30.
         "%\nT1 M6\nG90 G0 Z300.\nG0 C90. B90.\nG0 X-50. Y186.25\nG0 Z-140.\nG1 X10. F1000\nG0 Z300.\nM30\n%\n",
         {20, -170, 150},
         {0, 1, 0},
         {0, 18}},
    };
    const double pitch = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all();
        run(dir, c.program, stock, pitch, AxisPosition{{0, 0, 200, 0, 0}});
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(nc_error_code, 0);
        // The last position: Z300 at the slot's end.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(tool_tip_work_position[k] - program_position[k], c.tip_offset[k], 1e-9) << k;
            EXPECT_NEAR(current_tool_axis[k], c.axis[k], 1e-12) << k;
        }
        const double expected = 3.75 * 10.0 * 40.0;
        EXPECT_NEAR(removed(), expected, 1e-6 * expected);
        // Through the slot the material stops at Z5 and starts again at Z15; 4 mm further in, the
        // line is whole.
        expect_intervals(z_line(c.probe[0], c.probe[1]), {0, 5, 15, 20}, 1e-6, "in the slot");
        expect_intervals(z_line(c.probe[0] - 4 * c.axis[0], c.probe[1] - 4 * c.axis[1]), {0, 20}, 1e-9,
                         "behind the slot");
    }
}

// A B head with a C table: HEAD POSITION (0, 0, 50), tool 100 mm. At B45 C90 the tool axis in work
// coordinates is (0, 1, 1)/sqrt 2 and the tip lies at (-Y, X - 150 sin 45, Z + 100 + 50 - 150 cos 45)
// of the program point. The end face run along the stock's top +Y edge chamfers it with 4 mm legs.
TEST_F(ToolLengthMachine, MixedMachineFacesWithTheToolLength)
{
    const std::string dir = scratch_dir("mix");
    write_file(dir + "/machine.mtl",
               "NAME = Mix test\nROTARY TYPE = MIX\nROTARY AXIS1 = B\nROTARY AXIS2 = C\nTABLE1 TYPE = CIRCLE\n"
               "HEAD POSITION = 0, 0, 50\nTABLE POSITION = 0, 0, 0\nTOOL HOLDER OFFSET = 0\n");
    write_file(dir + "/controller.ctl", controller_text("B", "C"));
    write_file(dir + "/tools.ttl", tool_table_text(100));
    const double stock[6] = {-20, -20, 0, 20, 20, 20};
    // The face centre at (x, 18, 18): program X = 18 + 106.066, Y = -x, Z = 18 - 43.934.
    const std::string program =
        "%\nT1 M6\nG90 G0 Z300.\nG0 B45. C90.\nG0 X124.0660 Y30.\nG0 Z-25.9340\nG1 Y-30. F1000\nG0 Z300.\nM30\n%\n";
    const double pitch = 0.5;
    run(dir, program, stock, pitch, AxisPosition{{0, 0, 200, 0, 0}});
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(nc_error_code, 0);
    const double s = std::sqrt(0.5);
    const AxisPosition& p = program_position;
    EXPECT_NEAR(tool_tip_work_position[0], -p[1], 1e-9);
    EXPECT_NEAR(tool_tip_work_position[1], p[0] - 150 * s, 1e-9);
    EXPECT_NEAR(tool_tip_work_position[2], p[2] + 100 + 50 - 150 * s, 1e-9);
    EXPECT_NEAR(current_tool_axis[0], 0.0, 1e-12);
    EXPECT_NEAR(current_tool_axis[1], s, 1e-12);
    EXPECT_NEAR(current_tool_axis[2], s, 1e-12);
    // A triangle of 4 mm legs along the 40 mm edge.
    const double expected = 0.5 * 4.0 * 4.0 * 40.0;
    EXPECT_NEAR(removed(), expected, 0.001 * expected);
    // The chamfer plane Y + Z = 36: at Y 18 the top is at 18, at Y 15 the top is whole.
    expect_intervals(z_line(0, 18), {0, 18}, 1e-3, "on the chamfer");  // the program point to 4 places
    expect_intervals(z_line(0, 15), {0, 20}, 1e-9, "beside the chamfer");
}

// The head (a box below which the gauge point lies) comes down beside a vice with a 70 mm tool
// standing clear of it: the vice top at Z30, so program Z-39 leaves the head 1 mm above it and
// Z-41 puts it 1 mm into it.
TEST_F(ToolLengthMachine, HeadAboveAViceIsPlacedByTheToolLength)
{
    const std::string dir = scratch_dir("vice");
    const double head_lo[3] = {-40, -40, 0}, head_hi[3] = {40, 40, 100};
    const double vice_lo[3] = {20, -20, 0}, vice_hi[3] = {60, 20, 30};
    write_box_stl(dir + "/head.stl", head_lo, head_hi);
    write_box_stl(dir + "/vice.stl", vice_lo, vice_hi);
    write_file(dir + "/machine.mtl",
               "NAME = Vice test\nTOOL HOLDER OFFSET = 0\nVICE MODEL = " + dir + "/vice.stl\nHEAD MODEL = " + dir +
                   "/head.stl\n");
    write_file(dir + "/controller.ctl", controller_text("A", "C"));
    write_file(dir + "/tools.ttl", tool_table_text(70));
    // A stock well away from the vice and the tool.
    const double stock[6] = {-200, -200, 0, -180, -180, 10};
    struct Case {
        const char* z;
        bool hit;
    } cases[] = {{"-39.", false}, {"-41.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        reset_all();
        const std::string program =
            std::string("%\nT1 M6\nG90 G0 X0. Y0. Z100.\nG0 Z") + c.z + "\nG0 Z100.\nM30\n%\n";
        run(dir, program, stock, 1.0, AxisPosition{{0, 0, 100, 0, 0}}, PAIR_CHECK_ALARM);
        ASSERT_GT(head_mesh.count, 0);
        ASSERT_GT(vice_meshes[0].count, 0);
        EXPECT_EQ(interference_hit_flags[PAIR_HEAD_VICE].load(), c.hit ? 1 : 0);
        if (!c.hit) {
            EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
            continue;
        }
        EXPECT_EQ(run_end_reason, RUN_END_ALARM);
        EXPECT_EQ(nc_line_number, 4);  // the G0 Z-41. block
        const InterferencePositionSnapshot& s = interference_position_snapshot;
        EXPECT_LE(s.machine_position[2], 30.0);  // touching counts
        EXPECT_GE(s.machine_position[2], 29.0 - 1e-9);
    }
}

}  // namespace

namespace {

// What a data check of the program at nc_file_path finds, started from the program point start.
struct CheckFigures {
    double times[4];    // rapid, cutting, G0, feed
    double lengths[4];  // rapid, cutting, G0 and feed path
    NcCheckStatistics extents;
};

CheckFigures data_check_of(const std::string& path, AxisPosition start)
{
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
    program_position = start;
    sim_update_current_position();
    data_check_mode = NC_CHECK_DATA;
    nc_run_data_check();
    EXPECT_EQ(nc_error_code, 0);
    return CheckFigures{{rapid_time, cutting_time, g0_time, feed_time},
                        {rapid_path_length, cutting_path_length, g0_path_length, feed_path_length},
                        nc_check_statistics};
}

}  // namespace

// G49 under G49MODE KEEP leaves the machine where the 20 mm length offset put it: the program goes
// on from there, the tool tip neither jumping by the offset nor by the 70 mm from the tip to the
// gauge point. The data check takes the same path as the run: its extents and times are those of
// the run's path written out as plain moves.
TEST_F(ToolLengthMachine, LengthCancelKeptInTheMachineIsCheckedAsTheRunMovesIt)
{
    const std::string dir = scratch_dir("keep");
    write_file(dir + "/machine.mtl",
               "NAME = Keep test\nSTROKE RANGE(X) = -500, 500\nSTROKE RANGE(Y) = -500, 500\n"
               "STROKE RANGE(Z) = -100, 400\n");
    write_file(dir + "/controller.ctl",
               controller_text("A", "C") + "G49MODE=KEEP\nSTOP OPTION=SINGLE\nMEMORY H01= 20.0,0.0\n");
    write_file(dir + "/tools.ttl", tool_table_text(70));
    const AxisPosition start{{0, 0, 0, 0, 0}};
    const HostResult r = run(dir,
                             "%\nT1 M6\nG90 G0 X0. Y0. Z100.\nG43 H1 Z50.\nG1 X30. F600\nG49\nG0 Y20.\nZ120.\nM30\n%\n",
                             nullptr, 1.0, start);
    ASSERT_EQ(run_end_reason, RUN_END_FINISHED);
    ASSERT_DOUBLE_EQ(tool_gauge_length, 70.0);
    // Where the run stood after each block: the hold before the next one shows it.
    struct Step {
        const char* block;
        const char* plain;  // the move that block made, written out
        double x, y, z;
    } steps[] = {{"G90 G0 X0. Y0. Z100.", "G0", 0, 0, 100}, {"G43 H1 Z50.", "G0", 0, 0, 70},
                 {"G1 X30. F600", "G1", 30, 0, 70},          {"G49", "G0", 30, 0, 70},
                 {"G0 Y20.", "G0", 30, 20, 70},               {"Z120.", "G0", 30, 20, 120}};
    ASSERT_EQ(r.held_texts.size(), r.held_positions.size());
    std::string plain = "%\nT1 M6\n";
    for (const Step& st : steps) {
        SCOPED_TRACE(st.block);
        size_t i = 0;
        while (i < r.held_texts.size() && r.held_texts[i].rfind(st.block, 0) != 0) ++i;
        ASSERT_LT(i + 1, r.held_texts.size());
        const AxisPosition& after = r.held_positions[i + 1];
        EXPECT_NEAR(after[0], st.x, 1e-9);
        EXPECT_NEAR(after[1], st.y, 1e-9);
        EXPECT_NEAR(after[2], st.z, 1e-9);
        char line[128];
        std::snprintf(line, sizeof line, "G90 %s X%.4f Y%.4f Z%.4f F600\n", st.plain, after[0], after[1], after[2]);
        plain += line;
    }
    plain += "M30\n%\n";
    write_file(dir + "/plain.nc", plain);
    const CheckFigures kept = data_check_of(dir + "/program.nc", start);
    const CheckFigures moved = data_check_of(dir + "/plain.nc", start);
    EXPECT_GT(kept.times[0], 0.0);
    EXPECT_GT(kept.times[1], 0.0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(kept.times[k], moved.times[k], 1e-9) << "time " << k;
        EXPECT_NEAR(kept.lengths[k], moved.lengths[k], 1e-9) << "length " << k;
    }
    const auto expect_same = [](const double* a, const double* b, const char* what) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 1e-9) << what << " " << k;
    };
    const NcCheckStatistics &a = kept.extents, &b = moved.extents;
    expect_same(a.all_program_max, b.all_program_max, "all max");
    expect_same(a.all_program_min, b.all_program_min, "all min");
    expect_same(a.cut_program_max, b.cut_program_max, "cut max");
    expect_same(a.cut_program_min, b.cut_program_min, "cut min");
    EXPECT_NEAR(a.all_program_max[2], 120.0, 1e-9);
    EXPECT_NEAR(a.cut_program_min[2], 70.0, 1e-9);
}

}  // namespace tool_length_machine_test
