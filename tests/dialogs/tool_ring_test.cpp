// The magazine ring as numbers: which pocket each cell shows, the steps of clicks, the wheel and
// "1-st", the auto-repeat of a held rotation field, where a click lands and the enlarged zoom.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/tool_ring.h"

namespace tool_ring_test {

namespace {

TEST(ToolRing, CellsShowTheFivePocketsBeforeAndAfterTheStandbyPocketWithWrap) {
  struct Case {
    int32_t standby, pockets;
    int32_t shown[TOOL_RING_CELL_COUNT];
  } cases[] = {
      {1, 11, {7, 8, 9, 10, 11, 1, 2, 3, 4, 5, 6}},
      {6, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {11, 11, {6, 7, 8, 9, 10, 11, 1, 2, 3, 4, 5}},
      {2, 20, {17, 18, 19, 20, 1, 2, 3, 4, 5, 6, 7}},
      {19, 20, {14, 15, 16, 17, 18, 19, 20, 1, 2, 3, 4}},
      // Fewer pockets than cells: the ring wraps more than once.
      {1, 3, {2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    for (int32_t j = 0; j < TOOL_RING_CELL_COUNT; ++j)
      EXPECT_EQ(dlg_tool_ring_pocket(c.standby, j, c.pockets), c.shown[j])
          << "standby " << c.standby << " of " << c.pockets << ", cell " << j;
  }
}

TEST(ToolRing, SingleStepsWrapAtBothEnds) {
  struct Case {
    int32_t standby, direction, pockets, expected;
  } cases[] = {
      {1, -1, 11, 11},  // "<<" from 1 goes to N
      {11, -1, 11, 10},
      {11, 1, 11, 1},   // standby N, a click on cell 6: 1
      {5, 1, 20, 6},
      {20, 1, 20, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dlg_tool_ring_step(c.standby, c.direction, c.pockets), c.expected)
        << c.standby << " " << c.direction << " of " << c.pockets;
  // "<<" held from 1: 1, N, N - 1 ...
  int32_t s = 1;
  std::vector<int32_t> seen;
  for (int k = 0; k < 3; ++k) seen.push_back(s = dlg_tool_ring_step(s, -1, 11));
  EXPECT_EQ(seen, (std::vector<int32_t>{11, 10, 9}));
}

TEST(ToolRing, TheWheelTurnsByNotchesAndStopsAtTheEndsWithoutWrap) {
  struct Case {
    int32_t standby, delta, pockets, expected;
  } cases[] = {
      {5, 120, 11, 6},  {5, -120, 11, 4}, {5, 60, 11, 6},   {5, -30, 11, 4},
      {5, 240, 11, 7},  {5, -360, 11, 2}, {5, 0, 11, 4},    // no delta counts as backward
      {10, 240, 11, 1},                                     // N - 1 + 2 is past N: 1, not 2
      {2, -240, 11, 11},                                    // 2 - 2 is below 1: N
      {11, 120, 11, 1}, {1, -120, 11, 11},
      {3, 250, 20, 5},                                      // 250 / 120 truncated: 2
      {3, -250, 20, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dlg_tool_ring_wheel(c.standby, c.delta, c.pockets), c.expected)
        << c.standby << " " << c.delta << " of " << c.pockets;
}

TEST(ToolRing, FirstTurnsToPocketOneTheShorterWay) {
  auto walk = [](int32_t s, int32_t pockets) {
    std::vector<int32_t> seen;
    for (int guard = 0; s > 1 && guard < 100; ++guard) seen.push_back(s = dlg_tool_ring_toward_first(s, pockets));
    return seen;
  };
  // From 10 of 20 down (20 - 10 >= 10); from 11 up through 20 to 1.
  EXPECT_EQ(walk(10, 20), (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(walk(11, 20), (std::vector<int32_t>{12, 13, 14, 15, 16, 17, 18, 19, 20, 1}));
  EXPECT_EQ(walk(2, 11), (std::vector<int32_t>{1}));
  EXPECT_EQ(walk(11, 11), (std::vector<int32_t>{1}));
  EXPECT_TRUE(walk(1, 11).empty());
}

TEST(ToolRing, AHeldFieldStepsAtThePressThenWaitsSixTicksThenStepsEvery50msTick) {
  ToolRingRepeat r;
  r.direction = -1;
  int32_t interval = TOOL_RING_FIRST_TICK_MS;
  std::vector<int32_t> steps, intervals;
  for (int k = 0; k < 10; ++k) {
    steps.push_back(dlg_tool_ring_repeat_tick(r, interval));
    intervals.push_back(interval);
  }
  // (The press itself made the first step.) Five 10 ms ticks and one that switches to 50 ms do
  // nothing; every later tick steps.
  EXPECT_EQ(steps, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, -1, -1, -1, -1}));
  EXPECT_EQ(intervals, (std::vector<int32_t>{10, 10, 10, 10, 10, 50, 50, 50, 50, 50}));
  // Held for a long time the counter stays within 1,000 and the steps go on.
  int32_t highest = 0;
  for (int k = 0; k < 5000; ++k) {
    EXPECT_EQ(dlg_tool_ring_repeat_tick(r, interval), -1);
    highest = std::max(highest, r.ticks);
    ASSERT_LE(r.ticks, 1000);
  }
  EXPECT_EQ(highest, 1000);
  r.ticks = 1000;
  dlg_tool_ring_repeat_tick(r, interval);
  EXPECT_EQ(r.ticks, 200);
}

TEST(ToolRing, LayoutPlacesTheRowsTheCentreCellAndTheRotationFields) {
  ToolRingLayout l;
  dlg_tool_ring_layout(660, 240, dlg_tool_ring_gap(240), l);
  const int32_t w = 660 / 11 + 1, m = 120, g = 20;
  EXPECT_EQ(l.gap, g);
  EXPECT_EQ(l.picture.right, 240 * 2 / 3 - 5);
  EXPECT_EQ(l.cells[0].left, 660 - w - 3);          // the far end of the rows at the right
  EXPECT_EQ(l.cells[4].left, 660 - w - 3 - 4 * w);  // next to the centre cell
  EXPECT_EQ(l.cells[4].bottom, m - g);
  EXPECT_EQ(l.cells[6].top, m + g);
  EXPECT_EQ(l.cells[6].left, l.cells[4].left);  // cell 6 lies below cell 4
  EXPECT_EQ(l.cells[10].left, l.cells[0].left);
  const int32_t h = l.cells[4].height();
  EXPECT_EQ(l.cells[5].right, l.cells[4].left - 2);
  EXPECT_EQ(l.cells[5].height(), h);
  EXPECT_EQ(l.cells[5].top, m - h / 2);
  EXPECT_EQ(l.back_field.left, l.cells[4].left + 4);
  EXPECT_EQ(l.forward_field.left, l.cells[3].left + 4);
  EXPECT_EQ(l.forward_field.top, l.cells[4].bottom + 3);
  EXPECT_EQ(l.forward_field.bottom, l.cells[6].top - 2);
}

TEST(ToolRing, ClicksLandOnTheirCellsColumnsAndFields) {
  ToolRingLayout l;
  dlg_tool_ring_layout(660, 240, dlg_tool_ring_gap(240), l);
  auto mid = [](const RingRect& r) { return std::pair<int32_t, int32_t>{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  struct Case {
    std::pair<int32_t, int32_t> at;
    int32_t kind, steps;
  } cases[] = {
      {mid(l.picture), RING_HIT_PICTURE, 0},
      {mid(l.cells[5]), RING_HIT_CENTRE, 0},
      {mid(l.cells[4]), RING_HIT_UPPER, 1},
      {mid(l.cells[0]), RING_HIT_UPPER, 5},
      {mid(l.cells[6]), RING_HIT_LOWER, 1},
      {mid(l.cells[10]), RING_HIT_LOWER, 5},
      {mid(l.cells[8]), RING_HIT_LOWER, 3},
      {mid(l.forward_field), RING_HIT_FORWARD, 0},
      {mid(l.back_field), RING_HIT_BACK, 0},
      {{l.cells[3].left, mid(l.cells[3]).second}, RING_HIT_NONE, 0},   // on the border between columns
      {{mid(l.cells[1]).first, 120}, RING_HIT_NONE, 0},                 // the band under cell 1 (a button)
      {{l.cells[5].left - 20, 5}, RING_HIT_NONE, 0},                    // left of the rows
  };
  for (const Case& c : cases) {
    const ToolRingHit hit = dlg_tool_ring_hit(l, c.at.first, c.at.second);
    EXPECT_EQ(hit.kind, c.kind) << c.at.first << "," << c.at.second;
    EXPECT_EQ(hit.steps, c.steps) << c.at.first << "," << c.at.second;
  }
}

TEST(ToolRing, EnlargedZoomIsTheMonitorRatioCappedAtTheRate) {
  struct Case {
    int32_t monitor, dialog;
    double rate, zoom;
    int32_t width;
  } cases[] = {
      {1800, 600, 2.0, 2.0, 1200},     // three times as wide, default rate: twice the dialog
      {900, 600, 2.0, 1.5, 900},       // under the rate: the monitor's width
      {1800, 600, 9999.0, 3.0, 1800},  // MAX
      {1000, 300, 2.5, 2.5, 750},
  };
  for (const Case& c : cases) {
    int32_t width = 0;
    EXPECT_DOUBLE_EQ(dlg_tool_display_zoom(c.monitor, c.dialog, c.rate, width), c.zoom) << c.monitor << "/" << c.dialog;
    EXPECT_EQ(width, c.width) << c.monitor << "/" << c.dialog;
  }
}

}  // namespace

}  // namespace tool_ring_test
