// The path-display commands (see app_path_display.h).
#include "app/app_path_display.h"

#include <QOpenGLWidget>

#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/app_wait_cursor.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "definitions/display_flags.h"
#include "definitions/view_settings.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "simulation/path_replay.h"
#include "view/display_lists.h"
#include "view/gl_lists.h"
#include "view/mouse_navigation.h"

namespace {

// Whether the view holds a compiled list of that number; asked with the view's context current.
bool path_list_exists(int32_t number) {
  const uint32_t id = view_fixed_list_id(number);
  if (id == 0) return false;
  auto* gl = dynamic_cast<QOpenGLWidget*>(view_window);
  // Without a GL view there is no context to ask (a test may stand in for the list calls).
  if (gl == nullptr && view_gl_list_calls == &gl_list_calls_direct) return false;
  if (gl != nullptr) gl->makeCurrent();
  const bool exists = view_is_list(id) != 0;
  if (gl != nullptr) gl->doneCurrent();
  return exists;
}

}  // namespace

int32_t app_path_display_command(int32_t id, int32_t shift_held) {
  const bool linear = id == 32778;
  int32_t& shown = linear ? path_display_linear : path_display;
  if (run_mode.load() == 0) {
    shown = shown != 0 ? 0 : 1;
    if (shown != 0) {
      view_raise_dirty(linear ? second_path_list_dirty : tool_path_list_dirty);
      path_hide_rapid = shift_held != 0 ? 1 : 0;
    }
  } else {
    // A program saved again since the path was drawn would show a path that is no longer its own.
    if (plat_file_time(nc_file_path) != nc_file_write_time) return 0;
    if (!path_list_exists(linear ? FIXED_LIST_SECOND_PATH : FIXED_LIST_TOOL_PATH)) return 0;
    shown = shown != 0 ? 0 : 1;
  }
  {
    AppWaitCursor busy;
    view_changed = 1;
    app_view_repaint();
  }
  app_set_mode_cursor();
  app_update_menu_checks(main_menu);
  return 0;
}
