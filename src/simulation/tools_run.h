// Run state that the tool profile reads.
#pragma once

#include <cstdint>

// 0 idle, 1 real cut, 2 skip cut, 3 cut and show result.
extern int32_t run_mode;
