// Moving and rotating the current work (see work_transform.h).
#include "workfiles/work_transform.h"

#include <cmath>
#include <cstring>

#include "workfiles/workfile.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

namespace {

// Rotates v about axis: the pair (p, q) of the other two axes turns by the angle.
void rotate_vector(double* v, int32_t axis, double c, double s) {
  // The cyclic pair keeps a positive angle right-handed on all three axes: for axis 1 it is (z,
  // x). With axis 2 and 90 degrees, (1, 0, 0) becomes (0, 1, 0).
  const int32_t p = (axis + 1) % 3, q = (axis + 2) % 3;
  const double vp = v[p], vq = v[q];
  v[p] = c * vp - s * vq;
  v[q] = s * vp + c * vq;
}

bool finite3(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

void workedit_update_placement_inverse(WorkModel& work) {
  double inverse[9];
  // When the inversion does not return 1, the previous inverse_rotation stays, while the offset
  // below is still renewed.
  if (geom_mat3_inverse(work.placement, inverse) == 1) std::memcpy(work.inverse_rotation, inverse, sizeof inverse);
  // The negated translation is not rotated, so undoing the placement means adding this offset
  // first and applying inverse_rotation second.
  for (int k = 0; k < 3; ++k) work.inverse_offset[k] = -work.placement[9 + k];
  work_update_transformed(work);
}

int32_t workedit_rotate_work(WorkModel& work, int32_t axis, double degrees) {
  if (axis < 0 || axis > 2 || !std::isfinite(degrees) || work.nx == 0) return -1;
  const double angle = degrees * 0.017453292519943295;
  const double c = std::cos(angle), s = std::sin(angle);
  double m[12];
  std::memcpy(m, work.placement, sizeof m);
  double* translation = m + 9;
  if (rotation_in_work_coordinates == 0) {
    // Columns 0 to 2 are the axis vectors and column 3 is the translation, so the work's position
    // swings about the origin together with its orientation.
    for (int column = 0; column < 4; ++column) rotate_vector(m + 3 * column, axis, c, s);
  } else if (table_placement_rotated != 0) {
    // Only the translation is taken relative to the table offset; the axis vectors are directions
    // and have no position.
    for (int k = 0; k < 3; ++k) translation[k] -= table_placement_offset[k];
    for (int column = 0; column < 4; ++column) {
      double t[3];
      // Into table axes, turn there, and back out, so that axis means the table's own axis.
      geom_mat3_apply(table_placement_inverse_rotation, m + 3 * column, t);
      rotate_vector(t, axis, c, s);
      geom_mat3_apply(table_placement_rotation, t, m + 3 * column);
    }
    for (int k = 0; k < 3; ++k) translation[k] += table_placement_offset[k];
  } else {
    // Puts the pivot at the work offset: with offset X 100, translation X 130 and 180 degrees
    // about Z, 30 turns to -30 and ends at 70.
    for (int k = 0; k < 3; ++k) translation[k] -= active_work_offset[k];
    for (int column = 0; column < 4; ++column) rotate_vector(m + 3 * column, axis, c, s);
    for (int k = 0; k < 3; ++k) translation[k] += active_work_offset[k];
  }
  // Snapping comes before the inverse, which is computed from the stored placement and would
  // otherwise not match it.
  work_snap_placement_matrix(m, work.placement);
  workedit_update_placement_inverse(work);
  if (work.extent_min != nullptr && work.extent_max != nullptr) {
    const int32_t last[3] = {work.last_x, work.last_y, work.last_z};
    for (int k = 0; k < 3; ++k) {
      // Starts from the box of the unplaced grid, which is then transformed in place.
      work.extent_min[k] = work.origin[k];
      work.extent_max[k] = work.origin[k] + last[k] * work.pitch;
    }
    workfile_transform_extent(work, work.extent_min, work.extent_max);
  }
  return 1;
}

int32_t workedit_move_work(WorkModel& work, const double shift[3]) {
  if (!finite3(shift) || work.nx == 0) return -1;
  if (shift[0] == 0.0 && shift[1] == 0.0 && shift[2] == 0.0) return 0;
  double v[3] = {shift[0], shift[1], shift[2]};
  // The shift is a direction, so the table rotation applies but not the table offset.
  if (input_in_work_coordinates != 0 && table_placement_rotated != 0) geom_mat3_apply(table_placement_rotation, shift, v);
  work_shift(work, v);
  workedit_update_placement_inverse(work);
  return 1;
}
