/*
 * Defines the shared run mode, which starts at 0, idle.
 */
#include "simulation/tools_run.h"

int32_t run_mode = 0;
