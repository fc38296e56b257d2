// Main-window placement: what the settings write-back needs of the window system. The windowed
// application installs a provider; without one there is no window to query.
#pragma once

#include <cstdint>

// Normal (restored) position of a window with its show command.
struct PlatWindowPlacement {
  int32_t show_command;  // 1 normal, 2 minimised, 3 maximised
  int32_t left, top, right, bottom;
  int32_t minimised;     // 1 while the window is minimised
};
// Fills the placement of a window; 1 on success, negative when there is no such window.
using PlatWindowPlacementProvider = int32_t (*)(void* window, PlatWindowPlacement& placement);
// Installs the provider of the windowed application (nullptr: none, every query fails). Returns the
// previous one.
PlatWindowPlacementProvider plat_set_window_placement_provider(PlatWindowPlacementProvider provider);
int32_t plat_get_window_placement(void* window, PlatWindowPlacement& placement);
// Number of monitors (1 unless the windowed application reports otherwise).
int32_t plat_monitor_count();
void plat_set_monitor_count(int32_t count);
