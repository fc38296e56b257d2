#include "definitions/settings.h"
#include "machine/interference_checks.h"
// Results of the interference checks: the pair hit flags and the probe codes. Written by the checks
// on the thread of their caller, read and cleared by the check policy; allocates nothing.

std::atomic<int32_t> interference_hit_flags[PAIR_CHECK_SETTINGS_COUNT] = {};
std::atomic<int32_t> head_probe_pair_code{0};
std::atomic<int32_t> holder_probe_pair_code{0};

void intf_reset_results()
{
    for (auto& f : interference_hit_flags) f.store(0, std::memory_order_relaxed);
    head_probe_pair_code.store(0, std::memory_order_relaxed);
    holder_probe_pair_code.store(0, std::memory_order_relaxed);
}
