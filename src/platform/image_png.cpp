// PNG image files (see image_png.h).
#include "platform/image_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void png_error_to_longjmp(png_structp png, png_const_charp message)
{
  std::fprintf(stderr, "PNG: %s\n", message ? message : "error");
  png_longjmp(png, 1);
}

void png_warning_ignored(png_structp, png_const_charp) {}

// Writes the image to an open stream; 1 on success, 0 when libpng or the stream failed. Kept apart
// so that no C++ object with a destructor lives across the setjmp.
int write_stream(FILE* file, const uint8_t* pixels, int64_t stride, int32_t width, int32_t height,
                 uint8_t* row)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_to_longjmp,
                                            png_warning_ignored);
  if (png == nullptr) return 0;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Screen images compress well enough at a fast level; the default level costs several times more.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  for (int32_t r = 0; r < height; ++r) {
    std::memcpy(row, pixels + static_cast<int64_t>(height - 1 - r) * stride, row_bytes);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return 1;
}

}  // namespace

int32_t image_write_png(const char* path, const uint8_t* pixels, int64_t stride, int32_t width, int32_t height)
{
  if (path == nullptr || path[0] == 0 || pixels == nullptr || width < 1 || height < 1 ||
      width > 1000000 || height > 1000000 || stride < static_cast<int64_t>(width) * 3)
    return IMAGE_BAD_ARGUMENT;
  std::string temp = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return IMAGE_CANNOT_CREATE;
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    std::remove(temp.c_str());
    return IMAGE_CANNOT_CREATE;
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  int ok = write_stream(file, pixels, stride, width, height, row.data());
  if (std::fflush(file) != 0 || std::ferror(file)) ok = 0;
  if (std::fclose(file) != 0) ok = 0;
  if (!ok) {
    std::remove(temp.c_str());
    return IMAGE_WRITE_FAILED;
  }
  // mkstemp creates the file for its owner only; an image is an ordinary document.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temp.c_str(), 0666 & ~mask);
  if (std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return IMAGE_RENAME_FAILED;
  }
  return IMAGE_OK;
}

const char* image_result_message(int32_t result)
{
  switch (result) {
  case IMAGE_OK: return "image written";
  case IMAGE_BAD_ARGUMENT: return "no image to write";
  case IMAGE_CANNOT_CREATE: return "the image file cannot be created";
  case IMAGE_WRITE_FAILED: return "the image file could not be written";
  case IMAGE_RENAME_FAILED: return "the image file could not be put in place";
  default: return "unknown image result";
  }
}
