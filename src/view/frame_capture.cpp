// Frame capture (see frame_capture.h).
#include "view/frame_capture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/image_png.h"
#include "platform/platform.h"
#include "simulation/movie_writer.h"
#include "view/gl_host.h"

// May stay null: view_show_floating_windows then does nothing, so a headless host can capture
// without any windows to hide.
ViewFloatingWindowsHook view_floating_windows_hook = nullptr;

namespace {

// The default target has a null begin, which the capture functions test for and answer with
// VIEW_CAPTURE_NO_VIEW.
ViewCaptureTarget capture_target;
// Never shrinks, so it can be longer than the current image; rows are located by the stride of the
// view's width, not by this size.
std::vector<uint8_t> scratch;  // the view at its own size, for scaled movie frames

// On failure the sizes are left as they were, so callers set theirs to 0 first.
int32_t host_begin(void* owner, int32_t* width, int32_t* height)
{
  auto* host = static_cast<GlHost*>(owner);
  if (view_gl_host_make_current(*host) != GL_HOST_OK) return 0;
  *width = host->width;
  *height = host->height;
  return 1;
}
void host_end(void*) {}  // the host's context stays current for the caller's further drawing

// The movie hook answers 1 or 0, so the distinct negative capture codes all become 0 here.
int32_t movie_hook(uint8_t* buffer, int64_t stride, int32_t width, int32_t height, int32_t keep_windows)
{
  return view_capture_frame(VIEW_CAPTURE_BGR, buffer, stride, width, height, keep_windows) == VIEW_CAPTURE_OK ? 1 : 0;
}

}  // namespace

void view_capture_set_target(const ViewCaptureTarget& target) { capture_target = target; }

void view_capture_use_host(GlHost* host)
{
  // Null restores the default target, so later captures report no view. Otherwise the host pointer
  // is kept without ownership: remove it with null before the host is destroyed.
  if (host == nullptr) capture_target = ViewCaptureTarget{};
  else capture_target = ViewCaptureTarget{host_begin, host_end, host};
}

void view_show_floating_windows(int32_t show)
{
  if (view_floating_windows_hook) view_floating_windows_hook(show);
}

int64_t view_capture_row_stride(int32_t width)
{
  if (width < 1) return 0;
  // Adding 3 before the integer division rounds up to a multiple of 4: width 5 gives (15 + 3) / 4
  // * 4 = 16, while width 4 stays at 12. The cast comes before the multiplication so that a large
  // width cannot overflow 32 bits.
  return (static_cast<int64_t>(width) * 3 + 3) / 4 * 4;
}

int64_t view_capture_image_size(int32_t width, int32_t height)
{
  if (height < 1) return 0;
  // A width below 1 makes the stride 0 and so the product 0; callers read 0 as an invalid size.
  return view_capture_row_stride(width) * height;
}

int32_t view_capture_size(int32_t* width, int32_t* height)
{
  *width = *height = 0;
  if (capture_target.begin == nullptr) return VIEW_CAPTURE_NO_VIEW;
  // The size is known only through begin, so even a size query makes the view's context current. A
  // successful begin is matched by end; a failed one is not.
  if (capture_target.begin(capture_target.owner, width, height) != 1) return VIEW_CAPTURE_NO_VIEW;
  if (capture_target.end) capture_target.end(capture_target.owner);
  return VIEW_CAPTURE_OK;
}

int32_t view_read_current_framebuffer(int32_t format, int32_t width, int32_t height, uint8_t* buffer,
                                      int64_t buffer_size)
{
  if (format != VIEW_CAPTURE_RGB && format != VIEW_CAPTURE_BGR) return VIEW_CAPTURE_BAD_ARGUMENT;
  const int64_t need = view_capture_image_size(width, height);
  if (need == 0 || buffer == nullptr || buffer_size < need) return VIEW_CAPTURE_BAD_ARGUMENT;
  // Errors left by earlier drawing are drained first, so the check after the read reports this
  // read alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glFinish();
  // Pack settings belong to the context and other code may have changed them. Alignment 4 gives
  // the row stride that the size check assumed; a leftover row length or skip would place pixels
  // elsewhere, possibly past the buffer's end.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, width, height, format == VIEW_CAPTURE_BGR ? GL_BGR : GL_RGB, GL_UNSIGNED_BYTE, buffer);
  return glGetError() == GL_NO_ERROR ? VIEW_CAPTURE_OK : VIEW_CAPTURE_GL_ERROR;
}

int32_t view_read_pixels(int32_t format, uint8_t* buffer, int64_t buffer_size, int32_t* width, int32_t* height)
{
  int32_t w = 0, h = 0;
  if (width) *width = 0;
  if (height) *height = 0;
  if (capture_target.begin == nullptr || capture_target.begin(capture_target.owner, &w, &h) != 1)
    return VIEW_CAPTURE_NO_VIEW;
  const int32_t r = view_read_current_framebuffer(format, w, h, buffer, buffer_size);
  if (capture_target.end) capture_target.end(capture_target.owner);
  // The size is reported even when the read failed, so a caller whose buffer was too short learns
  // what it needs.
  if (width) *width = w;
  if (height) *height = h;
  return r;
}

int32_t view_capture_frame(int32_t format, uint8_t* buffer, int64_t stride, int32_t width, int32_t height,
                           int32_t keep_windows)
{
  // The stride need not be a multiple of 4; one that differs from the padded stride just takes the
  // route through the scratch image.
  if (buffer == nullptr || width < 1 || height < 1 || stride < static_cast<int64_t>(width) * 3)
    return VIEW_CAPTURE_BAD_ARGUMENT;
  if (format != VIEW_CAPTURE_RGB && format != VIEW_CAPTURE_BGR) return VIEW_CAPTURE_BAD_ARGUMENT;
  int32_t vw = 0, vh = 0;
  // Tested before the windows are hidden, so a missing target does not make them flicker.
  if (capture_target.begin == nullptr) return VIEW_CAPTURE_NO_VIEW;
  // Hidden first: the repaint that uncovers the view may change the bound framebuffer, and the
  // read binds it afresh.
  if (!keep_windows) view_show_floating_windows(0);
  if (capture_target.begin(capture_target.owner, &vw, &vh) != 1) {
    if (!keep_windows) view_show_floating_windows(5);
    return VIEW_CAPTURE_NO_VIEW;
  }
  int32_t r;
  // The direct read writes rows at the padded stride, so the caller's stride must equal it as well
  // as both sizes.
  if (vw == width && vh == height && stride == view_capture_row_stride(width)) {
    r = view_read_current_framebuffer(format, vw, vh, buffer, stride * height);
  } else {
    // The view was resized since the movie opened: read it at its size and scale to the frame.
    const int64_t need = view_capture_image_size(vw, vh);
    if (need <= 0) {
      r = VIEW_CAPTURE_BAD_ARGUMENT;
    } else {
      if (static_cast<int64_t>(scratch.size()) < need) scratch.resize(static_cast<size_t>(need));
      r = view_read_current_framebuffer(format, vw, vh, scratch.data(), need);
      if (r == VIEW_CAPTURE_OK) {
        const int64_t vstride = view_capture_row_stride(vw);
        for (int32_t y = 0; y < height; ++y) {
          // Nearest row, sampled at the middle of the step: reducing 100 rows to 50 takes row 1
          // for y = 0 and row 99 for y = 49. With equal heights sy is y. Both images start at the
          // bottom row, so nothing is flipped.
          const int64_t sy = (static_cast<int64_t>(y) * vh + vh / 2) / height;
          const uint8_t* in = scratch.data() + (sy < vh ? sy : vh - 1) * vstride;
          uint8_t* out = buffer + static_cast<int64_t>(y) * stride;
          for (int32_t x = 0; x < width; ++x) {
            int64_t sx = (static_cast<int64_t>(x) * vw + vw / 2) / width;
            if (sx >= vw) sx = vw - 1;
            // Copies a whole pixel, which keeps the channel order for either format. Bytes of the
            // output row beyond 3 x width are not written.
            std::memcpy(out + x * 3, in + sx * 3, 3);
          }
        }
      }
    }
  }
  if (capture_target.end) capture_target.end(capture_target.owner);
  // Reached after a failed read too, so hidden windows do not stay hidden.
  if (!keep_windows) view_show_floating_windows(5);
  return r;
}

static int32_t movie_size(int32_t* width, int32_t* height)
{
  return view_capture_size(width, height) == VIEW_CAPTURE_OK ? 1 : 0;
}

void view_capture_install_movie_hook()
{
  movie_capture_hook = movie_hook;
  movie_view_size_hook = movie_size;
}

int32_t view_save_png(const char* path)
{
  int32_t w = 0, h = 0;
  if (view_capture_size(&w, &h) != VIEW_CAPTURE_OK) return VIEW_CAPTURE_NO_VIEW;
  // The size comes from one begin and the pixels from a second. If the view is resized in between,
  // view_capture_frame scales to w x h, so this buffer still fits.
  std::vector<uint8_t> image(static_cast<size_t>(view_capture_image_size(w, h)));
  if (image.empty()) return VIEW_CAPTURE_NO_VIEW;
  const int64_t stride = view_capture_row_stride(w);
  const int32_t r = view_capture_frame(VIEW_CAPTURE_RGB, image.data(), stride, w, h, 0);
  if (r != VIEW_CAPTURE_OK) return r;
  return image_write_png(path, image.data(), stride, w, h) == IMAGE_OK ? VIEW_CAPTURE_OK : VIEW_CAPTURE_FILE_FAILED;
}

int32_t view_save_temp_png(char* path_out, size_t size)
{
  // Emptied before anything can fail, so an error leaves an empty name.
  if (path_out && size) path_out[0] = 0;
  if (path_out == nullptr || size == 0) return VIEW_CAPTURE_BAD_ARGUMENT;
  // "tmp.png" in the current folder; when it cannot be written (a viewer holds it, say), the next
  // of "tmp1.png" .. "tmp9.png". When all ten fail nothing is reported.
  int32_t r = VIEW_CAPTURE_FILE_FAILED;
  for (int32_t i = 0; i < 10; ++i) {
    char name[16];
    if (i == 0) std::snprintf(name, sizeof name, "tmp.png");
    else std::snprintf(name, sizeof name, "tmp%d.png", static_cast<int>(i));
    // Each attempt captures the view again, hiding and showing the windows, and not just the file
    // write.
    r = view_save_png(name);
    if (r == VIEW_CAPTURE_OK) {
      // The longest name, "tmp9.png", needs 9 bytes with its terminator.
      std::snprintf(path_out, size, "%s", name);
      return r;
    }
    // Another file name helps only when the write failed; a missing view or a failed read would
    // just recur.
    if (r != VIEW_CAPTURE_FILE_FAILED) return r;
  }
  return r;
}
