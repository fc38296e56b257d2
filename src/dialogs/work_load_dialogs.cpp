// The models of the dialogs of a work load (see work_load_dialogs.h).
#include "dialogs/work_load_dialogs.h"

#include <cmath>

#include "definitions/import_transform.h"
#include "definitions/settings.h"
#include "definitions/stl_load_rotation.h"
#include "dialogs/dialog_texts.h"
#include "workfiles/work_load_settings.h"

namespace {

// Fills the models of the three dialogs asked before a work file is read: read settings, reverse
// and rotation. Each setup function starts from an empty model, binds control ids to global
// settings and may install three hooks: rules correct and grey controls, check can refuse OK, and
// apply finishes the storing. Rules treat id 0 as the pass over the whole dialog and other ids as
// the control that changed. Fields bound to the null setting from no_setting are filled by rules
// and written back by apply instead.
double* no_setting() { return static_cast<double*>(nullptr); }

// Any non-zero flag counts as on. For k = 1, flag 1426 governs rate field 1429 and centre field
// 1432.
void scale_fields_state(DialogModel& m, int32_t k) {
  const int32_t on = dlg_choice(m, READSET_ID_SCALE_X + k) != 0 ? 1 : 0;
  dlg_set_enabled(m, READSET_ID_RATE_X + k, on);
  dlg_set_enabled(m, READSET_ID_CENTRE_X + k, on);
}

void mirror_field_state(DialogModel& m, int32_t k) {
  // Greying leaves the typed plane in its working copy, so switching the mirror off and on again
  // brings it back.
  dlg_set_enabled(m, READSET_ID_PLANE_X + k, dlg_choice(m, READSET_ID_MIRROR_X + k) != 0 ? 1 : 0);
}

void setup_stl_form(DialogModel& m) {
  // The ids lie in blocks of three, so k must stay below 3: 1425 + 3 would already be the X rate
  // field, 1428.
  for (int32_t k = 0; k < 3; ++k) {
    dlg_bind_choice(m, READSET_ID_SCALE_X + k, &import_scale_axes[k]);
    dlg_bind_number(m, READSET_ID_RATE_X + k, no_setting(), "%8.5f");
    dlg_bind_number(m, READSET_ID_CENTRE_X + k, no_setting(), "%8.4f");
    dlg_bind_choice(m, READSET_ID_MIRROR_X + k, &import_mirror_axes[k]);
    dlg_bind_number(m, READSET_ID_PLANE_X + k, no_setting(), "%8.4f");
  }
  dlg_bind_choice(m, READSET_ID_LOGIC, &stl_axis_setting);
  m.rules = [](DialogModel& model, int32_t id) {
    // The unbound fields get their starting values here, once; reloading them on later passes
    // would overwrite what the user has typed.
    if (id == 0) {
      for (int32_t k = 0; k < 3; ++k) {
        dlg_set_copy(model, READSET_ID_RATE_X + k, import_scale_factors[k]);
        dlg_set_copy(model, READSET_ID_CENTRE_X + k, import_scale_centre[k]);
        dlg_set_copy(model, READSET_ID_PLANE_X + k, import_mirror_planes[k]);
      }
    }
    for (int32_t k = 0; k < 3; ++k) {
      if (id == 0 || id == READSET_ID_SCALE_X + k) scale_fields_state(model, k);
      if (id == 0 || id == READSET_ID_MIRROR_X + k) mirror_field_state(model, k);
    }
  };
  // A factor of 0 would flatten the mesh to its centre: refused before anything is stored.
  m.check = [](DialogModel& model) -> int32_t {
    for (int32_t k = 0; k < 3; ++k) {
      // A zero left in the greyed field of an unscaled axis does not block OK.
      if (dlg_choice(model, READSET_ID_SCALE_X + k) == 0) continue;
      const double rate = dlg_copy(model, READSET_ID_RATE_X + k);
      // NaN and infinity are refused along with 0; a negative rate passes.
      if (rate == 0.0 || !std::isfinite(rate)) {
        dlg_show_warning("Warning", "警告", "The scale rate must not be 0.", "倍率に0は指定できません。");
        return 0;
      }
    }
    return 1;
  };
  // Only the axes switched on take their fields; the others keep what they had.
  m.apply = [](DialogModel& model) {
    for (int32_t k = 0; k < 3; ++k) {
      // Reads the global flags, not the working copies, so it relies on the bound choices having
      // been stored before apply runs.
      if (import_scale_axes[k] != 0) {
        import_scale_factors[k] = dlg_copy(model, READSET_ID_RATE_X + k);
        import_scale_centre[k] = dlg_copy(model, READSET_ID_CENTRE_X + k);
      }
      if (import_mirror_axes[k] != 0) import_mirror_planes[k] = dlg_copy(model, READSET_ID_PLANE_X + k);
    }
  };
}

// A rotation axis the dialog offers: Z becomes X where Z is not offered.
int32_t offered_axis(int32_t axis, int32_t z_offered) {
  // An axis outside 0 to 2 becomes X. With Z not offered, 2 gives 0 while 1 stays 1.
  if (axis < 0 || axis > 2) return 0;
  return axis == 2 && z_offered == 0 ? 0 : axis;
}

// The value rounded to single precision. The float passes through a volatile: GCC 12.2 at -O2
// drops all but the last of several such round trips on one array (only one element rounded).
double single(double v) {
  // For example 0.1 comes back as about 0.10000000149.
  volatile float rounded = static_cast<float>(v);
  return rounded;
}

}  // namespace

void dlg_setup_work_read_settings(WorkReadSettingsDialog& d, int32_t form) {
  d.form = form;
  d.model = DialogModel{};
  DialogModel& m = d.model;
  switch (form) {
    case WORK_READ_SETTINGS_STL:
      m.title_en = "Setting to read STL";
      m.title_ja = "STL読み込み設定";
      break;
    case WORK_READ_SETTINGS_DMF:
      m.title_en = "Setting to read DMF";
      m.title_ja = "DMF読み込み設定";
      break;
    default:
      m.title_en = "Setting to read DME";
      m.title_ja = "DME読み込み設定";
      break;
  }
  dlg_bind_coordinate_choice(m, READSET_ID_COORDINATES, &import_in_work_coordinates);
  if (form == WORK_READ_SETTINGS_STL) setup_stl_form(m);
}

void dlg_setup_load_reverse(LoadReverseDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Reverse Setting";
  m.title_ja = "反転（プレス）設定";
  m.topmost = 1;
  d.keep_options_enabled = work_file_kind == WORK_LOAD_KIND_STL ? 0 : 1;
  dlg_bind_choice(m, REVERSE_ID_DIRECTION, &load_reverse_direction);
  dlg_bind_choice(m, REVERSE_ID_KEEP_PAINT, &load_reverse_keep_paint);
  dlg_bind_choice(m, REVERSE_ID_KEEP_PEN, &load_reverse_keep_pen_colour);
  dlg_bind_choice(m, REVERSE_ID_KEEP_CUT_DIRECTION, &load_reverse_keep_cut_direction);
  // Captured by value, so the rule holds no reference to the dialog struct.
  const int32_t keep = d.keep_options_enabled;
  m.rules = [keep](DialogModel& model, int32_t id) {
    if (id != 0) return;
    // Only 2 survives as it is; a stored 0 or 7 shows as X and is kept as 1 on OK.
    if (dlg_choice(model, REVERSE_ID_DIRECTION) != 2) dlg_set_copy(model, REVERSE_ID_DIRECTION, 1);
    for (int32_t c : {REVERSE_ID_KEEP_PAINT, REVERSE_ID_KEEP_PEN, REVERSE_ID_KEEP_CUT_DIRECTION})
      dlg_set_enabled(model, c, keep);
  };
}

void dlg_setup_load_rotation(LoadRotationDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Rotary Method";
  m.title_ja = "振り指定";
  m.topmost = 1;
  d.z_offered = work_file_kind == WORK_LOAD_KIND_DMF || work_file_kind > 5 ? 0 : 1;
  // The axis and angle are the same settings the Rotary Method dialog of the work operations
  // edits, so a Z chosen there can arrive here.
  dlg_bind_choice(m, LOADROT_ID_AXIS, &work_rotation_axis);
  dlg_bind_numbers(m, LOADROT_ID_CENTRE_X, load_rotation_centre, 3, "%8.3f");
  dlg_bind_number(m, LOADROT_ID_ANGLE, &work_rotation_angle, "%8.3f");
  const int32_t z = d.z_offered;
  m.rules = [z](DialogModel& model, int32_t id) {
    // The axis is corrected before the greying below reads it; otherwise a stored Z that is not
    // offered would grey the Z centre field instead of X.
    if (id == 0) dlg_set_copy(model, LOADROT_ID_AXIS, offered_axis(dlg_choice(model, LOADROT_ID_AXIS), z));
    if (id != 0 && id != LOADROT_ID_AXIS) return;
    const int32_t axis = dlg_choice(model, LOADROT_ID_AXIS);
    // A turn about an axis does not depend on the centre's position along it. With axis 0, field
    // 1612 is greyed while 1613 and 1614 stay open.
    for (int32_t k = 0; k < 3; ++k) dlg_set_enabled(model, LOADROT_ID_CENTRE_X + k, k == axis ? 0 : 1);
  };
  m.apply = [](DialogModel&) {
    // Rounds the settings in place, after the bound fields have been stored; the greyed coordinate
    // is rounded too.
    for (int32_t k = 0; k < 3; ++k) load_rotation_centre[k] = single(load_rotation_centre[k]);
    work_rotation_angle = single(work_rotation_angle);
  };
}
