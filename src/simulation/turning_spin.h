// The spinning rotary axis of a turning operation: 3 the first rotary axis, 4 the second (4 on MIX
// machines). The worker sets it during a run; the view reads it every frame on the UI thread, so it
// is atomic. Allocates nothing. Reset by sim_reset_state.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> spin_axis;

// Restores the value above to its start-up state (part of sim_reset_state).
void sim_reset_turning_spin();
