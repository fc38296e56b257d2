/*
 * Opens GL hosts of small odd and even sizes, clears them to known colours and compares the pixels
 * read back with bytes worked out by hand. A shared helper does the clear and the read for the
 * colour formats, while the other tests issue their own GL commands. The order of calls matters
 * throughout: a host must be open and current on the calling thread before it is drawn to or read,
 * and must be released before another thread takes it. Failures are checked as result codes, along
 * with the state the host keeps after them.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "view/gl_host.h"
#include "view_test_support.h"

namespace gl_host_test {

namespace {

// Clears to a colour and returns the pixel at (x, y) from the bottom-left, read back as RGB.
std::vector<uint8_t> clear_and_read(GlHost& host, float r, float g, float b, int32_t format) {
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // 0xEE (238) is none of the channel values the tests expect, so a pixel byte that the read left
  // unwritten shows up as a mismatch.
  std::vector<uint8_t> image(static_cast<size_t>(view_gl_host_image_size(host, format)), 0xEE);
  EXPECT_EQ(view_gl_host_read_pixels(host, format, image.data(), static_cast<int64_t>(image.size())), GL_HOST_OK);
  return image;
}

}  // namespace

TEST(GlHost, ClearsWithoutADisplayAndReadsBackEveryPixel) {
  // Both variables stay unset for the rest of the process, so tests that run later in it have no
  // display either.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  GlHost host;
  OPEN_GL_HOST_OR_SKIP(host, 37, 21);  // odd width: rows are padded to 4 bytes
  EXPECT_EQ(host.width, 37);
  EXPECT_EQ(host.height, 21);
  EXPECT_GE(host.depth_bits, 24);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 37);
  EXPECT_EQ(viewport[3], 21);

  // 0.2, 0.4, 0.8 of 255 are 51, 102, 204 exactly.
  const std::vector<uint8_t> rgb = clear_and_read(host, 0.2f, 0.4f, 0.8f, GL_HOST_RGB);
  const int64_t stride = view_gl_host_row_stride(37, GL_HOST_RGB);
  EXPECT_EQ(stride, 112);  // 111 bytes rounded up to a multiple of 4
  ASSERT_EQ(static_cast<int64_t>(rgb.size()), stride * 21);
  int wrong = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) {
      // Rows are stepped by the padded stride, not by 37 * 3: pixel (36, 20) starts at 20 * 112 +
      // 108 = 2348, and its three bytes are followed by one byte of padding that ends the image at
      // 2352.
      const uint8_t* p = rgb.data() + y * stride + x * 3;
      wrong += p[0] != 51 || p[1] != 102 || p[2] != 204;
    }
  EXPECT_EQ(wrong, 0);

  const std::vector<uint8_t> bgr = clear_and_read(host, 0.2f, 0.4f, 0.8f, GL_HOST_BGR);
  EXPECT_EQ(bgr[0], 204);
  EXPECT_EQ(bgr[2], 51);
  const std::vector<uint8_t> rgba = clear_and_read(host, 1.0f, 0.0f, 0.2f, GL_HOST_RGBA);
  // 4 * 36 is the last pixel of the bottom row; at 4 bytes a pixel the alignment adds no padding.
  EXPECT_EQ(rgba[4 * 36 + 0], 255);
  EXPECT_EQ(rgba[4 * 36 + 2], 51);
  EXPECT_EQ(rgba[4 * 36 + 3], 255);
  view_gl_host_close(host);
  EXPECT_EQ(host.context, nullptr);
}

TEST(GlHost, ReadBackKeepsRowsBottomUp) {
  GlHost host;
  OPEN_GL_HOST_OR_SKIP(host, 8, 6);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // glClear obeys the scissor box, so the second clear whitens row 0 and leaves the other five
  // black.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 8, 1);  // bottom row only
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  std::vector<uint8_t> image(static_cast<size_t>(view_gl_host_image_size(host, GL_HOST_RGB)));
  ASSERT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, image.data(), static_cast<int64_t>(image.size())),
            GL_HOST_OK);
  const int64_t stride = view_gl_host_row_stride(8, GL_HOST_RGB);
  EXPECT_EQ(image[0], 255);           // first row read is the bottom one
  // The stride is 8 * 3 = 24, already a multiple of 4, so this is byte 120, the start of the sixth
  // row.
  EXPECT_EQ(image[stride * 5], 0);    // last row is the top one
  view_gl_host_close(host);
}

TEST(GlHost, FailuresAreResultsNotCrashes) {
  GlHost closed;
  uint8_t small[16];
  EXPECT_EQ(view_gl_host_read_pixels(closed, GL_HOST_RGB, small, sizeof small), GL_HOST_NOT_OPEN);
  EXPECT_EQ(view_gl_host_make_current(closed), GL_HOST_NOT_OPEN);
  EXPECT_EQ(view_gl_host_resize(closed, 4, 4), GL_HOST_NOT_OPEN);
  view_gl_host_close(closed);  // nothing to do
  EXPECT_EQ(view_gl_host_open(closed, 0, 10), GL_HOST_BAD_SIZE);
  EXPECT_EQ(view_gl_host_open(closed, 10, -1), GL_HOST_BAD_SIZE);
  EXPECT_EQ(closed.context, nullptr);

  GlHost host;
  OPEN_GL_HOST_OR_SKIP(host, 10, 10);
  EXPECT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, small, sizeof small), GL_HOST_BUFFER_TOO_SMALL);
  // 1000 bytes would hold the 10 x 10 image (32 * 10 = 320), so it is the null pointer alone that
  // brings this result.
  EXPECT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, nullptr, 1000), GL_HOST_BUFFER_TOO_SMALL);
  // The 16-byte buffer is too small for the image as well, yet the unknown format is what gets
  // reported.
  EXPECT_EQ(view_gl_host_read_pixels(host, 7, small, sizeof small), GL_HOST_BAD_FORMAT);
  EXPECT_EQ(view_gl_host_resize(host, 1 << 30, 10), GL_HOST_BAD_SIZE);
  EXPECT_EQ(host.width, 10);  // the old framebuffer stays
  std::vector<uint8_t> image(static_cast<size_t>(view_gl_host_image_size(host, GL_HOST_RGB)));
  EXPECT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, image.data(), static_cast<int64_t>(image.size())),
            GL_HOST_OK);
  // The host stays open but is current on no thread, which has its own result, distinct from that
  // of a closed host.
  view_gl_host_release(host);
  EXPECT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, image.data(), static_cast<int64_t>(image.size())),
            GL_HOST_NOT_CURRENT);
  view_gl_host_close(host);
  for (int code = -11; code <= 1; ++code) EXPECT_NE(view_gl_host_message(code), nullptr);
}

TEST(GlHost, ResizesAndMovesToAnotherThread) {
  GlHost host;
  OPEN_GL_HOST_OR_SKIP(host, 16, 16);
  ASSERT_EQ(view_gl_host_resize(host, 64, 48), GL_HOST_OK);
  EXPECT_EQ(host.width, 64);
  EXPECT_EQ(host.height, 48);
  // A GL context can be current on only one thread at a time, so this thread gives it up before
  // the worker asks for it.
  view_gl_host_release(host);

  int32_t result = 0;
  uint8_t centre[3] = {};
  std::thread worker([&] {
    result = view_gl_host_make_current(host);
    // A failure code is left in result and checked after the join, which also makes the worker's
    // writes visible here.
    if (result != GL_HOST_OK) return;
    glViewport(0, 0, 64, 48);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> image(static_cast<size_t>(view_gl_host_image_size(host, GL_HOST_RGB)));
    result = view_gl_host_read_pixels(host, GL_HOST_RGB, image.data(), static_cast<int64_t>(image.size()));
    // Pixel (32, 24) of the 64 x 48 image: 192 * 24 + 96 = byte 4704.
    const int64_t at = view_gl_host_row_stride(64, GL_HOST_RGB) * 24 + 32 * 3;
    for (int k = 0; k < 3; ++k) centre[k] = image[static_cast<size_t>(at + k)];
    // Without this release the main thread could not make the host current again below.
    view_gl_host_release(host);
  });
  worker.join();
  EXPECT_EQ(result, GL_HOST_OK);
  EXPECT_EQ(centre[0], 0);
  EXPECT_EQ(centre[1], 255);

  // Two hosts at once: closing the one that is not current leaves the other current and working.
  GlHost second;
  ASSERT_EQ(view_gl_host_open(second, 4, 4), GL_HOST_OK);
  ASSERT_EQ(view_gl_host_make_current(host), GL_HOST_OK);
  // If this close also dropped the current context, the clear and the read below would no longer
  // reach the first host.
  view_gl_host_close(second);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<uint8_t> image(static_cast<size_t>(view_gl_host_image_size(host, GL_HOST_RGB)));
  EXPECT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, image.data(), static_cast<int64_t>(image.size())),
            GL_HOST_OK);
  EXPECT_EQ(image[2], 255);
  view_gl_host_close(host);
}

}  // namespace gl_host_test
