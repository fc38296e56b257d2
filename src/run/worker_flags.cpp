#include "run/worker_flags.h"

std::atomic<int32_t> redraw_requested{0};
std::atomic<int32_t> worker_paused{0};
std::atomic<int32_t> hold_blink_phase{0};
std::atomic<int32_t> pause_requested{0};
std::atomic<int32_t> hold_next_block{0};
std::atomic<int32_t> view_redraw_request{0};
std::atomic<int32_t> worker_running{0};
std::atomic<int32_t> tool_display_repaint_requested{0};
