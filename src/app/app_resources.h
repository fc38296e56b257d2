// Process-wide drawing resources of the shell: the mouse-mode cursors, the panel's pens and
// brushes. Created once at start-up after the definition files are read, deleted together at exit.
// UI thread only (Qt objects); a few small objects.
#pragma once

#include <QBrush>
#include <QCursor>
#include <QPen>
#include <cstdint>

#include "view/view_input_state.h"

// Cursor slots: the two system cursors and the program's own cursors by resource number.
enum CursorSlot {
  CURSOR_ARROW = 0, CURSOR_WAIT, CURSOR_PICK_248, CURSOR_249, CURSOR_241, CURSOR_246, CURSOR_240, CURSOR_ROTATE_247,
  CURSOR_ZOOM_243, CURSOR_PAN_245, CURSOR_BOX_257, CURSOR_SPIN_ROTATE_238, CURSOR_SPIN_258, CURSOR_BOX_ARMED_250,
  CURSOR_BOX_251, CURSOR_BOX_252, CURSOR_BOX_253, CURSOR_BOX_254, CURSOR_PICK_265, CURSOR_PICK_266, CURSOR_SLOT_COUNT
};

extern QCursor* cursor_handles[CURSOR_SLOT_COUNT];
// Null pen, light grey (191) pen, grey (127) solid and dotted pens.
extern QPen* panel_pens[4];
extern QBrush* panel_background_brush;
extern QBrush* panel_fill_brush;
// 1 while the view spins (the mode cursor then shows the spin cursor). (The view's mouse_mode is
// the view's own: view/view_input_state.h.)
extern int32_t spin_active;

// Loads the cursors, creates the pens and the background brush.
void app_load_cursors_and_pens();
// The RGBA colour tables of the display lists (view/colour_tables.h) from the applied colours:
// the machine parts with machine_alpha; the tool top, side and arbor with tool_alpha; the work
// colour, pens 1-15 and the paint colour with work_alpha, and the base shape with base_alpha. Called
// at start-up and again whenever an alpha or a colour changes in the display or colour dialogs.
void app_update_machine_colours();
void app_update_tool_colours();
void app_create_pen_sets();
// (Re)creates panel_fill_brush from the controller's panel colour.
void app_create_panel_fill_brush();
// Deletes every object above; safe to call twice.
void app_delete_gdi_objects();
// Sets the cursor of the whole application (nullptr: back to the widgets' own).
void app_set_cursor(const QCursor* cursor);
// The arrow, or the spin cursor while the view spins (238 in mouse mode 11, 258 otherwise).
void app_set_mode_cursor();
