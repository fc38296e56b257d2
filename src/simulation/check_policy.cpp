/*
 * Resets and polls the hit flags of a simulation step. Relaxed access keeps each flag whole but
 * gives no order between them.
 */
#include "simulation/check_policy.h"

#include "machine/interference_checks.h"
#include "run/run_state.h"
#include "definitions/settings.h"

int32_t attachment_hit = 0;

void sim_clear_interference_flags()
{
    for (auto& f : interference_hit_flags) f.store(0, std::memory_order_relaxed);
    head_probe_pair_code.store(0, std::memory_order_relaxed);
    holder_probe_pair_code.store(0, std::memory_order_relaxed);
    arbor_hit = taper_hit = 0;
    length_exceeded_hit = bottom_cut_hit = 0;
    attachment_hit = 0;
}

int32_t sim_any_interference_flag()
{
    for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i) {
        // A hit of a pair whose mode is 0 or below is passed over.
        if (interference_hit_flags[i].load(std::memory_order_relaxed) != 0 && pair_check_modes[i] > 0) return 1;
    }
    return 0;
}

