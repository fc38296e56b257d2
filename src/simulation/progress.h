// Progress of a pass over the NC program: the main counter (bytes or blocks) and the sub-program
// counter that the line fetch advances. Written on the thread that runs the interpreter; the
// status bar reads the counters. Nothing here allocates. Reset by sim_reset_state.
#pragma once

#include <cstdint>

extern int64_t progress_main_count;
extern int64_t progress_subprogram_count;

// Adds to the main progress counter.
void sim_progress_add(int32_t amount);
// Adds to the sub-program progress counter.
void sim_subprogram_progress_add(int32_t amount);
// Hides the sub-program progress and clears its counter.
void sim_subprogram_progress_end();
