// Layout arithmetic of the main window (see app_layout.h).
#include "app/app_layout.h"
#include "app/main_window.h"

#include <algorithm>

int32_t app_saved_placement_rejected(int32_t monitors, int32_t screen_width, int32_t screen_height, int32_t x,
                                     int32_t y, int32_t width, int32_t height) {
  if (monitors != 1) return 0;
  const int64_t right = static_cast<int64_t>(x) + width, bottom = static_cast<int64_t>(y) + height;
  if (screen_width < x || screen_height < y || screen_width < width || screen_height < height) return 1;
  if (width <= 0 || height <= 0 || right <= 0 || bottom <= 0) return 1;
  return 0;
}

void app_docked_offsets(int32_t os_code, int32_t frame_half_width, int32_t& shift, int32_t& tool_display_shift) {
  const int32_t base = os_code % 100;
  if (base >= 60 && base <= 69) {
    if (frame_half_width > 4) {
      shift = 3 - frame_half_width;
      tool_display_shift = 9 - 3 * frame_half_width;
    } else {
      shift = tool_display_shift = 0;
    }
  } else if (base >= 70 && base <= 99) {
    shift = 2;
    tool_display_shift = 7;
  } else {
    shift = 4 - frame_half_width;
    tool_display_shift = 12 - 3 * frame_half_width;
  }
}

void app_status_bar_edges(int32_t edge0, int32_t edge1, int32_t client_width, int32_t edges[STATUS_BAR_PART_COUNT]) {
  edges[0] = edge0;
  edges[1] = edge1;
  const int64_t span = static_cast<int64_t>(client_width) - edge1;
  for (int32_t k = 2; k <= 8; ++k) edges[k] = edge1 + static_cast<int32_t>(span * (k - 1) / 8);
  edges[9] = -1;
}

void app_status_cell_widths(const int32_t* split, const int32_t* need, int32_t spare, int32_t last_want, int32_t* out) {
  constexpr int32_t n = STATUS_BAR_PART_COUNT - 1;
  int64_t growth = 0;  // of cells 1-8
  for (int32_t k = 1; k < n; ++k) growth += need[k] > split[k] ? need[k] - split[k] : 0;
  const int64_t room = spare > 0 ? spare : 0;
  for (int32_t k = 1; k < n; ++k) {
    const int64_t grow = need[k] > split[k] ? need[k] - split[k] : 0;
    out[k] = static_cast<int32_t>(split[k] + (growth <= room ? grow : grow * room / growth));
  }
  int64_t left = growth <= room ? room - growth : 0;
  const int64_t grow0 = need[0] > split[0] ? need[0] - split[0] : 0;
  out[0] = static_cast<int32_t>(split[0] + (grow0 < left ? grow0 : left));
  left -= grow0 < left ? grow0 : left;
  // A cell gives way to a longer text beside it: an empty cell down to a sliver that still shows
  // its frame, in a first round, before any cell with a text gives anything; then a cell with a
  // text down to half its split, or its own text.
  int32_t round = 0;
  const auto lend = [&](int32_t k, int64_t wanted) -> int32_t {
    const bool empty = need[k] <= 0;
    if (round == 0 && !empty) return 0;
    const int32_t half = split[k] / 2;
    const int32_t floor = empty ? (round == 0 ? std::min<int32_t>(STATUS_EMPTY_CELL_LEAST, half) : half)
                                : (need[k] > half ? need[k] : half);
    if (out[k] <= floor || wanted <= 0) return 0;
    const int32_t take = static_cast<int32_t>(std::min<int64_t>(out[k] - floor, wanted));
    out[k] -= take;
    return take;
  };
  int64_t short_of = 0;
  for (round = 0; round < 2; ++round) {
    // A message still too long borrows from the cells on its right, the farthest first.
    for (int32_t k = n - 1; k >= 1 && out[0] < need[0]; --k) out[0] += lend(k, need[0] - out[0]);
    // So does any other cell whose text would be cut (the offset, the mode), left to right.
    for (int32_t k = 1; k < n; ++k)
      for (int32_t j = n - 1; j >= 1 && out[k] < need[k]; --j)
        if (j != k) out[k] += lend(j, need[k] - out[k]);
    // The last cell takes what is left; when its text (a macro's command) needs more, it borrows
    // in the same way, the nearest first.
    if (round == 0) short_of = last_want > left ? last_want - left : 0;
    for (int32_t k = n - 1; k >= 1 && short_of > 0; --k) short_of -= lend(k, short_of);
  }
  // Still short, the last cell takes the message's room down to half its split: the message is
  // whole in its tooltip, a macro's state ("Complete Macro") nowhere else.
  const int32_t half0 = split[0] / 2;
  if (short_of > 0 && out[0] > half0) out[0] -= static_cast<int32_t>(std::min<int64_t>(out[0] - half0, short_of));
}

AppRect app_view_rect(int32_t client_width, int32_t client_height, int32_t status_bar_height) {
  AppRect r{PANEL_COLUMN_WIDTH, PANEL_TOP_ROW_HEIGHT, client_width, client_height - status_bar_height};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void app_docked_positions(int32_t right, int32_t bottom, int32_t frame_half_width, int32_t status_bar_height,
                          int32_t command_bar_width, int32_t command_bar_height, int32_t tool_display_width,
                          int32_t tool_display_height, int32_t shift, int32_t tool_display_shift,
                          int32_t& command_bar_x, int32_t& command_bar_y, int32_t& tool_display_x,
                          int32_t& tool_display_y) {
  command_bar_x = right - command_bar_width - frame_half_width + shift;
  command_bar_y = bottom - command_bar_height - frame_half_width - status_bar_height + shift;
  tool_display_x = right - tool_display_width - command_bar_width - frame_half_width + tool_display_shift;
  tool_display_y = bottom - tool_display_height - frame_half_width - status_bar_height + shift;
}

int32_t app_docked_beside(const AppRect& screen, const AppRect& window, int32_t command_bar_width,
                          int32_t command_bar_height, int32_t tool_display_width, int32_t tool_display_height,
                          int32_t& command_bar_x, int32_t& command_bar_y, int32_t& tool_display_x,
                          int32_t& tool_display_y) {
  const int64_t row = int64_t{command_bar_width} + tool_display_width;
  const int64_t column = int64_t{command_bar_height} + tool_display_height;
  const int32_t tallest = std::max(command_bar_height, tool_display_height);
  const int32_t widest = std::max(command_bar_width, tool_display_width);
  auto take = [&](int64_t cx, int64_t cy, int64_t tx, int64_t ty) {
    command_bar_x = static_cast<int32_t>(cx);
    command_bar_y = static_cast<int32_t>(cy);
    tool_display_x = static_cast<int32_t>(tx);
    tool_display_y = static_cast<int32_t>(ty);
  };
  // The row's left end: right-aligned with the window's corner, slid along the edge as far as the
  // screen needs (a row wider than a small window still stands below it, from the screen's edge).
  int64_t row_left = int64_t{window.right} - row;
  if (row_left + row > screen.right) row_left = int64_t{screen.right} - row;
  if (row_left < screen.left) row_left = screen.left;
  // The column's top, likewise: its bottom at the window's bottom unless the screen's top is in the way.
  int64_t column_top = int64_t{window.bottom} - column;
  if (column_top + column > screen.bottom) column_top = int64_t{screen.bottom} - column;
  if (column_top < screen.top) column_top = screen.top;
  const bool row_fits = row <= int64_t{screen.right} - screen.left && window.right >= screen.left &&
                        window.left <= screen.right;
  const bool column_fits = column <= int64_t{screen.bottom} - screen.top && window.bottom >= screen.top &&
                           window.top <= screen.bottom;
  const int64_t bar_x = row_left + tool_display_width, bar_bottom = column_top + column;
  // 1: below, right-aligned.
  if (row_fits && int64_t{window.bottom} + tallest <= screen.bottom && window.bottom >= screen.top) {
    take(bar_x, window.bottom, row_left, window.bottom);
    return 1;
  }
  // 2: right, stacked upwards from the window's bottom.
  if (column_fits && int64_t{window.right} + widest <= screen.right && window.right >= screen.left) {
    take(window.right, bar_bottom - command_bar_height, window.right, column_top);
    return 2;
  }
  // 3: above, right-aligned.
  if (row_fits && int64_t{window.top} - tallest >= screen.top && window.top <= screen.bottom) {
    take(bar_x, window.top - command_bar_height, row_left, window.top - tool_display_height);
    return 3;
  }
  // 4: left, stacked upwards from the window's bottom.
  if (column_fits && int64_t{window.left} - widest >= screen.left && window.left <= screen.right) {
    take(window.left - command_bar_width, bar_bottom - command_bar_height, window.left - tool_display_width, column_top);
    return 4;
  }
  return 0;
}

int32_t app_docked_over_view(const AppRect& screen, const AppRect& view, int32_t command_bar_width,
                             int32_t command_bar_height, int32_t tool_display_width, int32_t tool_display_height,
                             int32_t& command_bar_x, int32_t& command_bar_y, int32_t& tool_display_x,
                             int32_t& tool_display_y) {
  // The visible part of the view: a view running past the screen's edge offers only what is shown.
  const int64_t left = std::max(view.left, screen.left), top = std::max(view.top, screen.top);
  const int64_t right = std::min(view.right, screen.right), bottom = std::min(view.bottom, screen.bottom);
  const int64_t width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return 0;
  const int64_t row = int64_t{command_bar_width} + tool_display_width;
  const int64_t column = int64_t{command_bar_height} + tool_display_height;
  const int64_t tallest = std::max(command_bar_height, tool_display_height);
  const int64_t widest = std::max(command_bar_width, tool_display_width);
  const int64_t bar_x = right - command_bar_width, bar_y = bottom - command_bar_height;
  if (row <= width && tallest <= height) {
    command_bar_x = static_cast<int32_t>(bar_x);
    command_bar_y = static_cast<int32_t>(bar_y);
    tool_display_x = static_cast<int32_t>(bar_x - tool_display_width);
    tool_display_y = static_cast<int32_t>(bottom - tool_display_height);
    return 1;
  }
  if (column <= height && widest <= width) {
    command_bar_x = static_cast<int32_t>(bar_x);
    command_bar_y = static_cast<int32_t>(bar_y);
    tool_display_x = static_cast<int32_t>(right - tool_display_width);
    tool_display_y = static_cast<int32_t>(bar_y - tool_display_height);
    return 2;
  }
  return 0;
}

int32_t app_docked_room_move(const AppRect& screen, const AppRect& window, int32_t command_bar_width,
                             int32_t command_bar_height, int32_t tool_display_width, int32_t tool_display_height,
                             int32_t& dx, int32_t& dy) {
  const int64_t width = int64_t{window.right} - window.left, height = int64_t{window.bottom} - window.top;
  const int64_t row = int64_t{command_bar_width} + tool_display_width;
  const int64_t tallest = std::max(command_bar_height, tool_display_height);
  if (height + tallest > int64_t{screen.bottom} - screen.top || std::max(width, row) > int64_t{screen.right} - screen.left)
    return 0;
  // The smallest move that brings the window and the row below it onto the screen.
  int64_t x = window.left, y = window.top;
  if (y + height + tallest > screen.bottom) y = screen.bottom - tallest - height;
  if (y < screen.top) y = screen.top;
  if (x + width > screen.right) x = screen.right - width;
  if (x + width - row < screen.left) x = screen.left + row - width;
  if (x < screen.left) x = screen.left;
  dx = static_cast<int32_t>(x - window.left);
  dy = static_cast<int32_t>(y - window.top);
  return 1;
}
