// The spinning rotary axis of a turning operation; see turning_spin.h.
#include "simulation/turning_spin.h"

std::atomic<int32_t> spin_axis{3};

void sim_reset_turning_spin() {
  spin_axis.store(3, std::memory_order_relaxed);
}
