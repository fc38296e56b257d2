// Layout arithmetic of the main window, free of any toolkit: the placement check of a saved
// window position, the status bar part edges, the view rectangle and the docked positions of the
// command bar and the tool display (beside the window's outer rectangle, or over its corner when the
// screen has no room beside it). Pure functions; any thread; no allocation.
#pragma once

#include <cstdint>

constexpr int32_t STATUS_BAR_PART_COUNT = 10;
// The information panel's column and the block line above the view (pixels).
constexpr int32_t PANEL_COLUMN_WIDTH = 140;
constexpr int32_t PANEL_TOP_ROW_HEIGHT = 15;

struct AppRect {
  int32_t left, top, right, bottom;
};

// 1 when a saved placement must be rejected on a single-monitor system with the given screen size;
// with several monitors nothing is rejected.
int32_t app_saved_placement_rejected(int32_t monitors, int32_t screen_width, int32_t screen_height, int32_t x,
                                     int32_t y, int32_t width, int32_t height);

// Docking corrections for a version code and a frame half width (see the docked positions).
void app_docked_offsets(int32_t os_code, int32_t frame_half_width, int32_t& shift, int32_t& tool_display_shift);

// Status bar part edges for a client width: parts 0 and 1 as given, parts 2-8 spread evenly over the
// rest, part 9 to the right edge (-1).
void app_status_bar_edges(int32_t edge0, int32_t edge1, int32_t client_width, int32_t edges[STATUS_BAR_PART_COUNT]);

// Widths of the fixed status cells 0-8 (the last cell takes the rest of the bar): each cell its
// split width, or the width its text needs when that is more. What the cells grow is taken from
// spare, the room the last cell has beyond its least width; past that, cell 0 (the messages) gives
// way down to its split width and the other cells share what is left in proportion to their
// growth. A text that would still be cut (the message, then any other cell's, left to right, then
// the last cell's when it needs last_want beyond its least width) borrows first from the empty
// cells, down to STATUS_EMPTY_CELL_LEAST each, before any text is cut; only then from the cells
// with a text, down to half their split or their own text. The message and the other cells take
// from the farthest cell first, the last cell from the nearest, and at the end, still short, from
// the message down to half its split. split, need and out hold STATUS_BAR_PART_COUNT - 1 values.
enum { STATUS_EMPTY_CELL_LEAST = 6 };
void app_status_cell_widths(const int32_t* split, const int32_t* need, int32_t spare, int32_t last_want,
                            int32_t* out);

// The view's rectangle in a client area of the given size, with the status bar's height below it.
AppRect app_view_rect(int32_t client_width, int32_t client_height, int32_t status_bar_height);

// Top-left corners of the docked command bar and tool display for a main window whose outer
// rectangle ends at right/bottom.
void app_docked_positions(int32_t right, int32_t bottom, int32_t frame_half_width, int32_t status_bar_height,
                          int32_t command_bar_width, int32_t command_bar_height, int32_t tool_display_width,
                          int32_t tool_display_height, int32_t shift, int32_t tool_display_shift,
                          int32_t& command_bar_x, int32_t& command_bar_y, int32_t& tool_display_x,
                          int32_t& tool_display_y);

// Where the docked command bar and tool display stand beside the main window, hiding nothing of
// it: rectangles are outer (frame) rectangles, right and bottom exclusive; a size of 0 is a window
// that is not shown. The places are tried in this order, the first that lies on the screen wins:
// 1 below the window's bottom edge, the command bar in its lower-right corner and the tool display
// left of the bar; 2 right of the window, the bar's bottom at the window's bottom and the tool
// display above the bar; 3 above the window's top edge, right-aligned as below; 4 left of the
// window, stacked as on the right. A row or column longer than the window's edge leaves the
// corner and slides along the edge as far as the screen needs. Returns the place taken, or 0 when
// none fits (the outputs are then unchanged).
int32_t app_docked_beside(const AppRect& screen, const AppRect& window, int32_t command_bar_width,
                          int32_t command_bar_height, int32_t tool_display_width, int32_t tool_display_height,
                          int32_t& command_bar_x, int32_t& command_bar_y, int32_t& tool_display_x,
                          int32_t& tool_display_y);

// When no place beside the window fits: the docked windows over the view (its rectangle on the
// screen: right of the panel, above the status bar), never over the panel nor over each other where
// the view leaves room. 1: a row in the view's lower-right corner (the bar in the corner, the tool
// display left of it); 2: a column at the view's right edge (the tool display above the bar), when
// the row is wider than the view. Both stay within the screen's rectangle as far as it allows.
// Returns 0 when neither fits the view (the outputs are then unchanged).
int32_t app_docked_over_view(const AppRect& screen, const AppRect& view, int32_t command_bar_width,
                             int32_t command_bar_height, int32_t tool_display_width, int32_t tool_display_height,
                             int32_t& command_bar_x, int32_t& command_bar_y, int32_t& tool_display_x,
                             int32_t& tool_display_y);

// When no place beside the window fits: the move (dx, dy) of the window that lets the docked windows
// stand below it on the screen, the window itself staying on the screen. 1 with the move, 0 when no
// move does it (the screen is too small for the window and the docked windows together).
int32_t app_docked_room_move(const AppRect& screen, const AppRect& window, int32_t command_bar_width,
                             int32_t command_bar_height, int32_t tool_display_width, int32_t tool_display_height,
                             int32_t& dx, int32_t& dy);
