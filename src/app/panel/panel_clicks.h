// Left and right clicks on the information panel: the cell under the mouse (the cell model's hit
// test) chooses the action: the block line opens the NC program in the editor, the controller name
// opens the controller file, the mode title, the axis cells, the point labels and values, the
// D/H/Workpiece buttons, GET and PUT, the stop modes, STOP/GO, ESC, the extent labels, Work and
// Pitch, and the jog cells. UI thread only; allocates nothing but posted commands.
#pragma once

#include <cstdint>

// What a left press did (for the caller and the tests).
enum PanelClick : int32_t {
  CLICK_NONE = 0,
  CLICK_BLOCK_LINE,
  CLICK_CONTROLLER_NAME,
  CLICK_MODE_TITLE,
  CLICK_OFFSET_BUTTON,  // D-Code, H-Code or Workpiece
  CLICK_COORDINATE_MODE,
  CLICK_POINT_LABELS,
  CLICK_POINT_LOCK,
  CLICK_GET,
  CLICK_PUT,
  CLICK_STOP_MODE,
  CLICK_STOP_GO,
  CLICK_ESC,
  CLICK_EXTENT_LABELS,
  CLICK_WORK,
  CLICK_PITCH,
  CLICK_JOG,
  CLICK_REFUSED,  // a button that is not available now (GET/PUT during a run)
};

// A left press at a point of the panel's client area. Returns the PanelClick that acted.
int32_t app_panel_left_down(int32_t x, int32_t y);
// The left button went up: a held jog ends.
void app_panel_left_up();
// Presses and raises a button cell (drawn sunken while pressed).
void app_panel_press_cell(int32_t id, int32_t pressed);
