// Guard of the list rebuilds against re-entrant dispatch; see rebuild_guard.h.
#include "view/rebuild_guard.h"

#include "platform/platform.h"

// Counts nested frames and rebuilds in one depth; while it is above zero, paints become a flag and
// commands become entries of a fixed queue. The defer calls only record, and the end call that
// brings the depth back to zero hands the queue to the handler and requests the repaint. Begin and
// end must pair: a missing end leaves everything deferred.
DeferredCommandHandler view_deferred_command_handler = nullptr;
void (*view_repaint_request)() = nullptr;
void (*view_rebuild_pump)() = nullptr;

namespace {

struct DeferredCommand {
  int32_t id;
  intptr_t lparam;
};

int32_t depth = 0;
int32_t paint_deferred = 0;
DeferredCommand queue[VIEW_DEFERRED_COMMAND_MAX];
int32_t queued = 0;
int32_t overflow_reported = 0;

}  // namespace

int32_t view_rebuild_depth() { return depth; }

void view_begin_rebuild() { ++depth; }

void view_end_rebuild() {
  // Stops at zero on an unmatched end, because a negative depth would look like a running rebuild
  // to the depth == 0 tests.
  if (depth > 0) --depth;
  if (depth > 0) return;
  // Commands run after the rebuild, outside any guard: each may itself paint or rebuild.
  int32_t ran = 0;
  for (int32_t n = 0; n < queued; ++n) {
    const DeferredCommand c = queue[n];
    if (view_deferred_command_handler != nullptr) {
      view_deferred_command_handler(c.id, c.lparam);
      ran = 1;
    }
  }
  queued = 0;
  overflow_reported = 0;
  if (paint_deferred || ran) {
    // Cleared before the request, so a paint deferred while it runs sets the flag anew.
    paint_deferred = 0;
    if (view_repaint_request != nullptr) view_repaint_request();
  }
}

int32_t view_defer_paint() {
  if (depth == 0) return 0;
  paint_deferred = 1;
  return 1;
}

int32_t view_defer_command(int32_t id, intptr_t lparam) {
  if (depth == 0) return 0;
  if (queued < VIEW_DEFERRED_COMMAND_MAX) {
    queue[queued++] = DeferredCommand{id, lparam};
  } else if (!overflow_reported) {
    // Set before the message, so a command arriving while it shows raises no second one.
    overflow_reported = 1;
    plat_show_message(PLAT_MESSAGE_WARNING, "ZORVEK", "ZORVEK",
                      "Too many commands arrived while the work was being redrawn; the rest were ignored.",
                      "ワークの再描画中に届いたコマンドが多すぎるため、残りを無視しました。");
  }
  return 1;
}

void view_pump_during_rebuild() {
  if (view_rebuild_pump != nullptr) view_rebuild_pump();
}

void view_reset_rebuild_guard() {
  view_deferred_command_handler = nullptr;
  view_repaint_request = nullptr;
  view_rebuild_pump = nullptr;
  depth = 0;
  paint_deferred = 0;
  queued = 0;
  overflow_reported = 0;
}
