// The view keys (see view_keys.h).
#include "view/view_keys.h"

#include <cmath>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/mouse_navigation.h"
#include "view/view_input_state.h"
#include "view/view_transform.h"
#include "definitions/colours.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "nc/program_file.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "run/worker_flags.h"
#include "simulation/macro_script.h"
#include "simulation/position_swap.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

// Every hook may be null; the keys test each one before calling it, so they also work before a
// window has installed its services.
ViewKeyHooks view_key_hooks{};
// Counts the runs of key_tail, including those that repaint nothing, until view_reset_keys sets it
// back to 0.
int32_t view_key_tail_count = 0;

namespace {

// A reference to the global, not a copy: hooks installed later, or cleared by view_reset_keys, are
// seen here at once.
ViewKeyHooks& H = view_key_hooks;

// Runs a hook if it is installed and drops its result. Hooks whose result matters, such as
// launch_editor and load_base_shape, are tested for null and called directly instead.
template <typename F, typename... A>
void call(F* f, A... a) {
  if (f != nullptr) f(a...);
}

// A service no window has installed (see ViewKeyHooks): said once per key press.
void not_available(const char* en, const char* ja) {
  const std::string e = std::string(en) + " is not available yet.";
  const std::string j = std::string(ja) + "はまだ使えません。";
  plat_show_message(PLAT_MESSAGE_INFO, "ZORVEK", "ZORVEK", e.c_str(), j.c_str());
}

// Opens file with the editor program; false when no window installed an editor launcher (said then)
// or the editor could not be started (the launcher says so).
bool launch_editor(const std::string& program, const std::string& file) {
  if (H.launch_editor == nullptr) {
    not_available("Editing definition files (F1-F4)", "定義ファイルの編集（F1～F4）");
    return false;
  }
  // Only a return of 1 counts as started; F2 relies on this to stop after a holder file that could
  // not be opened.
  return H.launch_editor(program.c_str(), file.c_str()) == 1;
}

bool run_on() { return run_mode != 0; }
// A run is held only while the worker is paused as well; G resumes only then, and key_tail
// repaints directly then or with no run on.
bool run_held() { return run_mode != 0 && worker_paused.load(std::memory_order_acquire) != 0; }
bool program_selected() { return nc_file_path[0] != '\0'; }

// The setting picks one key that aborts a run: 3 the cancel key, 19 the pause key, any other value
// Escape. With 19 set, Escape itself is not the abort key.
bool is_escape(int32_t key) {
  switch (escape_key) {
    case 3: return key == VIEW_KEY_CANCEL;
    case 19: return key == VIEW_KEY_PAUSE;
    default: return key == VIEW_KEY_ESCAPE;
  }
}

void refresh_title() {
  sim_update_main_title();
  call(H.show_status);
}

// Keys sent by the command bar or a running macro have no meaningful cursor position, so they
// leave the centre alone.
void centre_at_cursor(int32_t pan) {
  if (key_from_command_bar || macro_running) return;
  call(H.centre_at_cursor, pan);
}

// The end of most keys: a changed view is repainted (the worker refreshes it during a run) and the
// status text of a long key is cleared; how the last run ended stays until the next run or work.
void key_tail() {
  ++view_key_tail_count;
  // view_key_down sets this mark before the second table runs. During a run that is not held only
  // the request is stored, and the direct repaint is left out.
  if (view_changed) {
    view_redraw_request.store(1, std::memory_order_release);
    if (run_held() || !run_on()) call(H.repaint_now);
    if (!sim_status_shows_run_end()) sim_status_set_part(0, "");
    call(H.show_status);
  }
  call(H.restore_mode_cursor);
}

// The zoom that shows the whole work with the angles the view has now.
void fit_zoom() {
  view_update_fit_zoom();
  view_zoom = view_fit_zoom;
}

// Angle keys: 1-9, 0, D and U. Returns false for any other key.
bool angle_key(int32_t key, int32_t shift_down) {
  // Works on copies, so a key that is not an angle key returns below without having changed the
  // view or its centre.
  double a = view_angle_a, b = view_angle_b;
  switch (key) {
    case '1': a = 225; break;
    case '2': a = 135; break;
    case '3': a = 45; break;
    case '4': a = 315; break;
    // The sense of 5 and 6 turns round when b is above 180. With b = 60, key 5 takes a from 10 to
    // -5, which wraps to 355, and key 6 takes 350 to 365, which wraps to 5.
    case '5':
      a = b > 180 ? a + 15 : a - 15;
      if (a < 0) a += 360;
      break;
    case '6':
      a = b > 180 ? a - 15 : a + 15;
      if (a >= 360) a -= 360;
      break;
    // Half a turn: a = 270 becomes 450 and wraps to 90. With Shift, b is turned by 180 in the same
    // way.
    case '7':
      a += 180;
      if (a >= 360) a -= 360;
      if (shift_down) {
        b += 180;
        if (b >= 360) b -= 360;
      }
      break;
    case '8': a = 0; b = 90; break;
    case '9': a = 270; b = 90; break;
    case '0': a = 0; b = 0; break;
    case 'D':
      b += 10;
      if (b > 360) b -= 360;
      break;
    case 'U':
      // From b = 5 this gives -5, which wraps to 355.
      b -= 10;
      if (b < 0) b += 360;
      break;
    default: return false;
  }
  centre_at_cursor(0);
  const bool fixed_target = key == '8' || key == '9' || key == '0';
  // Keys 8, 9 and 0 pressed at their own angles skip the angle update, but the tail still runs
  // because the centre may have moved. A Ctrl mark of 1 prevents this shortcut, since the work
  // must then still be fitted.
  if (fixed_target && a == view_angle_a && b == view_angle_b && view_ctrl_key_down != 1) {
    key_tail();
    return true;
  }
  // The angles are stored first, then their sines are updated, and only then may fit_zoom run,
  // because it fits the work with the new angles.
  view_angle_a = a;
  view_angle_b = b;
  view_update_angle_sines();
  view_raise_dirty(axis_triad_dirty);
  if (view_ctrl_key_down) {
    // Ctrl with an angle key also fits the work.
    view_ctrl_key_down = 0;
    fit_zoom();
  }
  key_tail();
  return true;
}

WorkModel& current_work() { return work_models[current_work_index]; }

void backup_work() {
  WorkModel& work = current_work();
  if (run_on()) {
    // The worker cuts the current level: a new level now would move the arrays under it.
    plat_show_message(PLAT_MESSAGE_WARNING, "Backup", "バックアップ", "The work cannot be backed up while a run is on.",
                      "シミュレーション実行中はワークをバックアップできません。");
    call(H.restore_mode_cursor);
    return;
  }
  sim_status_set_part(0, ui_english ? "Backup(C-Key=UNDO)" : "バックアップ中(C-Key=UNDO)");
  call(H.show_status);
  // On failure the progress text and the busy cursor are cleared here, since this key does not go
  // through key_tail.
  if (work_undo_push(work) != 1) {
    sim_status_set_part(0, "");
    call(H.show_status);
    plat_show_message(PLAT_MESSAGE_ERROR, "Backup", "バックアップ", "The work could not be backed up: not enough memory.",
                      "メモリ不足のためワークをバックアップできませんでした。");
    call(H.restore_mode_cursor);
    return;
  }
  // The list ids, grid views and point marker id are brought in line with the new level before the
  // repaint draws it.
  view_copy_block_list_ids(work, block_list_ids[view_work_record_index(work)]);
  work_bind_grid_views(work);
  view_update_point_marker_list_id(work);
  call(H.repaint_now);
  sim_status_set_part(0, "");
  call(H.show_status);
  call(H.restore_mode_cursor);
}

void undo_work() {
  WorkModel& work = current_work();
  // The level is taken back first; the grid views are then bound and the lists rebuilt from the
  // level that is now current.
  work_undo_back(work);
  work_bind_grid_views(work);
  view_rebuild_current_level(work);
  // The picked point is dropped before the marker's list id is updated, so the update sees no
  // picked marker.
  picked_point_marker = 0;
  view_update_point_marker_list_id(work);
  call(H.repaint_now);
  call(H.refresh_work_extent);
  call(H.restore_mode_cursor);
}

void swap_positions(int32_t kind) {
  // When the swap is refused, no positions are refreshed and nothing is repainted; only the
  // message appears and the cursor is restored.
  if (sim_swap_positions(kind) != POSITION_SWAP_OK) {
    plat_show_message(PLAT_MESSAGE_INFO, "Position", "位置", "The positions can be swapped only while the run is held.",
                      "位置の切り替えは実行の一時停止中にだけできます。");
    call(H.restore_mode_cursor);
    return;
  }
  call(H.refresh_positions);
  call(H.repaint_now);
  call(H.restore_mode_cursor);
}

// The ^ key: loads the base shape when none is loaded, then cycles its display. False when the
// load failed (the key then ends without the tail).
bool base_shape_key() {
  // A grid with nx 0 stands for no base shape. With no path set either, the key changes nothing
  // but still returns true, so the tail runs.
  if (base_shape_model.nx == 0) {
    const char* path = H.base_shape_path != nullptr ? H.base_shape_path() : "";
    if (path != nullptr && path[0] != '\0') {
      if (H.load_base_shape == nullptr) {
        not_available("Loading the base shape (^)", "ベース形状の読み込み（^）");
        return false;
      }
      // A load that reports success but leaves an empty grid counts as failed too.
      if (H.load_base_shape(path) != 1 || base_shape_model.nx == 0) return false;
      view_raise_dirty(base_shape_list_dirty);
    }
  }
  if (base_shape_model.nx > 0) {
    base_shape_display = view_next_display_mode(base_shape_display, base_alpha);
    call(H.update_menu_checks);
  }
  return true;
}

void function_key(int32_t key, int32_t ctrl_down) {
  call(H.stop_spin);
  // In silent mode Ctrl is ignored, so Ctrl+F1 opens the help file as plain F1 does.
  const bool with_ctrl = ctrl_down && !silent_mode;
  switch (key) {
    case VIEW_KEY_F1:
      if (with_ctrl) {
        // Without a launcher only the notice from launch_editor appears; the advice to restart
        // after editing would make no sense.
        if (H.launch_editor == nullptr) {
          launch_editor(ini_editor_path, ini_path);
          return;
        }
        plat_show_message(PLAT_MESSAGE_INFO, "Editing INI-FILE", "初期設定ファイルの編集",
                          "Please reboot ZORVEK for reflection of setting after edit",
                          "編集後、設定を反映するにはZORVEKを再起動して下さい。");
        launch_editor(ini_editor_path, ini_path);
      } else {
        plat_shell_open(help_file_path);
      }
      return;
    case VIEW_KEY_F2:
      if (with_ctrl) {
        std::string form = "verify_form.def";
        if (FILE* f = std::fopen(form.c_str(), "rb")) {
          std::fclose(f);
          // The form in the current folder comes before the one in the program folder, unless its
          // full path is longer than 256 characters.
          form = plat_normalize_path(current_folder + "/" + form);
          if (form.size() > 256) form = program_folder + "verify_form.def";
        } else {
          form = program_folder + "verify_form.def";
        }
        launch_editor(def_editor_path, form);
      } else {
        // A loaded holder file is opened before the tool table. If its editor does not start, the
        // table is not tried, so the user sees one failure and not two.
        if (holder_file_loaded == 1 && !launch_editor(ttl_editor_path, holder_file_path)) return;
        launch_editor(ttl_editor_path, tool_table_path);
      }
      return;
    case VIEW_KEY_F3:
      if (with_ctrl) {
        const std::string& macro = command_line_flags.macro_file_path;
        if (!macro.empty() && !macro_running) launch_editor(editor_program_path, macro);
      } else {
        launch_editor(controller_editor_command, controller_file_path);
      }
      return;
    default:
      launch_editor(mtl_editor_path, machine_file_path);
      return;
  }
}

// Keys of the first table; true when the key was one of its rows.
bool first_table(int32_t key, int32_t shift_down, int32_t ctrl_down) {
  switch (key) {
    case 'Z':
      view_zoom_box_arm();
      call(H.arm_zoom_box);
      return true;
    case VIEW_KEY_F1: case VIEW_KEY_F2: case VIEW_KEY_F3: case VIEW_KEY_F4:
      function_key(key, ctrl_down);
      return true;
    case VIEW_KEY_F5: case VIEW_KEY_F6: case VIEW_KEY_F7:
      if (!program_selected()) return false;
      // Needs the codes of F5 to F7 and their commands to be numbered in the same sequence: F6,
      // one above F5, posts VIEW_KEY_CMD_F5 + 1.
      call(H.post_command, VIEW_KEY_CMD_F5 + (key - VIEW_KEY_F5));
      return true;
    case VIEW_KEY_RIGHT: case VIEW_KEY_LEFT: {
      if (run_mode != 1 && run_mode != 2) return false;
      // The reference lets both arrows share one path: run mode 1 changes the view skip and mode 2
      // the block skip. Steps stop at 1 and CFG_SKIP_COUNT_MAX, and the key still counts as
      // handled at either end.
      int32_t& count = run_mode == 1 ? skip_view_count : skip_block_count;
      if (key == VIEW_KEY_RIGHT) {
        if (count < CFG_SKIP_COUNT_MAX) ++count;
      } else if (count > 1) {
        --count;
      }
      refresh_title();
      return true;
    }
    case VIEW_KEY_TAB: case VIEW_KEY_BACKTAB:
      if (!program_selected()) return false;
      if (shift_down || key == VIEW_KEY_BACKTAB) {
        // Steps between modes 1, 2 and 3 without wrapping: Tab goes 1, 2, 3 and stays at 3, and
        // the back step returns to 1. Mode 0 is left as it is.
        if (run_mode == 3 || run_mode == 2) --run_mode;
      } else if (run_mode == 1 || run_mode == 2) {
        ++run_mode;
      }
      refresh_title();
      return true;
    case 'G':
      if (!run_held()) break;
      sim_resume_run();
      call(H.show_status);
      return true;
    case 'E':
      call(H.post_command, VIEW_KEY_CMD_E);
      return true;
    case 'H':
      call(H.post_command, VIEW_KEY_CMD_H);
      return true;
    case 'X': {
      std::string program = program_file_path;
      // A program path longer than 258 characters starts no second instance, yet the key is used
      // up.
      if (program.size() > 258) return true;
      call(H.start_second_instance, program.c_str(), exec_self_option.c_str(), current_folder.c_str());
      return true;
    }
    default: break;
  }
  if (is_escape(key)) {
    if (run_mode <= 0 || title_progress_mode_active) return false;
    sim_abort_run();
    call(H.show_status);
    return true;
  }
  return false;
}

// Keys of the second table; true when the key was one of its rows.
bool second_table(int32_t key, int32_t shift_down, int32_t ctrl_down) {
  // Ctrl+C and Ctrl+P act only with the main window in front and outside silent mode; a missing
  // hook counts as not in front.
  const bool in_front = ctrl_down && !silent_mode && H.main_window_in_front != nullptr && H.main_window_in_front() == 1;
  switch (key) {
    case 'B':
      // A backup needs a defined work and more than one level both in the setting and in the work
      // itself; otherwise the key is treated as unknown.
      if (undo_level_count <= 1 || !work_defined || current_work().level_count <= 1) return false;
      backup_work();
      return true;
    case 'C':
      if (ctrl_down) {
        // Ctrl+C copies or does nothing; it never takes the work back a level.
        if (in_front) call(H.copy_view_to_clipboard);
        call(H.restore_mode_cursor);
        return true;
      }
      // Undo is refused during any run, held or not, and when no level above 0 exists to come back
      // from.
      if (work_defined && run_mode == 0 && current_work().highest_level > 0) {
        undo_work();
        return true;
      }
      return false;
    case 'F':
      view_set_rotation_centre();
      fit_zoom();
      key_tail();
      return true;
    case 'R':
      // The home angles, their sines and the rotation centre are set before fit_zoom, so the fit
      // is made for the home view.
      view_angle_a = home_angle_a;
      view_angle_b = home_angle_b;
      view_update_angle_sines();
      view_set_rotation_centre();
      view_raise_dirty(axis_triad_dirty);
      fit_zoom();
      key_tail();
      return true;
    case 'W':
    case 'S':
      centre_at_cursor(1);
      // A rate that is no finite number above 0 (from a hand-edited settings file) zooms nothing.
      if (std::isfinite(expand_rate) && expand_rate > 0.0) {
        // W and S undo each other: at a rate of 1.25, W takes a zoom of 2 to 2.5 and S brings it
        // back to 2.
        if (key == 'W') view_zoom *= expand_rate;
        else view_zoom /= expand_rate;
      }
      key_tail();
      return true;
    case 'M':
      // Calls the hook directly rather than through centre_at_cursor, so M also centres when the
      // command bar or a macro sends it.
      call(H.centre_at_cursor, 1);
      key_tail();
      return true;
    case VIEW_KEY_BRACKET_LEFT:
      if (table_moved_axis_count == 0) return false;
      view_fix_table_linear = view_fix_table_linear ? 0 : 1;
      view_set_rotation_centre();
      sim_update_status_bar();
      call(H.show_status);
      key_tail();
      return true;
    case VIEW_KEY_BRACKET_RIGHT:
      if (rotary_type == ROTARY_HEAD) return false;
      view_fix_table_rotary = view_fix_table_rotary ? 0 : 1;
      view_set_rotation_centre();
      sim_update_status_bar();
      call(H.show_status);
      key_tail();
      return true;
    case VIEW_KEY_DELETE:
      if (work_defined && run_mode == 0) {
        if (H.remove_separated_piece == nullptr)
          not_available("Removing a separated piece (Delete)", "分離した部分の削除（Delete）");
        else
          H.remove_separated_piece();
      }
      key_tail();
      return true;
    case 'I':
      if (tool_display_mode == 0) return false;
      swap_positions(POSITION_SWAP_SAVED);
      return true;
    case 'J':
      // Besides a shown tool, J needs a recorded interference position; a negative tool number in
      // the snapshot refuses the key.
      if (tool_display_mode == 0 || interference_position_snapshot.tool_number < 0) return false;
      swap_positions(POSITION_SWAP_INTERFERENCE);
      return true;
    case 'T':
      tool_display_mode = view_next_tool_display_mode(tool_display_mode, tool_alpha);
      // The tool list's band colours are compiled for one display mode, with blending and alpha
      // chosen from it, so a tool that stays visible needs its list rebuilt.
      if (tool_display_mode > 0) view_raise_dirty(tool_lists_dirty);
      call(H.update_menu_checks);
      key_tail();
      return true;
    case 'Q':
      machine_display_mode = view_next_display_mode(machine_display_mode, machine_alpha);
      call(H.update_menu_checks);
      key_tail();
      return true;
    case 'A':
      if (work_defined) {
        work_display_mode = view_next_display_mode(work_display_mode, work_alpha);
        call(H.update_menu_checks);
      }
      key_tail();
      return true;
    case VIEW_KEY_CIRCUMFLEX:
      // A failed load ends without the tail, but the busy cursor goes.
      if (base_shape_key()) key_tail();
      else call(H.restore_mode_cursor);
      return true;
    case VIEW_KEY_AT:
      perspective_view = perspective_view ? 0 : 1;
      sim_update_status_bar();
      call(H.show_status);
      call(H.update_menu_checks);
      // The frame's own clear loads the new projection.
      key_tail();
      return true;
    case 'P':
      if (ctrl_down) {
        if (in_front) call(H.open_view_image);
        call(H.restore_mode_cursor);
        return true;
      }
      // Without Ctrl, P only marks the current level's list; the repaint in key_tail follows.
      view_raise_dirty(work_list_dirty[static_cast<size_t>(current_work().current_level)]);
      key_tail();
      return true;
    default:
      return angle_key(key, shift_down);
  }
}

}  // namespace

// Steps down and wraps from 0 to 2. With alpha 0.5 the cycle is 0, 2, 1, 0; an alpha of exactly 0
// or 1 leaves out mode 2, giving 0, 1, 0.
int32_t view_next_display_mode(int32_t mode, float alpha) {
  int32_t m = mode - 1;
  if (m < 0) m = 2;
  if (m == 2 && (alpha == 0.0f || alpha == 1.0f)) m = 1;
  return m;
}

// Differs from view_next_display_mode at alpha 0: from mode 0 the step to 2 falls back to 0, so
// the tool stays hidden. At alpha 1 the cycle is 0, 1, 0.
int32_t view_next_tool_display_mode(int32_t mode, float alpha) {
  int32_t m = mode - 1;
  if (m < 0) m = 2;
  if (m == 2 && alpha == 0.0f) m = 0;
  else if (m == 2 && alpha == 1.0f) m = 1;
  return m;
}

void view_key_down(int32_t key, int32_t shift_down, int32_t ctrl_down) {
  // While a zoom box is armed every key is ignored, Z included.
  if (view_zoom_box_armed) return;
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if (key == VIEW_KEY_CONTROL && mouse_mode != 14) {
    view_ctrl_key_down = 1;
    // Ctrl pressed in the middle of a mode 11 drag switches that drag to mode 12 and shows the
    // matching cursor.
    if (view_drag_active && mouse_mode == 11) {
      mouse_mode = 12;
      call(H.set_mode_cursor_of, mouse_mode);
    }
    if (run_mode == 0) return;
  }
  // This check stands after the Ctrl branch, so Ctrl can still change a running drag while other
  // keys are dropped.
  if (view_drag_active || view_region_drag) return;
  call(H.take_focus);
  if (first_table(key, shift_down, ctrl_down)) return;
  call(H.set_busy_cursor);
  // Raised before the second table so that key_tail repaints; a key that no table knows lowers it
  // again below and gets the normal cursor back.
  view_changed = 1;
  if (second_table(key, shift_down, ctrl_down)) return;
  view_changed = 0;
  call(H.restore_mode_cursor);
}

void view_reset_keys() {
  // Assigning to the object keeps the alias H valid, and it then sees the cleared hooks.
  view_key_hooks = ViewKeyHooks{};
  view_key_tail_count = 0;
}
