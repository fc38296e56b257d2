// The rotation of an STL file while it is loaded as the work (see stl_load_rotation.h).
#include "definitions/stl_load_rotation.h"

int32_t load_rotation_on = 0;
int32_t load_rotation_axis = 2;
double load_rotation_centre[3] = {0.0, 0.0, 0.0};
double load_rotation_sin = 1.0;
double load_rotation_cos = 0.0;

// The three components are copied before the switch because each result needs old values of both;
// writing v[0] first would spoil v[1]. With axis 2 and the start-up sine 1 and cosine 0, (1, 0, 0)
// becomes (0, 1, 0).
void stl_rotate_about_load_axis(double v[3]) {
  const double c = load_rotation_cos;
  const double s = load_rotation_sin;
  const double x = v[0], y = v[1], z = v[2];
  switch (load_rotation_axis) {
    case 0:
      v[1] = y * c - z * s;
      v[2] = z * c + y * s;
      break;
    case 1:
      v[0] = x * c + z * s;
      v[2] = z * c - x * s;
      break;
    case 2:
      v[0] = x * c - y * s;
      v[1] = y * c + x * s;
      break;
    default:
      break;  // no such axis: nothing is turned
  }
}

// Shifts the centre to the origin, turns, and shifts back. Directions such as normals must go
// straight to stl_rotate_about_load_axis, since the shifts would distort them.
void stl_apply_load_rotation(double p[3]) {
  for (int k = 0; k < 3; ++k) p[k] -= load_rotation_centre[k];
  stl_rotate_about_load_axis(p);
  for (int k = 0; k < 3; ++k) p[k] += load_rotation_centre[k];
}

void stl_reset_load_rotation() {
  load_rotation_on = 0;
  load_rotation_axis = 2;
  for (double& c : load_rotation_centre) c = 0.0;
  load_rotation_sin = 1.0;
  load_rotation_cos = 0.0;
}
