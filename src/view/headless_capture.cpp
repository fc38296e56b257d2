// The view's picture without a window (see headless_capture.h).
#include "view/headless_capture.h"

#include <GL/gl.h>

#include "platform/shell_values.h"
#include "view/display_lists.h"
#include "view/frame_capture.h"
#include "view/frame_renderer.h"
#include "view/gl_host.h"
#include "view/view_transform.h"
#include "view/view_window_state.h"
#include "workmodel/work_model.h"

int32_t view_save_png_headless(const char* path, int32_t width, int32_t height) {
  if (path == nullptr || width < 1 || height < 1) return VIEW_CAPTURE_BAD_ARGUMENT;
  GlHost host;
  if (view_gl_host_open(host, width, height) != GL_HOST_OK) return VIEW_CAPTURE_NO_VIEW;
  // A new context: every list is built afresh in it.
  view_context_lost();
  if (view_reserve_display_lists() != 1) {
    view_gl_host_close(host);
    view_context_lost();
    return VIEW_CAPTURE_NO_VIEW;
  }
  view_window_resized(width, height);
  WorkModel& work = work_models[current_work_index];
  int32_t** ids = &block_list_ids[view_work_record_index(work)];
  const bool own_ids = work_defined > 0 && work.nx != 0 && *ids == nullptr;
  if (own_ids && view_alloc_block_list_ids(work, ids) == 1) {
    view_update_point_marker_list_id(work);
    for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
    if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
      view_raise_dirty(work_list_dirty[static_cast<size_t>(work.current_level)]);
  }
  view_clear();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  view_render_frame(work, *ids);
  glFinish();
  view_capture_use_host(&host);
  const int32_t result = view_save_png(path);
  view_capture_use_host(nullptr);
  if (own_ids) view_free_block_list_ids(work, ids);
  view_gl_host_close(host);
  // The lists went with the host's context.
  view_context_lost();
  return result;
}
