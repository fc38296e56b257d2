// The magazine ring of the tool display as numbers (see tool_ring.h).
#include "dialogs/tool_ring.h"

#include <cmath>

int32_t dlg_tool_ring_gap(int32_t client_bottom) { return client_bottom / 12; }

// Columns are counted from the right edge in steps of client_right / 11 + 1: for 660 the step is
// 61, cell 0 starts at 596 and cell 4 at 352.
void dlg_tool_ring_layout(int32_t client_right, int32_t client_bottom, int32_t gap, ToolRingLayout& out) {
  out.gap = gap;
  out.picture = RingRect{5, 5, client_bottom * 2 / 3 - 5, client_bottom - 5};
  const int32_t w = client_right / 11 + 1;
  const int32_t m = client_bottom / 2;
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t x = client_right - w - 3 - i * w;
    out.cells[i] = RingRect{x, 5, x + w - 2, m - gap};
    // Cell 10 lies below cell 0 and cell 6 below cell 4, so the cell numbers run round the ring
    // through the centre.
    out.cells[10 - i] = RingRect{x, m + gap, x + w - 2, client_bottom - 5};
  }
  const int32_t h = out.cells[4].height();
  RingRect& c = out.cells[TOOL_RING_CENTRE_CELL];
  c.left = out.cells[4].left - w;
  c.right = out.cells[4].left - 2;
  c.top = m - h / 2;
  c.bottom = c.top + h;
  out.forward_field = RingRect{out.cells[3].left + 4, out.cells[4].bottom + 3, out.cells[3].right - 4, out.cells[6].top - 2};
  out.back_field = RingRect{out.cells[4].left + 4, out.forward_field.top, out.cells[4].right - 4, out.forward_field.bottom};
}

int32_t dlg_tool_ring_pockets(int32_t highest_magazine) {
  return highest_magazine > 0 ? highest_magazine : TOOL_RING_DEFAULT_POCKETS;
}

int32_t dlg_tool_ring_pocket(int32_t standby, int32_t cell, int32_t pockets) {
  int32_t p = standby + cell - TOOL_RING_CENTRE_CELL;
  // Without this return a count of zero could keep the loops below from ever ending.
  if (pockets <= 0) return p;
  // A standby number outside 1..pockets (a table read since) still lands in the ring.
  while (p < 1) p += pockets;
  while (p > pockets) p -= pockets;
  return p;
}

int32_t dlg_tool_ring_step(int32_t standby, int32_t direction, int32_t pockets) {
  int32_t s = standby + (direction > 0 ? 1 : -1);
  if (s > pockets) s = 1;
  if (s < 1) s = pockets;
  return s;
}

int32_t dlg_tool_ring_wheel(int32_t standby, int32_t delta, int32_t pockets) {
  // Deltas of 240 and -360 give 2 and -3 pockets; a delta of 0 counts as one step back. The sum is
  // taken in 64 bits so that it cannot overflow.
  const int32_t step = (delta >= -120 && delta <= 120) ? (delta > 0 ? 1 : -1) : delta / 120;
  int64_t s = static_cast<int64_t>(standby) + step;
  if (s > pockets) s = 1;
  if (s < 1) s = pockets;
  return static_cast<int32_t>(s);
}

// With 11 pockets, 5 goes down to 4, 6 goes up to 7 and 11 wraps to 1.
int32_t dlg_tool_ring_toward_first(int32_t standby, int32_t pockets) {
  if (standby <= 1) return 1;
  if (pockets - standby >= standby) return standby - 1;
  return standby + 1 > pockets ? 1 : standby + 1;
}

ToolRingHit dlg_tool_ring_hit(const ToolRingLayout& l, int32_t x, int32_t y) {
  ToolRingHit hit;
  if (l.picture.strictly_contains(x, y)) {
    hit.kind = RING_HIT_PICTURE;
    return hit;
  }
  if (l.cells[TOOL_RING_CENTRE_CELL].strictly_contains(x, y)) {
    hit.kind = RING_HIT_CENTRE;
    return hit;
  }
  // The column of cell 4 is one step from the centre, that of cell 0 five.
  int32_t steps = 0;
  for (int32_t i = 0; i < 5; ++i)
    if (x > l.cells[i].left && x < l.cells[i].right) steps = 5 - i;
  // Both row tests return even when no column was met, so the rotation fields are reached only
  // from the band between the rows. A click above the upper cells still counts for its column.
  if (y < l.cells[0].bottom) {
    if (steps > 0) hit = ToolRingHit{RING_HIT_UPPER, steps};
    return hit;
  }
  if (y > l.cells[6].top) {
    if (steps > 0) hit = ToolRingHit{RING_HIT_LOWER, steps};
    return hit;
  }
  if (l.forward_field.strictly_contains(x, y)) hit.kind = RING_HIT_FORWARD;
  else if (l.back_field.strictly_contains(x, y)) hit.kind = RING_HIT_BACK;
  return hit;
}

int32_t dlg_tool_ring_repeat_tick(ToolRingRepeat& r, int32_t& interval_ms) {
  const int32_t t = r.ticks;
  int32_t step = 0;
  if (t == 5) interval_ms = TOOL_RING_REPEAT_TICK_MS;
  else if (t > 5) step = r.direction;
  // The first six ticks make no step; the seventh is the first to return the direction. Falling
  // back to 200 stays above 5, so a long hold neither pauses nor sets the interval again.
  r.ticks = t + 1 > 1000 ? 200 : t + 1;
  return step;
}

double dlg_tool_display_zoom(int32_t monitor_width, int32_t dialog_width, double rate, int32_t& new_width) {
  if (dialog_width <= 0 || monitor_width <= 0) {
    new_width = dialog_width;
    return 1.0;
  }
  double zoom = static_cast<double>(monitor_width) / dialog_width;
  new_width = monitor_width;
  if (rate > 0.0 && zoom > rate) {
    zoom = rate;
    // A dialog 800 wide on a monitor of 1920 with a rate of 2 has the ratio 2.4, which is capped
    // to 2 and gives a width of 1600.
    const double w = std::trunc(dialog_width * rate);
    new_width = w < 1e9 ? static_cast<int32_t>(w) : monitor_width;
  }
  return zoom;
}
