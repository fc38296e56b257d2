// Guard of the list rebuilds against re-entrant dispatch. A rebuild keeps a display list open and
// the shared mesh tables in use; a message pump called from it (to keep the window responsive)
// must not run a paint (which would compile lists inside the open one) nor a command that changes
// the work under the mesher. While a frame or a rebuild runs, the paint handler and the command
// dispatcher ask here first: a paint is remembered and repainted once afterwards, a command is
// queued and dispatched in order afterwards, when the outermost frame or rebuild has ended.
//
// Threads: UI thread only. Allocates: nothing (the queue is fixed; a full queue keeps the first
// VIEW_DEFERRED_COMMAND_MAX commands and reports the rest once).
#pragma once

#include <cstdint>

constexpr int32_t VIEW_DEFERRED_COMMAND_MAX = 64;

// Dispatches a command that was deferred (the window installs its dispatcher); null: none.
using DeferredCommandHandler = void (*)(int32_t id, intptr_t lparam);
extern DeferredCommandHandler view_deferred_command_handler;
// Asks the view for a repaint after a deferred paint (the window installs its update); null: none.
extern void (*view_repaint_request)();
// Called by the mesher before each row of cells and once per block, to keep the window responsive
// during long rebuilds (the window installs its throttled pump); null: no pumping.
extern void (*view_rebuild_pump)();

// Depth of nested frames and rebuilds now running (0: none).
int32_t view_rebuild_depth();
// Brackets a frame or a list rebuild. The end of the outermost one dispatches the queued commands
// through view_deferred_command_handler and then asks one repaint when a paint was deferred or a
// command ran.
void view_begin_rebuild();
void view_end_rebuild();
// The paint handler's question: 1 when a frame or rebuild is running (the paint is remembered and
// the caller must not paint now), else 0.
int32_t view_defer_paint();
// The dispatcher's question: 1 when a frame or rebuild is running (the command is queued and the
// caller must not run it now), else 0. A command that finds the queue full is dropped with one
// message (result 1 still: it must not run now).
int32_t view_defer_command(int32_t id, intptr_t lparam);
// Calls the pump hook unless none is installed.
void view_pump_during_rebuild();

// Restores the start-up state (part of view_reset_state).
void view_reset_rebuild_guard();
