// The view's picture without a window (see headless_capture.h).
#include "view/headless_capture.h"

#include <GL/gl.h>

#include <cstring>

#include "platform/shell_values.h"
#include "view/colour_tables.h"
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
  // The colour tables follow the applied colours (a view window converts them when it is made).
  view_convert_applied_colours();
  // The work's list ids name lists of the view's own reservation (or of none, where no view ever
  // drew): the frame uses a table of this context's ids, set in place of the work's own for the
  // length of the call.
  WorkModel& work = work_models[current_work_index];
  int32_t** ids = &block_list_ids[view_work_record_index(work)];
  int32_t* kept_ids = *ids;
  const int32_t kept_marker = point_marker_list_id;
  *ids = nullptr;
  const bool drawn = work_defined > 0 && work.nx != 0;
  if (drawn && view_alloc_block_list_ids(work, ids) == 1) {
    const int32_t level = work.current_level;
    if (level > 0 && level < work.level_count) {
      // Only the current level is drawn: its row names the ids, and no other level shares them.
      std::memcpy(*ids + int64_t{level} * VIEW_LEVEL_LIST_STRIDE, *ids, sizeof(int32_t) * static_cast<size_t>(work.block_count));
      std::memset(*ids, 0, sizeof(int32_t) * static_cast<size_t>(work.block_count));
    }
    view_update_point_marker_list_id(work);
    for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
    if (level >= 0 && static_cast<size_t>(level) < work_list_dirty.size())
      view_raise_dirty(work_list_dirty[static_cast<size_t>(level)]);
  }
  view_clear();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  view_render_frame(work, *ids);
  glFinish();
  view_capture_use_host(&host);
  const int32_t result = view_save_png(path);
  view_capture_use_host(nullptr);
  view_free_block_list_ids(work, ids);
  *ids = kept_ids;
  point_marker_list_id = kept_marker;
  view_gl_host_close(host);
  // The lists went with the host's context.
  view_context_lost();
  return result;
}
