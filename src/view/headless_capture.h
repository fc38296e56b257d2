// The view's picture without a window: a frame of the current work drawn into a headless GL host
// (gl_host.h) of the size the view would have, then written as a PNG. Unattended runs that have no
// display use it for the image command; where the view window exists, its own framebuffer is
// read instead (frame_capture.h).
//
// Threads: UI thread only (the thread that owns the view's state). Allocates the host for the call
// (context, framebuffer) and, when the current work has none yet, its display-list id table, which
// is freed again afterwards.
#pragma once

#include <cstdint>

// Renders one frame at width x height and saves it at path. The display lists are built in the
// host's context and forgotten with it, so the next frame in any context builds them again.
// VIEW_CAPTURE_OK, VIEW_CAPTURE_NO_VIEW when no headless GL is available,
// VIEW_CAPTURE_BAD_ARGUMENT for a size below 1, VIEW_CAPTURE_FILE_FAILED when the PNG could not be
// written.
int32_t view_save_png_headless(const char* path, int32_t width, int32_t height);
