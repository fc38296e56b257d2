// Block stop test: whether the worker holds before executing a block (M0, optional stop M1, single
// block, user stop strings, or a hold the user asked for). While it scans the block it hands the
// comments to the NC-comment tools and the directive reader.
//
// Called by the worker thread before it executes a fetched line; the hold flags are set by the
// UI thread. Allocates nothing.
#pragma once

#include <cstdint>

#include "run/worker_flags.h"  // hold_next_block, pause_requested

// 1 when the worker must hold before the block in line, else 0.
int32_t nc_check_block_stop(const char* line);
