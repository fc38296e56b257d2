// Command 32784, loading a work file (see work_load_command.h).
#include "app/work_load_command.h"
#include "app/app_wait_cursor.h"

#include <QApplication>
#include <QString>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app_file_dialogs.h"
#include "app/app_files.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/app_run.h"
#include "app/app_small_commands.h"
#include "app/app_sounds.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/work_replace.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/stl_load_rotation.h"
#include "definitions/tool_table.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "simulation/automation_log.h"
#include "simulation/plugin_manager.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/view_transform.h"
#include "workfiles/work_load_settings.h"
#include "workfiles/workfile.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace {

CommandLineFlags& F = command_line_flags;

// Dialog templates the load opens.
constexpr int32_t TEMPLATE_LOAD_REVERSE = 159;
constexpr int32_t TEMPLATE_LOAD_ROTATION = 235;
constexpr int32_t TEMPLATE_STL_READ_SETTINGS = 282;
constexpr int32_t TEMPLATE_DMF_DME_READ_SETTINGS = 288;

constexpr double DEGREE = 0.0174532925199433;

const char* pick(const char* en, const char* ja) { return ui_english ? en : ja; }

bool quiet_run() { return silent_mode != 0 || automation_run_mode >= 5 || F.verify_report_mode >= 5; }

bool readable(const std::string& path) {
  if (path.empty()) return false;
  FILE* f = app_open_file(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

bool ends_with_nocase(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char a = s[s.size() - n + i], b = tail[i];
    if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b)) return false;
  }
  return true;
}

// Shown at once, and kept in the status record that the bar is rewritten from (a later rewrite
// shows the load's last word, not one of its steps).
void status(const char* en, const char* ja) {
  if (main_window == nullptr || silent_mode) return;
  sim_status_set_part(0, pick(en, ja));
  app_set_status_text(0, QString::fromUtf8(pick(en, ja)));
}

bool table_placement_moved() { return table_placement_rotated != 0 || table_placement_shifted != 0; }

bool run_dialog(int32_t template_id) { return app_dialog_runner != nullptr && app_dialog_runner(template_id) == 1; }

// The one-shot import override of an automated load: applied for this load, undone at its end.
struct ImportOverride {
  int32_t kept = 0;
  bool applied = false;
  void apply() {
    const int32_t o = F.work_import_coordinates_override;
    if (o != 0 && o != 1) return;
    kept = import_in_work_coordinates;
    import_in_work_coordinates = o;
    F.work_import_coordinates_override = 2;
    applied = true;
  }
  void restore() {
    if (!applied) return;
    import_in_work_coordinates = kept;
    F.work_import_coordinates_override = -1;
    applied = false;
  }
};

// Step 1b: the file named by the command line or a macro, in the work folder, else (after a
// question) in the program folder. Empty when not found or declined.
std::string find_automated_file(const std::string& path, bool& declined) {
  declined = false;
  if (readable(path)) return path;
  std::string joined;
  if (!work_folder.empty() && cfg_join_path(work_folder, path, joined).size() > 0 && readable(joined)) return joined;
  const std::string side = plat_program_folder() + path;
  if (side != path && readable(side)) {
    if (app_ask_yes_no("Is the one of the program side folder acceptable?", "プログラム側ディレクトリのものでもよいですか？",
                       side, "Load Work", "被切削材読み込み") == 1)
      return side;
    automation_run_mode = 0;
    preset_file_pending = 0;
    declined = true;
  }
  return std::string();
}

void report_missing(const std::string& path) {
  preset_file_pending = 0;
  if (quiet_run()) {
    macro_open_log();
    macro_write_log_line((path + pick(" - The Work data does not exist.\n", " - 被切削材データが存在しません\n")).c_str());
    macro_close_log();
    return;
  }
  plat_show_message(PLAT_MESSAGE_ERROR, "The Work data does not exist.", "被切削材データが存在しません", path.c_str(),
                    path.c_str());
}

void refuse_loader_file(const std::string& path) {
  const std::string en = "This work file format is not supported: " + path;
  const std::string ja = "このワークファイルの形式には対応していません: " + path;
  plat_show_message(PLAT_MESSAGE_WARNING, "Warning", "警告", en.c_str(), ja.c_str());
}

// Step 9: what the run takes from the new work.
void take_work_values() {
  const WorkModel& work = work_models[current_work_index];
  work_pitch = work.pitch;
  work_pitch_squared = work.pitch * work.pitch;
  initial_work_pitch = work.pitch;
  if (move_pitch_auto) move_pitch_length = move_pitch_auto_ratio * work.pitch;
  tool_select_current(current_tool_number, work.pitch);
  optimum_stock_cells[0] = work.nx;
  optimum_stock_cells[1] = work.ny;
  const int32_t counts[3] = {work.nx, work.ny, work.nz};
  for (int32_t k = 0; k < 3; ++k) {
    stock_min_corner[k] = work.origin[k];
    stock_max_corner[k] = work.origin[k] + (counts[k] - 1) * work.pitch;
  }
}

// Step 10: the new work on the screen.
void close_load() {
  F.control_point_given = 0;
  work_ever_defined = 1;
  measure_point_count = 0;
  ctl_select_work_offset();
  work_offset_index_at_start = work_offset_index;
  if (silent_mode) return;
  view_set_rotation_centre();
  if (view_rotation_centre_handler == nullptr) view_compute_rotation_centre();
  view_zoom = view_fit_zoom;
  view_changed = 1;
  status("Generating Facets", "描画データ作成中");
  if (main_window != nullptr) {
    main_window->update();
    if (view_window != nullptr) view_window->update();
  }
  if (sound_enabled) app_play_sound(SOUND_WORKSET, PLAT_SOUND_ASYNC);
  if (main_menu != nullptr) app_update_menu_checks(main_menu);
  status("Ready", "Ready");
}

// Step 11, after every load that got past the dialogs (also a cancelled one).
void tail(ImportOverride& override) {
  load_rotation_on = 0;
  rotation_load_request = 0;
  reverse_load_request = 0;
  if (main_window != nullptr && !silent_mode) app_set_mode_cursor();
  override.restore();
}

}  // namespace

int32_t app_work_load_kind(const std::string& path) {
  if (ends_with_nocase(path, ".DMF") || ends_with_nocase(path, ".DMFZ")) return WORK_LOAD_KIND_DMF;
  for (int32_t i = 0; i < PLUGIN_SLOTS; ++i)
    if (app_match_extension_list(plugin_table[PLUGIN_LOADER].slot[i].library, path, plugin_loader_suffixes[i]))
      return WORK_LOAD_KIND_LOADER_0 + i;
  if (ends_with_nocase(path, ".DME") || ends_with_nocase(path, ".DMEZ")) return WORK_LOAD_KIND_DME;
  return WORK_LOAD_KIND_STL;
}

int32_t app_load_work(int32_t source, const std::string& given) {
  // The worker reads the work while a run is on.
  if (run_mode.load() != 0 || abort_cleanup_active != 0) {
    plat_show_message(PLAT_MESSAGE_WARNING, "Warning", "警告", "The work cannot be replaced while a run is in progress.",
                      "実行中は被切削材を入れ替えられません。");
    return WORK_LOAD_REFUSED;
  }
  ImportOverride override;
  // 1. Path source.
  std::string path;
  if (source == WORK_LOAD_FROM_DIALOG) {
    std::string chosen = loaded_work_path;
    const int32_t ok = app_open_file_dialog(main_window, OPEN_KIND_WORK, work_folder, chosen);
    if (ok != 1) {
      if (main_window != nullptr) main_window->update();
      if (main_menu != nullptr) app_update_menu_checks(main_menu);
      tail(override);
      return WORK_LOAD_CANCELLED;
    }
    path = chosen;
    work_file_kind = app_work_load_kind(path);
    bool confirmed = false;
    if (rotation_load_request) {
      if (!run_dialog(TEMPLATE_LOAD_ROTATION)) {
        tail(override);
        return WORK_LOAD_CANCELLED;
      }
      load_rotation_sin = std::sin(work_rotation_angle * DEGREE);
      load_rotation_cos = std::cos(work_rotation_angle * DEGREE);
      // The STL reading turns the file about the load centre until the tail of this load.
      load_rotation_axis = work_rotation_axis;
      load_rotation_on = 1;
      confirmed = true;
    } else if (reverse_load_request) {
      if (!run_dialog(TEMPLATE_LOAD_REVERSE)) {
        tail(override);
        return WORK_LOAD_CANCELLED;
      }
      confirmed = true;
    }
    if (confirmed) app_clear_base_shape(0);
    if (main_window != nullptr) main_window->update();
    if (main_menu != nullptr) app_update_menu_checks(main_menu);
  } else if (source == WORK_LOAD_PRESET) {
    path = given;
  } else {
    if (given.empty()) return WORK_LOAD_REFUSED;  // the automation builds the default stock itself
    bool declined = false;
    path = find_automated_file(given, declined);
    if (declined) return WORK_LOAD_NOT_FOUND;
    if (path.empty()) {
      report_missing(given);
      return WORK_LOAD_NOT_FOUND;
    }
  }
  // 3. Kind. A loader plug-in's file is recognised, but no loader call is defined: the user is
  // told that it is not read, the work stays as it was, and the load closes as any other (the
  // work folder, the control point flag, the measured points, the work offset, the view).
  const int32_t kind = app_work_load_kind(path);
  work_file_kind = kind;
  if (kind >= WORK_LOAD_KIND_LOADER_0 && kind < WORK_LOAD_KIND_LOADER_0 + PLUGIN_SLOTS) {
    refuse_loader_file(path);
    if (source == WORK_LOAD_AUTOMATED) override.apply();
    work_folder = plat_path_folder(path);
    preset_file_pending = 0;
    {
      AppWaitCursor wait;
      if (main_menu != nullptr) app_enable_work_menus(main_menu, work_defined ? 0 : 1);
      close_load();
    }
    tail(override);
    return WORK_LOAD_NOT_READ;
  }
  // The file read and checked (decompressed in memory) before anything is asked or changed.
  WorkfileLoadPlan plan;
  if (workfile_prepare_load(path, plan) != WORKFILE_OK) {
    preset_file_pending = 0;
    tail(override);
    return WORK_LOAD_REFUSED;
  }
  // 4. Read settings.
  workfile_apply_dme_variant(plan);
  if (source == WORK_LOAD_AUTOMATED) {
    override.apply();
  } else {
    int32_t template_id = 0;
    if (kind == WORK_LOAD_KIND_DMF && dmf_read_dialog && table_placement_moved()) template_id = TEMPLATE_DMF_DME_READ_SETTINGS;
    else if (kind == WORK_LOAD_KIND_DME && plan.variant != DME_VARIANT_NONE && dme_read_dialog)
      template_id = TEMPLATE_DMF_DME_READ_SETTINGS;
    else if (kind == WORK_LOAD_KIND_STL && stl_read_dialog) template_id = TEMPLATE_STL_READ_SETTINGS;
    if (template_id != 0 && !run_dialog(template_id)) {
      preset_file_pending = 0;
      tail(override);
      return WORK_LOAD_CANCELLED;
    }
  }
  // 5.
  preset_file_pending = 0;
  AppWaitCursor wait;
  // 8. Reading: into a record of its own, so that a file that does not read leaves the current work
  // (its undo levels, base shape and display) and the title as they were.
  status("Reading WORK", "WORK読み込み中");
  WorkModel fresh;
  const int32_t rc = workfile_read_prepared_into(plan, fresh);
  if (rc != WORKFILE_OK) {
    // The reader said why.
    if (main_window != nullptr) main_window->update();
    tail(override);
    return rc == WORKFILE_REFUSED ? WORK_LOAD_REFUSED : WORK_LOAD_FAILED;
  }
  loaded_work_path = path;
  app_discard_current_work(0);
  workfile_take_read_work(plan, fresh);
  if (main_menu != nullptr) app_enable_work_menus(main_menu, work_defined ? 0 : 1);
  // 9.
  status("Reading WORK1", "WORK読み込み1");
  app_finish_new_work();
  work_alloc_tool_dexels(work_models[current_work_index]);
  take_work_values();
  status("Read End", "WORK読み込み完了");
  if (F.control_point_given == 0) app_place_control_point(CONTROL_POINT_FOR_LOAD);
  // 10, 11. The title names the work file now loaded.
  close_load();
  title_work_file_path = loaded_work_path;
  sim_update_main_title();
  app_apply_status_display();
  tail(override);
  return WORK_LOAD_DONE;
}

int32_t app_load_work_command() {
  const bool preset = preset_file_pending == 1 && !loaded_work_path.empty();
  const int32_t rc = preset ? app_load_work(WORK_LOAD_PRESET, loaded_work_path) : app_load_work(WORK_LOAD_FROM_DIALOG, "");
  return rc == WORK_LOAD_NOT_FOUND ? 1 : 0;
}
