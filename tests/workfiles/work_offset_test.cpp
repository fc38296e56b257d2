// The work offset: growth by a ball, in Z and horizontally, shrinking, gap closing and lines that
// would exceed the line buffers. Expected lines come from the exact geometry of the grown or shrunk
// block, worked out per line from its cross coordinates.
#include <cmath>
#include <vector>

#include "work_edit_test_support.h"
#include "workfiles/work_offset.h"
#include "workmodel/work_model.h"

namespace work_offset_test {

using namespace edit_test;

namespace {

using Line = std::vector<double>;

// Distance of v from [lo, hi].
double outside(double v, double lo, double hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0; }

// Compares every line of every grid with expected(grid, column coordinate, row coordinate).
template <typename Expected>
void expect_all_lines(const WorkModel& w, Expected expected) {
  int checked = 0;
  for (int grid : {GRID_Z, GRID_X, GRID_Y}) {
    const int ca = column_axis(grid), ra = row_axis(grid);
    for (int32_t j = 0; j < count_along(w, ra); ++j)
      for (int32_t i = 0; i < count_along(w, ca); ++i) {
        const double c = coords_along(w, ca)[i], r = coords_along(w, ra)[j];
        const Line want = expected(grid, c, r);
        const Line got = line_at(w, grid, c, r);
        ASSERT_EQ(got.size(), want.size()) << "grid " << grid << " at " << c << ", " << r;
        for (size_t k = 0; k < got.size(); ++k)
          ASSERT_NEAR(got[k], want[k], 1e-9) << "grid " << grid << " at " << c << ", " << r;
        ++checked;
      }
  }
  EXPECT_GT(checked, 0);
}

class WorkOffset : public EditTest {};

}  // namespace

TEST_F(WorkOffset, NormalGrowthIsTheBlockSweptByABall) {
  const double box[6] = {0, 0, 0, 10, 10, 10};
  make_work(box, 1.0);
  work_paint_all(work());
  const double d = 2.0;
  ASSERT_EQ(workedit_offset_work(work(), d, OFFSET_NORMAL), 1);
  EXPECT_EQ(offset_work_model.nx, 0);
  // m = ceil(2 / 1) = 2 cells on every side.
  EXPECT_EQ(work().nx, 11 + 4);
  EXPECT_EQ(work().nz, 11 + 4);
  EXPECT_DOUBLE_EQ(work().origin[0], -2.0);
  EXPECT_EQ(work().level_count, 1);
  // A line at cross distance q from the block's section reaches sqrt(d^2 - q^2) beyond both faces.
  expect_all_lines(work(), [&](int grid, double c, double r) -> Line {
    const int ca = column_axis(grid), ra = row_axis(grid);
    const double q2 = std::pow(outside(c, box[ca], box[3 + ca]), 2) + std::pow(outside(r, box[ra], box[3 + ra]), 2);
    if (q2 > d * d) return {};
    const double h = std::sqrt(d * d - q2);
    return {box[grid] - h, box[3 + grid] + h};
  });
  // The corner line one cell off both side faces: the rounded edge of radius 2 at distance sqrt(2).
  const Line corner = line_at(work(), GRID_Z, -1, -1);
  ASSERT_EQ(corner.size(), 2u);
  EXPECT_NEAR(corner[1], 10 + std::sqrt(4.0 - 2.0), 1e-12);
  for (const Entry& e : entries(work())) {
    ASSERT_EQ(e.attribute, 0);
    ASSERT_EQ(e.value, 0);
  }
}

TEST_F(WorkOffset, GrowthNotAMultipleOfThePitchAddsCeilCells) {
  const double box[6] = {0, 0, 0, 4, 4, 4};
  make_work(box, 0.5);
  ASSERT_EQ(workedit_offset_work(work(), 1.2, OFFSET_NORMAL), 1);
  // ceil(1.2 / 0.5) = 3 cells per side.
  EXPECT_EQ(work().nx, 9 + 6);
  EXPECT_DOUBLE_EQ(work().origin[2], -1.5);
  EXPECT_EQ(line_at(work(), GRID_Z, 2, 2), (Line{-1.2, 5.2}));
  const Line side = line_at(work(), GRID_X, 2, 2);
  EXPECT_NEAR(side[0], -1.2, 1e-12);
  // Z line 1.0 off a face: 1.2^2 - 1.0^2 = 0.44.
  const Line off_face = line_at(work(), GRID_Z, -1.0, 2);
  ASSERT_EQ(off_face.size(), 2u);
  EXPECT_NEAR(off_face[0], -std::sqrt(0.44), 1e-12);
  EXPECT_TRUE(line_at(work(), GRID_Z, -1.5, 2).empty());
}

TEST_F(WorkOffset, ShrinkingMovesEveryFaceInwards) {
  const double box[6] = {0, 0, 0, 10, 10, 10};
  make_work(box, 1.0);
  ASSERT_EQ(workedit_offset_work(work(), -2.0, OFFSET_NORMAL), 1);
  EXPECT_EQ(work().nx, 11);
  EXPECT_DOUBLE_EQ(work().origin[0], 0.0);
  // The block [2, 8]^3: lines through its section keep [2, 8], all others are empty.
  expect_all_lines(work(), [](int grid, double c, double r) -> Line {
    (void)grid;
    if (c < 2 || c > 8 || r < 2 || r > 8) return {};
    return {2, 8};
  });
}

TEST_F(WorkOffset, AWorkThinnerThanTwiceTheDistanceDisappears) {
  const double box[6] = {0, 0, 0, 10, 10, 3};
  make_work(box, 1.0);
  ASSERT_EQ(workedit_offset_work(work(), -2.0, OFFSET_HORIZONTAL), 1);
  EXPECT_TRUE(entries(work()).empty());
}

TEST_F(WorkOffset, ZModeMovesTopAndBottomAndStacksTheSideLines) {
  const double box[6] = {0, 0, 0, 10, 10, 10};
  make_work(box, 1.0);
  ASSERT_EQ(workedit_offset_work(work(), 2.5, OFFSET_Z), 1);
  EXPECT_EQ(work().nz, 11 + 6);
  // Z lines over the block run from -2.5 to 12.5; X and Y lines are stacked trunc(2.5) = 2 layers up
  // and down with their side faces where they were.
  expect_all_lines(work(), [](int grid, double c, double r) -> Line {
    if (grid == GRID_Z) return c >= 0 && c <= 10 && r >= 0 && r <= 10 ? Line{-2.5, 12.5} : Line{};
    const double z = grid == GRID_X ? r : c, across = grid == GRID_X ? c : r;
    if (across < 0 || across > 10 || z < -2 || z > 12) return {};
    return {0, 10};
  });
}

TEST_F(WorkOffset, HorizontalModeMovesOnlyTheSideFaces) {
  const double box[6] = {0, 0, 0, 10, 10, 10};
  make_work(box, 1.0);
  const double d = 2.0;
  ASSERT_EQ(workedit_offset_work(work(), d, OFFSET_HORIZONTAL), 1);
  // The block swept by a horizontal disc: Z lines keep [0, 10] where the disc reaches them; X and Y
  // lines of the block's layers reach sqrt(d^2 - q^2) beyond the side faces.
  auto disc_sweep = [&](int grid, double c, double r) -> Line {
    if (grid == GRID_Z) {
      const double q2 = std::pow(outside(c, 0, 10), 2) + std::pow(outside(r, 0, 10), 2);
      return q2 <= d * d ? Line{0, 10} : Line{};
    }
    const double z = grid == GRID_X ? r : c, across = grid == GRID_X ? c : r;
    const double q = outside(across, 0, 10);
    if (z < 0 || z > 10 || q > d) return {};
    const double h = std::sqrt(d * d - q * q);
    return {-h, 10 + h};
  };
  expect_all_lines(work(), disc_sweep);
  // Any mode value other than 1, 2 or 3 behaves as horizontal.
  make_work(box, 1.0);
  ASSERT_EQ(workedit_offset_work(work(), d, 7), 1);
  expect_all_lines(work(), disc_sweep);
}

TEST_F(WorkOffset, ZeroDistanceLeavesTheWorkAndItsUndoLevels) {
  const double box[6] = {0, 0, 0, 3, 3, 3};
  work().level_count = 3;
  ASSERT_EQ(work_create_box(work(), box, 1.0), 1);
  const double* before = work().z_positions;
  EXPECT_EQ(workedit_offset_work(work(), 0.0, OFFSET_NORMAL), 0);
  EXPECT_EQ(work().level_count, 3);
  EXPECT_EQ(work().z_positions, before);
  EXPECT_EQ(workedit_offset_work(work(), std::nan(""), OFFSET_NORMAL), WORKEDIT_BAD_DISTANCE);
  EXPECT_EQ(work().z_positions, before);
}

TEST_F(WorkOffset, GapsWithoutALayerInsideAreClosed) {
  const double box[6] = {0, 0, 0, 6, 6, 6};
  make_work(box, 1.0);
  struct Case {
    Line before, after;
  };
  const Case cases[] = {
      {{0, 2.3, 2.7, 5}, {0, 5}},                // both ends between layers 2 and 3
      {{0, 1.5, 2.5, 5}, {0, 1.5, 2.5, 5}},      // layer 2 lies inside the gap
      {{0, 2, 3, 5}, {0, 5}},                    // the gap (2, 3) holds no layer strictly inside
      {{0, 2, 3.5, 5}, {0, 2, 3.5, 5}},          // layer 3 lies inside (2, 3.5)
      {{0, 1.2, 1.4, 1.6, 1.8, 4}, {0, 4}},      // several gaps within one layer interval
  };
  for (size_t k = 0; k < std::size(cases); ++k) set_line(work(), GRID_Z, double(k), 0, cases[k].before);
  auto scratch = std::make_unique<OffsetScratch>();
  workedit_clear_scratch(*scratch);
  workedit_close_gaps(work(), *scratch);
  for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(line_at(work(), GRID_Z, double(k), 0), cases[k].after) << k;
}

// Two lines of 2,501 short segments each, interleaved, both reach the empty line between them: united they would hold 10,004 entries, more than a line buffer takes. The offset is refused
// and the work stays as it was.
TEST_F(WorkOffset, ALineBeyondTheBuffersIsRefusedAndTheWorkKept) {
  const double box[6] = {0, 0, 0, 10, 10, 10};
  make_work(box, 1.0);
  Line a, b;
  for (int k = 0; k < 2501; ++k) {
    a.push_back(k * 0.002);
    a.push_back(k * 0.002 + 0.0005);
    b.push_back(k * 0.002 + 0.001);
    b.push_back(k * 0.002 + 0.0015);
  }
  for (int grid : {GRID_Z, GRID_X, GRID_Y})
    for (int32_t j = 0; j < 11; ++j)
      for (int32_t i = 0; i < 11; ++i) ASSERT_EQ(work_store_grid_cell(work(), grid, i, j, nullptr, nullptr, nullptr, 0), 1);
  set_line(work(), GRID_Z, 4, 5, a);
  set_line(work(), GRID_Z, 6, 5, b);
  const double* before = work().z_positions;
  // Reaching one cell sideways with h = sqrt(r^2 - 1) = 2e-4 keeps the segments apart.
  const double r = std::sqrt(1.0 + 4e-8);
  EXPECT_EQ(workedit_offset_work(work(), r, OFFSET_NORMAL), WORKEDIT_LINE_TOO_LONG);
  EXPECT_EQ(work().z_positions, before);
  EXPECT_EQ(work().nx, 11);
  EXPECT_EQ(line_at(work(), GRID_Z, 4, 5).size(), a.size());
  EXPECT_EQ(offset_work_model.nx, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("10000"), std::string::npos);
}

}  // namespace work_offset_test
