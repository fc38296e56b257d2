// PNG image files: writes a captured view image (8-bit RGB, rows bottom-up in memory, each row
// padded to the row stride) as an 8-bit RGB PNG with the top row first. The file is written under
// a temporary name in the same folder and renamed into place, so a failed write leaves no partial
// file and never damages an existing one.
// Threads: any thread; the function keeps no state. Allocates one row of width x 3 bytes per call.
#pragma once

#include <cstdint>

enum ImageResult : int32_t {
  IMAGE_OK = 1,
  IMAGE_BAD_ARGUMENT = -1,  // no path or pixels, a side below 1, or a stride shorter than a row
  IMAGE_CANNOT_CREATE = -2, // the temporary file could not be created
  IMAGE_WRITE_FAILED = -3,  // libpng or the file system reported an error while writing
  IMAGE_RENAME_FAILED = -4, // the finished file could not be moved to its name
};

// Writes pixels (height rows of width RGB triples, the bottom row first, rows stride bytes apart)
// to path. Returns IMAGE_OK or one of the failures above; on failure no file is left behind.
int32_t image_write_png(const char* path, const uint8_t* pixels, int64_t stride, int32_t width, int32_t height);

// English text of a result code.
const char* image_result_message(int32_t result);
