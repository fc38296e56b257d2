// Frame capture: reads the view's picture back from whatever framebuffer the view draws into (the
// view window's framebuffer object with its context current, or a headless host's), bottom row
// first, three bytes a pixel (red-green-blue or blue-green-red), rows padded to 4 bytes. It serves
// the clipboard copy, the PNG images (a unique temporary file for the view key, a given path for the
// image command) and the movie frames, which it captures at the movie's fixed size, scaling the
// view when it has been resized since the movie opened.
// Threads: UI thread only (the thread that may make the view's context current).
// Allocates: the callers own their buffers; the movie capture keeps one scratch image of the view's
// size, grown when the view grows.
#pragma once

#include "view/gl_host.h"

#include <cstddef>
#include <cstdint>

struct GlHost;

// Pixel formats of a capture.
enum ViewCaptureFormat : int32_t { VIEW_CAPTURE_RGB = 1, VIEW_CAPTURE_BGR = 2 };

enum ViewCaptureResult : int32_t {
  VIEW_CAPTURE_OK = 1,
  VIEW_CAPTURE_NO_VIEW = -1,      // no capture target is installed or it could not be made current
  VIEW_CAPTURE_BAD_ARGUMENT = -2, // bad format or size, or a buffer shorter than the image
  VIEW_CAPTURE_GL_ERROR = -3,     // the read-back failed
  VIEW_CAPTURE_FILE_FAILED = -4,  // the image file could not be written
};

// The framebuffer a capture reads: begin makes the view's context current, binds its framebuffer
// for reading and gives its size in pixels (1 on success); end lets the context go. The view window
// installs its own; view_capture_use_host installs a headless host (nullptr removes it).
struct ViewCaptureTarget {
  int32_t (*begin)(void* owner, int32_t* width, int32_t* height) = nullptr;
  void (*end)(void* owner) = nullptr;
  void* owner = nullptr;
};
void view_capture_set_target(const ViewCaptureTarget& target);
void view_capture_use_host(GlHost* host);

// Hides (0) or shows (5) the floating windows that lie over the view; installed by the main window.
// The hook repaints the view after hiding only when it hid a window.
using ViewFloatingWindowsHook = void (*)(int32_t show);
extern ViewFloatingWindowsHook view_floating_windows_hook;
void view_show_floating_windows(int32_t show);

// Bytes of one captured row: 3 x width rounded up to a multiple of 4 (0 for a width below 1).
int64_t view_capture_row_stride(int32_t width);
// Bytes of one captured image (capture_row_stride x height).
int64_t view_capture_image_size(int32_t width, int32_t height);
// The size of the installed target (0 x 0 and VIEW_CAPTURE_NO_VIEW when none).
int32_t view_capture_size(int32_t* width, int32_t* height);

// Reads the framebuffer bound for reading in the current context (width x height from the origin)
// into buffer. The context must be current; no window is hidden.
int32_t view_read_current_framebuffer(int32_t format, int32_t width, int32_t height, uint8_t* buffer,
                                      int64_t buffer_size);
// Reads the whole view through the target into buffer; *width and *height receive the size.
int32_t view_read_pixels(int32_t format, uint8_t* buffer, int64_t buffer_size, int32_t* width, int32_t* height);
// Captures the view with the floating windows hidden around the read (unless keep_windows) at
// exactly width x height (nearest-pixel scaling when the view's size differs). The movie's capture.
int32_t view_capture_frame(int32_t format, uint8_t* buffer, int64_t stride, int32_t width, int32_t height,
                           int32_t keep_windows);
// Installs view_capture_frame as the movie's capture (blue-green-red) and the view size for its
// frame size.
void view_capture_install_movie_hook();

// Saves the view as a PNG at path (floating windows hidden around the read).
int32_t view_save_png(const char* path);
// Saves the view as "tmp.png" in the current folder, else as the first of "tmp1.png" .. "tmp9.png"
// that can be written, and writes that name into path_out. When all ten fail the result is
// negative, path_out is empty and nothing is shown.
int32_t view_save_temp_png(char* path_out, size_t size);
