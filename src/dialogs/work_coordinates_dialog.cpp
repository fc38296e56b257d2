// The workpiece coordinate dialog's model (see work_coordinates_dialog.h).
#include "dialogs/work_coordinates_dialog.h"

#include <cstdio>

#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/offset_table_dialog.h"
#include "machine/kinematics.h"
#include "nc/nc_reset.h"
#include "run/current_position.h"
#include "simulation/status_texts.h"
#include "view/measurement.h"

namespace {

constexpr const char* FIELD_FORMAT = "%10.3f";

int32_t entry_of(int32_t page, int32_t row) { return page * WORK_COORDINATES_PAGE_ROWS + row + 1; }

// The row (1-10) of the active entry on the shown page, 0 when it lies on another page.
int32_t active_row(const WorkCoordinatesDialog& d) {
  const int32_t first = entry_of(d.page, 0);
  return d.active >= first && d.active < first + WORK_COORDINATES_PAGE_ROWS ? d.active - first + 1 : 0;
}

// Evaluates a field's text as the expression entry into its working copy and writes it again.
double evaluate_field(DialogModel& m, int32_t id) {
  DialogValue* v = dlg_value(m, id);
  if (v == nullptr) return 0.0;
  double value = 0.0;
  dlg_parse_value_expression(v->text.c_str(), &value);
  dlg_set_copy(m, id, value);
  return value;
}

// Takes the external row and the shown page's fields into the working table, each evaluated as an
// expression (a field still holding "100+2.5" gives 102.5, never its leading 100).
void read_page(WorkCoordinatesDialog& d) {
  DialogModel& m = d.model;
  for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a)
    d.offsets[0][a] = evaluate_field(m, WORKCOORD_ID_EXTERNAL_FIRST + a);
  for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r) {
    AxisPosition& entry = d.offsets[static_cast<size_t>(entry_of(d.page, r))];
    for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) entry[a] = evaluate_field(m, dlg_work_coordinates_field(r, a));
  }
}

// Shows the working values of the external row and the shown page, the names and the active button.
void show_page(WorkCoordinatesDialog& d) {
  DialogModel& m = d.model;
  for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) dlg_set_copy(m, WORKCOORD_ID_EXTERNAL_FIRST + a, d.offsets[0][a]);
  for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r) {
    const int32_t e = entry_of(d.page, r);
    d.row_names[r] = dlg_work_coordinates_entry_name(e);
    for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a)
      dlg_set_copy(m, dlg_work_coordinates_field(r, a), d.offsets[static_cast<size_t>(e)][a]);
  }
  dlg_value(m, WORKCOORD_ID_ACTIVE)->copy = active_row(d);
}

void open(WorkCoordinatesDialog& d) {
  d.offsets.assign(work_offsets, work_offsets + WORK_COORDINATES_ENTRY_COUNT);
  d.active = work_offset_index >= 0 && work_offset_index < WORK_COORDINATES_ENTRY_COUNT ? work_offset_index : 0;
  d.page = 0;
  d.rewrite_result = 0;
  for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) {
    const char letter = a < 3 ? axis_chars[a] : rotary_axis_letters[a - 3];
    d.axis_headings[a] = std::string(1, letter != '\0' ? letter : ' ') + " ";
  }
  dlg_value(d.model, WORKCOORD_ID_MODIFY_CTL)->copy = modify_controller_file == 1 ? 1.0 : 0.0;
  show_page(d);
}

// A radio button of the shown page (row 1-10) was clicked.
void choose_row(WorkCoordinatesDialog& d, int32_t row) {
  const int32_t e = entry_of(d.page, row - 1);
  if (row < 1 || row > WORK_COORDINATES_PAGE_ROWS) {
    dlg_value(d.model, WORKCOORD_ID_ACTIVE)->copy = active_row(d);
    return;
  }
  if (e == d.active) {
    // The default dialect always has an active system; the others may clear it.
    if (controller_dialect != 0) d.active = 0;
  } else {
    d.active = e;
  }
  dlg_value(d.model, WORKCOORD_ID_ACTIVE)->copy = active_row(d);
}

void apply(WorkCoordinatesDialog& d) {
  read_page(d);
  bool changed = false;
  if (modify_controller_file == 1) {
    for (int32_t e = 0; e < WORK_COORDINATES_ENTRY_COUNT && !changed; ++e)
      for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a)
        if (d.offsets[static_cast<size_t>(e)][a] != work_offsets[e][a]) changed = true;
  }
  const AxisPosition before = active_work_offset;
  view_raise_dirty(coordinate_axes_dirty);
  for (int32_t e = 0; e < WORK_COORDINATES_ENTRY_COUNT; ++e) work_offsets[e] = d.offsets[static_cast<size_t>(e)];
  work_offset_index = d.active;
  sim_update_status_bar();
  // The machine stays where it is: the program position takes up the change of the origin.
  AxisPosition origin = work_offsets[0];
  if (d.active > 0)
    for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) origin[a] += work_offsets[d.active][a];
  const bool linear_moved = before[0] != origin[0] || before[1] != origin[1] || before[2] != origin[2];
  if (linear_moved) {
    const bool rotary_moved = before[3] != origin[3] || before[4] != origin[4];
    const int32_t axes = rotary_moved ? 5 : 3;
    for (int32_t a = 0; a < axes; ++a) program_position[a] += before[a] - origin[a];
    if (rotary_moved) {
      active_work_offset[3] = origin[3];
      active_work_offset[4] = origin[4];
    }
    for (int32_t a = 0; a < 3; ++a) active_work_offset[a] = origin[a];
  }
  kin_activate_work_offset();
  nc_reset_state();
  if (changed) d.rewrite_result = ctl_write_work_offsets();
  d.offsets.clear();
  d.offsets.shrink_to_fit();
}

}  // namespace

void dlg_setup_work_coordinates(WorkCoordinatesDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Setting of Workpiece Coordinate";
  m.title_ja = "ワーク座標系の設定";
  m.topmost = 0;
  m.shows = DLG_SHOWS_DEFINITIONS;  // the controller's offsets and dialect, the machine's axes
  dlg_bind_choice(m, WORKCOORD_ID_MODIFY_CTL, nullptr);
  dlg_bind_choice(m, WORKCOORD_ID_ACTIVE, nullptr);
  for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) {
    dlg_bind_number(m, WORKCOORD_ID_EXTERNAL_FIRST + a, static_cast<double*>(nullptr), FIELD_FORMAT);
    dlg_mark_expression(m, WORKCOORD_ID_EXTERNAL_FIRST + a);
  }
  for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r)
    for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) {
      dlg_bind_number(m, dlg_work_coordinates_field(r, a), static_cast<double*>(nullptr), FIELD_FORMAT);
      dlg_mark_expression(m, dlg_work_coordinates_field(r, a));
    }
  WorkCoordinatesDialog* self = &d;
  m.rules = [self](DialogModel& model, int32_t id) {
    WorkCoordinatesDialog& dialog = *self;
    if (id == 0) {
      open(dialog);
    } else if (id == WORKCOORD_ID_MODIFY_CTL) {
      modify_controller_file = dlg_choice(model, WORKCOORD_ID_MODIFY_CTL) != 0 ? 1 : 0;
    } else if (id == WORKCOORD_ID_ACTIVE) {
      choose_row(dialog, dlg_choice(model, WORKCOORD_ID_ACTIVE));
    } else if (id >= WORKCOORD_ID_EXTERNAL_FIRST && id < WORKCOORD_ID_EXTERNAL_FIRST + WORK_COORDINATES_AXES) {
      // A field left (or typed in): its working copy goes to the table (the text is taken over
      // when the field is left).
      if (!dialog.offsets.empty()) dialog.offsets[0][id - WORKCOORD_ID_EXTERNAL_FIRST] = dlg_copy(model, id);
    } else if (id >= WORKCOORD_ID_FIELD_FIRST &&
               id < dlg_work_coordinates_field(WORK_COORDINATES_PAGE_ROWS, 0) && !dialog.offsets.empty()) {
      const int32_t i = id - WORKCOORD_ID_FIELD_FIRST;
      dialog.offsets[static_cast<size_t>(entry_of(dialog.page, i / WORK_COORDINATES_AXES))][i % WORK_COORDINATES_AXES] =
          dlg_copy(model, id);
    }
  };
  m.apply = [self](DialogModel&) { apply(*self); };
}

std::string dlg_work_coordinates_tab_label(int32_t page) {
  return std::to_string(page * WORK_COORDINATES_PAGE_ROWS + 1);
}

std::string dlg_work_coordinates_entry_name(int32_t entry) {
  char text[16];
  if (controller_dialect != 0) std::snprintf(text, sizeof text, "%d", entry);
  else if (entry >= 1 && entry <= 6) std::snprintf(text, sizeof text, "G5%d", entry + 3);
  else std::snprintf(text, sizeof text, "P%d", entry - 6);
  return text;
}

int32_t dlg_work_coordinates_select_page(WorkCoordinatesDialog& d, int32_t page) {
  if (d.offsets.size() != static_cast<size_t>(WORK_COORDINATES_ENTRY_COUNT)) return 0;  // not open
  if (dlg_typed_numbers_fit(d.model) != 1) return 0;
  read_page(d);
  d.page = page < 0 ? 0 : page >= WORK_COORDINATES_PAGE_COUNT ? WORK_COORDINATES_PAGE_COUNT - 1 : page;
  show_page(d);
  return 1;
}

int32_t dlg_work_coordinates_set(WorkCoordinatesDialog& d, int32_t row, int32_t held_keys) {
  if (row < 0 || row >= WORK_COORDINATES_PAGE_ROWS || measure_point_count <= 0) return 0;
  const size_t last = static_cast<size_t>(measure_point_count - 1) * 3;
  if (measure_points.size() < last + 3) return 0;
  const double* point = measure_points.data() + last;
  DialogModel& m = d.model;
  if (held_keys & WORKCOORD_HELD_X) dlg_set_copy(m, dlg_work_coordinates_field(row, 0), point[0]);
  else if (held_keys & WORKCOORD_HELD_Y) dlg_set_copy(m, dlg_work_coordinates_field(row, 1), point[1]);
  else if (held_keys & WORKCOORD_HELD_Z) dlg_set_copy(m, dlg_work_coordinates_field(row, 2), point[2]);
  else
    for (int32_t a = 0; a < 3; ++a) dlg_set_copy(m, dlg_work_coordinates_field(row, a), point[a]);
  return 1;
}
