// The program's own cursor images, drawn at start-up: rotate and spin arrows, the zoom lens, the
// box-zoom cursors (armed, and the four corners while the box is dragged) and the two pick
// cursors. The other slots use the system's shapes. UI thread, with a QGuiApplication running
// (without one every slot gets its standard shape). Allocates the cursor's pixmap.
#pragma once

#include <QCursor>
#include <cstdint>

// The cursor of a slot (CursorSlot of app_resources.h).
QCursor app_make_cursor(int32_t slot);
// 1 when the slot is drawn by the program rather than taken from the system's shapes.
int32_t app_cursor_is_drawn(int32_t slot);
