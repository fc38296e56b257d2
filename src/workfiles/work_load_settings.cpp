// What a work load asks before it reads (see work_load_settings.h).
#include "workfiles/work_load_settings.h"

#include "definitions/stl_load_rotation.h"

// Holds the load settings as plain globals whose initial values are repeated in
// workfile_reset_load_settings, so both places must change together.
int32_t work_file_kind = WORK_LOAD_KIND_NONE;
int32_t rotation_load_request = 0;
int32_t reverse_load_request = 0;
int32_t work_rotation_axis = 2;
double work_rotation_angle = 90.0;
int32_t load_reverse_direction = 1;
int32_t load_reverse_keep_paint = 0;
int32_t load_reverse_keep_pen_colour = 0;
int32_t load_reverse_keep_cut_direction = 0;

void workfile_reset_load_settings() {
  work_file_kind = WORK_LOAD_KIND_NONE;
  rotation_load_request = 0;
  reverse_load_request = 0;
  work_rotation_axis = 2;
  work_rotation_angle = 90.0;
  // The sine and cosine belonging to the angle are kept with the STL reading and need their own
  // reset.
  stl_reset_load_rotation();
  load_reverse_direction = 1;
  load_reverse_keep_paint = 0;
  load_reverse_keep_pen_colour = 0;
  load_reverse_keep_cut_direction = 0;
}
