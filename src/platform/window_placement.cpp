/*
 * Keeps one installed provider and the monitor count, and forwards placement queries to that
 * provider. Without a provider or a window, a query returns -1 and leaves the placement untouched.
 */
#include "platform/window_placement.h"

namespace {
PlatWindowPlacementProvider placement_provider = nullptr;
int32_t monitor_count = 1;
}  // namespace

PlatWindowPlacementProvider plat_set_window_placement_provider(PlatWindowPlacementProvider provider) {
  PlatWindowPlacementProvider previous = placement_provider;
  placement_provider = provider;
  return previous;
}

int32_t plat_get_window_placement(void* window, PlatWindowPlacement& placement) {
  if (placement_provider == nullptr || window == nullptr) return -1;
  return placement_provider(window, placement);
}

int32_t plat_monitor_count() { return monitor_count; }

// Zero and negative counts become 1.
void plat_set_monitor_count(int32_t count) { monitor_count = count > 0 ? count : 1; }
