// The pictures of the tool display: the large picture of the current tool with its parameter fields,
// the eleven pocket cells of the magazine ring and the arcs that join the rows to the centre cell.
// Each pocket is drawn from profile values worked out into local storage from its own records; the
// current tool of the simulation is never switched, so the worker may go on cutting with it.
//
// UI thread only, and only while the worker does not write the tool numbers or the tool records:
// before a run, after it, or while the worker waits at its redraw handshake. Allocates nothing
// once the cached pens and texts exist (the caption string aside).
#pragma once

#include <QFont>
#include <QPainter>

#include <cstdint>
#include <string>

#include "dialogs/tool_ring.h"

// What is painted: the picture with its fields, the ring and the arcs (1 and 3), or only the ring
// and the arcs (2). 0 asks the window for a full repaint (request 3 and the rotation fields).
enum ToolDisplayPaintRequest : int32_t {
  TOOL_PAINT_FULL = 0,
  TOOL_PAINT_PICTURE = 1,
  TOOL_PAINT_RING = 2,
  TOOL_PAINT_PICTURE_AND_RING = 3
};

// The magazine state one paint shows, read at once from the tool table's state.
struct ToolDisplayState {
  int32_t current = 0;       // the tool in the spindle
  int32_t standby = 1;       // the pocket in the centre cell
  int32_t pockets = TOOL_RING_DEFAULT_POCKETS;
  int32_t from_comment = 0;  // the current tool was defined by an NC comment
};
ToolDisplayState dlg_read_tool_display_state();

// Draws a request into painter (the dialog's client area). labels are the 25 parameter labels;
// caption receives the tool display's caption whenever the picture is drawn. Nothing in silent mode.
void dlg_paint_tool_display(QPainter& painter, const ToolRingLayout& layout, int32_t request, const ToolDisplayState& state,
                            const QFont& font, const std::string* labels, std::string* caption);

// Draws a rotation field (">>" or "<<") raised, or sunken while it is held.
void dlg_paint_rotate_field(QPainter& painter, const RingRect& field, const char* text, bool sunken, const QFont& font);

// The parameter labels when the application gave none (the defaults of the caption file).
const std::string* dlg_default_tool_parameter_labels();
