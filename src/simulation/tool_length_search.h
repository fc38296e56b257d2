// The needed-length search of a step (ARBOR CHECK = output, CHECK OF OUTPUT LENGTH = ALL): instead
// of raising alarms the holder and the head are pushed out along the tool, 0.1 mm at a time, until
// the probes find them clear, and the lengths that needs (neck, projection, gauge) grow in the
// tool report's measurements. Worker thread (or whoever steps a move). Allocates nothing.
#pragma once

#include <cstdint>

// Searched lengths stop at this bound; the value reported then is the first at or above it.
constexpr double TOOL_LENGTH_SEARCH_MAX = 499.0;
constexpr double TOOL_LENGTH_SEARCH_STEP = 0.1;

// The search at the current step: tip and axis of the tool in work coordinates.
void sim_search_tool_length(const double tip[3], const double axis[3]);
