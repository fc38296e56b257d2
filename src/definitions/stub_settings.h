// Stand-in until the tool records are merged: the per-magazine tool arrays.
#pragma once

#include <cstdint>

// Allocates the per-magazine tool arrays for max_magazine + 1 entries.
int tool_alloc_tables();
// How many entries the last allocation made room for (0 before the first).
extern int32_t stub_tool_table_entries;
