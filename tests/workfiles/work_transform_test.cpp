// Moving and rotating a work in place: the placement turns about the machine axis or the work
// offset, is snapped onto exact 0 and 1, its inverse follows, and the extent becomes the box of the
// placed grid; a zero move changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "definitions/controller.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
#include "workfiles/work_transform.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

namespace work_transform_test {


namespace {

struct WorkTransform : ::testing::Test {
  WorkModel work;
  void SetUp() override {
    rotation_in_work_coordinates = 0;
    input_in_work_coordinates = 0;
    table_placement_rotated = 0;
    active_work_offset = AxisPosition{};
    work.level_count = 1;
    const double box[6] = {0, 0, 0, 100, 80, 40};
    ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  }
  void TearDown() override {
    work_free(work);
    rotation_in_work_coordinates = 0;
    active_work_offset = AxisPosition{};
  }
  void expect_extent(const double lo[3], const double hi[3]) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(work.extent_min[k], lo[k], 1e-9) << k;
      EXPECT_NEAR(work.extent_max[k], hi[k], 1e-9) << k;
    }
  }
};

TEST_F(WorkTransform, QuarterTurnAboutZIsExactAndMovesTheExtent) {
  ASSERT_EQ(workedit_rotate_work(work, 2, 90.0), 1);
  // X goes to Y, Y to -X, Z stays; cos 90 snapped to exactly 0.
  const double expected[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(work.placement[k], expected[k]) << k;
  EXPECT_EQ(work.transformed, 1);
  // The inverse turns back: the image of Y (0, 1, 0) under the inverse is (1, 0, 0).
  double back[3];
  const double y[3] = {0, 1, 0};
  geom_mat3_apply(work.inverse_rotation, y, back);
  EXPECT_NEAR(back[0], 1.0, 1e-12);
  EXPECT_NEAR(back[1], 0.0, 1e-12);
  // The 100 x 80 block turned a quarter about the machine Z axis covers x -80..0, y 0..100.
  const double lo[3] = {-80, 0, 0}, hi[3] = {0, 100, 40};
  expect_extent(lo, hi);
}

TEST_F(WorkTransform, FullTurnLeavesThePlacementUntransformed) {
  ASSERT_EQ(workedit_rotate_work(work, 0, 360.0), 1);
  EXPECT_EQ(work.transformed, 0);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(work.placement[k], k % 4 == 0 && k < 9 ? 1.0 : 0.0) << k;
}

TEST_F(WorkTransform, RotationInWorkCoordinatesTurnsAboutTheWorkOffset) {
  rotation_in_work_coordinates = 1;
  active_work_offset = AxisPosition{{50, 40, 0, 0, 0}};
  ASSERT_EQ(workedit_rotate_work(work, 2, 180.0), 1);
  // Half a turn about the vertical line through (50, 40) maps the block onto itself.
  const double lo[3] = {0, 0, 0}, hi[3] = {100, 80, 40};
  expect_extent(lo, hi);
  EXPECT_NEAR(work.placement[9], 100.0, 1e-9);
  EXPECT_NEAR(work.placement[10], 80.0, 1e-9);
}

TEST_F(WorkTransform, MoveShiftsPlacementAndExtentAndRefusesBadValues) {
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(workedit_move_work(work, zero), 0);
  EXPECT_EQ(work.transformed, 0);
  const double shift[3] = {10, -5, 2.5};
  ASSERT_EQ(workedit_move_work(work, shift), 1);
  EXPECT_EQ(work.placement[9], 10.0);
  EXPECT_EQ(work.placement[10], -5.0);
  EXPECT_EQ(work.placement[11], 2.5);
  EXPECT_EQ(work.inverse_offset[0], -10.0);
  EXPECT_EQ(work.transformed, 1);
  const double lo[3] = {10, -5, 2.5}, hi[3] = {110, 75, 42.5};
  expect_extent(lo, hi);
  const double bad[3] = {NAN, 0, 0};
  EXPECT_EQ(workedit_move_work(work, bad), -1);
  EXPECT_EQ(workedit_rotate_work(work, 3, 90.0), -1);
  EXPECT_EQ(workedit_rotate_work(work, 2, INFINITY), -1);
  EXPECT_EQ(work.placement[9], 10.0);
}

}  // namespace

}  // namespace work_transform_test
