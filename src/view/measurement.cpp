// Measurement from picked points (see measurement.h).
#include "view/measurement.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "view/axes_markers.h"
#include "definitions/machine_file.h"
#include "platform/shell_values.h"

std::vector<double> measure_points;
std::vector<uint8_t> measure_point_marks;
int32_t measure_point_count = 0;
double measure_results[9] = {};

namespace {

// Indices into measure_results. DX, DY and DZ must stay consecutive, because the deltas are
// written as DX + i.
enum { DX = 0, DY, DZ, DISTANCE, R2D_X, R2D_Y, R2D_Z, R3D };

// Below this a determinant of the centre's equations counts as zero (points on a line).
constexpr double SINGULAR = 0.001;

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

bool any_vice_mesh() {
  for (int32_t m = 0; m < vice_model_count && m < PART_MODEL_LIST_MAX; ++m)
    if (!vice_meshes[m].triangles.empty()) return true;
  return false;
}

}  // namespace

// Intersects the perpendicular bisectors of P1-P2 and P2-Q. For P1 (0, 0), P2 (2, 0), Q (2, 2) and
// k = 2 the midpoints are (1, 0) and (2, 1), e is -0.125, the centre is (1, 1) and the radius
// about 1.414.
double view_circle_radius(int32_t k, const double p1[3], const double p2[3], const double q[3]) {
  double c1[3], c2[3], m1[3], m2[3];
  for (int i = 0; i < 3; ++i) {
    const bool dropped = i == k;
    c1[i] = dropped ? 0.0 : p2[i] - p1[i];
    c2[i] = dropped ? 0.0 : q[i] - p2[i];
    m1[i] = dropped ? 0.0 : 0.5 * (p1[i] + p2[i]);
    m2[i] = dropped ? 0.0 : 0.5 * (p2[i] + q[i]);
  }
  double n[3], d1[3], d2[3];
  // n is normal to the plane of the points, so d1 and d2 lie in that plane, each at right angles
  // to its chord.
  cross(c1, c2, n);
  cross(c1, n, d1);
  cross(c2, n, d2);
  // m1 + s d1 = m2 + e d2 from two of the three coordinate equations: x-y, then y-z, then x-z.
  static const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  // A dropped coordinate makes the determinant 0 for both pairs that contain it, so k = 0 ends up
  // with y-z and k = 1 with x-z.
  for (const auto& p : pairs) {
    const int a = p[0], b = p[1];
    const double det = d2[a] * d1[b] - d1[a] * d2[b];
    if (std::fabs(det) <= SINGULAR) continue;
    const double ra = m2[a] - m1[a], rb = m2[b] - m1[b];
    const double e = (d1[a] * rb - d1[b] * ra) / det;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      if (i == k) continue;
      const double centre = m2[i] + e * d2[i];
      sum += (q[i] - centre) * (q[i] - centre);
    }
    return std::sqrt(sum);
  }
  return MEASURE_LINE_RADIUS;
}

int32_t view_measure_point(int32_t mode) {
  if (!work_defined && !any_vice_mesh()) return 0;
  if (measure_point_count < 0) measure_point_count = 0;
  // This is the number of slots the buffers have, not of points taken; it is 0 while they are
  // unallocated.
  const int32_t stored = static_cast<int32_t>(
      std::min(measure_points.size() / 3, static_cast<size_t>(measure_point_marks.size())));
  const int32_t count = measure_point_count;
  if (mode == 1) {
    // The picked point is the third one, so two counted points must precede it. The radii come
    // before the capacity test and are still updated when the measurement is full.
    if (count >= 2 && count <= stored) {
      const double* p1 = measure_points.data() + 3 * static_cast<size_t>(count - 2);
      const double* p2 = p1 + 3;
      measure_results[R3D] = view_circle_radius(-1, p1, p2, picked_point);
      measure_results[R2D_X] = view_circle_radius(0, p1, p2, picked_point);
      measure_results[R2D_Y] = view_circle_radius(1, p1, p2, picked_point);
      measure_results[R2D_Z] = view_circle_radius(2, p1, p2, picked_point);
    } else {
      measure_results[R3D] = measure_results[R2D_X] = measure_results[R2D_Y] = measure_results[R2D_Z] = 0.0;
    }
  }
  // A full measurement stores nothing more.
  if (count >= stored || count >= MEASURE_POINT_MAX) return 0;
  measure_point_marks[count] = 1;
  double* slot = measure_points.data() + 3 * static_cast<size_t>(count);
  for (int i = 0; i < 3; ++i) slot[i] = picked_point[i];
  // Needs a counted point before the slot, or last would point ahead of the buffer. From (0, 0, 0)
  // to (3, 4, 0) the distance is 5.
  if (mode == 1 && count >= 1) {
    const double* last = slot - 3;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      measure_results[DX + i] = picked_point[i] - last[i];
      sum += measure_results[DX + i] * measure_results[DX + i];
    }
    measure_results[DISTANCE] = std::sqrt(sum);
  } else {
    measure_results[DX] = measure_results[DY] = measure_results[DZ] = measure_results[DISTANCE] = 0.0;
  }
  // Mode 5 overwrites the slot after the last counted point.
  if (mode == 1) ++measure_point_count;
  return 1;
}

// Old coordinates and marks stay in the buffers; the count alone tells which points belong to the
// measurement.
void view_reset_measurement() {
  measure_point_count = 0;
  for (double& v : measure_results) v = 0.0;
}
