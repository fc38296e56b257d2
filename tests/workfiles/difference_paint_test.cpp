// Difference painting: the marked ends against a base shape (margins 0 and 0.1, both sides), the
// cached reference, clearing and keeping colours, pen colours and the target pen, emphasis around
// the difference points, and failures that leave the work unchanged. Expected paint follows from
// the distance of each end from the base block, computed independently per entry.
#include <cmath>
#include <vector>

#include "work_edit_test_support.h"
#include "definitions/settings.h"
#include "workfiles/difference_paint.h"
#include "workfiles/work_offset.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace difference_paint_test {

using namespace edit_test;

namespace {

class DifferencePaint : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    difference_area = 1;
    difference_margin = 0.0;
    difference_colour_by_pen = 0;
    difference_pen_number = 1;
    difference_clear_colours_first = 1;
    difference_emphasis_range = 0.0;
    difference_target_enabled = 0;
    difference_target_pen = 1;
  }
  void make(const double work_box[6], const double base_box[6]) {
    make_work(work_box, 1.0);
    make_base_shape(work(), base_shape_model, base_box);
  }
  int32_t paint() { return workedit_paint_difference_result(work(), base_shape_model); }
};

bool painted(const Entry& e) { return (e.attribute & PAINTED) != 0; }

const double unit_block[6] = {0, 0, 0, 10, 10, 10};

}  // namespace

TEST_F(DifferencePaint, PlusPaintsTheEndsOutsideTheGrownBaseShape) {
  struct Case {
    double work_top, base_top, margin;
  };
  // Margin 0: the ends above z = 8; margin 0.1 with the same shape: nothing; margin 0.1 with the work
  // 0.2 above the base on its top face: the top ends.
  const Case cases[] = {{10, 8, 0.0}, {10, 10, 0.1}, {10.2, 10, 0.1}};
  for (const Case& c : cases) {
    const double work_box[6] = {0, 0, 0, 10, 10, c.work_top};
    const double base_box[6] = {0, 0, 0, 10, 10, c.base_top};
    workedit_free_difference_reference();
    make(work_box, base_box);
    difference_margin = c.margin;
    ASSERT_EQ(paint(), 1);
    int count = 0;
    for (const Entry& e : entries(work())) {
      ASSERT_EQ(painted(e), box_distance(base_box, e.point) > c.margin + 1e-12)
          << "top " << c.work_top << " at " << e.point[0] << "," << e.point[1] << "," << e.point[2];
      count += painted(e);
    }
    if (c.base_top == c.work_top) {
      EXPECT_EQ(count, 0);
    } else {
      EXPECT_GT(count, 0);
    }
  }
}

TEST_F(DifferencePaint, MinusPaintsTheEndsStrictlyInsideTheShrunkBaseShape) {
  struct Case {
    double base_top, margin;
  };
  // Only the top ends of the work lie inside the base shape; with margin 0.1 the shrunk base keeps
  // 0.1 off its side faces, so the top ends on the work's rim stay unpainted.
  const Case cases[] = {{12, 0.0}, {10.2, 0.1}};
  for (const Case& c : cases) {
    const double base_box[6] = {0, 0, 0, 10, 10, c.base_top};
    workedit_free_difference_reference();
    make(unit_block, base_box);
    difference_area = -1;
    difference_margin = c.margin;
    ASSERT_EQ(paint(), 1);
    for (const Entry& e : entries(work())) {
      // Strictly inside along the end's own line, within the closed section across it.
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        const double lo = base_box[k] + c.margin, hi = base_box[3 + k] - c.margin, v = e.point[k];
        inside = inside && (k == e.grid ? lo < v && v < hi : lo <= v && v <= hi);
      }
      ASSERT_EQ(painted(e), inside) << e.point[0] << "," << e.point[1] << "," << e.point[2];
    }
  }
}

TEST_F(DifferencePaint, TheReferenceIsReusedUntilTheMarginOrSideChanges) {
  const double base_box[6] = {0, 0, 0, 10, 10, 9};
  make(unit_block, base_box);
  difference_margin = 0.1;
  ASSERT_EQ(paint(), 1);
  auto top_painted = [&] { return painted(entries(work())[1]); };  // Z line (0, 0), its upper end
  EXPECT_TRUE(top_painted());
  // The base shape is raised to the work's top; the cached reference still has the old one.
  fill_box(base_shape_model, unit_block);
  difference_pen_number = 5;
  ASSERT_EQ(paint(), 1);
  EXPECT_TRUE(top_painted());
  // A new margin rebuilds the reference from the raised base shape.
  difference_margin = 0.2;
  ASSERT_EQ(paint(), 1);
  EXPECT_FALSE(top_painted());
  EXPECT_EQ(difference_reference_margin, 0.2);
  // So does the other side.
  fill_box(base_shape_model, base_box);
  difference_area = -1;
  ASSERT_EQ(paint(), 1);
  EXPECT_EQ(difference_reference_area, -1);
  for (const Entry& e : entries(work())) ASSERT_FALSE(painted(e));  // nothing lies inside a lower base
}

TEST_F(DifferencePaint, ClearingKeepingAndPenColours) {
  const double base_box[6] = {0, 0, 0, 10, 10, 8};
  struct Case {
    int32_t by_pen, keep, target;
    // Expected attribute of an end that is (not) a difference point, by its pen (0 or 3) and
    // paint bit before, which is 0x01 on every end.
  };
  const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}};
  for (const Case& c : cases) {
    workedit_free_difference_reference();
    make(unit_block, base_box);
    work_paint_all(work());
    // Ends of the Z lines with x <= 5 carry pen 3, the others pen 7 (the colour chosen below).
    for (int32_t y = 0; y < 11; ++y)
      for (int32_t x = 0; x < 11; ++x) {
        const int64_t cell = x + y * 11;
        const uint8_t bytes[2] = {uint8_t(x <= 5 ? 0x31 : 0x71), uint8_t(x <= 5 ? 0x31 : 0x71)};
        work_put_cell_attributes(cell, work().capacity_z, work().z_counts, work().z_positions, work().z_attributes, bytes);
      }
    difference_colour_by_pen = c.by_pen;
    difference_pen_number = 7;
    difference_clear_colours_first = c.keep ? 0 : 1;
    difference_target_enabled = c.target;
    difference_target_pen = 3;
    ASSERT_EQ(paint(), 1);
    for (const Entry& e : entries(work())) {
      const uint8_t before = e.grid == GRID_Z ? uint8_t(e.point[0] <= 5 ? 0x31 : 0x71) : uint8_t(0x01);
      const bool marked = e.point[2] > 8;
      const bool target_pen = (before >> 4) == 3;
      uint8_t want = before;
      if (!c.keep) {  // clearing first
        if (!c.by_pen && !c.target) want &= ~PAINTED;
        else if (!c.by_pen && target_pen) want &= ~PAINTED;
        else if (c.by_pen && !c.target && (want >> 4) == 7) want &= 0x0F;
      }
      if (marked && (!c.target || target_pen)) want = c.by_pen ? uint8_t((want & 0x0F) | 0x70) : uint8_t(want | PAINTED);
      ASSERT_EQ(e.attribute, want) << "case " << c.by_pen << c.keep << c.target << " grid " << e.grid << " at "
                                   << e.point[0] << "," << e.point[1] << "," << e.point[2];
    }
  }
}

TEST_F(DifferencePaint, EmphasisPaintsEveryEndWithinItsBall) {
  make(unit_block, unit_block);
  // One difference point: the base's corner Z line stops at 9, so the work's end (0, 0, 10) is out.
  set_line(base_shape_model, GRID_Z, 0, 0, {0, 9});
  difference_emphasis_range = 1.0;
  difference_target_enabled = 1;  // the target pen does not restrict the emphasis
  difference_target_pen = 4;
  ASSERT_EQ(paint(), 1);
  const double p[3] = {0, 0, 10};
  int grids_reached[3] = {0, 0, 0};
  for (const Entry& e : entries(work())) {
    const double d = std::hypot(e.point[0] - p[0], e.point[1] - p[1], e.point[2] - p[2]);
    ASSERT_EQ(painted(e), d <= 1.0) << e.grid << ": " << e.point[0] << "," << e.point[1] << "," << e.point[2];
    grids_reached[e.grid] += painted(e);
  }
  // Z: (0,0,10), (1,0,10), (0,1,10); X: (0,0,10), (0,1,10), (0,0,9); Y: (0,0,10), (1,0,10), (0,0,9).
  EXPECT_EQ(grids_reached[GRID_Z], 3);
  EXPECT_EQ(grids_reached[GRID_X], 3);
  EXPECT_EQ(grids_reached[GRID_Y], 3);
}

TEST_F(DifferencePaint, FailuresLeaveTheWorkUnchanged) {
  const double base_box[6] = {0, 0, 0, 10, 10, 8};
  make(unit_block, base_box);
  // A long line, so that the marks need a heap array of their own.
  std::vector<double> many;
  for (int k = 0; k < 10; ++k) many.push_back(k);
  set_line(work(), GRID_Z, 5, 5, many);
  difference_margin = 0.1;
  const std::vector<uint8_t> before = all_attributes(work());
  // Every allocation of the reference and of the marks fails in turn.
  int32_t rc = 0;
  int failures = 0;
  for (int64_t n = 0; n < 100000 && rc != 1; ++n) {
    work_alloc_failure_countdown = n;
    rc = paint();
    work_alloc_failure_countdown = -1;
    if (rc == 1) break;
    ++failures;
    ASSERT_LT(rc, 0);
    ASSERT_EQ(all_attributes(work()), before) << "allocation " << n;
  }
  EXPECT_EQ(rc, 1);
  EXPECT_GT(failures, 3);
  EXPECT_NE(all_attributes(work()), before);
  // With the reference cached, a failing mark array changes nothing either.
  work_clear_paint(work());
  const std::vector<uint8_t> cleared = all_attributes(work());
  work_alloc_failure_countdown = 0;
  EXPECT_LT(paint(), 0);
  work_alloc_failure_countdown = -1;
  EXPECT_EQ(all_attributes(work()), cleared);
  EXPECT_NE(difference_reference.nx, 0);
}

TEST_F(DifferencePaint, MarginsThatAreNoNumberOrNegative) {
  const double work_box[6] = {0, 0, 0, 10, 10, 10.2};
  make(work_box, unit_block);
  const std::vector<uint8_t> before = all_attributes(work());
  for (double bad : {std::nan(""), HUGE_VAL}) {
    difference_margin = bad;
    EXPECT_EQ(paint(), WORKEDIT_BAD_DISTANCE);
    EXPECT_EQ(all_attributes(work()), before);
  }
  // A negative margin is taken by its size: the top ends 0.2 above are out, nothing else.
  difference_margin = -0.1;
  ASSERT_EQ(paint(), 1);
  for (const Entry& e : entries(work())) ASSERT_EQ(painted(e), e.point[2] > 10.1);
  // A base shape missing, or not on the work's grid, paints nothing and reads nothing outside it.
  base_shape_cell_offset[0] = 1000;
  ASSERT_EQ(paint(), 1);
  workedit_free_difference_reference();
  work_free(base_shape_model);
  base_shape_model.nx = 0;
  EXPECT_EQ(paint(), WORKEDIT_NO_WORK);
}

}  // namespace difference_paint_test
