// The work definition commands (see app_work_definition.h).
#include "app/app_work_definition.h"
#include "app/work_size_message.h"

#include <QApplication>
#include <cmath>

#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_small_commands.h"
#include "app/app_sounds.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "app/work_replace.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "simulation/auto_pitch.h"
#include "view/view_transform.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"

namespace {

// Replaces the current work with a new stock built from the dialog settings.
// app_work_definition_command maps the command to a dialog, checks the entered values, discards
// the old work, works out the extents and the pitch, creates the grid and then refreshes view,
// menus and panel. The geometry helpers only read the stock settings and write to their arguments.
// The order matters: a refusal before the discard leaves the old work in place, while a failed
// creation after it leaves no work at all.
constexpr const char* WINDOW_CAPTION = "ZORVEK5";

// Zero doubles as "not one of these commands": the caller returns on it before a dialog opens.
int32_t template_of(int32_t id) {
  switch (id) {
    case APP_CMD_DEFINE_WORK_TWO_POINTS: return 148;
    case APP_CMD_DEFINE_WORK_BY_ORIGIN: return 286;
    case APP_CMD_DEFINE_CYLINDER_WORK: return 278;
    default: return 0;
  }
}

void repaint_work_label() {
  if (silent_mode) return;
  panel_build_work_pitch();
  app_panel_flush();
}

// The first axis whose minimum is not below its maximum, or -1.
int32_t reversed_axis() {
  // The negated less-than also catches equal corners and NaN, so a flat block counts as reversed:
  // with X in order and Y from 5 to 5 the result is 1.
  for (int32_t k = 0; k < 3; ++k)
    if (!(stock_min_corner[k] < stock_max_corner[k])) return k;
  return -1;
}

void show_reversed(int32_t k) {
  static const char* const en[3] = {"The maximum and the minimum of X value are reversed.",
                                    "The maximum and the minimum of Y value are reversed.",
                                    "The maximum and the minimum of Z value are reversed."};
  static const char* const ja[3] = {"X値の最大最小が逆転しています", "Y値の最大最小が逆転しています",
                                    "Z値の最大最小が逆転しています"};
  plat_show_message(PLAT_MESSAGE_WARNING, WINDOW_CAPTION, WINDOW_CAPTION, en[k], ja[k]);
}

// The finite test comes on top of the sign test because infinity would pass as greater than 0.
bool pitch_usable(double p) { return std::isfinite(p) && p > 0.0; }

void refuse_pitch() {
  plat_show_message(PLAT_MESSAGE_WARNING, "Warning", "警告", "The pitch is 0.0 or less.",
                    "ピッチが0.0以下になっています。");
}

void update_main_window() {
  if (main_window != nullptr && !silent_mode) main_window->update();
}

}  // namespace

// With size 100, origin 10 and no margins, side -1 gives 10 to 110, side 0 gives -40 to 60 and
// side 1 gives -90 to 10.
void app_block_by_origin(double box[6]) {
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t side = block_stock_placement[k].side;
    const double size = block_stock_placement[k].size;
    const double offset = side < 0 ? 0.0 : side == 0 ? -size * 0.5 : -size;
    const double origin = active_work_offset[k];
    box[k] = offset + origin - block_stock_margins[k][0];
    box[k + 3] = size + box[k] + block_stock_margins[k][1];
  }
}

// cylinder_stock holds the base point in entries 0 to 2 and the signed length in entry 3. A base
// at Z 0 with length -50 along Z comes out as start Z -50 and length 50.
void app_cylinder_start(double start[3], double* length) {
  for (int32_t k = 0; k < 3; ++k) start[k] = cylinder_stock[k];
  double l = cylinder_stock[3];
  // An axis outside 0 to 2 is taken as Z, which keeps the index inside start. app_cylinder_box
  // applies the same rule, so both agree on the axis.
  const int32_t axis = cylinder_stock_axis >= 0 && cylinder_stock_axis < 3 ? cylinder_stock_axis : 2;
  if (l < 0.0) {
    start[axis] += l;
    l = -l;
  }
  *length = l;
}

void app_cylinder_box(double box[6]) {
  double start[3], length = 0.0;
  app_cylinder_start(start, &length);
  const int32_t axis = cylinder_stock_axis >= 0 && cylinder_stock_axis < 3 ? cylinder_stock_axis : 2;
  // Entry 4 is the outer diameter. The absolute value keeps the box minimum from passing its
  // maximum across the axis: 60 or -60 around X 0 both span -30 to 30.
  const double r = std::fabs(cylinder_stock[4]) * 0.5;
  for (int32_t k = 0; k < 3; ++k) {
    box[k] = start[k] - (k == axis ? 0.0 : r);
    box[k + 3] = start[k] + (k == axis ? length : r);
  }
}

int32_t app_work_definition_command(int32_t id) {
  const int32_t template_id = template_of(id);
  if (template_id == 0) return 0;
  const bool cylinder = id == APP_CMD_DEFINE_CYLINDER_WORK;
  // 1, 2.
  if (app_dialog_runner == nullptr || app_dialog_runner(template_id) != 1) {
    // A missing dialog runner is treated like a cancelled dialog. The label is rebuilt here too,
    // but for the block commands only.
    if (!cylinder) repaint_work_label();
    return 0;
  }
  // Only this command takes its corners directly from the settings, so only here can they be in
  // the wrong order.
  if (id == APP_CMD_DEFINE_WORK_TWO_POINTS) {
    const int32_t k = reversed_axis();
    if (k >= 0) {
      show_reversed(k);
      repaint_work_label();
      return 0;
    }
  }
  // A pitch of 0 or less would build no work (or an endless one): nothing changes.
  if (!pitch_usable(initial_work_pitch)) {
    refuse_pitch();
    if (!cylinder) repaint_work_label();
    return 0;
  }
  // 3.
  const bool cursor = QApplication::instance() != nullptr && !silent_mode;
  // The override cursor has to be restored once for each time it is set. The paths from here all
  // reach the restore below; a return added in between would leave the wait cursor on.
  if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (main_menu != nullptr) app_enable_work_menus(main_menu, 0);
  app_reset_machine_to_program();
  loaded_work_path.clear();
  app_snapshot_position();
  // 4. The zoom of the work being replaced.
  if (!cylinder) view_zoom = view_fit_zoom;
  // 5.
  app_discard_current_work(1);
  // This refers to the slot in work_models itself, so the assignment resets the global entry and
  // the grid is created in that same entry.
  WorkModel& work = work_models[current_work_index];
  work = WorkModel{};
  // 6. An automatic pitch is chosen for the stock being defined (the block by origin, the box
  // around the cylinder), not for the two-point block of the settings, as unattended runs do.
  work.level_count = undo_level_count > 0 ? undo_level_count : 1;
  // The two-point corners are the starting value; the other two commands overwrite them below.
  double box[6] = {stock_min_corner[0], stock_min_corner[1], stock_min_corner[2],
                   stock_max_corner[0], stock_max_corner[1], stock_max_corner[2]};
  double start[3] = {0.0, 0.0, 0.0}, length = 0.0;
  if (id == APP_CMD_DEFINE_WORK_BY_ORIGIN) {
    app_block_by_origin(box);
  } else if (cylinder) {
    app_cylinder_start(start, &length);
    app_cylinder_box(box);
  }
  // Must run before the pitch is copied, because an automatic choice is picked up from
  // initial_work_pitch on the next line. box + 3 is the maximum corner.
  sim_choose_auto_pitch_for(box, box + 3);
  work_pitch = initial_work_pitch;
  work_pitch_squared = work_pitch * work_pitch;
  // 7.
  int32_t created = 0;
  work_size_refusal = WorkSizeRefusal{};
  // The earlier check saw the pitch before the automatic choice. This one tests the value that
  // will really be used, and a bad one takes the same path as a failed creation.
  if (!pitch_usable(work_pitch)) {
    created = -1;
  } else if (!cylinder) {
    created = work_create_box(work, box, work_pitch);
  } else {
    // The settings hold diameters and the call gets radii: 60 and 40 are passed as 30 and 20.
    created = work_create_cylinder(work, start, cylinder_stock_axis, length, cylinder_stock[4] * 0.5,
                                   cylinder_stock[5] * 0.5, work_pitch);
  }
  // 8. A block by origin is always turned with the table; the others only when typed in workpiece
  // coordinates.
  if (created >= 0 && table_placement_rotated && (id == APP_CMD_DEFINE_WORK_BY_ORIGIN || input_in_work_coordinates)) {
    workedit_apply_table_rotation(work);
    work.transformed = 1;
  }
  if (cursor) QApplication::restoreOverrideCursor();
  // 9.
  if (created < 0) {
    // The old work is already gone, so the slot is emptied and work_defined cleared to make the
    // program see no work, not a half-built one.
    work = WorkModel{};
    const std::string en = app_memory_over_text(true), ja = app_memory_over_text(false);
    plat_show_message(PLAT_MESSAGE_ERROR, "Data size error", "Data size error", en.c_str(), ja.c_str());
    work_defined = 0;
    update_main_window();
    return 0;
  }
  // 10.
  app_finish_new_work();
  app_place_control_point(CONTROL_POINT_FOR_DEFINITION);
  // The cylinder takes the fit zoom as it stands after the new work is finished; the blocks took
  // theirs before the old work was discarded.
  if (cylinder) view_zoom = view_fit_zoom;
  // 11.
  update_main_window();
  if (sound_enabled) app_play_sound(SOUND_WORKSET, PLAT_SOUND_ASYNC);
  if (main_menu != nullptr) {
    app_enable_work_menus(main_menu, 0);
    app_update_menu_checks(main_menu);
  }
  // 12.
  if (!cylinder) repaint_work_label();
  return 0;
}
