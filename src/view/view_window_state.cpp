// Size state of the view window and the context hand-over (see view_window_state.h).
#include "view/view_window_state.h"

#include "view/display_lists.h"
#include "view/frame_capture.h"
#include "view/view_transform.h"
#include "definitions/display_flags.h"
#include "workmodel/work_model.h"

int32_t capture_size[2] = {1, 1};
int32_t capture_row_stride = 4;
int32_t movie_frame_size = 4;
int32_t view_cannot_draw_reported = 0;

void view_window_resized(int32_t width, int32_t height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  capture_size[0] = width;
  capture_size[1] = height;
  capture_row_stride = static_cast<int32_t>(view_capture_row_stride(width));
  movie_frame_size = capture_row_stride * height;
  view_set_window_size(width, height);
}

void view_context_lost() {
  // The lists of the old context are gone with it; the id tables of the works stay and name the
  // same ids in the new reservation.
  display_list_base = 0;
  view_mark_machine_lists_dirty();
  view_raise_dirty(tool_lists_dirty);
  for (DirtyFlag& f : tool_list_dirty_flags) view_raise_dirty(f);
  view_raise_dirty(tool_path_list_dirty);
  view_raise_dirty(second_path_list_dirty);
  view_raise_dirty(base_shape_list_dirty);
  if (picked_point_marker == 1) picked_point_marker = 2;
  for (DirtyFlag& f : work_list_dirty) view_raise_dirty(f);
  for (WorkModel& work : work_models)
    if (work.block_changed != nullptr)
      for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
}

void view_reset_window_state() {
  capture_size[0] = capture_size[1] = 1;
  capture_row_stride = 4;
  movie_frame_size = 4;
  view_cannot_draw_reported = 0;
}
