// The XYZ cut: keep and remove on the axis-aligned path, the plane cut of a rotated work and of a
// rotated table in workpiece coordinates (every line compared with the box worked out per line),
// lines on a plane, and lines that would outgrow the line buffers.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "work_edit_test_support.h"
#include "definitions/machine_records.h"
#include "machine/kinematics.h"
#include "workfiles/work_offset.h"
#include "workfiles/xyz_cut.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"
#include "workmodel/work_cut_tool_internal.h"

namespace xyz_cut_test {

using namespace edit_test;

namespace {

using Line = std::vector<double>;

// Every line of every grid against expected(grid, column coordinate, row coordinate, line before).
void expect_lines(const WorkModel& before_work, const std::vector<std::vector<Line>>& before, const WorkModel& w,
                  const std::function<Line(int, double, double, const Line&)>& expected) {
  int g_index = 0;
  for (int grid : {GRID_Z, GRID_X, GRID_Y}) {
    const int ca = column_axis(grid), ra = row_axis(grid);
    size_t k = 0;
    for (int32_t j = 0; j < count_along(w, ra); ++j)
      for (int32_t i = 0; i < count_along(w, ca); ++i, ++k) {
        const double c = coords_along(w, ca)[i], r = coords_along(w, ra)[j];
        const Line want = expected(grid, c, r, before[g_index][k]);
        const Line got = line_at(w, grid, c, r);
        ASSERT_EQ(got.size(), want.size()) << "grid " << grid << " at " << c << ", " << r;
        for (size_t e = 0; e < got.size(); ++e)
          ASSERT_NEAR(got[e], want[e], 1e-9) << "grid " << grid << " at " << c << ", " << r << " entry " << e;
      }
    ++g_index;
  }
  (void)before_work;
}

std::vector<std::vector<Line>> all_lines(const WorkModel& w) {
  std::vector<std::vector<Line>> out;
  for (int grid : {GRID_Z, GRID_X, GRID_Y}) {
    const int ca = column_axis(grid), ra = row_axis(grid);
    std::vector<Line> lines;
    for (int32_t j = 0; j < count_along(w, ra); ++j)
      for (int32_t i = 0; i < count_along(w, ca); ++i)
        lines.push_back(line_at(w, grid, coords_along(w, ca)[i], coords_along(w, ra)[j]));
    out.push_back(lines);
  }
  return out;
}

// [lo, hi] intersected with a line's segments.
Line intersect(const Line& line, double lo, double hi) {
  Line out;
  for (size_t e = 0; e + 1 < line.size(); e += 2) {
    const double a = std::max(line[e], lo), b = std::min(line[e + 1], hi);
    if (a < b) out.insert(out.end(), {a, b});
  }
  return out;
}
// A line's segments less [lo, hi].
Line subtract(const Line& line, double lo, double hi) {
  Line out;
  for (size_t e = 0; e + 1 < line.size(); e += 2) {
    if (line[e] < lo) out.insert(out.end(), {line[e], std::min(line[e + 1], lo)});
    if (line[e + 1] > hi) out.insert(out.end(), {std::max(line[e], hi), line[e + 1]});
  }
  Line merged;
  for (size_t e = 0; e + 1 < out.size(); e += 2)
    if (out[e] < out[e + 1]) merged.insert(merged.end(), {out[e], out[e + 1]});
  return merged;
}

void rotation_z(double degrees, double m[9]) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};  // columns: images of X, Y, Z
  std::copy(r, r + 9, m);
}

class XyzCut : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    xyz_cut_in_work_coordinates = 0;
    xyz_cut_remove_range = 0;
    std::fill(xyz_cut_bound_inside, xyz_cut_bound_inside + 6, 1);
  }
  void TearDown() override {
    rotary_type = ROTARY_HEAD;
    for (int k = 0; k < 5; ++k) table_placement_position[k] = 0.0;
    for (int k = 0; k < 9; ++k) table_placement_rotation[k] = k % 4 == 0 ? 1.0 : 0.0;
    for (int k = 0; k < 3; ++k) table_placement_offset[k] = 0.0;
    EditTest::TearDown();
  }
  int32_t cut(const double lo[3], const double hi[3], int32_t remove) {
    xyz_cut_remove_range = remove;
    return workedit_cut_xyz(work(), lo, hi);
  }
};

const double block[6] = {0, 0, 0, 10, 10, 10};

}  // namespace

TEST_F(XyzCut, KeepModeOnTheAxisAlignedPath) {
  struct Case {
    const char* name;
    double lo[3], hi[3];
  };
  const Case cases[] = {
      {"box equal to the extent", {0, 0, 0}, {10, 10, 10}},
      {"bounds on grid layers", {2, 3, 4}, {8, 7, 6}},
      {"bounds between layers", {1.5, 2.25, 0.5}, {8.5, 9.75, 9.5}},
      {"box beside the work", {20, 20, 20}, {30, 30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_work(block, 1.0);
    const auto before = all_lines(work());
    ASSERT_EQ(cut(c.lo, c.hi, 0), 1);
    expect_lines(work(), before, work(), [&](int grid, double col, double row, const Line& old) -> Line {
      const int ca = column_axis(grid), ra = row_axis(grid);
      if (col < c.lo[ca] || col > c.hi[ca] || row < c.lo[ra] || row > c.hi[ra]) return {};
      return intersect(old, c.lo[grid], c.hi[grid]);
    });
    work_free(work());
    work() = WorkModel{};
  }
}

TEST_F(XyzCut, KeepModeKeepsAnEntryLyingExactlyOnABound) {
  make_work(block, 1.0);
  set_line(work(), GRID_Z, 5, 5, {2.0, 5.0, 6.0, 8.0});
  const double lo[3] = {0, 0, 2.0}, hi[3] = {10, 10, 8.0};
  ASSERT_EQ(cut(lo, hi, 0), 1);
  EXPECT_EQ(line_at(work(), GRID_Z, 5, 5), (Line{2.0, 5.0, 6.0, 8.0}));
  EXPECT_EQ(line_at(work(), GRID_Z, 4, 4), (Line{2.0, 8.0}));
  // The X lines of the layers on the bounds stay whole, those beyond are emptied.
  EXPECT_EQ(line_at(work(), GRID_X, 4, 2.0), (Line{0.0, 10.0}));
  EXPECT_EQ(line_at(work(), GRID_X, 4, 8.0), (Line{0.0, 10.0}));
  EXPECT_TRUE(line_at(work(), GRID_X, 4, 1.0).empty());
  EXPECT_TRUE(line_at(work(), GRID_Y, 9.0, 4).empty());
}

TEST_F(XyzCut, RemoveModeOnTheAxisAlignedPath) {
  struct Case {
    const char* name;
    double lo[3], hi[3];
    double z_cut_lo, z_cut_hi;  // what the Z lines lose; the X and Y lines above z_cut_lo are emptied
  };
  const Case cases[] = {
      {"upper half of Z, X and Y beyond the work", {-5, -5, 5}, {15, 15, 15}, 5, 10},
      {"the upper bound within 1e-7 below the extent", {-5, -5, 5}, {15, 15, 10 - 5e-8}, 5, 10},
      {"X and Y bounds within 1e-7 inside the extent", {5e-8, 5e-8, 5.5}, {10 - 5e-8, 10 - 5e-8, 20}, 5.5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_work(block, 1.0);
    const auto before = all_lines(work());
    ASSERT_EQ(cut(c.lo, c.hi, 1), 1);
    // The Z lines lose the box's span; the X lines (z their row) and the Y lines (z their column) of
    // the layers strictly above the box's Z minimum are emptied, the others stay whole.
    expect_lines(work(), before, work(), [&](int grid, double col, double row, const Line& old) -> Line {
      if (grid == GRID_Z) return subtract(old, c.z_cut_lo, c.z_cut_hi);
      const double z = grid == GRID_X ? row : col;
      return z > c.z_cut_lo ? Line{} : old;
    });
    work_free(work());
    work() = WorkModel{};
  }
}

namespace {

// Where a point of the grid frame lies in the box's coordinates: through the work's placement into
// machine coordinates, then (workpiece coordinates) back through the table placement.
void box_coordinates(const WorkModel& w, bool in_work, const double p[3], double out[3]) {
  double q[3];
  for (int k = 0; k < 3; ++k)
    q[k] = w.placement[k] * p[0] + w.placement[3 + k] * p[1] + w.placement[6 + k] * p[2] + w.placement[9 + k];
  if (!in_work) {
    std::copy(q, q + 3, out);
    return;
  }
  double inverse[9], moved[3];
  ASSERT_EQ(geom_mat3_inverse(table_placement_rotation, inverse), 1);
  for (int k = 0; k < 3; ++k) moved[k] = q[k] - table_placement_offset[k];
  geom_mat3_apply(inverse, moved, out);
}

// The part [t_lo, t_hi] of a line that lies in the box on every axis with a bound inside.
void box_span(const WorkModel& w, bool in_work, int grid, double col, double row, const double lo[3],
              const double hi[3], double& t_lo, double& t_hi) {
  double p0[3], p1[3], b0[3], b1[3];
  p0[column_axis(grid)] = p1[column_axis(grid)] = col;
  p0[row_axis(grid)] = p1[row_axis(grid)] = row;
  p0[grid] = 0.0;
  p1[grid] = 1.0;
  box_coordinates(w, in_work, p0, b0);
  box_coordinates(w, in_work, p1, b1);
  t_lo = -1e300;
  t_hi = 1e300;
  for (int k = 0; k < 3; ++k) {
    if (!xyz_cut_bound_inside[2 * k] && !xyz_cut_bound_inside[2 * k + 1]) continue;
    const double d = b1[k] - b0[k];
    if (std::fabs(d) < 1e-12) {
      if (b0[k] < lo[k] - 1e-9 || b0[k] > hi[k] + 1e-9) t_hi = -1e300;
      continue;
    }
    double a = (lo[k] - b0[k]) / d, b = (hi[k] - b0[k]) / d;
    if (a > b) std::swap(a, b);
    t_lo = std::max(t_lo, a);
    t_hi = std::min(t_hi, b);
  }
}

}  // namespace

TEST_F(XyzCut, RotatedWorkOrRotatedTableIsCutByPlanes) {
  struct Case {
    const char* name;
    double work_degrees;
    double table_degrees;  // 0: no table rotation
    bool in_work;
    double lo[3], hi[3];
  };
  const Case cases[] = {
      // Bounds off the grid's lines and layers: a line exactly on a plane is a case of its own.
      {"work turned 30 degrees, machine box", 30, 0, false, {101.3, 53.3, 2}, {106.2, 60.1, 20}},
      {"work turned -20 degrees, box cut on all axes", -20, 0, false, {103.1, 47.3, 2.5}, {108.2, 54.1, 7.5}},
      {"table turned 30 degrees, workpiece box", 0, 30, true, {113.1, -8.3, 3.5}, {117.2, -4.1, 7.5}},
      {"work and table turned, workpiece box", 15, 40, true, {108.3, -28.1, 3.5}, {115.2, -21.3, 7.5}},
      // In machine coordinates the box stays where it is given, however the table is placed.
      {"work and table turned, machine box", 15, 40, false, {101.3, 51.2, 2.5}, {107.1, 58.3, 7.5}},
  };
  for (const Case& c : cases) {
    for (int32_t remove : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (remove ? ", remove" : ", keep"));
      double placement[12];
      rotation_z(c.work_degrees, placement);
      placement[9] = 100, placement[10] = 50, placement[11] = 0;
      work().level_count = 1;
      ASSERT_EQ(work_create_box_placed(work(), block, placement, 1.0), 1);
      rotary_type = c.table_degrees != 0 ? ROTARY_TABLE : ROTARY_HEAD;
      table_placement_position[3] = c.table_degrees;
      const double a = c.table_degrees * M_PI / 180.0;
      const double table[9] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1};
      std::copy(table, table + 9, table_placement_rotation);
      table_placement_offset[0] = c.table_degrees != 0 ? 2.0 : 0.0;
      table_placement_offset[1] = c.table_degrees != 0 ? 3.0 : 0.0;
      xyz_cut_in_work_coordinates = c.in_work ? 1 : 0;
      // The bounds inside the work's extent in the chosen coordinates.
      double mn[3] = {1e300, 1e300, 1e300}, mx[3] = {-1e300, -1e300, -1e300};
      for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? 10.0 : 0.0, corner & 2 ? 10.0 : 0.0, corner & 4 ? 10.0 : 0.0};
        double b[3];
        box_coordinates(work(), c.in_work, p, b);
        for (int k = 0; k < 3; ++k) mn[k] = std::min(mn[k], b[k]), mx[k] = std::max(mx[k], b[k]);
      }
      workedit_set_bounds_inside(mn, mx, c.lo, c.hi);
      int inside = 0;
      for (int k = 0; k < 6; ++k) inside += xyz_cut_bound_inside[k];
      ASSERT_GE(inside, 2);

      const auto before = all_lines(work());
      ASSERT_EQ(cut(c.lo, c.hi, remove), 1);
      int changed = 0;
      expect_lines(work(), before, work(), [&](int grid, double col, double row, const Line& old) -> Line {
        double t_lo, t_hi;
        box_span(work(), c.in_work, grid, col, row, c.lo, c.hi, t_lo, t_hi);
        const Line kept = intersect(old, t_lo, t_hi);
        const Line want = !remove ? kept : kept.empty() ? old : subtract(old, t_lo, t_hi);
        if (want != old) ++changed;
        return want;
      });
      EXPECT_GT(changed, 0);
      work_free(work());
      work() = WorkModel{};
    }
  }
}

TEST_F(XyzCut, MachineBoxOfTheWholeExtentKeepsEverythingOnATurnedTable) {
  // The extent the dialog proposes in machine coordinates, on a table placed turned and shifted:
  // keeping it leaves the work as it was; the same numbers read as workpiece coordinates lie
  // elsewhere and cut.
  double placement[12];
  rotation_z(25, placement);
  placement[9] = 100, placement[10] = 50, placement[11] = 0;
  rotary_type = ROTARY_TABLE;
  table_placement_position[3] = 25;
  rotation_z(25, table_placement_rotation);
  table_placement_offset[0] = 7.0;
  table_placement_offset[1] = -4.0;
  for (int32_t in_work : {0, 1}) {
    SCOPED_TRACE(in_work);
    work().level_count = 1;
    ASSERT_EQ(work_create_box_placed(work(), block, placement, 1.0), 1);
    double lo[3], hi[3];
    work_get_extent(work(), lo, hi);
    for (int k = 0; k < 3; ++k) lo[k] -= 0.001, hi[k] += 0.001;
    xyz_cut_in_work_coordinates = in_work;
    workedit_set_bounds_inside(lo, hi, lo, hi);
    std::fill(xyz_cut_bound_inside, xyz_cut_bound_inside + 6, 1);  // every pair tested
    const auto before = all_lines(work());
    ASSERT_EQ(cut(lo, hi, 0), 1);
    EXPECT_EQ(all_lines(work()) == before, in_work == 0);
    work_free(work());
    work() = WorkModel{};
  }
}

TEST_F(XyzCut, ALineLyingExactlyOnAPlaneStays) {
  // A work turned a quarter about Z: machine X = -(grid y), so the Z and X lines run parallel to
  // the X planes, and the lines at grid y = 3 lie on the X minimum plane at -3.
  const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  ASSERT_EQ(work_create_box_placed(work(), block, placement, 1.0), 1);
  std::fill(xyz_cut_bound_inside, xyz_cut_bound_inside + 6, 0);
  xyz_cut_bound_inside[0] = 1;
  const double lo[3] = {-3, -100, -100}, hi[3] = {100, 100, 100};
  ASSERT_EQ(cut(lo, hi, 0), 1);
  EXPECT_EQ(line_at(work(), GRID_Z, 5, 3), (Line{0, 10}));
  EXPECT_EQ(line_at(work(), GRID_Z, 5, 2), (Line{0, 10}));
  EXPECT_TRUE(line_at(work(), GRID_Z, 5, 4).empty());
  EXPECT_EQ(line_at(work(), GRID_X, 3, 5), (Line{0, 10}));
  EXPECT_TRUE(line_at(work(), GRID_X, 4, 5).empty());
  // The Y lines cross the plane: cut at grid y = 3.
  EXPECT_EQ(line_at(work(), GRID_Y, 5, 5), (Line{0, 3}));
}

TEST_F(XyzCut, ALineThatWouldOutgrowTheLineBuffersRefusesTheWholeCut) {
  make_work(block, 1.0);
  // 5,000 segments of 0.0005 mm every 0.002 mm: the line is full.
  Line full;
  for (int k = 0; k < DEXEL_CELL_MAX / 2; ++k) full.insert(full.end(), {k * 0.002, k * 0.002 + 0.0005});
  set_line(work(), GRID_Z, 0, 0, full);
  // Another line loses its top first, so that a cut made before the refusal would show.
  const auto before = entries(work());
  const double lo[3] = {-1, -1, 0.0001}, hi[3] = {0.5, 0.5, 0.0004};
  EXPECT_EQ(cut(lo, hi, 1), WORKEDIT_LINE_TOO_LONG);
  const auto after = entries(work());
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) ASSERT_EQ(after[k].point[after[k].grid], before[k].point[before[k].grid]);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("10000"), std::string::npos);
  // Keep mode never lengthens a line: the same box keeps the one segment's part.
  messages.clear();
  const double keep_lo[3] = {-1, -1, 0.0001}, keep_hi[3] = {0.5, 0.5, 0.0004};
  EXPECT_EQ(cut(keep_lo, keep_hi, 0), 1);
  EXPECT_EQ(line_at(work(), GRID_Z, 0, 0), (Line{0.0001, 0.0004}));
  EXPECT_TRUE(messages.empty());
}

}  // namespace xyz_cut_test
