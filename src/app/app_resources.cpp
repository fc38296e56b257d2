// Cursors, pens and brushes of the shell (see app_resources.h).
#include "app/app_resources.h"
#include "app/app_cursor_shapes.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "view/colour_tables.h"
#include "view/view_input_state.h"

#include <QApplication>


// Holds the shell's cursors, pens and brushes as global pointers and derives the drawing colours
// from the applied colour settings. Loading needs the application object and the colours already
// read; it fills empty slots and replaces the background brush. The colour updates can be repeated
// on their own after a change. Deletion nulls each pointer, so a later load can create the objects
// again.
QCursor* cursor_handles[CURSOR_SLOT_COUNT] = {};
QPen* panel_pens[4] = {};
QBrush* panel_background_brush = nullptr;
QBrush* panel_fill_brush = nullptr;
int32_t spin_active = 0;

namespace {

// Red is in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
QColor colour_of(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// QColor becomes invalid when a component lies outside 0 to 255, so values from the controller
// definition are limited first.
int32_t clamp_byte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

void app_load_cursors_and_pens() {
  for (int32_t i = 0; i < CURSOR_SLOT_COUNT; ++i)
    if (cursor_handles[i] == nullptr) cursor_handles[i] = new QCursor(app_make_cursor(i));
  if (panel_pens[0] == nullptr) panel_pens[0] = new QPen(Qt::NoPen);
  if (panel_pens[1] == nullptr) panel_pens[1] = new QPen(QColor(191, 191, 191), 1, Qt::SolidLine);
  if (panel_pens[2] == nullptr) panel_pens[2] = new QPen(QColor(127, 127, 127), 1, Qt::SolidLine);
  if (panel_pens[3] == nullptr) panel_pens[3] = new QPen(QColor(127, 127, 127), 1, Qt::DotLine);
  // Replaced on each call so that a changed background colour takes effect. Users must read the
  // global pointer each time, since a kept copy would dangle.
  delete panel_background_brush;
  panel_background_brush = new QBrush(colour_of(applied_colours[COLOUR_BACKGROUND]));
  // The colour tables of the display lists: the paths and the background always opaque.
  view_colour_to_rgba(applied_colours[COLOUR_TOP_PATH], 1.0f, top_path_rgba);
  view_colour_to_rgba(applied_colours[COLOUR_TOP_PATH2], 1.0f, cut_path_rgba);
  view_colour_to_rgba(applied_colours[COLOUR_CONSTRUCTION], 1.0f, construction_rgba);
  app_update_tool_colours();
  app_update_machine_colours();
  app_create_pen_sets();
  view_colour_to_rgba(applied_colours[COLOUR_BACKGROUND], 1.0f, background_rgba);
}

void app_update_machine_colours() { view_convert_machine_colours(); }

void app_update_tool_colours() { view_convert_tool_colours(); }

void app_create_pen_sets() {
  view_convert_pen_sets();
  // The base shape has its own alpha and is converted here, apart from the pen sets.
  view_colour_to_rgba(applied_colours[COLOUR_BASE], base_alpha, base_shape_rgba);
}

void app_create_panel_fill_brush() {
  delete panel_fill_brush;
  panel_fill_brush = new QBrush(QColor(clamp_byte(controller_name_background[0]),
                                       clamp_byte(controller_name_background[1]),
                                       clamp_byte(controller_name_background[2])));
}

void app_delete_gdi_objects() {
  delete panel_fill_brush;
  panel_fill_brush = nullptr;
  delete panel_background_brush;
  panel_background_brush = nullptr;
  // The loop variable is a reference so that the array slot itself is nulled, not a copy.
  for (QPen*& p : panel_pens) {
    delete p;
    p = nullptr;
  }
  for (QCursor*& c : cursor_handles) {
    delete c;
    c = nullptr;
  }
}

// Qt keeps override cursors on a stack. Emptying it first leaves at most one entry, but also
// removes an override pushed by other code, so a wait cursor should have ended before this is
// called.
void app_set_cursor(const QCursor* cursor) {
  if (QApplication::instance() == nullptr) return;
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  if (cursor != nullptr) QApplication::setOverrideCursor(*cursor);
}

void app_set_mode_cursor() {
  if (spin_active == 0) {
    app_set_cursor(nullptr);
    return;
  }
  // If the cursors are already deleted, the slot is null and the widgets' own cursors return.
  app_set_cursor(cursor_handles[mouse_mode == 11 ? CURSOR_SPIN_ROTATE_238 : CURSOR_SPIN_258]);
}
