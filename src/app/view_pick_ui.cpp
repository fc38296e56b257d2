// Pick modes of the view (see view_pick_ui.h).
#include "app/view_pick_ui.h"

#include <QTimer>
#include <string>

#include "app/app_resources.h"
#include "app/app_sounds.h"
#include "app/panel/panel.h"
#include "app/view_widget.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/path_pick.h"
#include "view/picking.h"

// Handles the three pick modes by passing the click to the view's picking code and showing the
// outcome in the information panel. The helpers edit panel cells and mark them dirty, and nothing
// reaches the screen until app_panel_flush runs. The path pick may also start a blink, whose later
// steps run from the event loop after the call has returned. The blink's generation number and
// running flag are shared by those timers, so all of this belongs on the UI thread.
int32_t path_pick_blink_running = 0;

namespace {

// Advances with every blink, so that the timers of an older one do nothing.
int32_t blink_generation = 0;

const char* tr(const char* english, const char* japanese) { return ui_english ? english : japanese; }

void set_text(int32_t id, const std::string& text) {
  PanelCell& c = panel_cells[id];
  c.text = text;
  c.frame = PANEL_FRAME_SUNKEN;
  c.kind = PANEL_KIND_FRAMED;
  c.colour = -1;
  c.visible = 1;
  panel_cell_dirty[id] = 1;
}

void hide(int32_t id) {
  // A cell that is already hidden is not marked dirty, which spares a needless repaint.
  if (!panel_cells[id].visible) return;
  panel_cells[id].visible = 0;
  panel_cell_dirty[id] = 1;
}

// The verdict of a measuring pick over the block line (until the next block line paints).
void show_verdict(const char* english, const char* japanese) {
  if (silent_mode) return;
  hide(PANEL_CELL_PICKED_LABEL);
  hide(PANEL_CELL_PICKED_TEXT);
  set_text(PANEL_CELL_BLOCK_LABEL, "");
  set_text(PANEL_CELL_BLOCK_TEXT, tr(english, japanese));
}

// Flushes by itself because blink steps call it from timers, where no caller would paint the
// rebuilt line.
void show_block_state(int32_t state) {
  panel_block_display_state = state;
  panel_build_block_line();
  app_panel_flush();
}

}  // namespace

// A result other than 0 or 2 leaves the block line as it was, but the panel flush and view repaint
// still follow.
void app_view_measure_pick(int32_t x, int32_t y, int32_t shift_down) {
  const int32_t picked = view_pick_point(1, x, y, shift_down);
  if (picked == 0) {
    show_verdict("Cannot measure there", "そこは計測不能です");
  } else if (picked == 2) {
    show_verdict("Measured", "計測OK");
    view_measure_point(1);
    panel_build_point_row();
    panel_build_measurement();
  }
  app_panel_flush();
  view_changed = 1;
  app_view_repaint();
}

void app_view_plain_pick(int32_t x, int32_t y) { view_pick_point(9, x, y, 0); }

// Delays count from the previous step, so a positive line changes state at 0, 100, 200, 300 and
// 400 ms, and zero or a negative one at 0, 200 and 300 ms.
int32_t app_path_pick_blink_steps(int32_t line_value, BlinkStep steps[5]) {
  if (line_value > 0) {
    const BlinkStep s[5] = {{0, 6, 1}, {100, 5, 1}, {100, 6, 0}, {100, 5, 1}, {100, 6, 0}};
    for (int k = 0; k < 5; ++k) steps[k] = s[k];
    return 5;
  }
  const BlinkStep s[3] = {{0, 6, 1}, {200, 5, 1}, {100, 6, 0}};
  for (int k = 0; k < 3; ++k) steps[k] = s[k];
  return 3;
}

void app_view_path_pick(int32_t x, int32_t y) {
  if (view_pick_point(5, x, y, 0) > 0) view_measure_point(5);
  view_changed = 1;
  app_view_repaint();
  panel_build_point_row();
  app_panel_flush();
  PathPickResult result;
  if (view_path_pick_block(&result) != 1) return;
  if (result.block_state != 6) {
    show_block_state(result.block_state);
    return;
  }
  // The blink: each step on its own single-shot timer; a newer pick makes the older steps void.
  BlinkStep steps[5];
  const int32_t count = app_path_pick_blink_steps(picked_line_number, steps);
  const int32_t generation = ++blink_generation;
  path_pick_blink_running = 1;
  int32_t at = 0;
  for (int32_t k = 0; k < count; ++k) {
    // All timers are started in this loop, so each needs the summed delay from now, not its own
    // step's delay.
    at += steps[k].delay_ms;
    const BlinkStep step = steps[k];
    const bool last = k == count - 1;
    auto run = [step, last, generation]() {
      // A superseded step leaves before the last-step code, so it cannot clear the running flag of
      // the newer blink.
      if (generation != blink_generation) return;
      show_block_state(step.state);
      if (step.sound) app_play_sound(SOUND_PI, PLAT_SOUND_ASYNC);
      if (last) path_pick_blink_running = 0;
    };
    if (at == 0)
      run();
    else if (panel_widget != nullptr)
      QTimer::singleShot(at, panel_widget, run);  // dropped with the panel
    else
      QTimer::singleShot(at, run);
  }
}
