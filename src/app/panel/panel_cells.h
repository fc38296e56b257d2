// The cell model of the information panel: every framed text cell with its rectangle, text, frame
// and colour, built group by group from the process state and the run values (panel_run) and
// marked dirty when its look changes. The widget paints the cells; tests and the click handling
// read them. No toolkit types; UI thread only; the texts are std::strings owned by the table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/panel_layout.h"
#include "app/panel/panel_run_values.h"
#include "workmodel/work_model.h"

// Frames of a cell: sunken (value cells, a pressed button), no border, raised (labels, buttons).
enum PanelFrame : int32_t { PANEL_FRAME_SUNKEN = 0, PANEL_FRAME_NONE = 256, PANEL_FRAME_RAISED = 512 };

// How a cell is drawn: a framed text cell; the column's fill; the controller name (centred plain
// text in its colour); a plain text over the cell (the picked line's number, right-aligned in its
// colour, and the picked block text, left-aligned), both vertically centred without a frame.
enum PanelCellKind : int32_t { PANEL_KIND_FRAMED = 0, PANEL_KIND_FILL = 1, PANEL_KIND_NAME = 2, PANEL_KIND_PLAIN = 3 };

enum PanelCellId : int32_t {
  PANEL_CELL_COLUMN = 0,
  PANEL_CELL_FILL,
  PANEL_CELL_NAME,
  PANEL_CELL_MODE_TITLE,
  PANEL_CELL_JOG_PLUS,                                          // 5 cells, one per axis row
  PANEL_CELL_JOG_MINUS = PANEL_CELL_JOG_PLUS + PANEL_AXIS_ROWS,  // 5 cells
  PANEL_CELL_AXIS_LABEL = PANEL_CELL_JOG_MINUS + PANEL_AXIS_ROWS,
  PANEL_CELL_AXIS_VALUE = PANEL_CELL_AXIS_LABEL + PANEL_AXIS_ROWS,
  PANEL_CELL_D_CODE = PANEL_CELL_AXIS_VALUE + PANEL_AXIS_ROWS,
  PANEL_CELL_H_CODE,
  PANEL_CELL_WORKPIECE,
  PANEL_CELL_GET,
  PANEL_CELL_PUT,
  PANEL_CELL_STOP_M01,
  PANEL_CELL_STOP_SINGLE,
  PANEL_CELL_STOP_DEFINE,
  PANEL_CELL_STOP_NONE,
  PANEL_CELL_RUN_STOP,  // STOP, or GO while a run holds
  PANEL_CELL_RUN_ESC,
  PANEL_CELL_MEASURE_LABEL,                                 // 13 rows
  PANEL_CELL_MEASURE_VALUE = PANEL_CELL_MEASURE_LABEL + 13,  // 13 rows (row 0 unused)
  PANEL_CELL_WORK_LABEL = PANEL_CELL_MEASURE_VALUE + 13,     // 7 rows
  PANEL_CELL_WORK_VALUE = PANEL_CELL_WORK_LABEL + 7,         // 7 rows
  PANEL_CELL_BLOCK_LABEL = PANEL_CELL_WORK_VALUE + 7,
  PANEL_CELL_BLOCK_TEXT,
  PANEL_CELL_PICKED_LABEL,  // state 6: the picked line's number over the label cell
  PANEL_CELL_PICKED_TEXT,   // state 6: the block text over the text cell
  PANEL_CELL_COUNT
};

struct PanelCell {
  PanelRect rect{0, 0, 0, 0};
  std::string text;  // text before a tab left-aligned, after one tab centred, after two right-aligned
  int32_t frame = PANEL_FRAME_RAISED;
  int32_t kind = PANEL_KIND_FRAMED;
  int32_t colour = -1;  // 0xRRGGBB of the text (or of the fill), -1 the default
  int32_t visible = 0;
};

extern PanelCell panel_cells[PANEL_CELL_COUNT];
// 1 for a cell whose look changed since the widget last painted it.
extern uint8_t panel_cell_dirty[PANEL_CELL_COUNT];
// 1 for a button held down by the mouse: its group builder draws it sunken (panel_clicks).
extern uint8_t panel_cell_pressed[PANEL_CELL_COUNT];

// The left edge of the block line's text cell (the right edge of its label), 220 unless a long
// sub-program name pushes it.
constexpr int32_t PANEL_BLOCK_EDGE = 220;
// Number of axis rows shown: machine_axis_count held to 1..5, and 3 at most on a machine
// without rotary axes.
int32_t panel_axis_row_count();

// Width in pixels of a text in the panel's font; the widget installs it (without it: 7 a byte).
using PanelTextWidth = int32_t (*)(const char* text);
extern PanelTextWidth panel_text_width;

// Places every cell for a client area of the given size: the layout rectangles, the rows below
// the axis block moved up by 15 pixels for each axis less than five, the column to the client's
// bottom and the block line to its right edge.
void panel_place_cells(int32_t client_width, int32_t client_height);

// The groups of cells. Each sets its cells from the current state and marks changed ones dirty.
void panel_build_all();  // the whole panel (nothing in silent mode)
void panel_build_mode_title();
void panel_build_axis_cells();
void panel_build_axis_positions();
void panel_build_buttons();
void panel_build_stop_mode();
void panel_build_point_labels();
void panel_build_point_row();
void panel_build_measurement_labels();
void panel_build_measurement();
void panel_build_extent_labels();
void panel_build_work_pitch();
void panel_build_work_extent();
void panel_build_block_line();

// Takes new run values at the UI's poll: the axis labels and values, the stop and run cells and,
// for a new block, the block line. Returns the number of cells that changed.
int32_t panel_apply_run_values(const struct PanelRunValues& values);

// The extent of a work in work coordinates: both ends of every non-empty dexel line through the
// placement and the work coordinate system. Without material: minimum 1e12, maximum -1e12.
void panel_get_work_extent(const WorkModel& work, double minimum[3], double maximum[3]);

// Index of the cell at a client point, or -1 (visible framed cells only; the column excluded).
int32_t panel_cell_at(int32_t x, int32_t y);
// Marks every cell dirty / clean.
void panel_mark_all_dirty();
void panel_clear_dirty();
