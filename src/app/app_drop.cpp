// Dropped files (see app_drop.h).
#include "app/app_drop.h"

#include <QApplication>
#include <cctype>
#include <cstring>

#include "app/app_automation.h"
#include "app/app_base_shape.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/app_settings_commands.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/work_replace.h"
#include "app/work_load_command.h"
#include "app/panel/panel.h"
#include "app/view_widget.h"
#include "platform/platform.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/long_edit_guard.h"
#include "run/run_state.h"
#include "simulation/automation.h"
#include "simulation/macro_script.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/status_texts.h"
#include "view/colour_tables.h"
#include "view/mouse_navigation.h"
#include "simulation/plugin_manager.h"
#include "workfiles/work_load_settings.h"
#include "workfiles/workfile.h"

std::vector<std::string> drop_actions;

namespace {

const char* const WORK_SUFFIXES[] = {".DME", ".DMF", ".DMEZ", ".DMFZ", ".STL"};
const char* const NOT_NC_SUFFIXES[] = {".TTL", ".CTL", ".MTL", ".CTC", ".MAC", ".STL", ".DMF", ".DME", ".DMFZ", ".DMEZ"};

bool is_loader_file(const std::string& p) {
  const int32_t kind = app_work_load_kind(p);
  return kind >= WORK_LOAD_KIND_LOADER_0 && kind < WORK_LOAD_KIND_LOADER_0 + PLUGIN_SLOTS;
}

bool is_work(const std::string& p) {
  for (const char* s : WORK_SUFFIXES)
    if (app_path_has_suffix(p, s)) return true;
  // The suffixes of the work-loader plug-ins (the load command says such files are not supported).
  return is_loader_file(p);
}

bool is_nc(const std::string& p) {
  for (const char* s : NOT_NC_SUFFIXES)
    if (app_path_has_suffix(p, s)) return false;
  return !app_path_has_suffix(p, ".LNK") && !is_loader_file(p);
}

bool run_on() { return run_mode > 0 || abort_cleanup_active != 0 || sim_thread_running(THREAD_WORKER) != 0; }

void message(int32_t kind, const std::string& en, const std::string& ja) {
  plat_show_message(kind, "ZORVEK5", "ZORVEK5", en.c_str(), ja.c_str());
}

void not_found(const char* what_en, const char* what_ja, const std::string& path) {
  message(PLAT_MESSAGE_WARNING, std::string(what_en) + " is not found.\n" + path,
          std::string(what_ja) + "が見つかりません。\n" + path);
}

// After a definition file was read: the panel, the view and the title follow the new tables.
void tables_changed() {
  panel_build_axis_labels();
  if (main_window != nullptr) {
    app_create_panel_fill_brush();
    app_panel_refresh();
    view_changed = 1;
    app_view_repaint();
    sim_update_main_title();
  }
}

// The load commands with their path preset: the menu commands read the stored path without a
// dialog.
void load_machine(const std::string& path) {
  machine_file_path = path;
  app_settings_command(32783);
  preset_file_pending = 0;
  if (machine_file_loaded == -1) not_found("The MTL-file", "機械定義ファイル", path);
  tables_changed();
}

void load_controller(const std::string& path) {
  controller_file_path = path;
  app_settings_command(32782);
  preset_file_pending = 0;
  if (controller_file_loaded == -1) not_found("The CTL-file", "コントローラー定義ファイル", path);
  tables_changed();
}

void load_tool_table(const std::string& path) {
  tool_table_path = path;
  app_settings_command(32781);
  preset_file_pending = 0;
  if (tool_table_loaded == -1) not_found("The TTL-file", "工具設定ファイル", path);
  tables_changed();
}

void apply_colours(const std::string& path) {
  if (cfg_read_colour_file(path) != 1) {
    not_found("The color file", "色設定ファイル", path);
    return;
  }
  view_apply_colour_settings();
  view_changed = 1;
  if (view_window != nullptr) view_window->update();
  app_set_mode_cursor();
}

// The load command with the dropped path preset (no dialog, no existence test). A file that is not
// loaded leaves the work's path as it was, for the save dialog of the work still there.
void load_work(const std::string& path) {
  preset_file_pending = 1;
  app_load_work(WORK_LOAD_PRESET, path);
  preset_file_pending = 0;
  tables_changed();
}

// The base-shape command with the dropped path preset.
void load_base_shape(const std::string& path) {
  base_shape_path = path;
  preset_file_pending = 1;
  app_base_shape_command();
}

// The NC selection with the dropped path taken as it stands (a path that does not fit is refused
// there, with a message).
void select_nc(const std::string& path) {
  app_select_nc_program(path, 1, 0);
  preset_file_pending = 0;
}

void start_macro(const std::string& path) {
  if (sim_thread_running(THREAD_AUTOMATION) || sim_thread_running(THREAD_WORKER) || sim_thread_running(THREAD_MACRO) ||
      run_on())
    return;
  for (int32_t slot : {THREAD_AUTOMATION, THREAD_WORKER, THREAD_MACRO}) sim_join_finished_thread(slot);
  command_line_flags.macro_file_path = path;
  if (automation_host.send_command == nullptr) app_install_window_automation_host();
  if (sim_start_thread(THREAD_MACRO, macro_run_script, 1) == 1) {
    sim_resume_thread(THREAD_MACRO);
    drop_actions.push_back("MAC");
  }
}

}  // namespace

int32_t app_path_has_suffix(const std::string& path, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (path.size() < n) return 0;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(path[path.size() - n + i])) !=
        std::toupper(static_cast<unsigned char>(suffix[i])))
      return 0;
  return 1;
}

int32_t app_drop_files(const std::vector<std::string>& dropped, int32_t ctrl_down) {
  drop_actions.clear();
  if (long_edit_active()) return 0;  // a long work edit is running: the drop is refused
  std::vector<std::string> paths;
  for (const std::string& p : dropped) {
    if (p.empty()) continue;
    if (app_path_has_suffix(p, ".LNK")) {
      drop_actions.push_back("LNK");
      message(PLAT_MESSAGE_WARNING, "Shortcut files are not supported; drop the file itself.\n" + p,
              "ショートカットには対応していません。ファイルそのものをドロップして下さい。\n" + p);
      continue;
    }
    paths.push_back(p);
  }
  auto first = [&](auto pred) -> const std::string* {
    for (const std::string& p : paths)
      if (pred(p)) return &p;
    return nullptr;
  };
  int32_t acted = 0;
  const bool running = run_on();
  bool refused = false;
  auto take = [&](const std::string* p) {
    if (p == nullptr) return false;
    if (running) {
      refused = true;
      return false;
    }
    ++acted;
    return true;
  };
  // 1-3. Definition files.
  if (const std::string* p = first([](const std::string& s) { return app_path_has_suffix(s, ".MTL") != 0; }); take(p)) {
    preset_file_pending = 1;
    drop_actions.push_back("MTL");
    load_machine(*p);
  }
  if (const std::string* p = first([](const std::string& s) { return app_path_has_suffix(s, ".CTL") != 0; }); take(p)) {
    preset_file_pending = 1;
    drop_actions.push_back("CTL");
    load_controller(*p);
  }
  if (const std::string* p = first([](const std::string& s) { return app_path_has_suffix(s, ".TTL") != 0; }); take(p)) {
    preset_file_pending = 1;
    drop_actions.push_back("TTL");
    load_tool_table(*p);
  }
  // 4. Colours: also during a run (the view only).
  if (const std::string* p = first([](const std::string& s) { return app_path_has_suffix(s, ".CTC") != 0; })) {
    ++acted;
    drop_actions.push_back("CTC");
    apply_colours(*p);
  }
  // 5. A work, or with Ctrl an STL base shape while a work exists.
  if (const std::string* p = first(is_work); take(p)) {
    if (app_path_has_suffix(*p, ".STL") && ctrl_down) {
      if (work_defined) {
        preset_file_pending = 1;
        drop_actions.push_back("BASE");
        load_base_shape(*p);
      }
    } else {
      preset_file_pending = 1;
      drop_actions.push_back("WORK");
      load_work(*p);
      drop_loaded_work = 1;
    }
  }
  // 6. The first NC program.
  if (const std::string* p = first(is_nc); take(p)) {
    preset_file_pending = 1;
    drop_actions.push_back("NC");
    select_nc(*p);
  }
  // 7. A macro script: never beside a run, the automation or another script (no message).
  if (const std::string* p = first([](const std::string& s) { return app_path_has_suffix(s, ".MAC") != 0; })) {
    if (!running) {
      ++acted;
      start_macro(*p);
    }
  }
  if (refused) {
    drop_actions.push_back("REFUSED");
    message(PLAT_MESSAGE_WARNING,
            "Definition files, works and NC programs cannot be loaded while a run is on. Stop the run first.",
            "加工中は定義ファイル、被切削材、NCデータを読み込めません。加工を終了してから読み込んで下さい。");
  }
  preset_file_pending = 0;
  drop_loaded_work = 0;
  return acted;
}
