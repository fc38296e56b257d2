// The magazine ring of the tool display as numbers: the rectangles of the large picture, the eleven
// pocket cells and the two rotation fields; which pocket each cell shows; where a click lands; the
// single steps, the wheel and the walk to pocket 1; the auto-repeat of a held rotation field; the
// zoom of the enlarged layout. No toolkit: the dialog window applies these to its widgets.
//
// Rectangles are (left, top, right, bottom) in client pixels, right and bottom exclusive. Any thread;
// nothing here reads or writes process-wide state; allocates nothing.
#pragma once

#include <cstdint>

constexpr int32_t TOOL_RING_CELL_COUNT = 11;
constexpr int32_t TOOL_RING_CENTRE_CELL = 5;
// Pockets a ring has when the tool table named none above it.
constexpr int32_t TOOL_RING_DEFAULT_POCKETS = 11;

struct RingRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  // Strictly inside: the border itself is outside.
  bool strictly_contains(int32_t x, int32_t y) const { return x > left && x < right && y > top && y < bottom; }
  // Inside with the border.
  bool contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct ToolRingLayout {
  RingRect picture;                      // the large picture of the current tool
  RingRect cells[TOOL_RING_CELL_COUNT];  // 0..4 upper row (4 nearest the centre), 5 centre, 6..10 lower
  RingRect forward_field;                // ">>"
  RingRect back_field;                   // "<<", nearer the centre
  int32_t gap = 0;                       // half the band between the rows
};

// The gap between the rows and the middle line, measured once when the dialog is made.
int32_t dlg_tool_ring_gap(int32_t client_bottom);
// The rectangles for a client area of client_right x client_bottom pixels with the kept gap.
void dlg_tool_ring_layout(int32_t client_right, int32_t client_bottom, int32_t gap, ToolRingLayout& out);

// The pocket count of the ring: the tool table's highest magazine number, 11 when it gives none.
int32_t dlg_tool_ring_pockets(int32_t highest_magazine);
// The pocket cell `cell` (0..10) shows when `standby` is in the centre: standby + cell - 5, brought
// into 1..pockets.
int32_t dlg_tool_ring_pocket(int32_t standby, int32_t cell, int32_t pockets);
// One step of the ring: +1 forward (above pockets gives 1), -1 back (below 1 gives pockets).
int32_t dlg_tool_ring_step(int32_t standby, int32_t direction, int32_t pockets);
// The wheel: a delta of at most one notch turns one pocket (forward for a positive delta, back
// otherwise), a larger one delta / 120 pockets; past either end the ring stops at 1 or at pockets
// (no wrap for several steps).
int32_t dlg_tool_ring_wheel(int32_t standby, int32_t delta, int32_t pockets);
// The next pocket on the way to pocket 1 the shorter way: down while pockets - standby >= standby,
// else up with the wrap. 1 stays 1.
int32_t dlg_tool_ring_toward_first(int32_t standby, int32_t pockets);

// Where a left click lands.
enum ToolRingHitKind : int32_t {
  RING_HIT_NONE = 0,
  RING_HIT_PICTURE,   // the large picture: its picture mode cycles
  RING_HIT_CENTRE,    // the standby pocket: its tool becomes current
  RING_HIT_UPPER,     // a column of the upper row: steps back
  RING_HIT_LOWER,     // a column of the lower row: steps forward
  RING_HIT_FORWARD,   // ">>"
  RING_HIT_BACK       // "<<"
};
struct ToolRingHit {
  int32_t kind = RING_HIT_NONE;
  int32_t steps = 0;  // 1..5 for the rows: how many pockets the clicked one lies from the centre
};
ToolRingHit dlg_tool_ring_hit(const ToolRingLayout& layout, int32_t x, int32_t y);

// Auto-repeat of a held rotation field: a step at the press, then the ticks of the timer.
constexpr int32_t TOOL_RING_FIRST_TICK_MS = 10;
constexpr int32_t TOOL_RING_REPEAT_TICK_MS = 50;
struct ToolRingRepeat {
  int32_t direction = 0;  // 0 idle, +1 ">>", -1 "<<"
  int32_t ticks = 0;
};
// One timer tick. Returns the step to make (0 or the direction); interval_ms is set to the timer's new
// interval when it changes (10 ms ticks at first, 50 ms from the sixth tick on), else left alone. The
// counter never exceeds 1,000 (it goes back to 200).
int32_t dlg_tool_ring_repeat_tick(ToolRingRepeat& repeat, int32_t& interval_ms);

// The zoom of the enlarged layout for a dialog window dialog_width wide on a monitor monitor_width wide:
// the width ratio, at most rate (rate <= 0 means no cap); new_width the enlarged window width.
double dlg_tool_display_zoom(int32_t monitor_width, int32_t dialog_width, double rate, int32_t& new_width);
