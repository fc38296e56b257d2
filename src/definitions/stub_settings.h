// Stand-in until the tool records are merged: the per-magazine tool arrays.
#pragma once

#include <cstdint>

// Allocates the per-magazine tool arrays for max_magazine + 1 entries.
int tool_alloc_tables();
// Number of entries the arrays hold (max_magazine + 1 at allocation; 0 when not allocated).
extern int32_t tool_table_entry_count;
