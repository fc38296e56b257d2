// Mouse and key state of the view window (see view_input_state.h).
#include "view/view_input_state.h"

int32_t mouse_mode = 11;
int32_t view_drag_active = 0;
int32_t view_region_drag = 0;
int32_t view_ctrl_key_down = 0;
int32_t key_from_command_bar = 0;

void view_reset_input_state() {
  mouse_mode = 11;
  view_drag_active = 0;
  view_region_drag = 0;
  view_ctrl_key_down = 0;
  key_from_command_bar = 0;
}
