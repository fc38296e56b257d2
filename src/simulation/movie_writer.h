// The movie of a run: an AVI file (Video 1 frames in RGB555, or uncompressed BGR24 frames when the
// encoder is missing) with one key frame per fired trigger. The frame size is fixed when the movie
// opens; sides that are not multiples of 4 are padded by repeating the last column and row. The file
// is written under a temporary name in the target folder and renamed into place when it closes.
// Frames come from movie_capture_hook (installed by the view), bottom row first, blue-green-red.
// Threads: UI thread only (open at run start, frames after a redraw, at a hold and at the end of the
// run while the worker waits, close at the end of the run). Allocates the encoder, one frame
// buffer and one converted frame at open; nothing per frame.
#pragma once

#include <cstddef>
#include <cstdint>

enum MovieResult : int32_t {
  MOVIE_OK = 1,
  MOVIE_NOT_OPEN = -1,       // no movie is open (frames and close then do nothing)
  MOVIE_BAD_SIZE = -2,       // a side below 1 or above 8192
  MOVIE_CANNOT_CREATE = -3,  // the temporary file or the encoder could not be set up
  MOVIE_WRITE_FAILED = -4,   // the encoder or the file failed on a frame or at the end
  MOVIE_RENAME_FAILED = -5,  // the finished movie could not be moved to its name
  MOVIE_NO_CAPTURE = -6,     // no capture is installed or it failed
  MOVIE_ALREADY_OPEN = -7,
};

// Fills buffer (height rows of stride bytes, bottom row first, blue-green-red) with the view at
// exactly width x height pixels, hiding the floating windows unless keep_windows. 1 on success.
using MovieCaptureHook = int32_t (*)(uint8_t* buffer, int64_t stride, int32_t width, int32_t height,
                                     int32_t keep_windows);
extern MovieCaptureHook movie_capture_hook;
// The view's size in pixels now (1 on success); installed by the view with the capture.
using MovieViewSizeHook = int32_t (*)(int32_t* width, int32_t* height);
extern MovieViewSizeHook movie_view_size_hook;

// Opens the movie at run start (UI thread): the path from the movie folder (else the NC folder) and
// avi_default_file_name, the rate 5 when the one-block or every-update trigger is on, else 1. Does
// nothing unless movie_recording is above 0 and silent_mode is off. The size is the view's size
// now; every frame of the run is captured at it.
int32_t avi_open(int32_t width, int32_t height);
// avi_open at the view's size (run start); MOVIE_NO_CAPTURE when no view is installed.
int32_t avi_open_for_run();
// Opens a movie at path with the given frame size and rate (frames per second).
int32_t avi_open_file(const char* path, int32_t width, int32_t height, int32_t rate);
// Adds a frame when a trigger fires (see the triggers in movie_state.h); 1 when a frame was
// written, 0 when none was due, negative on failure or when no movie is open.
int32_t avi_write_frame();
// Adds one frame from buffer (bottom row first, blue-green-red, rows stride bytes apart, the size
// the movie was opened with) without looking at the triggers.
int32_t avi_add_frame(const uint8_t* buffer, int64_t stride);
// Ends the movie and renames it into place; MOVIE_NOT_OPEN when none is open.
int32_t avi_close();
// Writes the movie's file name into buffer: with automatic and an NC file, the NC file's title
// with everything after its first '.' replaced by "AVI" ("." and "AVI" appended when it has none);
// otherwise "ZORVEK.AVI". Returns 1, or -1 when the buffer is too small (then it holds "").
int32_t avi_default_file_name(char* buffer, size_t size, int32_t automatic);

// State of the open movie, for tests and the status bar.
int32_t avi_is_open();
int32_t avi_frame_count();
int32_t avi_frame_width();   // padded to a multiple of 4
int32_t avi_frame_height();  // padded to a multiple of 4
const char* avi_codec_name(); // "msvideo1" or "rawvideo"; "" when closed
const char* avi_file_path();  // final path of the open movie; "" when closed
// Closes an open movie (kept, renamed) and clears the trigger memory; part of sim_reset_state.
void avi_reset();
