#include "definitions/view_settings.h"
#include "run/core_hooks.h"

#include "run/core_hooks.h"

double view_angle_a = 315.0;
double view_angle_b = 45.0;
double home_angle_a = 315.0;
double home_angle_b = 45.0;
double view_angle_trig[4];

int32_t path_display = 1;
int32_t path_display_linear = 0;

void view_update_angle_sines() {
  axis_sin_cos_hook(view_angle_a, 1, &view_angle_trig[VIEW_TRIG_SIN_A], &view_angle_trig[VIEW_TRIG_COS_A]);
  axis_sin_cos_hook(view_angle_b, 1, &view_angle_trig[VIEW_TRIG_SIN_B], &view_angle_trig[VIEW_TRIG_COS_B]);
}

void cfg_reset_view_settings() {
  view_angle_a = home_angle_a = 315.0;
  view_angle_b = home_angle_b = 45.0;
  view_update_angle_sines();
  path_display = 1;
  path_display_linear = 0;
}
namespace {
const int view_settings_defaults_applied = (cfg_reset_view_settings(), 1);
}  // namespace
