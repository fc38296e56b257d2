// Headless GL host: a desktop-GL compatibility context on Mesa's surfaceless EGL platform (no window
// system, DISPLAY is not used) drawing into a framebuffer object with an RGBA colour and a depth
// buffer of a requested size, and the read-back of that framebuffer. It hosts the view's drawing
// code for unattended image and movie output and for tests; the view window hosts it in its own
// context instead.
//
// Threads: a host is used from one thread at a time; view_gl_host_open makes its context current on
// the calling thread, and view_gl_host_make_current moves it to another thread once the first has
// let it go (view_gl_host_release). The EGL display is initialised by the first host and kept for
// the life of the process.
// Allocates: the EGL context and the three GL objects of the framebuffer; nothing per frame.
#pragma once

#include <cstdint>

// Results of the host functions (1 success, negative failures). A host that failed to open holds
// nothing and can be closed or opened again.
enum GlHostResult : int32_t {
  GL_HOST_OK = 1,
  GL_HOST_NO_SURFACELESS = -1,    // EGL or its surfaceless Mesa platform is not available
  GL_HOST_NO_EGL_DISPLAY = -2,    // the surfaceless display could not be initialised
  GL_HOST_NO_DESKTOP_GL = -3,     // EGL offers no desktop OpenGL API
  GL_HOST_NO_CONFIG = -4,         // no configuration renders desktop OpenGL
  GL_HOST_NO_CONTEXT = -5,        // the compatibility context could not be created
  GL_HOST_NOT_CURRENT = -6,       // the context could not be made current on this thread
  GL_HOST_NO_FRAMEBUFFER = -7,    // framebuffer objects are missing or the framebuffer is incomplete
  GL_HOST_BAD_SIZE = -8,          // a width or height below 1 or above the GL limit
  GL_HOST_NOT_OPEN = -9,          // the host holds no context
  GL_HOST_BUFFER_TOO_SMALL = -10, // the read-back buffer is shorter than the image
  GL_HOST_BAD_FORMAT = -11,       // a read-back format other than the ones below
};

// Read-back formats: three bytes red, green, blue; three bytes blue, green, red (movie frames); four
// bytes red, green, blue, alpha.
enum GlHostPixelFormat : int32_t { GL_HOST_RGB = 1, GL_HOST_BGR = 2, GL_HOST_RGBA = 3 };

struct GlHost {
  void* display = nullptr;  // EGLDisplay
  void* context = nullptr;  // EGLContext
  uint32_t framebuffer = 0;
  uint32_t colour_buffer = 0;
  uint32_t depth_buffer = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth_bits = 0;   // bits of the depth buffer that the driver granted (32 or 24)
};

// Opens the host: context, made current on the calling thread, framebuffer of width x height bound
// for drawing and reading, viewport set to it. On failure nothing stays allocated.
int32_t view_gl_host_open(GlHost& host, int32_t width, int32_t height);
// Replaces the framebuffer by one of a new size (context current on the calling thread).
int32_t view_gl_host_resize(GlHost& host, int32_t width, int32_t height);
// Makes the host's context current on the calling thread and binds its framebuffer.
int32_t view_gl_host_make_current(GlHost& host);
// Makes no context current on the calling thread.
void view_gl_host_release(GlHost& host);
// Bytes of one read-back row (padded to a multiple of 4) and of the whole image; 0 for a bad format.
int64_t view_gl_host_row_stride(int32_t width, int32_t format);
int64_t view_gl_host_image_size(const GlHost& host, int32_t format);
// Finishes drawing and reads the framebuffer into buffer: rows bottom-up, each padded to a multiple
// of 4 bytes. The context must be current on the calling thread.
int32_t view_gl_host_read_pixels(const GlHost& host, int32_t format, uint8_t* buffer, int64_t buffer_size);
// Deletes the framebuffer and the context; a context of another host current on the calling thread
// stays current. A closed or never opened host is left as it is.
void view_gl_host_close(GlHost& host);
// English text of a result code, for skip reasons and the automation log.
const char* view_gl_host_message(int32_t result);
