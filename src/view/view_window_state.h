// Size state of the view window and the hand-over when its GL context comes or goes: the capture
// size, row stride and frame size that frame capture reads, the size change that also sets the
// aspect and the axis triad geometry, and the raise of every display list after a new context.
//
// Threads: UI thread only. Allocates nothing.
#pragma once

#include <cstdint>

// View width and height in pixels (at least 1 each), set on every size change.
extern int32_t capture_size[2];
// Bytes of one captured RGB row: width x 3 rounded up to a multiple of 4.
extern int32_t capture_row_stride;
// capture_row_stride x height: bytes of one captured frame.
extern int32_t movie_frame_size;
// 1 after the view said once that it cannot draw (no context or no display-list ids).
extern int32_t view_cannot_draw_reported;

// A size change of the view: width and height clamped to at least 1, then the capture size, the
// stride, the frame size, the aspect, the projection scales and the axis triad geometry.
void view_window_resized(int32_t width, int32_t height);
// A new GL context (or one about to go): every list id of the old one is gone. Forgets the
// reservation, raises every rebuild flag and marks every block of every work changed, so that the
// first frame in the new context builds everything.
void view_context_lost();

// Restores the values above to their start-up state (part of view_reset_state).
void view_reset_window_state();
