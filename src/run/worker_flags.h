// The switches the simulation worker and the UI thread share: set with release, tested with
// acquire. The interpreter and the table reloads read them too. Reset by sim_reset_worker_state.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> redraw_requested;     // set by the worker, cleared by the UI after its redraw
extern std::atomic<int32_t> worker_paused;        // set by the worker at a hold, cleared by resume
extern std::atomic<int32_t> hold_blink_phase;     // set by the worker at a hold, toggled by the UI
extern std::atomic<int32_t> pause_requested;      // set by the UI: hold at the next block
extern std::atomic<int32_t> hold_next_block;      // set by the UI's pause display
extern std::atomic<int32_t> view_redraw_request;  // set by the view: one redraw at the next step
extern std::atomic<int32_t> worker_running;
// Set by the worker when the tool display must show another tool (1 current, 2 standby); the
// UI exchanges it with 0 and repaints.
extern std::atomic<int32_t> tool_display_repaint_requested;       // 1 from the start of sim_run_worker to its return
