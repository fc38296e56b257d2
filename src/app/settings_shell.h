// Shell values that the settings reader fixes at start-up: the information panel's layout
// rectangles and the right edges of the first two status-bar parts.
#pragma once

#include <cstdint>

// Rectangle (left, top, right, bottom) in pixels; an edge set elsewhere is -1.
struct PanelRect {
  int32_t left, top, right, bottom;
};

// Layout of the information panel: 4 title rectangles, 2 header rows, 4 cells per axis row
// (5 axes), 2 + 3 + 3 + 3 cells of the four value rows, 2 cells per row of the 13-row block and 2
// per row of the 7-row block.
constexpr int32_t PANEL_AXIS_ROWS = 5;
constexpr int32_t PANEL_LAYOUT_RECT_COUNT = 4 + 2 + 4 * PANEL_AXIS_ROWS + 2 + 3 + 3 + 3 + 2 * 13 + 2 * 7;
inline PanelRect panel_layout_rects[PANEL_LAYOUT_RECT_COUNT] = {};
// Right edges of the ten status-bar parts (the main window sets parts 2 to 9).
inline int32_t status_bar_parts[10] = {};
