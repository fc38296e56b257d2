#include "definitions/view_settings.h"

#include <cmath>

double view_angle_a = 315.0;
double view_angle_b = 45.0;
double home_angle_a = 315.0;
double home_angle_b = 45.0;
double view_angle_trig[4];

int32_t path_display = 1;
int32_t path_display_linear = 0;

void view_update_angle_sines() {
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  view_angle_trig[0] = std::sin(view_angle_a * kDegree);
  view_angle_trig[1] = std::cos(view_angle_a * kDegree);
  view_angle_trig[2] = std::sin(view_angle_b * kDegree);
  view_angle_trig[3] = std::cos(view_angle_b * kDegree);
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
