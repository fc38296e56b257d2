// The tool-path replay against a recording sink: straight rapids as one dashed segment, arcs as
// their steps, the list without rotary interpolation, hidden rapids, a program without motion, and
// the state of the tool, the positions and the interpreter after a replay of a sample job.
#include <string>
#include <unistd.h>
#include <cstring>

#include "worker_host.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/path_replay.h"
#include "simulation/position_update.h"
#include "simulation/worker_state.h"

namespace path_replay_test {

using namespace worktest;

namespace {

struct Primitive {
  int32_t kind;
  int32_t colour;
  int32_t stippled;
  std::vector<std::array<double, 3>> points;
};

struct Recording {
  std::vector<Primitive> primitives;
  int32_t stippled = 0;
  int32_t open = 0;
  static void begin(void* d, int32_t kind, int32_t colour) {
    auto& r = *static_cast<Recording*>(d);
    EXPECT_EQ(r.open, 0) << "primitive opened inside another";
    r.open = 1;
    r.primitives.push_back({kind, colour, r.stippled, {}});
  }
  static void vertex(void* d, const double p[3]) {
    auto& r = *static_cast<Recording*>(d);
    EXPECT_EQ(r.open, 1) << "vertex outside a primitive";
    if (!r.primitives.empty()) r.primitives.back().points.push_back({p[0], p[1], p[2]});
  }
  static void end(void* d) { static_cast<Recording*>(d)->open = 0; }
  static void stipple(void* d, int32_t on) {
    auto& r = *static_cast<Recording*>(d);
    EXPECT_EQ(r.open, 0) << "stipple changed inside a primitive";
    r.stippled = on;
  }
  PathSink sink() { return PathSink{this, begin, vertex, end, stipple}; }
};

class PathReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all();
    use_script();
    top_path_colour_mode = 1;
    move_pitch_length = 1.0;
  }
  void TearDown() override { reset_all(); }
  Recording replay() {
    Recording r;
    sim_draw_tool_path(r.sink());
    EXPECT_EQ(r.stippled, 0) << "dashing left on";
    return r;
  }
};

void expect_point(const std::array<double, 3>& p, double x, double y, double z) {
  EXPECT_NEAR(p[0], x, 1e-9);
  EXPECT_NEAR(p[1], y, 1e-9);
  EXPECT_NEAR(p[2], z, 1e-9);
}

// A rapid of 50 mm is one dashed segment (not stepped); a feed move one solid segment.
TEST_F(PathReplay, StraightMovesAreSingleSegmentsAndRapidsAreDashed) {
  script.moves.push_back(line_move(0, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{30, 40, 0, 0, 0}}));
  script.moves.push_back(line_move(1, AxisPosition{{30, 40, 0, 0, 0}}, AxisPosition{{30, 40, -5, 0, 0}}));
  const Recording r = replay();
  ASSERT_EQ(r.primitives.size(), 2u);
  EXPECT_EQ(r.primitives[0].kind, PATH_LINE_STRIP);
  EXPECT_EQ(r.primitives[0].stippled, 1);
  EXPECT_EQ(r.primitives[0].colour, PATH_COLOUR_TOP);
  ASSERT_EQ(r.primitives[0].points.size(), 2u);
  expect_point(r.primitives[0].points[0], 0, 0, 0);
  expect_point(r.primitives[0].points[1], 30, 40, 0);
  EXPECT_EQ(r.primitives[1].stippled, 0);
  ASSERT_EQ(r.primitives[1].points.size(), 2u);
  expect_point(r.primitives[1].points[1], 30, 40, -5);
}

// With rapids hidden the rapid leaves a gap: only the feed move is drawn, from where the rapid ended.
TEST_F(PathReplay, HiddenRapidsLeaveAGap) {
  path_hide_rapid = 1;
  script.moves.push_back(line_move(0, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{30, 40, 0, 0, 0}}));
  script.moves.push_back(line_move(1, AxisPosition{{30, 40, 0, 0, 0}}, AxisPosition{{30, 50, 0, 0, 0}}));
  const Recording r = replay();
  ASSERT_EQ(r.primitives.size(), 1u);
  EXPECT_EQ(r.primitives[0].stippled, 0);
  ASSERT_EQ(r.primitives[0].points.size(), 2u);
  expect_point(r.primitives[0].points[0], 30, 40, 0);
  expect_point(r.primitives[0].points[1], 30, 50, 0);
}

// A counter-clockwise half circle of radius 10 (length 31.4) at a pitch of 1 mm: 32 steps, each
// point on the circle at 180/32 degree spacing.
TEST_F(PathReplay, ArcIsDrawnThroughItsSteps) {
  SimMove m = line_move(3, AxisPosition{{10, 0, 0, 0, 0}}, AxisPosition{{-10, 0, 0, 0, 0}});
  m.arc_centre[0] = m.arc_centre[1] = m.arc_centre[2] = 0.0;
  m.arc_start_unit[0] = 1.0;
  m.arc_radius = m.arc_end_radius = 10.0;
  m.arc_sweep = kPi;
  m.arc_length = 10.0 * kPi;
  script.moves.push_back(m);
  program_position = AxisPosition{{10, 0, 0, 0, 0}};  // the tool stands at the arc's start
  const Recording r = replay();
  ASSERT_EQ(r.primitives.size(), 1u);
  const auto& pts = r.primitives[0].points;
  ASSERT_EQ(pts.size(), 33u);
  for (size_t j = 0; j < pts.size(); ++j) {
    const double a = kPi * static_cast<double>(j) / 32.0;
    expect_point(pts[j], 10.0 * std::cos(a), 10.0 * std::sin(a), 0.0);
  }
}

// A move that turns a rotary axis: stepped in the tool path list, one straight segment in the list
// without rotary interpolation (drawn in the cut-path colour).
TEST_F(PathReplay, RotaryMoveIsOneSegmentWithoutRotaryInterpolation) {
  script.moves.push_back(line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{10, 0, 0, 90, 0}}));
  path_list_kind = 0;
  const Recording stepped = replay();
  ASSERT_EQ(stepped.primitives.size(), 1u);
  EXPECT_GT(stepped.primitives[0].points.size(), 2u);
  path_list_kind = 1;
  const Recording straight = replay();
  ASSERT_EQ(straight.primitives.size(), 1u);
  EXPECT_EQ(straight.primitives[0].colour, PATH_COLOUR_CUT);
  ASSERT_EQ(straight.primitives[0].points.size(), 2u);
  expect_point(straight.primitives[0].points[0], 0, 0, 0);
  expect_point(straight.primitives[0].points[1], 10, 0, 0);
}

// Blocks without motion draw nothing.
TEST_F(PathReplay, ProgramWithoutMotionDrawsNoLine) {
  SimMove m = line_move(1, AxisPosition{{5, 5, 5, 0, 0}}, AxisPosition{{5, 5, 5, 0, 0}});
  m.has_motion = 0;
  script.moves.push_back(m);
  script.moves.push_back(line_move(1, AxisPosition{{5, 5, 5, 0, 0}}, AxisPosition{{5, 5, 5, 0, 0}}));
  const Recording r = replay();
  EXPECT_TRUE(r.primitives.empty());
}

// Everything the replay moves, as one comparable dump.
std::string state_dump() {
  std::string s;
  auto add = [&](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  add(&current_tool_number, sizeof current_tool_number);
  add(&standby_tool_number, sizeof standby_tool_number);
  add(&work_offset_index, sizeof work_offset_index);
  add(&active_work_offset, sizeof active_work_offset);
  add(&program_position, sizeof program_position);
  add(&machine_position, sizeof machine_position);
  add(tool_tip_work_position, sizeof tool_tip_work_position);
  add(&current_tool_length, sizeof current_tool_length);
  add(&tool_current_lengths, sizeof tool_current_lengths);
  add(&current_tool.defined, sizeof current_tool.defined);
  add(&current_tool.type, sizeof current_tool.type);
  add(&current_tool.diameter, sizeof current_tool.diameter);
  add(&current_tool.length, sizeof current_tool.length);
  add(&tool_ring_count, sizeof tool_ring_count);
  add(&program_state, sizeof program_state);
  add(&block_tool_number, sizeof block_tool_number);
  add(&step_cut_state, sizeof step_cut_state);
  add(&worker_stop_flag, sizeof worker_stop_flag);
  add(&nc_error_code, sizeof nc_error_code);
  return s;
}

// A sample job with tool changes replayed through the interpreter: a path is drawn, nothing is cut,
// and the tool, positions and interpreter are as before.
TEST_F(PathReplay, SampleJobLeavesToolPositionsAndInterpreterAsBefore) {
  const std::string dir = ZORVEK_SAMPLES_DIR;
  ctl_read_controller_file_at(dir + "/hanuc.ctl");
  tool_table_path = dir + "/atc.ttl";
  ttl_read_tool_table();
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s/%s", dir.c_str(), "face_default.nc");
  sim_use_interpreter_source();
  current_tool_number = 2;
  tool_select_current(2, work_pitch);
  program_position = AxisPosition{{1, 2, 300, 0, 0}};
  sim_update_current_position();
  const std::string before = state_dump();
  const Recording r = replay();
  EXPECT_GE(r.primitives.size(), 4u);
  size_t points = 0;
  for (const Primitive& p : r.primitives) points += p.points.size();
  EXPECT_GE(points, 8u);
  EXPECT_EQ(state_dump(), before);
  EXPECT_EQ(nc_file_stream, nullptr);
  EXPECT_EQ(sim_process_cut_flag(0), 0);
  // The replay records the program file's write time, so the file watch sees no change.
  EXPECT_NE(nc_file_write_time, 0);
  EXPECT_EQ(nc_file_write_time, plat_file_time(dir + "/face_default.nc"));
}

// Under tool centre point control the programmed point is the tip: a move that tilts the trunnion
// draws its steps on the straight line between the programmed points. Without it the tip swings
// with the table.
TEST_F(PathReplay, ToolCentrePointMoveIsStraightThroughItsSteps) {
  machine_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/table_5axis.mtl";
  mtl_read_machine_file(1);
  ASSERT_EQ(machine_file_loaded, 1);
  tool_gauge_length = 100.0;
  current_tool_length = 100.0f;
  tool_length_offset = 100.0;
  move_pitch_length = 2.0;
  const double a[3] = {0, 0, 0}, b[3] = {20, 10, -5};
  script.moves.push_back(line_move(1, AxisPosition{{a[0], a[1], a[2], 0, 0}}, AxisPosition{{b[0], b[1], b[2], 30, 0}}));
  for (int32_t tcp = 1; tcp >= 0; --tcp) {
    SCOPED_TRACE(tcp);
    tcp_mode = tcp;
    program_position = AxisPosition{};
    sim_update_current_position();
    const Recording r = replay();
    ASSERT_EQ(r.primitives.size(), 1u);
    const auto& pts = r.primitives[0].points;
    ASSERT_GT(pts.size(), 3u);
    double off_line = 0.0;
    for (const auto& p : pts) {
      // Distance of p from the line a-b: |(p - a) x (b - a)| / |b - a|.
      const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double q[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      const double c[3] = {q[1] * d[2] - q[2] * d[1], q[2] * d[0] - q[0] * d[2], q[0] * d[1] - q[1] * d[0]};
      const double dist = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) /
                          std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      off_line = std::max(off_line, dist);
    }
    if (tcp) {
      EXPECT_LT(off_line, 1e-9);
      expect_point(pts.back(), b[0], b[1], b[2]);
    } else {
      EXPECT_GT(off_line, 1.0);
    }
  }
  tcp_mode = 0;
}

// A position preset through the interpreter: the path goes on from where the tool stands, and the
// next move is measured in the new coordinates.
TEST_F(PathReplay, PositionPresetContinuesThePathWhereTheToolStands) {
  const std::string dir = ZORVEK_SAMPLES_DIR;
  ctl_read_controller_file_at(dir + "/hanuc.ctl");
  const std::string nc = ::testing::TempDir() + std::to_string(getpid()) + "_" + "path_g92.nc";
  {
    std::FILE* f = std::fopen(nc.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("%\nG90 G00 X0 Y0 Z0\nG01 X10. F100\nG92 X0\nG01 X5.\nM30\n%\n", f);
    std::fclose(f);
  }
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
  sim_use_interpreter_source();
  const Recording r = replay();
  std::vector<std::array<double, 3>> feed;
  for (const Primitive& p : r.primitives)
    if (!p.stippled) feed.insert(feed.end(), p.points.begin(), p.points.end());
  ASSERT_EQ(feed.size(), 4u);
  // Relative to the first feed point (the controller's work offset places the program zero).
  const auto o = feed[0];
  const double want[4] = {0, 10, 10, 15};
  for (int k = 0; k < 4; ++k) expect_point(feed[k], o[0] + want[k], o[1], o[2]);
  std::remove(nc.c_str());
}

// Polar interpolation on the trunnion's round table: the program's straight line from (20, 0) to
// (0, 20) becomes radius and table angle, and the table turns the work so that the tip runs along
// that line in the work.
TEST_F(PathReplay, PolarInterpolationDrawsTheProgrammedLineOnTheRoundTable) {
  machine_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/table_5axis.mtl";
  mtl_read_machine_file(1);
  ASSERT_EQ(machine_file_loaded, 1);
  osp_coordinate_mode = 1;
  move_pitch_length = 1.0;
  SimMove m = line_move(1, AxisPosition{{20, 0, 0, 0, 0}}, AxisPosition{{0, 20, 0, 0, 0}});
  script.moves.push_back(m);
  program_position = AxisPosition{{20, 0, 0, 0, 0}};
  sim_update_current_position();
  path_list_kind = 0;
  const Recording r = replay();
  ASSERT_EQ(r.primitives.size(), 1u);
  const auto& pts = r.primitives[0].points;
  ASSERT_GE(pts.size(), 2u);
  for (const auto& p : pts) {
    EXPECT_NEAR(p[0] + p[1], 20.0, 1e-9);  // on the line x + y = 20
    EXPECT_NEAR(p[2], 0.0, 1e-9);
  }
  expect_point(pts.front(), 20, 0, 0);
  expect_point(pts.back(), 0, 20, 0);
  osp_coordinate_mode = 0;
}

}  // namespace

}  // namespace path_replay_test
