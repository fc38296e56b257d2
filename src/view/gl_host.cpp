// Headless GL host on Mesa's surfaceless EGL platform; see gl_host.h.
#include "view/gl_host.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <mutex>

namespace {

// The framebuffer-object entry points, looked up once through EGL (GL 3.0 core, or
// ARB_framebuffer_object; both have the same entry names in the compatibility profile).
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status = nullptr;
  PFNGLGENRENDERBUFFERSPROC gen_renderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bind_renderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage = nullptr;
  // True once the nine entry points are all found. Until then view_gl_host_open repeats the lookup
  // and delete_framebuffer does nothing, so no null pointer is called through this table.
  bool complete() const {
    return gen_framebuffers && delete_framebuffers && bind_framebuffer && framebuffer_renderbuffer &&
           check_framebuffer_status && gen_renderbuffers && delete_renderbuffers && bind_renderbuffer &&
           renderbuffer_storage;
  }
};

// One table for the process, filled by view_gl_host_open while its new context is current; later
// hosts find it complete and skip the lookup.
FramebufferCalls fbo;

// The surfaceless display is initialised by the first host and shared by every host for the rest
// of the process: terminating it would unload the driver, and opening the next host would load it
// again (the driver keeps allocations for its life).
std::mutex display_mutex;
// Read and written under display_mutex. It is set after eglInitialize has succeeded, so a failed
// first attempt leaves it empty and the next open tries again.
EGLDisplay shared_display = EGL_NO_DISPLAY;

// F is deduced from the table member passed in, so the untyped address from EGL is cast to that
// member's own signature. An entry that is not found stays null and complete() reports it.
template <typename F>
void look_up(F& f, const char* name) {
  f = reinterpret_cast<F>(eglGetProcAddress(name));
}

// Looks for name as a whole word in a space-separated list, since one extension name can be the
// start of another. Looking for "EGL_A" in "EGL_A_B EGL_A", the first hit is followed by '_' and
// rejected, the search moves on past it, and the second hit, after a space and before the end,
// counts. A null list holds nothing.
bool has_extension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// The lock is held across the whole first initialisation, so hosts opened at once on two threads
// cannot both initialise the display. out is written on success only.
int32_t acquire_display(EGLDisplay& out) {
  std::lock_guard<std::mutex> lock(display_mutex);
  if (shared_display == EGL_NO_DISPLAY) {
    // With no display given, EGL returns its client extensions, which can be asked for before any
    // display exists. An EGL without them returns null, which has_extension treats as not found.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!has_extension(client, "EGL_MESA_platform_surfaceless")) return GL_HOST_NO_SURFACELESS;
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display == nullptr) return GL_HOST_NO_SURFACELESS;
    EGLDisplay d = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) return GL_HOST_NO_SURFACELESS;
    EGLint major = 0, minor = 0;
    if (eglInitialize(d, &major, &minor) != EGL_TRUE) return GL_HOST_NO_EGL_DISPLAY;
    shared_display = d;
  }
  out = shared_display;
  return GL_HOST_OK;
}

// Needs the host's context current, because object names mean something only in the context that
// made them. Zero names are skipped, so a half-built framebuffer can be passed too. It leaves
// framebuffer 0 bound: a caller that goes on drawing must bind another one.
void delete_framebuffer(GlHost& host) {
  if (!fbo.complete()) return;
  fbo.bind_framebuffer(GL_FRAMEBUFFER, 0);
  if (host.framebuffer != 0) fbo.delete_framebuffers(1, &host.framebuffer);
  if (host.colour_buffer != 0) fbo.delete_renderbuffers(1, &host.colour_buffer);
  if (host.depth_buffer != 0) fbo.delete_renderbuffers(1, &host.depth_buffer);
  host.framebuffer = host.colour_buffer = host.depth_buffer = 0;
  host.width = host.height = host.depth_bits = 0;
}

// Colour RGBA8 and the deepest depth buffer the driver completes (32 bits, else 24).
int32_t make_framebuffer(GlHost& host, int32_t width, int32_t height) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  if (width < 1 || height < 1 || (largest > 0 && (width > largest || height > largest))) return GL_HOST_BAD_SIZE;
  GLuint framebuffer = 0, colour = 0;
  fbo.gen_framebuffers(1, &framebuffer);
  fbo.gen_renderbuffers(1, &colour);
  fbo.bind_renderbuffer(GL_RENDERBUFFER, colour);
  fbo.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  fbo.bind_framebuffer(GL_FRAMEBUFFER, framebuffer);
  fbo.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  // The names are stored before the depth buffer is tried, so that delete_framebuffer can free
  // them if neither depth format works.
  host.framebuffer = framebuffer;
  host.colour_buffer = colour;
  const GLenum depth_formats[2] = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24};
  const int32_t depth_bits[2] = {32, 24};
  for (int k = 0; k < 2; ++k) {
    GLuint depth = 0;
    fbo.gen_renderbuffers(1, &depth);
    fbo.bind_renderbuffer(GL_RENDERBUFFER, depth);
    fbo.renderbuffer_storage(GL_RENDERBUFFER, depth_formats[k], width, height);
    fbo.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // A format can fail in two ways: the storage call raises a GL error, or the framebuffer with
    // it attached is incomplete. Either one sends the loop on to the next format.
    if (glGetError() == GL_NO_ERROR && fbo.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      host.depth_buffer = depth;
      host.depth_bits = depth_bits[k];
      break;
    }
    // The rejected buffer is detached before it is deleted, so the 24-bit attempt starts from a
    // framebuffer with colour alone.
    fbo.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    fbo.delete_renderbuffers(1, &depth);
  }
  if (host.depth_buffer == 0) {
    host.width = width;
    host.height = height;
    delete_framebuffer(host);
    return GL_HOST_NO_FRAMEBUFFER;
  }
  host.width = width;
  host.height = height;
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glViewport(0, 0, width, height);
  return GL_HOST_OK;
}

}  // namespace

int32_t view_gl_host_open(GlHost& host, int32_t width, int32_t height) {
  // An open host is closed before the size is checked, so reopening with a bad size leaves it
  // closed.
  if (host.context != nullptr) view_gl_host_close(host);
  if (width < 1 || height < 1) return GL_HOST_BAD_SIZE;
  EGLDisplay display = EGL_NO_DISPLAY;
  int32_t r = acquire_display(display);
  if (r != GL_HOST_OK) return r;

  EGLContext context = EGL_NO_CONTEXT;
  // Undoes a partly finished open. The context is released first because EGL puts off destroying a
  // context while it is current. host.context is set after the last step that can fail, so a
  // failed host still counts as closed.
  auto fail = [&](int32_t code) {
    if (context != EGL_NO_CONTEXT) {
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    return code;
  };

  // The bound API is per-thread EGL state and decides which kind of context eglCreateContext
  // makes, so it has to come first.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return fail(GL_HOST_NO_DESKTOP_GL);
  // Surfaceless displays offer no window configurations (the default surface type): ask for any.
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (eglChooseConfig(display, config_attributes, &config, 1, &configs) != EGL_TRUE || configs < 1)
    return fail(GL_HOST_NO_CONFIG);
  // Fixed-function GL 1.x with display lists needs the compatibility profile.
  const EGLint context_attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  // An EGL that does not accept the profile attributes refuses the first request; the second asks
  // for its default context.
  if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) return fail(GL_HOST_NO_CONTEXT);
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
    return fail(GL_HOST_NOT_CURRENT);

  if (!fbo.complete()) {
    look_up(fbo.gen_framebuffers, "glGenFramebuffers");
    look_up(fbo.delete_framebuffers, "glDeleteFramebuffers");
    look_up(fbo.bind_framebuffer, "glBindFramebuffer");
    look_up(fbo.framebuffer_renderbuffer, "glFramebufferRenderbuffer");
    look_up(fbo.check_framebuffer_status, "glCheckFramebufferStatus");
    look_up(fbo.gen_renderbuffers, "glGenRenderbuffers");
    look_up(fbo.delete_renderbuffers, "glDeleteRenderbuffers");
    look_up(fbo.bind_renderbuffer, "glBindRenderbuffer");
    look_up(fbo.renderbuffer_storage, "glRenderbufferStorage");
  }
  if (!fbo.complete()) return fail(GL_HOST_NO_FRAMEBUFFER);
  r = make_framebuffer(host, width, height);
  if (r != GL_HOST_OK) return fail(r);
  host.display = display;
  host.context = context;
  return GL_HOST_OK;
}

int32_t view_gl_host_resize(GlHost& host, int32_t width, int32_t height) {
  if (host.context == nullptr) return GL_HOST_NOT_OPEN;
  if (width < 1 || height < 1) return GL_HOST_BAD_SIZE;
  if (eglGetCurrentContext() != host.context) return GL_HOST_NOT_CURRENT;
  if (width == host.width && height == host.height) return GL_HOST_OK;
  // The new framebuffer is built in a copy with its names cleared, so the old one survives until
  // the new one is complete and a failure leaves the host's record unchanged.
  GlHost fresh = host;
  fresh.framebuffer = fresh.colour_buffer = fresh.depth_buffer = 0;
  const int32_t r = make_framebuffer(fresh, width, height);
  if (r != GL_HOST_OK) {
    // Keep the old framebuffer bound and usable.
    fbo.bind_framebuffer(GL_FRAMEBUFFER, host.framebuffer);
    glViewport(0, 0, host.width, host.height);
    return r;
  }
  delete_framebuffer(host);
  host = fresh;
  // delete_framebuffer has just bound framebuffer 0, so the new one must be bound again. The
  // viewport set by make_framebuffer still holds, being context state.
  fbo.bind_framebuffer(GL_FRAMEBUFFER, host.framebuffer);
  return GL_HOST_OK;
}

int32_t view_gl_host_make_current(GlHost& host) {
  if (host.context == nullptr) return GL_HOST_NOT_OPEN;
  if (eglMakeCurrent(static_cast<EGLDisplay>(host.display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                     static_cast<EGLContext>(host.context)) != EGL_TRUE)
    return GL_HOST_NOT_CURRENT;
  fbo.bind_framebuffer(GL_FRAMEBUFFER, host.framebuffer);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return GL_HOST_OK;
}

void view_gl_host_release(GlHost& host) {
  if (host.context == nullptr) return;
  eglMakeCurrent(static_cast<EGLDisplay>(host.display), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Rounds the row up to a multiple of 4 bytes: 5 RGB pixels take 15 bytes, (15 + 3) / 4 * 4 = 16,
// while 5 RGBA pixels take 20 and need no padding. The product is formed in 64 bits so that a
// large width cannot overflow.
int64_t view_gl_host_row_stride(int32_t width, int32_t format) {
  const int64_t bytes = format == GL_HOST_RGBA ? 4 : (format == GL_HOST_RGB || format == GL_HOST_BGR) ? 3 : 0;
  if (bytes == 0 || width < 0) return 0;
  return (int64_t{width} * bytes + 3) / 4 * 4;
}

int64_t view_gl_host_image_size(const GlHost& host, int32_t format) {
  return view_gl_host_row_stride(host.width, format) * host.height;
}

int32_t view_gl_host_read_pixels(const GlHost& host, int32_t format, uint8_t* buffer, int64_t buffer_size) {
  if (host.context == nullptr) return GL_HOST_NOT_OPEN;
  const int64_t need = view_gl_host_image_size(host, format);
  // An open host is at least 1 x 1, so a size of 0 here can only come from an unknown format.
  if (need == 0) return GL_HOST_BAD_FORMAT;
  if (buffer == nullptr || buffer_size < need) return GL_HOST_BUFFER_TOO_SMALL;
  if (eglGetCurrentContext() != host.context) return GL_HOST_NOT_CURRENT;
  const GLenum gl_format = format == GL_HOST_RGBA ? GL_RGBA : format == GL_HOST_BGR ? GL_BGR : GL_RGB;
  glFinish();
  fbo.bind_framebuffer(GL_FRAMEBUFFER, host.framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Alignment 4 and row length 0 (rows as long as the image is wide) make GL write exactly the
  // stride that view_gl_host_row_stride computes. Other pack settings left in the context would
  // not match the size checked above.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, host.width, host.height, gl_format, GL_UNSIGNED_BYTE, buffer);
  return glGetError() == GL_NO_ERROR ? GL_HOST_OK : GL_HOST_NO_FRAMEBUFFER;
}

void view_gl_host_close(GlHost& host) {
  if (host.context == nullptr) return;
  const auto display = static_cast<EGLDisplay>(host.display);
  const auto context = static_cast<EGLContext>(host.context);
  // The framebuffer belongs to the host's context; another context current on this thread (another
  // host, a window) is made current again afterwards.
  const EGLContext previous = eglGetCurrentContext();
  const EGLDisplay previous_display = eglGetCurrentDisplay();
  const EGLSurface previous_draw = eglGetCurrentSurface(EGL_DRAW);
  const EGLSurface previous_read = eglGetCurrentSurface(EGL_READ);
  // If the context cannot be made current, the deletion is skipped; its objects are shared with no
  // other context and go when it is destroyed.
  if (previous == context || eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE)
    delete_framebuffer(host);
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  if (previous != EGL_NO_CONTEXT && previous != context)
    eglMakeCurrent(previous_display, previous_draw, previous_read, previous);
  // Clears the handles and sizes, so a second close returns at once and the host can be opened
  // again.
  host = GlHost{};
}

// Returns string literals, so the caller frees nothing and may keep the pointer; an unknown code
// gets a text as well, never null.
const char* view_gl_host_message(int32_t result) {
  switch (result) {
    case GL_HOST_OK: return "OpenGL host ready";
    case GL_HOST_NO_SURFACELESS: return "EGL with the Mesa surfaceless platform is not available";
    case GL_HOST_NO_EGL_DISPLAY: return "The surfaceless EGL display could not be initialised";
    case GL_HOST_NO_DESKTOP_GL: return "EGL offers no desktop OpenGL";
    case GL_HOST_NO_CONFIG: return "No EGL configuration renders desktop OpenGL";
    case GL_HOST_NO_CONTEXT: return "The OpenGL compatibility context could not be created";
    case GL_HOST_NOT_CURRENT: return "The OpenGL context is not current on this thread";
    case GL_HOST_NO_FRAMEBUFFER: return "The OpenGL framebuffer could not be made";
    case GL_HOST_BAD_SIZE: return "The image size is outside what OpenGL can draw";
    case GL_HOST_NOT_OPEN: return "The OpenGL host is not open";
    case GL_HOST_BUFFER_TOO_SMALL: return "The image buffer is too small";
    case GL_HOST_BAD_FORMAT: return "Unknown pixel format";
    default: return "Unknown OpenGL host result";
  }
}
