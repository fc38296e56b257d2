// Frame capture from the headless host: the read-back layout (stride, bottom-up rows, channel
// order), the PNG image of a capture decoded with libpng, the floating windows hidden around a
// read, and movie frames captured at a fixed size after the view was resized.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "simulation/movie_writer.h"
#include "view/frame_capture.h"
#include "view/gl_host.h"
#include "view_test_support.h"

namespace frame_capture_test {

namespace fs = std::filesystem;

namespace {

// Clears the host to a dark grey, marks the top row red and the left column green (GL window
// coordinates: the top row is y = height - 1); band rows and columns wide.
void draw_marked(const GlHost& host, int32_t band = 1)
{
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.2f, 0.2f, 0.2f, 1.0f);  // 51
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, host.height - band, host.width, band);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 0, band, host.height);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

std::vector<uint8_t> decode_png(const std::string& path, png_uint_32& width, png_uint_32& height,
                                int& bit_depth, int& colour_type)
{
  std::vector<uint8_t> rgb;
  FILE* volatile f = std::fopen(path.c_str(), "rb");
  if (!f) return rgb;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return {};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  bit_depth = png_get_bit_depth(png, info);
  colour_type = png_get_color_type(png, info);
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (png_uint_32 r = 0; r < height; ++r) png_read_row(png, rgb.data() + static_cast<size_t>(r) * width * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  const int closed = std::fclose(f);
  EXPECT_EQ(closed, 0);
  return rgb;
}

std::vector<int32_t> floating_calls;
void record_floating(int32_t show) { floating_calls.push_back(show); }

struct FrameCapture : ::testing::Test {
  GlHost host;
  void TearDown() override
  {
    view_capture_use_host(nullptr);
    view_floating_windows_hook = nullptr;
    floating_calls.clear();
    view_gl_host_close(host);
  }
};

}  // namespace

TEST(CaptureLayout, RowsArePaddedToFourBytes)
{
  // 3 x width rounded up to 4: widths 1..5 and the 101 x 50 view of the task.
  const struct { int32_t w, h; int64_t stride, size; } cases[] = {
      {1, 1, 4, 4}, {4, 2, 12, 24}, {5, 3, 16, 48}, {101, 50, 304, 15200}, {100, 50, 300, 15000}};
  for (const auto& c : cases) {
    EXPECT_EQ(view_capture_row_stride(c.w), c.stride) << c.w;
    EXPECT_EQ(view_capture_image_size(c.w, c.h), c.size) << c.w;
  }
  EXPECT_EQ(view_capture_row_stride(0), 0);
  EXPECT_EQ(view_capture_image_size(5, 0), 0);
}

TEST_F(FrameCapture, ReadsBottomUpInEitherChannelOrderWithPaddedRows)
{
  OPEN_GL_HOST_OR_SKIP(host, 101, 50);
  view_capture_use_host(&host);
  draw_marked(host);
  const int64_t stride = 304, size = 15200;
  for (int32_t format : {VIEW_CAPTURE_RGB, VIEW_CAPTURE_BGR}) {
    std::vector<uint8_t> image(size + 8, 0xEE);  // 8 guard bytes that must stay untouched
    int32_t w = 0, h = 0;
    ASSERT_EQ(view_read_pixels(format, image.data(), size, &w, &h), VIEW_CAPTURE_OK);
    EXPECT_EQ(w, 101);
    EXPECT_EQ(h, 50);
    const int red = format == VIEW_CAPTURE_RGB ? 0 : 2, blue = 2 - red;
    // First row in memory is the bottom row: grey with a green first pixel.
    EXPECT_EQ(image[3 + red], 51);
    EXPECT_EQ(image[0 + 1], 255);
    EXPECT_EQ(image[0 + red], 0);
    // The last row in memory is the top row: red (the left column was drawn over it in green).
    const uint8_t* top = image.data() + 49 * stride;
    EXPECT_EQ(top[3 * 50 + red], 255);
    EXPECT_EQ(top[3 * 50 + 1], 0);
    EXPECT_EQ(top[3 * 50 + blue], 0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(image[size + k], 0xEE);
  }
  std::vector<uint8_t> small(size - 1);
  EXPECT_EQ(view_read_pixels(VIEW_CAPTURE_RGB, small.data(), size - 1, nullptr, nullptr), VIEW_CAPTURE_BAD_ARGUMENT);
  view_capture_use_host(nullptr);
  EXPECT_EQ(view_read_pixels(VIEW_CAPTURE_RGB, small.data(), size, nullptr, nullptr), VIEW_CAPTURE_NO_VIEW);
}

TEST_F(FrameCapture, PngHoldsTheCaptureTopRowFirst)
{
  OPEN_GL_HOST_OR_SKIP(host, 100, 50);
  view_capture_use_host(&host);
  draw_marked(host);
  std::vector<uint8_t> capture(static_cast<size_t>(view_capture_image_size(100, 50)));
  ASSERT_EQ(view_read_pixels(VIEW_CAPTURE_RGB, capture.data(), static_cast<int64_t>(capture.size()), nullptr, nullptr),
            VIEW_CAPTURE_OK);
  const fs::path path = fs::temp_directory_path() / ("zorvek_capture_" + std::to_string(getpid()) + ".png");
  ASSERT_EQ(view_save_png(path.c_str()), VIEW_CAPTURE_OK);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = -1;
  const std::vector<uint8_t> png = decode_png(path.string(), w, h, depth, type);
  ASSERT_EQ(w, 100u);
  ASSERT_EQ(h, 50u);
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(type, PNG_COLOR_TYPE_RGB);
  // PNG row r is capture row 49 - r, pixel for pixel.
  int mismatches = 0;
  for (int r = 0; r < 50; ++r)
    for (int x = 0; x < 300; ++x)
      if (png[r * 300 + x] != capture[(49 - r) * 300 + x]) ++mismatches;
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(png[3 * 50 + 0], 255);  // top row red
  EXPECT_EQ(png[3 * 50 + 1], 0);
  fs::remove(path);
}

TEST_F(FrameCapture, FloatingWindowsAreHiddenAroundEveryRead)
{
  OPEN_GL_HOST_OR_SKIP(host, 8, 8);
  view_capture_use_host(&host);
  view_floating_windows_hook = record_floating;
  std::vector<uint8_t> frame(static_cast<size_t>(view_capture_image_size(8, 8)));
  ASSERT_EQ(view_capture_frame(VIEW_CAPTURE_BGR, frame.data(), 24, 8, 8, 0), VIEW_CAPTURE_OK);
  EXPECT_EQ(floating_calls, (std::vector<int32_t>{0, 5}));
  floating_calls.clear();
  ASSERT_EQ(view_capture_frame(VIEW_CAPTURE_BGR, frame.data(), 24, 8, 8, 1), VIEW_CAPTURE_OK);  // keep windows
  EXPECT_TRUE(floating_calls.empty());
}

TEST_F(FrameCapture, MovieFramesKeepTheirSizeWhenTheViewIsResized)
{
  OPEN_GL_HOST_OR_SKIP(host, 101, 50);
  view_capture_use_host(&host);
  // The movie's frame size was fixed at 101 x 50; the view then shrinks and grows.
  const int64_t stride = view_capture_row_stride(101);
  for (auto size : {std::pair{40, 30}, std::pair{333, 211}}) {
    ASSERT_EQ(view_gl_host_resize(host, size.first, size.second), GL_HOST_OK);
    draw_marked(host, size.second / 5);  // bands a fifth of the view, so they survive scaling
    std::vector<uint8_t> frame(static_cast<size_t>(stride * 50) + 16, 0xEE);
    ASSERT_EQ(view_capture_frame(VIEW_CAPTURE_BGR, frame.data(), stride, 101, 50, 1), VIEW_CAPTURE_OK);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(frame[stride * 50 + k], 0xEE);
    // Scaled picture: top row red, left column green, the middle grey.
    const uint8_t* top = frame.data() + 49 * stride;
    EXPECT_EQ(top[3 * 60 + 2], 255);
    EXPECT_EQ(frame[0 + 1], 255);
    const uint8_t* mid = frame.data() + 25 * stride + 3 * 60;
    EXPECT_EQ(mid[0], 51);
    EXPECT_EQ(mid[2], 51);
  }
}

TEST_F(FrameCapture, TemporaryPngIsTmpPngInTheCurrentFolderThenTheNextFreeNumber)
{
  OPEN_GL_HOST_OR_SKIP(host, 16, 8);
  view_capture_use_host(&host);
  draw_marked(host);
  const fs::path dir = fs::temp_directory_path() / ("zorvek_tmp_png_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  char first[512], second[512];
  ASSERT_EQ(view_save_temp_png(first, sizeof first), VIEW_CAPTURE_OK);
  EXPECT_STREQ(first, "tmp.png");
  EXPECT_GT(fs::file_size(dir / "tmp.png"), 0u);
  // "tmp.png" cannot be written (a folder of that name stands for a file a viewer holds).
  fs::remove(dir / "tmp.png");
  fs::create_directory(dir / "tmp.png");
  ASSERT_EQ(view_save_temp_png(second, sizeof second), VIEW_CAPTURE_OK);
  EXPECT_STREQ(second, "tmp1.png");
  EXPECT_GT(fs::file_size(dir / "tmp1.png"), 0u);
  // All ten names blocked: a failure, no name and no message.
  plat_reset();
  fs::remove(dir / "tmp1.png");
  for (int i = 1; i <= 9; ++i) fs::create_directory(dir / ("tmp" + std::to_string(i) + ".png"));
  char third[512] = "x";
  EXPECT_LT(view_save_temp_png(third, sizeof third), 0);
  EXPECT_EQ(third[0], 0);
  EXPECT_EQ(plat_message_count(), 0);
  fs::current_path(previous);
  fs::remove_all(dir);
}

}  // namespace frame_capture_test
