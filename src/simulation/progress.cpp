// Progress counters of a pass over the NC program (see progress.h).
#include "simulation/progress.h"

int64_t progress_main_count = 0;
int64_t progress_subprogram_count = 0;

// Real body comes with the progress display.
void sim_progress_add(int32_t amount) { progress_main_count += amount; }
// Real body comes with the progress display.
void sim_subprogram_progress_add(int32_t amount) { progress_subprogram_count += amount; }
// Real body comes with the progress display.
void sim_subprogram_progress_end() { progress_subprogram_count = 0; }
