// The alarm sounds (see alarm_sounds.h).
#include "simulation/alarm_sounds.h"

#include "definitions/settings.h"
#include "platform/sound.h"
#include "simulation/run_control.h"
#include "simulation/run_policy.h"

void sim_play_alarm_sounds()
{
    if (sound_enabled == 0) return;
    plat_play_alarm_sound(PLAT_SOUND_SYNC);
    if (run_window_hooks.play_alarm_image) run_window_hooks.play_alarm_image();
}

void sim_play_run_result_sounds(int32_t result_code)
{
    if (sound_enabled == 0) return;
    if (result_code == RESULT_TOOL_DAMAGED || result_code == RESULT_RAPID_TOO_FAST || result_code == RESULT_OVERLOAD) {
        sim_play_alarm_sounds();
        return;
    }
    plat_play_alarm_sound(PLAT_SOUND_SYNC);
}

void sim_play_interference_sound()
{
    if (sound_enabled != 0) plat_play_alarm_sound(PLAT_SOUND_ASYNC);
}
