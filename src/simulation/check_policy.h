// The check policy as far as the worker needs it: clearing and testing the per-step interference
// and hit flags, and the decision whether an alarm step ends the run. Worker thread (and the UI
// thread for a manual cut at the current position). Allocates nothing.
#pragma once

#include <cstdint>

#include "simulation/run_policy.h"

// Set when a grouped tool at another position (an attachment) removed material.
extern int32_t attachment_hit;

// Clears the pair flags, the probe codes and the tool hit flags of the last step.
void sim_clear_interference_flags();
// 1 when a pair flag of an enabled pair is set.
int32_t sim_any_interference_flag();
// The decision whether an alarm step ends the run, sim_apply_pause_policy, is in run_policy.h.
