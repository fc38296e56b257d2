// Picking and measurement: the pick radius, the choice among candidates, picks on a block work seen
// from above (points, NC lines, locks, vices), the measurement with its circle radii, and the NC
// block of a path pick read through its own stream. Expected points come from the block's geometry:
// 100 x 80 x 40 mm, pitch 1, seen from straight above at 3 pixels a millimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/plugin_exports.h"
#include "run/worker_flags.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/display_lists.h"
#include "view/measurement.h"
#include "view/path_pick.h"
#include "view/picking.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace picking_test {

namespace {

class Picking : public ::testing::Test {
 protected:
  void SetUp() override {
    def_reset_state();
    kin_reset();
    sim_reset_state();
    plat_reset();
    nc_reset_state();
    work_model_reset();
    view_reset_state();
    work_defined = 0;
    view_code = 0;
    perspective_view = 0;
    view_set_window_size(800, 600);
    view_angle_a = view_angle_b = 0;  // looking down Z
    view_update_angle_sines();
    measure_points.assign(static_cast<size_t>(MEASURE_POINT_MAX) * 3, 0.0);
    measure_point_marks.assign(MEASURE_POINT_MAX, 0);
  }
  void TearDown() override {
    work_model_reset();
    work_defined = 0;
    vice_model_count = 0;
    vice_meshes[0] = PartMesh{};
    view_reset_state();
    nc_file_path[0] = 0;
    reader_plugin_index = -1;
  }
  // The block, centred in the view: pixel (400 + 3 (x - 50), 300 - 3 (y - 40)) shows (x, y, 40).
  static void block() {
    WorkModel& work = work_models[0];
    work.level_count = 1;
    const double box[6] = {0, 0, 0, 100, 80, 40};
    ASSERT_EQ(work_create_box(work, box, 1.0), 1);
    work_defined = 1;
    display_scale = 100.0;
    view_rotation_centre[0] = 0.5;
    view_rotation_centre[1] = 0.4;
    view_rotation_centre[2] = 0.2;
  }
  static int32_t px(double x) { return static_cast<int32_t>(std::lround(400 + 3 * (x - 50))); }
  static int32_t py(double y) { return static_cast<int32_t>(std::lround(300 - 3 * (y - 40))); }
  // Writes the NC line value of the top entry of the Z line over (x, y).
  static void set_top_line(int32_t x, int32_t y, int32_t line) {
    WorkModel& w = work_models[0];
    const int64_t cell = x + static_cast<int64_t>(y) * w.nx;
    double pos[DEXEL_CELL_MAX];
    uint8_t attr[DEXEL_CELL_MAX];
    int32_t val[DEXEL_CELL_MAX], n = 0;
    ASSERT_EQ(work_load_cell(cell, w.capacity_z, w.z_counts, w.z_positions, w.z_attributes, w.z_values, pos, attr,
                             val, n), 1);
    val[n - 1] = line;
    ASSERT_EQ(work_store_grid_cell(w, GRID_Z, x, y, pos, attr, val, n), 1);
  }
};

TEST_F(Picking, PickRadiusFollowsWidthZoomAndCellCount) {
  struct Row {
    double zoom;
    double radius;
  };
  // 800 x 0.7 / 100 = 5.6; zoom 0.05 gives 0.28, held at 1; zoom 1000 gives 5600, held at 600.
  for (const Row& r : {Row{1.0, 5.6}, Row{0.05, 1.0}, Row{1000.0, 600.0}}) {
    view_zoom = r.zoom;
    EXPECT_NEAR(view_pick_radius(100, 50, 20), r.radius, 1e-12) << r.zoom;
  }
}

TEST_F(Picking, ChoiceByDistanceAndDepthFirstWinsOnTiesLocksFilter) {
  const PickCandidate c[4] = {
      {1, 2, 3, 0.5, 0.1},  // metric sqrt(0.01 + 0.25)
      {4, 5, 6, 1.0, 0.3},  // deepest: metric 0.3
      {7, 8, 9, 0.7, 0.0},  // metric 0.3 as well, found later
      {4, 0, 0, 0.0, 0.0},
  };
  EXPECT_EQ(view_choose_candidate(c, 3, 1.0, nullptr, nullptr), 1);
  // Same scaled distance: the nearer one (larger depth) wins.
  const PickCandidate same[2] = {{0, 0, 0, 0.2, 0.1}, {1, 1, 1, 0.9, 0.1}};
  EXPECT_EQ(view_choose_candidate(same, 2, 0.9, nullptr, nullptr), 1);
  // The X lock admits only x = 4.
  const int32_t locks[3] = {1, 0, 0};
  const double locked[3] = {4, 99, 99};
  EXPECT_EQ(view_choose_candidate(c, 4, 1.0, locks, locked), 1);
  const double elsewhere[3] = {5, 0, 0};
  EXPECT_EQ(view_choose_candidate(c, 4, 1.0, locks, elsewhere), -1);
  EXPECT_EQ(view_choose_candidate(c, 0, 1.0, nullptr, nullptr), -1);
}

TEST_F(Picking, ClickOnTheBlockTopPicksTheGridPointWithItsLine) {
  block();
  set_top_line(20, 30, 17);
  set_top_line(21, 30, -5);
  EXPECT_EQ(view_pick_point(1, px(20), py(30), 0), 2);
  EXPECT_DOUBLE_EQ(picked_point[0], 20.0);
  EXPECT_DOUBLE_EQ(picked_point[1], 30.0);
  EXPECT_DOUBLE_EQ(picked_point[2], 40.0);  // the top, not the bottom under it
  EXPECT_EQ(picked_line_number, 17);
  EXPECT_EQ(picked_point_marker, 2);
  // The same point again: found, nothing changes.
  picked_point_marker = 1;
  EXPECT_EQ(view_pick_point(1, px(20), py(30), 0), 1);
  EXPECT_EQ(picked_point_marker, 1);
  // One pixel off still picks the nearest grid point.
  EXPECT_EQ(view_pick_point(5, px(21) + 1, py(30) - 1, 0), 2);
  EXPECT_DOUBLE_EQ(picked_point[0], 21.0);
  EXPECT_EQ(picked_line_number, -5);
  // Empty space: nothing.
  EXPECT_EQ(view_pick_point(1, 5, 5, 0), 0);
  // While the worker cuts the work is not read; held, or waiting for its redraw, it is.
  worker_running.store(1);
  EXPECT_EQ(view_pick_point(1, px(40), py(30), 0), 0);
  worker_paused.store(1);
  EXPECT_EQ(view_pick_point(1, px(40), py(30), 0), 2);
  worker_paused.store(0);
  redraw_requested.store(1);
  EXPECT_EQ(view_pick_point(1, px(21), py(30), 0), 2);
  redraw_requested.store(0);
  worker_running.store(0);
  // The X lock: only x = 21 is admitted; a click over x = 60 finds no candidate there.
  measure_axis_locks[0] = 1;
  EXPECT_EQ(view_pick_point(1, px(60), py(30), 0), 0);
  EXPECT_EQ(view_pick_point(1, px(21), py(35), 0), 2);
  EXPECT_DOUBLE_EQ(picked_point[1], 35.0);
  // The surface search for navigation changes nothing and names the segment.
  const double before[3] = {picked_point[0], picked_point[1], picked_point[2]};
  double p[3];
  DexelSegmentRef ref{};
  EXPECT_EQ(view_pick_surface_point(px(60), py(10), p, &ref), 1);
  EXPECT_DOUBLE_EQ(p[0], 60.0);
  EXPECT_DOUBLE_EQ(p[1], 10.0);
  EXPECT_EQ(ref.grid, 2);
  EXPECT_EQ(ref.cell, 60 + 10 * 101);
  EXPECT_EQ(ref.entry, 1);
  EXPECT_DOUBLE_EQ(picked_point[0], before[0]);
  // On the top edge at x = 0 the Z line's top and the X line's low end are the same point at the
  // same depth: the Z grid, searched first, wins.
  EXPECT_EQ(view_pick_surface_point(px(0), py(30), p, &ref), 1);
  EXPECT_DOUBLE_EQ(p[0], 0.0);
  EXPECT_DOUBLE_EQ(p[2], 40.0);
  EXPECT_EQ(ref.grid, 2);
  EXPECT_EQ(ref.cell, 0 + 30 * 101);
}

TEST_F(Picking, TurnedPlacementAndVices) {
  // The block turned a half turn about Z and moved by (100, 80, 0): it covers the same place; the
  // grid point (20, 30) of the work now lies at (80, 50) in machine coordinates.
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 100, 80, 40};
  const double turned[12] = {-1, 0, 0, 0, -1, 0, 0, 0, 1, 100, 80, 0};
  ASSERT_EQ(work_create_box_placed(work, box, turned, 1.0), 1);
  work_defined = 1;
  display_scale = 100.0;
  view_rotation_centre[0] = 0.5;
  view_rotation_centre[1] = 0.4;
  view_rotation_centre[2] = 0.2;
  EXPECT_EQ(view_pick_point(1, px(80), py(50), 0), 2);
  EXPECT_DOUBLE_EQ(picked_point[0], 80.0);
  EXPECT_DOUBLE_EQ(picked_point[1], 50.0);
  // A vice triangle: in mode 1 Shift picks its vertices (within 20 pixels), other modes the work.
  vice_model_count = 1;
  StlTriangle t{};
  const double v[9] = {10, 10, 50, 30, 10, 50, 10, 30, 50};
  for (int k = 0; k < 9; ++k) t.v[3 + k] = v[k];
  vice_meshes[0].triangles.assign(1, t);
  vice_meshes[0].count = 1;
  EXPECT_EQ(view_pick_point(1, px(30) + 5, py(10) + 5, 1), 2);
  EXPECT_DOUBLE_EQ(picked_point[0], 30.0);
  EXPECT_DOUBLE_EQ(picked_point[2], 50.0);
  EXPECT_EQ(picked_line_number, 0);
  EXPECT_EQ(view_pick_point(5, px(30), py(10), 1), 2);
  EXPECT_DOUBLE_EQ(picked_point[2], 40.0);
  // No work: mode 1 searches the vices even without Shift.
  work_model_reset();
  work_defined = 0;
  EXPECT_EQ(view_pick_point(1, px(10) - 12, py(30), 0), 2);
  EXPECT_DOUBLE_EQ(picked_point[0], 10.0);
  EXPECT_DOUBLE_EQ(picked_point[1], 30.0);
}

// An oblique perspective view with display offsets of a table side: a click on the pixel where the
// view's own projection puts a top-face point picks exactly that point.
TEST_F(Picking, ObliquePerspectivePickMatchesTheViewProjection) {
  block();
  perspective_view = 1;
  view_update_projection_scales();
  view_angle_a = 315;
  view_angle_b = 45;
  view_update_angle_sines();
  view_zoom = 2.0;
  view_reversal_offsets[0] = 5;
  view_reversal_offsets[1] = -3;
  view_reversal_offsets[2] = 2;
  const double points[3][3] = {{20, 30, 40}, {60, 10, 40}, {75, 70, 40}};
  for (const auto& p : points) {
    double turned[3], depth, pixel[2];
    kin_apply_rotary_view_transform(p, turned);
    view_project_to_screen(turned, &depth, pixel);
    ASSERT_GT(view_pick_point(1, static_cast<int32_t>(std::lround(pixel[0])), static_cast<int32_t>(std::lround(pixel[1])), 0), 0);
    EXPECT_DOUBLE_EQ(picked_point[0], p[0]);
    EXPECT_DOUBLE_EQ(picked_point[1], p[1]);
    EXPECT_DOUBLE_EQ(picked_point[2], p[2]);
  }
  for (double& v : view_reversal_offsets) v = 0.0;
}

TEST_F(Picking, CircleRadiusInSpaceAndInThePlanes) {
  struct Row {
    int32_t k;
    double p1[3], p2[3], q[3];
    double radius;
  };
  const double r30 = 30.0 * std::sqrt(2.0 / 3.0);  // equilateral triangle of side 30 sqrt 2
  const Row rows[] = {
      {-1, {10, 0, 5}, {0, 10, 5}, {-10, 0, 5}, 10.0},
      {2, {10, 0, 5}, {0, 10, 7}, {-10, 0, 9}, 10.0},            // Z dropped
      {0, {10, 0, 5}, {0, 10, 5}, {-10, 0, 5}, MEASURE_LINE_RADIUS},  // X dropped: P1 and Q coincide
      {-1, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, MEASURE_LINE_RADIUS},    // on a line
      {-1, {30, 0, 0}, {0, 30, 0}, {0, 0, 30}, r30},
      {2, {30, 0, 0}, {0, 30, 0}, {0, 0, 30}, 15.0 * std::sqrt(2.0)},  // right triangle in XY
      {1, {0, 0, 0}, {40, 7, 0}, {40, 3, 30}, 25.0},              // Y dropped: 3-4-5 right triangle
  };
  for (const Row& r : rows) EXPECT_NEAR(view_circle_radius(r.k, r.p1, r.p2, r.q), r.radius, 1e-9) << r.k;
}

TEST_F(Picking, MeasurementCountsModeOnePointsAndStoresModeFiveAfterThem) {
  block();
  const double pts[3][3] = {{30, 0, 0}, {0, 30, 0}, {0, 0, 30}};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) picked_point[i] = pts[k][i];
    EXPECT_EQ(view_measure_point(1), 1);
  }
  EXPECT_EQ(measure_point_count, 3);
  EXPECT_DOUBLE_EQ(measure_results[0], 0.0);    // delta X
  EXPECT_DOUBLE_EQ(measure_results[1], -30.0);  // delta Y
  EXPECT_DOUBLE_EQ(measure_results[2], 30.0);   // delta Z
  EXPECT_NEAR(measure_results[3], 30.0 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(measure_results[7], 30.0 * std::sqrt(2.0 / 3.0), 1e-9);   // R(3D)
  EXPECT_NEAR(measure_results[6], 15.0 * std::sqrt(2.0), 1e-9);         // R(2D-Z)
  EXPECT_EQ(measure_point_marks[2], 1);
  // Mode 5: stored after the last counted point, not counted, no deltas.
  picked_point[0] = 7;
  EXPECT_EQ(view_measure_point(5), 1);
  EXPECT_EQ(measure_point_count, 3);
  EXPECT_DOUBLE_EQ(measure_points[9], 7.0);
  EXPECT_DOUBLE_EQ(measure_results[3], 0.0);
  // Full: nothing more is stored.
  measure_point_count = MEASURE_POINT_MAX;
  EXPECT_EQ(view_measure_point(1), 0);
  EXPECT_EQ(measure_point_count, MEASURE_POINT_MAX);
  // Neither a work nor a vice: nothing.
  work_model_reset();
  work_defined = 0;
  measure_point_count = 0;
  EXPECT_EQ(view_measure_point(1), 0);
  EXPECT_EQ(measure_point_count, 0);
}

// The NC file of the path-pick tests.
struct NcFile {
  std::string path;
  explicit NcFile(const std::string& text) {
    path = (std::filesystem::temp_directory_path() / ("zorvek_path_pick_" + std::to_string(::getpid()) + ".nc")).string();
    std::ofstream(path, std::ios::binary) << text;
  }
  ~NcFile() { std::filesystem::remove(path); }
};

TEST_F(Picking, BlockTextIsCutToFitAndLosesOnlyItsLineEnd) {
  struct Row {
    std::string line;
    std::string text;
  };
  const std::string long_line(1023, 'X');
  const Row rows[] = {
      {"G01 X10.\r\n", "G01 X10."},
      {"G01 X10.", "G01 X10."},  // no line end: every character stays
      {"\n", ""},
      {"M30\r", "M30"},
      {long_line, std::string(255, 'X')},
  };
  for (const Row& r : rows) {
    char field[CURRENT_BLOCK_TEXT_SIZE];
    std::memset(field, '#', sizeof field);
    view_copy_block_text(field, CURRENT_BLOCK_TEXT_SIZE, r.line.data(), static_cast<int64_t>(r.line.size()));
    EXPECT_EQ(std::string(field), r.text);
  }
  // Reading lines as the program reader numbers them: offsets, a long line counted once (its words
  // too long for the run, or a long comment the run reads shortened), a last line without its end,
  // a short file, CR-only line ends.
  const std::string second(2000, 'Y');
  const std::string comment = "G01 X2 (" + std::string(3000, 'C') + ") Y2";
  NcFile f("O1\r\n" + second + "\nG01 X1\n" + comment + "\nM30");
  char text[CURRENT_BLOCK_TEXT_SIZE];
  int64_t offset = -1;
  EXPECT_EQ(view_read_nc_line(f.path.c_str(), 2, text, sizeof text, &offset), 1);
  EXPECT_EQ(std::string(text), std::string(255, 'Y'));
  EXPECT_EQ(offset, 4);
  EXPECT_EQ(view_read_nc_line(f.path.c_str(), 3, text, sizeof text, &offset), 1);
  EXPECT_EQ(std::string(text), "G01 X1");
  EXPECT_EQ(offset, 4 + 2001);
  EXPECT_EQ(view_read_nc_line(f.path.c_str(), 4, text, sizeof text, &offset), 1);
  EXPECT_EQ(std::string(text).substr(0, 12), "G01 X2 (CCCC");
  EXPECT_EQ(offset, 4 + 2001 + 7);
  EXPECT_EQ(view_read_nc_line(f.path.c_str(), 5, text, sizeof text, &offset), 1);
  EXPECT_EQ(std::string(text), "M30");
  EXPECT_EQ(offset, 4 + 2001 + 7 + int64_t(comment.size()) + 1);
  EXPECT_EQ(view_read_nc_line(f.path.c_str(), 6, text, sizeof text, &offset), 0);
  EXPECT_EQ(std::string(text), "");
  EXPECT_EQ(view_read_nc_line(f.path.c_str(), 0, text, sizeof text, &offset), -1);
  EXPECT_EQ(view_read_nc_line("/nonexistent/zorvek.nc", 1, text, sizeof text, &offset), -1);
  {
    NcFile mac("O1\rG01 X1\r\rM30\r");
    EXPECT_EQ(view_read_nc_line(mac.path.c_str(), 2, text, sizeof text, &offset), 1);
    EXPECT_EQ(std::string(text), "G01 X1");
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(view_read_nc_line(mac.path.c_str(), 4, text, sizeof text, &offset), 1);
    EXPECT_EQ(std::string(text), "M30");
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(view_read_nc_line(mac.path.c_str(), 5, text, sizeof text, &offset), 0);
  }
}

int32_t plugin_reads = 0;
void counting_reader(int32_t*, int32_t*, double*, double*, double*, int32_t*, double*, void*, void*, int32_t* status) {
  ++plugin_reads;
  *status = 1;
}

TEST_F(Picking, PathPickReadsItsOwnStreamAndLeavesAHeldRunAlone) {
  block();
  NcFile f("O100\nG00 X0 Y0\nG01 Z-1. F100\nG01 X50.\nM30\n");
  // No program: nothing to show.
  picked_line_number = 3;
  PathPickResult r;
  EXPECT_EQ(view_path_pick_block(&r), 0);
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", f.path.c_str());
  // A point not cut (line 0): state 3; the no-line marker: state 4.
  struct Row {
    int32_t line, state, shown;
    const char* text;
  };
  const Row rows[] = {{0, 3, 0, ""}, {PICK_NO_LINE_MARKER, 4, 0, ""}, {3, 6, 3, "G01 Z-1. F100"},
                      {-4, 6, 4, "G01 X50."}, {9, 6, 9, ""}};  // line 9: the file is shorter
  // A held run: the worker's stream stands after line 2 and must stay there.
  FILE* worker = std::fopen(f.path.c_str(), "rb");
  ASSERT_NE(worker, nullptr);
  char buf[64];
  ASSERT_NE(std::fgets(buf, sizeof buf, worker), nullptr);
  ASSERT_NE(std::fgets(buf, sizeof buf, worker), nullptr);
  const long worker_at = std::ftell(worker);
  nc_file_stream = worker;
  nc_line_number = 2;
  pause_held_block = 1;
  for (const Row& row : rows) {
    picked_line_number = row.line;
    current_block_text[0] = 0;
    ASSERT_EQ(view_path_pick_block(&r), 1);
    EXPECT_EQ(r.block_state, row.state) << row.line;
    EXPECT_EQ(r.line, row.shown);
    EXPECT_EQ(r.line_read, row.text[0] != 0 ? 1 : 0);
    EXPECT_EQ(std::string(current_block_text), row.text);
  }
  EXPECT_EQ(nc_file_stream, worker);
  EXPECT_EQ(std::ftell(worker), worker_at);
  EXPECT_EQ(nc_line_number, 2);
  // With a reader plug-in its record stream is left alone: the line number only.
  plugin_exports.reader[0].path = counting_reader;
  reader_plugin_index = 0;
  plugin_reads = 0;
  picked_line_number = 3;
  ASSERT_EQ(view_path_pick_block(&r), 1);
  EXPECT_EQ(r.block_state, 6);
  EXPECT_EQ(r.line, 3);
  EXPECT_EQ(r.line_read, 0);
  EXPECT_EQ(plugin_reads, 0);
  EXPECT_EQ(std::string(current_block_text), "");
  plugin_exports.reader[0].path = nullptr;
  nc_file_stream = nullptr;
  pause_held_block = 0;
  std::fclose(worker);
}

}  // namespace

}  // namespace picking_test
