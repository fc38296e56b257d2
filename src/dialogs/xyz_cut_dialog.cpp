// The model of the XYZ cut dialog (see xyz_cut_dialog.h).
#include "dialogs/xyz_cut_dialog.h"

#include <algorithm>
#include <cmath>

#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "workfiles/xyz_cut.h"

void (*dlg_work_extent_in_workpiece)(const WorkModel& work, double minimum[3], double maximum[3]) = nullptr;

namespace {

constexpr int32_t MIN_IDS[3] = {XYZ_ID_MIN_X, XYZ_ID_MIN_Y, XYZ_ID_MIN_Z};
constexpr int32_t MAX_IDS[3] = {XYZ_ID_MAX_X, XYZ_ID_MAX_Y, XYZ_ID_MAX_Z};

// Without the panel's routine: the box of the machine extent's eight corners in the work system.
void corners_in_work_system(const WorkModel& work, double minimum[3], double maximum[3]) {
  double lo[3], hi[3];
  work_get_extent(work, lo, hi);
  for (int32_t k = 0; k < 3; ++k) {
    minimum[k] = 1e12;
    maximum[k] = -1e12;
  }
  if (lo[0] > hi[0]) return;
  for (int32_t c = 0; c < 8; ++c) {
    const double p[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
    double q[3];
    kin_to_work_system(p, q);
    for (int32_t k = 0; k < 3; ++k) {
      minimum[k] = std::min(minimum[k], q[k]);
      maximum[k] = std::max(maximum[k], q[k]);
    }
  }
}

// The extent in the chosen system into the dialog and its six fields.
void show_extent(XyzCutDialog& d, int32_t work_coordinates) {
  const WorkModel& work = work_models[current_work_index];
  if (work_coordinates == 1)
    (dlg_work_extent_in_workpiece != nullptr ? dlg_work_extent_in_workpiece : corners_in_work_system)(
        work, d.extent_min, d.extent_max);
  else
    work_get_extent(work, d.extent_min, d.extent_max);
  for (int32_t k = 0; k < 3; ++k) {
    dlg_set_copy(d.model, MIN_IDS[k], d.extent_min[k]);
    dlg_set_copy(d.model, MAX_IDS[k], d.extent_max[k]);
  }
}

}  // namespace

int32_t dlg_xyz_min_id(int32_t k) { return k >= 0 && k < 3 ? MIN_IDS[k] : 0; }
int32_t dlg_xyz_max_id(int32_t k) { return k >= 0 && k < 3 ? MAX_IDS[k] : 0; }

void dlg_setup_xyz_cut(XyzCutDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "XYZ cut";
  m.title_ja = "XYZ値カット";
  dlg_bind_coordinate_choice(m, XYZ_ID_COORDINATES, &input_in_work_coordinates);
  for (int32_t k = 0; k < 3; ++k) {
    dlg_bind_number(m, MAX_IDS[k], static_cast<double*>(nullptr), "%8.3f");
    dlg_bind_number(m, MIN_IDS[k], static_cast<double*>(nullptr), "%8.3f");
  }
  dlg_bind_choice(m, XYZ_ID_REMOVE, &xyz_cut_remove_range);
  XyzCutDialog* self = &d;
  m.rules = [self](DialogModel& model, int32_t id) {
    if (id == 0) {
      for (int32_t& f : xyz_cut_bound_inside) f = 0;
      show_extent(*self, dlg_choice(model, XYZ_ID_COORDINATES));
      // The shown values, read back, never cut: each bound that the rounding moved inside the
      // extent goes out by one unit of the last shown digit.
      for (int32_t k = 0; k < 3; ++k) {
        const double hi = dlg_read_field(model, MAX_IDS[k]);
        if (hi < self->extent_max[k]) dlg_set_copy(model, MAX_IDS[k], hi + 0.001);
        const double lo = dlg_read_field(model, MIN_IDS[k]);
        if (lo > self->extent_min[k]) dlg_set_copy(model, MIN_IDS[k], lo - 0.001);
      }
    } else if (id == XYZ_ID_COORDINATES) {
      // Typed values are dropped: the fields show the extent in the new system.
      show_extent(*self, dlg_choice(model, XYZ_ID_COORDINATES));
    }
  };
  m.apply = [self](DialogModel& model) {
    double lo[3], hi[3];
    for (int32_t k = 0; k < 3; ++k) {
      lo[k] = xyz_cut_min_corner[k] = dlg_copy(model, MIN_IDS[k]);
      hi[k] = xyz_cut_max_corner[k] = dlg_copy(model, MAX_IDS[k]);
    }
    workedit_set_bounds_inside(self->extent_min, self->extent_max, lo, hi);
    xyz_cut_in_work_coordinates = dlg_choice(model, XYZ_ID_COORDINATES) == 1 ? 1 : 0;
  };
}
