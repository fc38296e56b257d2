// Layout of the information panel and the status bar that the settings reader fixes at start-up,
// and the hook that rebuilds the panel's per-axis labels after a machine file read. The windowed
// application reads the layout and installs the painter. Written by the UI thread at start-up;
// allocates nothing. Reset by plat_reset.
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
extern PanelRect panel_layout_rects[PANEL_LAYOUT_RECT_COUNT];
// Right edges of the ten status-bar parts (the main window sets parts 2 to 9).
extern int32_t status_bar_parts[10];

// Rebuilds the panel's per-axis labels. The windowed application installs the painter (the
// information panel's label builder); without it the call does nothing.
using PanelAxisLabelsPainter = void (*)();
extern PanelAxisLabelsPainter panel_axis_labels_painter;
void panel_init_axis_labels();
