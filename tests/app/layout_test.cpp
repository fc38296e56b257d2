// Layout arithmetic of the main window: saved placements, status bar parts, docking places.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "app/app_layout.h"

namespace layout_test {

TEST(AppLayout, SavedPlacementOnOneScreen) {
  struct Row {
    int32_t monitors, x, y, w, h, rejected;
  } rows[] = {
      {1, 1900, 100, 800, 600, 1},   // x beyond a 1600-pixel-wide screen
      {1, 100, 100, 0, 600, 1},      // width 0
      {1, 100, 100, 800, -5, 1},     // negative height
      {1, -900, 100, 800, 600, 1},   // right edge left of the screen
      {1, 100, 100, 1700, 600, 1},   // wider than the screen
      {1, 100, 100, 800, 600, 0},
      {1, -100, -50, 800, 600, 0},   // partly off screen but reachable
      {2, 1900, 5000, 800, 600, 0},  // two monitors: never rejected
  };
  for (const Row& r : rows)
    EXPECT_EQ(app_saved_placement_rejected(r.monitors, 1600, 1200, r.x, r.y, r.w, r.h), r.rejected)
        << r.x << "," << r.y << " " << r.w << "x" << r.h;
}

TEST(AppLayout, StatusBarPartsSpreadOverTheRest) {
  int32_t edges[STATUS_BAR_PART_COUNT];
  app_status_bar_edges(100, 200, 1000, edges);
  // (1000 - 200) / 8 = 100 per part from the edge of part 1.
  const int32_t expected[STATUS_BAR_PART_COUNT] = {100, 200, 300, 400, 500, 600, 700, 800, 900, -1};
  for (int32_t k = 0; k < STATUS_BAR_PART_COUNT; ++k) EXPECT_EQ(edges[k], expected[k]) << k;
  app_status_bar_edges(100, 200, 1005, edges);  // 805 * 3 / 8 = 301.875 truncated
  EXPECT_EQ(edges[4], 200 + 301);
}

TEST(AppLayout, DockingOffsetsByVersionFamily) {
  struct Row {
    int32_t code, half, a, b;
  } rows[] = {
      {275, 8, 2, 7},    // 10 / 11 family
      {170, 3, 2, 7},
      {250, 8, -4, -12},  // 7: the default row
      {200, 8, -4, -12},  // not identified: the default row
      {260, 8, -5, -15},  // 8 family with a wide frame
      {165, 4, 0, 0},     // 8 family with a narrow frame
  };
  for (const Row& r : rows) {
    int32_t a = 99, b = 99;
    app_docked_offsets(r.code, r.half, a, b);
    EXPECT_EQ(a, r.a) << r.code;
    EXPECT_EQ(b, r.b) << r.code;
  }
}

TEST(AppLayout, ViewRightOfThePanelBelowTheBlockLine) {
  const AppRect r = app_view_rect(1000, 700, 20);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 15);
  EXPECT_EQ(r.right, 1000);
  EXPECT_EQ(r.bottom, 680);
  int32_t cx, cy, tx, ty;
  // Window 100..900 x 50..650 outer; frame half 4; status bar 20; bar 120x90; display 200x200.
  app_docked_positions(900, 650, 4, 20, 120, 90, 200, 200, 0, 0, cx, cy, tx, ty);
  EXPECT_EQ(cx, 900 - 120 - 4);
  EXPECT_EQ(cy, 650 - 90 - 4 - 20);
  EXPECT_EQ(tx, 900 - 200 - 120 - 4);
  EXPECT_EQ(ty, 650 - 200 - 4 - 20);
}

// The docked windows beside the main window, never over it: below, right, above or left, the first
// that lies on the screen; a window moved to make room below it when none does.
TEST(AppLayout, DockedWindowsStandBesideTheWindowOnTheScreen) {
  const AppRect screen{0, 0, 1600, 1000};
  struct Case {
    const char* what;
    AppRect window;
    int32_t cbw, cbh, tdw, tdh;
    int32_t place, cx, cy, tx, ty;
  } cases[] = {
      {"below, the bar in the corner, the display left of it", {0, 0, 1000, 700}, 250, 200, 700, 250, 1, 750, 700, 50, 700},
      {"no room below: right, stacked up", {0, 300, 1000, 1000}, 250, 200, 500, 250, 2, 1000, 800, 1000, 550},
      {"no room below or right: above", {600, 400, 1600, 1000}, 250, 200, 700, 250, 3, 1350, 200, 650, 150},
      {"only the left", {600, 100, 1600, 1000}, 250, 200, 500, 250, 4, 350, 800, 100, 550},
      {"the bar alone below", {100, 100, 1100, 800}, 250, 200, 0, 0, 1, 850, 800, 850, 800},
      {"the display alone below", {100, 100, 1100, 700}, 0, 0, 700, 250, 1, 1100, 700, 400, 700},
      {"a row wider than the window still fits below", {500, 0, 1300, 600}, 250, 200, 700, 250, 1, 1050, 600, 350, 600},
      {"a window narrower than the row at the screen's left: the row from the screen's edge",
       {0, 0, 640, 480}, 250, 200, 700, 250, 1, 700, 480, 0, 480},
      {"a window past the screen's right edge: the row ends at the screen's edge",
       {1200, 0, 1700, 480}, 250, 200, 700, 250, 1, 1350, 480, 650, 480},
      {"nowhere", {200, 150, 1400, 900}, 250, 200, 700, 250, 0, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    int32_t cx = -1, cy = -1, tx = -1, ty = -1;
    EXPECT_EQ(app_docked_beside(screen, c.window, c.cbw, c.cbh, c.tdw, c.tdh, cx, cy, tx, ty), c.place) << c.what;
    EXPECT_EQ(cx, c.cx) << c.what;
    EXPECT_EQ(cy, c.cy) << c.what;
    EXPECT_EQ(tx, c.tx) << c.what;
    EXPECT_EQ(ty, c.ty) << c.what;
  }
  // The window a new user gets, centred on the screen: moved up just as far as the row below needs.
  int32_t dx = 0, dy = 0;
  const AppRect centred{300, 150, 1300, 880};
  ASSERT_EQ(app_docked_room_move(screen, centred, 250, 200, 700, 250, dx, dy), 1);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 1000 - 250 - 880);
  int32_t cx, cy, tx, ty;
  EXPECT_EQ(app_docked_beside(screen, AppRect{300 + dx, 150 + dy, 1300 + dx, 880 + dy}, 250, 200, 700, 250, cx, cy, tx, ty), 1);
  // A row wider than the window near the left edge: moved right as well.
  ASSERT_EQ(app_docked_room_move(screen, AppRect{0, 150, 800, 880}, 250, 200, 700, 250, dx, dy), 1);
  EXPECT_EQ(dx, 150);
  // A screen too small for the window and the row: no move.
  EXPECT_EQ(app_docked_room_move(AppRect{0, 0, 1024, 768}, AppRect{0, 0, 1000, 700}, 250, 200, 700, 250, dx, dy), 0);
}

// With no room beside the window (the default window, centred on a 1600x1000 screen): the docked
// windows over the view, off the panel and off each other, a column where the row is too wide.
TEST(AppLayout, DockedWindowsOverTheViewLeaveThePanelAndEachOtherClear) {
  const AppRect screen{0, 0, 1600, 1000};
  // Client 301,177, 1000x700 high: the view right of the 140-pixel panel, below the block line.
  const AppRect view{301 + PANEL_COLUMN_WIDTH, 177 + PANEL_TOP_ROW_HEIGHT, 1301, 877};
  struct Case {
    const char* what;
    AppRect view;
    int32_t cbw, cbh, tdw, tdh;
    int32_t place, cx, cy, tx, ty;
  } cases[] = {
      {"a row in the view's corner", view, 250, 200, 500, 250, 1, 1051, 677, 551, 627},
      {"a row wider than the view: a column at its right", view, 250, 200, 700, 250, 2, 1051, 677, 601, 427},
      {"a view dragged down past the screen: what is shown of it", {441, 450, 1301, 1150}, 250, 200, 500, 250, 1, 1051,
       800, 551, 750},
      {"a view too small for either", {441, 192, 741, 500}, 250, 200, 700, 250, 0, -1, -1, -1, -1},
      {"a view off the screen", {1700, 192, 2500, 877}, 250, 200, 500, 250, 0, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    int32_t cx = -1, cy = -1, tx = -1, ty = -1;
    EXPECT_EQ(app_docked_over_view(screen, c.view, c.cbw, c.cbh, c.tdw, c.tdh, cx, cy, tx, ty), c.place) << c.what;
    EXPECT_EQ(cx, c.cx) << c.what;
    EXPECT_EQ(cy, c.cy) << c.what;
    EXPECT_EQ(tx, c.tx) << c.what;
    EXPECT_EQ(ty, c.ty) << c.what;
    if (c.place == 0) continue;
    // Off the panel (left of the view) and off each other.
    const AppRect bar{cx, cy, cx + c.cbw, cy + c.cbh}, display{tx, ty, tx + c.tdw, ty + c.tdh};
    EXPECT_GE(std::min(bar.left, display.left), c.view.left) << c.what;
    const bool apart = bar.left >= display.right || display.left >= bar.right || bar.top >= display.bottom ||
                       display.top >= bar.bottom;
    EXPECT_TRUE(apart) << c.what;
  }
}

TEST(AppLayout, StatusCellsWidenToTheirTextsWithinTheRoomOfTheLast) {
  constexpr int N = STATUS_BAR_PART_COUNT - 1;
  const int32_t split[N] = {100, 50, 80, 80, 80, 80, 80, 80, 80};
  struct Case {
    const char* what;
    int32_t need[N];
    int32_t spare;
    int32_t out[N];
    int32_t last_want = 0;  // what the last cell's text needs beyond its least width
  } cases[] = {
      {"texts that fit keep the split", {90, 40, 0, 0, 0, 70, 0, 0, 0}, 100, {100, 50, 80, 80, 80, 80, 80, 80, 80}},
      {"cells grow into the spare room", {90, 60, 0, 0, 0, 110, 0, 0, 0}, 100, {100, 60, 80, 80, 80, 110, 80, 80, 80}},
      {"past it they share it by growth", {90, 60, 80, 80, 80, 110, 80, 80, 80}, 20,
       {100, 55, 80, 80, 80, 95, 80, 80, 80}},
      // A narrower window: a text that would be cut (the offset) takes room from the empty cells
      // first, the farthest first, down to a sliver each before any text is cut.
      {"a cut text borrows from empty cells", {90, 60, 0, 0, 0, 110, 0, 0, 0}, 20,
       {100, 60, 80, 80, 80, 110, 80, 80, 60}},
      {"a long text takes the empty cells down to a sliver", {90, 60, 0, 0, 0, 400, 0, 0, 0}, 0,
       {100, 60, 80, 46, 6, 400, 6, 6, 6}},
      {"a cut text never takes from another text", {90, 60, 60, 80, 0, 200, 80, 80, 80}, 0,
       {100, 60, 60, 80, 6, 164, 80, 80, 80}},
      {"a message takes what is left, then borrows from the right",
       {300, 60, 0, 0, 0, 110, 0, 0, 0},
       100,
       {300, 60, 80, 80, 80, 110, 80, 14, 6}},
      {"never below half a split or a cell's own text",
       {900, 60, 70, 50, 50, 110, 50, 50, 50},
       60,
       {280, 60, 70, 50, 50, 110, 50, 50, 50}},
      // A macro's command in the last cell: the empty cells give way first, the nearest first; a
      // cell with a text keeps it whole.
      {"the last cell borrows from its neighbours", {90, 40, 0, 0, 0, 70, 0, 60, 0}, 0,
       {100, 50, 80, 80, 80, 80, 54, 80, 6}, 100},
      {"after the message has borrowed", {300, 40, 0, 0, 0, 70, 0, 0, 0}, 0, {300, 50, 80, 80, 72, 80, 6, 6, 6}, 30},
      // Only when the empty cells are down to a sliver do the cells with a text give way, down to
      // their texts or half their split.
      {"then the cells with a text, then the message", {90, 40, 0, 0, 0, 30, 0, 30, 0}, 0, {60, 40, 6, 6, 6, 40, 6, 40, 6}, 500},
      {"the other cells' texts come first", {90, 60, 0, 0, 0, 110, 0, 0, 0}, 100,
       {100, 60, 80, 80, 80, 110, 80, 80, 40}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t out[N];
    app_status_cell_widths(split, c.need, c.spare, c.last_want, out);
    for (int k = 0; k < N; ++k) EXPECT_EQ(out[k], c.out[k]) << "cell " << k;
  }
}

// Drawn from a seed: bars of any split, texts of any length and any room. No text is cut while an
// empty cell keeps more than a sliver, no cell with a text is made narrower than its text or half
// its split, and no cell grows past what its text needs unless it had that as its split.
TEST(AppLayout, EmptyStatusCellsLendTheirRoomBeforeAnyTextIsCut) {
  constexpr int N = STATUS_BAR_PART_COUNT - 1;
  std::mt19937 rng(600);
  for (int round = 0; round < 2000; ++round) {
    int32_t split[N], need[N], out[N];
    for (int k = 0; k < N; ++k) {
      split[k] = 10 + static_cast<int32_t>(rng() % 120);
      need[k] = rng() % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 260);
    }
    const int32_t spare = static_cast<int32_t>(rng() % 200) - 50;
    const int32_t last_want = rng() % 2 == 0 ? 0 : static_cast<int32_t>(rng() % 300);
    app_status_cell_widths(split, need, spare, last_want, out);
    for (int k = 0; k < N; ++k) {
      SCOPED_TRACE("round " + std::to_string(round) + ", cell " + std::to_string(k));
      // The message gives way to a macro's text in the last cell down to half its split.
      if (k == 0 && last_want > 0) {
        EXPECT_GE(out[k], split[k] / 2);
      } else if (need[k] > 0) {
        EXPECT_GE(out[k], std::min(std::max(need[k], split[k] / 2), split[k]));
      } else if (k >= 1) {
        EXPECT_GE(out[k], std::min<int32_t>(STATUS_EMPTY_CELL_LEAST, split[k] / 2));
      }
      EXPECT_LE(out[k], std::max(split[k], need[k]));
      if (out[k] >= need[k]) continue;
      for (int j = 1; j < N; ++j) {
        if (j != k && need[j] <= 0) {
          EXPECT_LE(out[j], std::min<int32_t>(STATUS_EMPTY_CELL_LEAST, split[j] / 2)) << "empty cell " << j;
        }
      }
    }
  }
}

}  // namespace layout_test
