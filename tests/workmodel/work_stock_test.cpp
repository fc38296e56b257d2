/*
 * Builds blocks, cylinders and pipes as works and checks the material that results: three grids of
 * parallel lines along X, Y and Z, where a line is a cell holding sorted pairs of positions at
 * which material begins and ends. Most tests create a stock in the shared record work_models[0]
 * and read single lines back through z_line, x_line and y_line, which turn grid indices into a
 * cell number and load it through entries. Others cover refused arguments, shifting a work,
 * snapping a placement matrix and classifying its orientation. The fixture resets the shared
 * records around each test, so a test has to create its own stock first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "platform/platform.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

namespace work_stock_test {

namespace {

class WorkStock : public ::testing::Test {
 protected:
  void SetUp() override {
    work_model_reset();
    plat_reset();
    work_models[0].level_count = 1;
  }
  void TearDown() override { work_model_reset(); }
};

// The buffer has room for DEXEL_CELL_MAX entries, the longest list a cell may hold, and is cut to
// the loaded count afterwards. A failed load is reported with EXPECT because ASSERT can't be used
// in a function that returns a value.
std::vector<double> entries(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions) {
  std::vector<double> p(DEXEL_CELL_MAX);
  int32_t n = 0;
  EXPECT_EQ(work_load_cell_positions(cell, capacity, counts, positions, p.data(), n), 1);
  p.resize(static_cast<size_t>(n));
  return p;
}
// x runs fastest: with nx = 11, line (10, 10) is cell 10 + 10 * 11 = 120. The cast widens the
// product to 64 bits before it is added.
std::vector<double> z_line(const WorkModel& w, int32_t x, int32_t y) {
  return entries(x + int64_t{y} * w.nx, w.capacity_z, w.z_counts, w.z_positions);
}
std::vector<double> x_line(const WorkModel& w, int32_t y, int32_t z) {
  return entries(y + int64_t{z} * w.ny, w.capacity_x, w.x_counts, w.x_positions);
}
// The arguments follow the nesting of the grid, so z comes first and x second.
std::vector<double> y_line(const WorkModel& w, int32_t z, int32_t x) {
  return entries(z + int64_t{x} * w.nz, w.capacity_y, w.y_counts, w.y_positions);
}

}  // namespace

TEST_F(WorkStock, BlockAtPitchOneFillsEveryCell) {
  WorkModel& w = work_models[0];
  const double box[6] = {0, 0, 0, 10, 10, 5};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  // Lines stand on both faces, so 10 / 1 intervals need 11 lines.
  EXPECT_EQ(w.nx, 11);
  EXPECT_EQ(w.ny, 11);
  EXPECT_EQ(w.nz, 6);
  EXPECT_EQ(w.transformed, 0);
  // Two entries are one stretch of material. ASSERT stops at the first wrong cell instead of
  // reporting each of them.
  for (int64_t c = 0; c < w.cells_z; ++c) ASSERT_EQ(w.z_counts[c], 2);
  for (int64_t c = 0; c < w.cells_x; ++c) ASSERT_EQ(w.x_counts[c], 2);
  for (int64_t c = 0; c < w.cells_y; ++c) ASSERT_EQ(w.y_counts[c], 2);
  EXPECT_EQ(z_line(w, 10, 10), (std::vector<double>{0, 5}));
  EXPECT_EQ(x_line(w, 3, 5), (std::vector<double>{0, 10}));
  EXPECT_EQ(y_line(w, 5, 0), (std::vector<double>{0, 10}));
  EXPECT_EQ(w.z_attributes[0], 0);
  EXPECT_EQ(w.z_values[1], 0);
  EXPECT_DOUBLE_EQ(w.extent_max[2], 5);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(w.side_flags[k], 0);
}

TEST_F(WorkStock, LastLineBeyondTheBoxIsEmpty) {
  WorkModel& w = work_models[0];
  const double box[6] = {0, 0, 0, 10.5, 10, 5};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  // 10.5 / 1 is rounded up to 11 intervals, hence 12 lines, the last at x = 11 and outside the
  // box.
  EXPECT_EQ(w.nx, 12);
  EXPECT_DOUBLE_EQ(w.coords_x[11], 11.0);
  for (int32_t y = 0; y < w.ny; ++y) EXPECT_TRUE(z_line(w, 11, y).empty());
  for (int32_t z = 0; z < w.nz; ++z) EXPECT_TRUE(y_line(w, z, 11).empty());
  EXPECT_EQ(z_line(w, 10, 10), (std::vector<double>{0, 5}));
  // X lines run through the face instead of standing beside it, so they end at the exact 10.5 and
  // not at a grid coordinate.
  for (int32_t z = 0; z < w.nz; ++z) EXPECT_EQ(x_line(w, 10, z), (std::vector<double>{0, 10.5}));
}

// A last line that lies on the face, computed a rounding error beyond it, keeps its material.
TEST_F(WorkStock, LastLineOnTheFaceSurvivesRounding) {
  WorkModel& w = work_models[0];
  const double box[6] = {0.1, 0, 0, 0.7, 0.3, 0.2};
  ASSERT_EQ(work_create_box(w, box, 0.1), 1);
  ASSERT_EQ(w.nx, 7);
  ASSERT_EQ(w.ny, 4);
  // These two checks secure the premise: if the last coordinates did not round above the faces,
  // the expectations below would prove nothing.
  ASSERT_GT(w.coords_x[6], 0.7);  // 6 x 0.1 + 0.1 rounds above 0.7
  ASSERT_GT(w.coords_y[3], 0.3);
  EXPECT_EQ(z_line(w, 6, 3).size(), 2u);
  EXPECT_EQ(y_line(w, 0, 6).size(), 2u);
  EXPECT_EQ(x_line(w, 3, 0).size(), 2u);
}

TEST_F(WorkStock, DegenerateBoxesAndPlacementsAreRefused) {
  WorkModel& w = work_models[0];
  const double flat[6] = {0, 0, 0, 10, 10, 0};
  EXPECT_EQ(work_create_box(w, flat, 1.0), WORK_GRID_DEGENERATE);
  EXPECT_EQ(w.nx, 0);
  const double box[6] = {0, 0, 0, 10, 10, 5};
  EXPECT_EQ(work_create_box(w, box, 0.0), WORK_GRID_DEGENERATE);
  // A NaN makes every ordered comparison false, so a plain test for pitch <= 0 would let it
  // through.
  EXPECT_EQ(work_create_box(w, box, std::nan("")), WORK_GRID_DEGENERATE);
  // A placement whose Z image is zero, or that holds a NaN, would spread NaN through every cut.
  const double singular[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(work_create_box_placed(w, box, singular, 1.0), WORK_PLACEMENT_SINGULAR);
  EXPECT_EQ(w.nx, 0);
  EXPECT_EQ(w.z_counts, nullptr);
  // No image vector is zero here, but those of X and Y are parallel, so the determinant is 0 and
  // no inverse exists.
  const double flat_image[12] = {1, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(work_create_box_placed(w, box, flat_image, 1.0), WORK_PLACEMENT_SINGULAR);
  double with_nan[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // Entry 10 belongs to the translation. The rotation part stays regular, so a determinant check
  // alone would not find this NaN.
  with_nan[10] = std::nan("");
  EXPECT_EQ(work_create_box_placed(w, box, with_nan, 1.0), WORK_PLACEMENT_SINGULAR);
  EXPECT_EQ(w.nx, 0);
  // An allocation failure leaves no work behind.
  work_alloc_failure_countdown = 12;
  // A countdown of 12 lets twelve allocations succeed and fails the next, so arrays that already
  // exist have to be released again.
  EXPECT_LT(work_create_box(w, box, 1.0), 0);
  EXPECT_EQ(w.nx, 0);
  EXPECT_EQ(w.block_changed, nullptr);
}

TEST_F(WorkStock, PlacedBlockKeepsItsInverse) {
  WorkModel& w = work_models[0];
  const double box[6] = {0, 0, 0, 2, 2, 2};
  // The images of X, Y and Z come first, three entries each, then the translation. Here X goes to
  // +Y and Y to -X.
  const double moved[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
  ASSERT_EQ(work_create_box_placed(w, box, moved, 1.0), 1);
  EXPECT_EQ(w.transformed, 1);
  // inverse_rotation (q + inverse_offset) gives back the work point of a machine point.
  const double work_point[3] = {1, 2, 0.5};
  double machine[3];
  // Work point (1, 2, 0.5) turns into (-2, 1, 0.5) and moves to (3, 7, 7.5). Adding the inverse
  // offset (-5, -6, -7) and turning back gives (1, 2, 0.5).
  geom_mat34_apply(w.placement, work_point, machine);
  double shifted[3], back[3];
  geom_vec3_add(machine, w.inverse_offset, shifted);
  geom_mat3_apply(w.inverse_rotation, shifted, back);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], work_point[k], 1e-12);
  const double translated[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.5};
  ASSERT_EQ(work_create_box_placed(w, box, translated, 1.0), 1);
  EXPECT_EQ(w.transformed, 1);
  // Redefined in its own placement: the record's placement is the argument itself.
  ASSERT_EQ(work_create_box_placed(w, box, moved, 1.0), 1);
  // The matrix passed in lies inside the record being replaced, so it has to be copied before the
  // old work is cleared.
  ASSERT_EQ(work_create_box_placed(w, box, w.placement, 1.0), 1);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(w.placement[k], moved[k]) << k;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(w.inverse_offset[k], -moved[9 + k]) << k;
  const double inverse[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // the turn back by 90 degrees about Z
  for (int k = 0; k < 9; ++k) EXPECT_EQ(w.inverse_rotation[k], inverse[k]) << k;
}

TEST_F(WorkStock, CylinderAlongZ) {
  WorkModel& w = work_models[0];
  const double start[3] = {1, 2, 3};
  // Axis 2 is Z, followed by length, outer radius, inner radius and pitch. Success is 0 here,
  // whereas the box functions return 1.
  ASSERT_EQ(work_create_cylinder(w, start, 2, 20, 5, 0, 1.0), 0);
  EXPECT_EQ(w.nx, 11);
  EXPECT_EQ(w.ny, 11);
  EXPECT_EQ(w.nz, 21);
  // Across the axis the grid starts one radius before the centre, 1 - 5 = -4 and 2 - 5 = -3; along
  // the axis it starts at the start point.
  EXPECT_DOUBLE_EQ(w.origin[0], -4);
  EXPECT_DOUBLE_EQ(w.origin[1], -3);
  EXPECT_DOUBLE_EQ(w.origin[2], 3);
  EXPECT_EQ(z_line(w, 5, 5), (std::vector<double>{3, 23}));
  EXPECT_TRUE(z_line(w, 0, 0).empty());          // corner: 50 > 25
  EXPECT_EQ(z_line(w, 8, 9).size(), 2u);         // 3^2 + 4^2 = 25: on the surface
  EXPECT_EQ(x_line(w, 10, 7), (std::vector<double>{1, 1}));  // d = R: a zero chord
  const double chord = std::sqrt(21.0);          // d = 2
  std::vector<double> line = x_line(w, 7, 20);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_DOUBLE_EQ(line[0], 1 - chord);
  EXPECT_DOUBLE_EQ(line[1], 1 + chord);
  EXPECT_DOUBLE_EQ(w.extent_min[0], -4);
  EXPECT_DOUBLE_EQ(w.extent_max[2], 23);
  EXPECT_EQ(w.transformed, 0);
}

TEST_F(WorkStock, PipeHasTheBoreOnlyInsideTheInnerRadius) {
  WorkModel& w = work_models[0];
  const double start[3] = {0, 0, 0};
  ASSERT_EQ(work_create_cylinder(w, start, 2, 10, 5, 3, 1.0), 0);
  // Index 8 is x = -5 + 8 = 3, exactly the inner radius: the bore's surface still counts as
  // material.
  EXPECT_EQ(z_line(w, 8, 5).size(), 2u);  // distance 3: solid
  EXPECT_TRUE(z_line(w, 7, 5).empty());   // distance 2: in the bore
  EXPECT_TRUE(z_line(w, 5, 5).empty());
  // The line crosses wall, bore and wall. The half chords are sqrt(25 - 4) outside and sqrt(9 - 4)
  // inside, giving four ascending positions.
  std::vector<double> d2 = x_line(w, 7, 4);  // y = 2
  ASSERT_EQ(d2.size(), 4u);
  EXPECT_DOUBLE_EQ(d2[0], -std::sqrt(21.0));
  EXPECT_DOUBLE_EQ(d2[1], -std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(d2[2], std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(d2[3], std::sqrt(21.0));
  // Touching the bore does not split the chord, so no gap of zero length is stored.
  EXPECT_EQ(x_line(w, 8, 4).size(), 2u);  // d = 3
  EXPECT_EQ(y_line(w, 0, 7).size(), 4u);  // x = 2 seen from the Y lines
}

TEST_F(WorkStock, CylinderAlongXWithAShortLastLayer) {
  WorkModel& w = work_models[0];
  const double start[3] = {10, 0, 0};
  ASSERT_EQ(work_create_cylinder(w, start, 0, 4.5, 2, 0, 1.0), 0);
  EXPECT_EQ(w.nx, 6);  // ceil(4.5) + 1
  EXPECT_EQ(w.ny, 5);
  EXPECT_EQ(w.nz, 5);
  EXPECT_EQ(x_line(w, 2, 2), (std::vector<double>{10, 14.5}));
  // Y lines at x = 15 lie beyond the end face.
  for (int32_t z = 0; z < w.nz; ++z) EXPECT_TRUE(y_line(w, z, 5).empty());
  EXPECT_EQ(y_line(w, 2, 4), (std::vector<double>{-2, 2}));
  // Index 1 is y = -2 + 1 = -1, so the half chord is sqrt(4 - 1).
  EXPECT_EQ(z_line(w, 4, 1), (std::vector<double>{-std::sqrt(3.0), std::sqrt(3.0)}));
}

TEST_F(WorkStock, CylinderArgumentsAreChecked) {
  WorkModel& w = work_models[0];
  const double start[3] = {0, 0, 0};
  EXPECT_EQ(work_create_cylinder(w, start, 2, 10, 5, 5, 1.0), WORK_BAD_ARGUMENT);  // no wall
  EXPECT_EQ(work_create_cylinder(w, start, 2, 10, 3, 5, 1.0), WORK_BAD_ARGUMENT);  // lists out of order
  // The axis must be 0, 1 or 2.
  EXPECT_EQ(work_create_cylinder(w, start, 3, 10, 5, 0, 1.0), WORK_BAD_ARGUMENT);
  EXPECT_EQ(work_create_cylinder(w, start, 2, 0, 5, 0, 1.0), WORK_BAD_ARGUMENT);
  EXPECT_EQ(work_create_cylinder(w, start, 2, 10, 5, -1, 1.0), WORK_BAD_ARGUMENT);
  // A bad pitch is reported with the grid's code, not as a bad argument.
  EXPECT_EQ(work_create_cylinder(w, start, 2, 10, 5, 0, 0.0), WORK_GRID_DEGENERATE);
  EXPECT_EQ(w.nx, 0);
}

TEST_F(WorkStock, ShiftMovesPlacementAndExtentOnly) {
  WorkModel& w = work_models[0];
  const double box[6] = {0, 0, 0, 4, 4, 4};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  const double v[3] = {1, -2, 0.5};
  // The shift is added to the translation and the extent and subtracted from the inverse offset.
  // The origin and line coordinates are in the work's own frame and stay.
  work_shift(w, v);
  EXPECT_DOUBLE_EQ(w.placement[9], 1);
  EXPECT_DOUBLE_EQ(w.placement[10], -2);
  EXPECT_DOUBLE_EQ(w.inverse_offset[2], -0.5);
  EXPECT_DOUBLE_EQ(w.extent_min[1], -2);
  EXPECT_DOUBLE_EQ(w.extent_max[0], 5);
  EXPECT_DOUBLE_EQ(w.origin[0], 0);
  EXPECT_DOUBLE_EQ(w.coords_x[1], 1);
  EXPECT_EQ(w.transformed, 0);  // left to the caller
  // The flag is derived from the placement in this separate step, so it is out of date between the
  // shift and this call.
  work_update_transformed(w);
  EXPECT_EQ(w.transformed, 1);
  double lo[3], hi[3];
  work_get_extent(w, lo, hi);
  EXPECT_DOUBLE_EQ(lo[0], 1);
  EXPECT_DOUBLE_EQ(hi[1], 2);
}

TEST_F(WorkStock, SnappingToExactDirections) {
  struct Case {
    int index;
    double value, expected;
  };
  // 0.99995 is 5e-5 from 1 and snaps, 1.0002 is 2e-4 away and stays. Entries from 9 on show that
  // the translation is snapped too.
  const Case cases[] = {{4, 0.99995, 1.0}, {4, 1.0002, 1.0002}, {8, -0.99999, -1.0}, {5, 5e-10, 0.0},
                        {9, 0.99995, 1.0}, {10, -0.5, -0.5},    {11, 2e-9, 2e-9}};
  for (const Case& c : cases) {
    // The Y and Z images have length 0.3 so that no unit entry clears their neighbours; a tiny
    // value must vanish by its own size.
    double m[12] = {1, 0, 0, 0, 0.3, 0, 0, 0, 0.3, 0, 0, 0};
    m[c.index] = c.value;
    double out[12];
    work_snap_placement_matrix(m, out);
    EXPECT_EQ(out[c.index], c.expected) << c.index << " " << c.value;
  }
  const double near_x[12] = {1, 0.00003, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  double out[12];
  work_snap_placement_matrix(near_x, out);
  EXPECT_EQ(out[1], 0.0);
  // The image vector with an exact unit entry loses its other two.
  const double tilted[12] = {0.2, -1.00001, 0.3, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // -1.00001 has to become -1 before the other entries are looked at, since only then does the
  // vector hold an exact unit entry.
  work_snap_placement_matrix(tilted, out);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], -1.0);
  EXPECT_EQ(out[2], 0.0);
  // In place.
  double same[12] = {0.99995, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  work_snap_placement_matrix(same, same);
  EXPECT_EQ(same[0], 1.0);
}

TEST_F(WorkStock, OrientationCodes) {
  WorkModel w;
  // Overwrites the nine rotation entries of the same record on each call and leaves the
  // translation alone.
  auto classify = [&](std::initializer_list<double> nine) {
    int k = 0;
    for (double v : nine) w.placement[k++] = v;
    return work_classify_orientation(w);
  };
  EXPECT_EQ(classify({1, 0, 0, 0, 1, 0, 0, 0, 1}), 1);
  EXPECT_EQ(classify({0, 1, 0, -1, 0, 0, 0, 0, 1}), 2);  // 90 degrees about Z
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  EXPECT_EQ(classify({1, 0, 0, 0, c, s, 0, -s, c}), 101);  // 30 degrees about X
  EXPECT_EQ(classify({c, s, 0, -s, c, 0, 0, 0, 1}), 0);    // 30 degrees about Z
  EXPECT_EQ(classify({c, 0, -s, 0, 1, 0, s, 0, c}), 103);  // 30 degrees about Y
  EXPECT_EQ(classify({1, 0, 0, 0, 1, 0, 0, 0, -1}), 101);  // a mirror keeps X but is no rotation

  // Every one of the 24 axis-aligned rotations (signed permutations with determinant 1) has its own code.
  std::set<int32_t> codes;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& p : perms) {
    for (int signs = 0; signs < 8; ++signs) {
      double m[9] = {};
      // p[col] is the row of the single nonzero entry in the image of axis col, and bit col of
      // signs makes it negative. With {1, 0, 2} and signs = 2, X goes to +Y and Y to -X, the 90
      // degree turn about Z.
      for (int col = 0; col < 3; ++col) m[3 * col + p[col]] = (signs >> col & 1) ? -1.0 : 1.0;
      const double det = m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
                         m[6] * (m[1] * m[5] - m[4] * m[2]);
      // Half of the 6 * 8 = 48 matrices are mirrors and are skipped. Their entries are 0 and 1 or
      // -1, so the determinant is exact and can be compared directly.
      if (det != 1.0) continue;
      std::copy(m, m + 9, w.placement);
      const int32_t code = work_classify_orientation(w);
      EXPECT_TRUE((code >= 1 && code <= 8) || (code >= 11 && code <= 18) || (code >= 21 && code <= 28)) << code;
      codes.insert(code);
    }
  }
  // The three ranges above offer 24 values, so 24 distinct codes means each value is used exactly
  // once.
  EXPECT_EQ(codes.size(), 24u);
}

// At pitches that do not divide the sizes every list stays sorted and paired, and the material
// integrated over the X lines approaches the pipe's volume pi (R^2 - r^2) L.
TEST_F(WorkStock, PipeAtUnevenPitchesIsConsistent) {
  WorkModel& w = work_models[0];
  const double start[3] = {3, -2, 7};
  // Each pass replaces the work of the pass before in the same record.
  for (double pitch : {0.3, 0.25, 0.7}) {
    ASSERT_EQ(work_create_cylinder(w, start, 2, 20, 10, 4, pitch), 0) << pitch;
    struct GridInfo {
      int64_t cells;
      int32_t* counts;
      double* positions;
    };
    for (const GridInfo& g : {GridInfo{w.cells_x, w.x_counts, w.x_positions}, GridInfo{w.cells_y, w.y_counts, w.y_positions},
                              GridInfo{w.cells_z, w.z_counts, w.z_positions}}) {
      for (int64_t c = 0; c < g.cells; ++c) {
        std::vector<double> list = entries(c, w.capacity_x, g.counts, g.positions);
        ASSERT_EQ(list.size() % 2, 0u);
        // Equal neighbours are allowed, since a line touching the surface holds a zero chord.
        for (size_t k = 1; k < list.size(); ++k) ASSERT_LE(list[k - 1], list[k]);
      }
    }
    double volume = 0.0;
    for (int32_t z = 0; z < w.nz; ++z) {
      for (int32_t y = 0; y < w.ny; ++y) {
        std::vector<double> list = x_line(w, y, z);
        double length = 0.0;
        for (size_t k = 0; k + 1 < list.size(); k += 2) length += list[k + 1] - list[k];
        // Trapezoidal rule along Z: the end layers count half. At pitch 0.3 the last layer, 20.1
        // from the start, is beyond the pipe and empty, so the weights add up to 0.5 + 66 layers,
        // or 19.95 of the 20 in length.
        const double weight = (z == 0 || z == w.nz - 1) ? 0.5 : 1.0;
        volume += length * weight * pitch * pitch;
      }
    }
    const double expected = std::numbers::pi * (100.0 - 16.0) * 20.0;
    // The 2 percent leaves room for the coarse sampling of the circles and of the length.
    EXPECT_NEAR(volume, expected, expected * 0.02) << pitch;
  }
}

}  // namespace work_stock_test
