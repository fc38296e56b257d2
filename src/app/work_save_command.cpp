// Command 32786, saving the work (see work_save_command.h).
#include "app/work_save_command.h"
#include "app/app_wait_cursor.h"

#include <QApplication>
#include <QFileInfo>

#include <string>

#include "app/app_file_dialogs.h"
#include "app/app_files.h"
#include "app/app_main.h"
#include "app/app_run.h"
#include "app/main_window.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/status_display.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_saver.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace {

// Saves the current work as a DME dump, an STL mesh or through a saver plug-in, either
// automatically or from the save dialog. app_save_work_command settles the format number and the
// path, then hands both to app_save_work and reports a success in the status bar. Formats 5 and up
// go to a plug-in slot, the lower ones to the work file writer. Both routes share the one-shot
// export override in F, which replaces export_in_work_coordinates for the length of one save.
CommandLineFlags& F = command_line_flags;

// Folds ASCII letters only and compares the whole tail: "part.dmez" does not end with ".DME", so
// callers test ".DMEZ" separately.
bool ends_with_nocase(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char a = s[s.size() - n + i], b = tail[i];
    if ((a >= 'a' && a <= 'z' ? a - 32 : a) != (b >= 'a' && b <= 'z' ? b - 32 : b)) return false;
  }
  return true;
}

void warn(const std::string& en, const std::string& ja) {
  plat_show_message(PLAT_MESSAGE_WARNING, "Save error", "保存エラー", en.c_str(), ja.c_str());
}

}  // namespace

// Formats 3 and 4 give STL kinds 1 and 2; the others, DME included, give 0.
int32_t app_save_stl_kind(int32_t format) { return format == 3 ? 1 : format == 4 ? 2 : 0; }

// A known extension wins over a filter of the other family: "part.stl" under filter 1 gives 2,
// "part.dme" under filter 3 gives 1. An STL name under filter 4 keeps 4, so the chosen STL kind
// survives.
int32_t app_save_filter_for_name(const std::string& path, int32_t filter) {
  const bool dme = ends_with_nocase(path, ".DME") || ends_with_nocase(path, ".DMEZ");
  const bool stl = ends_with_nocase(path, ".STL");
  if (filter <= 1 && stl) return 2;
  if (filter >= 2 && filter <= 4 && dme) return 1;
  return filter;
}

// Appends rather than replaces: "part.txt" with format 1 becomes "part.txt.DME". An empty path
// stays empty, so that app_save_work can refuse it instead of writing a file named only ".DME".
std::string app_save_target_path(const std::string& path, int32_t filter) {
  if (path.empty()) return path;
  if (filter <= 1) return ends_with_nocase(path, ".DME") || ends_with_nocase(path, ".DMEZ") ? path : path + ".DME";
  if (filter <= 4) return ends_with_nocase(path, ".STL") ? path : path + ".STL";
  return path;
}

namespace {

// Formats 5-7: saver plug-ins 0-2, which write the work to path their own way.
int32_t save_through_saver(int32_t format, const std::string& path) {
  const int32_t slot = format - 5;
  if (!plugin_saver_present(slot)) {
    warn("No saver plug-in takes save format " + std::to_string(format) + ".",
         "保存形式 " + std::to_string(format) + " の保存プラグインがありません。");
    return -1;
  }
  int32_t result;
  {
    // The inner scope destroys the wait cursor object before a warning can be shown.
    AppWaitCursor wait;
    result = plugin_saver_save(slot, path);
  }
  // Any result other than 1 counts as a failure and reaches the caller as -1.
  if (result != 1) {
    warn("The saver plug-in \"" + plugin_saver_names[slot] + "\" did not save the work.",
         "保存プラグイン「" + plugin_saver_names[slot] + "」は被切削材を保存しませんでした。");
    return -1;
  }
  return 1;
}

}  // namespace

int32_t app_save_work(int32_t format, const std::string& path) {
  if (format >= 5) {
    // The command line's export override holds for this save, as for the others.
    const int32_t override = F.save_export_coordinates_override;
    const int32_t kept = export_in_work_coordinates;
    if (override == 0 || override == 1) {
      export_in_work_coordinates = override;
      F.save_export_coordinates_override = 2;
    }
    const int32_t rc = save_through_saver(format, path);
    if (override == 0 || override == 1) {
      export_in_work_coordinates = kept;
      // Back to -1, so the next save follows the restored setting.
      F.save_export_coordinates_override = -1;
    }
    return rc;
  }
  if (work_defined == 0 || work_models[current_work_index].nx <= 0) {
    warn("There is no work to save to " + path + ".", path + " に保存する被切削材がありません。");
    return -1;
  }
  if (path.empty()) {
    warn("No file name was given for the work.", "被切削材の保存先が指定されていません。");
    return -1;
  }
  // One-shot export override of an automated save.
  const int32_t override = F.save_export_coordinates_override;
  // Kept so that the override does not outlast this save; each return added below must restore it
  // first.
  const int32_t kept = export_in_work_coordinates;
  if (override == 0 || override == 1) {
    export_in_work_coordinates = override;
    F.save_export_coordinates_override = 2;
  }
  int32_t rc;
  {
    AppWaitCursor wait;
    // The writer chooses DME, DMEZ or STL by the extension and refuses the others with a message.
    rc = workfile_save_current_work(path, app_save_stl_kind(format));
  }
  if (override == 0 || override == 1) {
    export_in_work_coordinates = kept;
    F.save_export_coordinates_override = -1;
  }
  return rc;
}

// Only a bare name is placed in dme_folder; "out/part.dme" contains a separator and stays as
// given.
std::string app_automated_save_path(const std::string& path) {
  if (path.empty() || path.find('/') != std::string::npos || path.find('\\') != std::string::npos) return path;
  std::string joined;
  return cfg_join_path(dme_folder, path, joined);
}

namespace {

// The status bar names the file a save wrote, with its whole path.
void tell_saved(int32_t rc, const std::string& path) {
  if (rc != 1 || path.empty()) return;
  // A relative path is resolved against the process's current directory.
  const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  sim_status_set_part(0, (ui_english ? "Work saved: " : "被切削材を保存しました: ") + full);
  app_apply_status_display();
}

}  // namespace

int32_t app_save_work_command(intptr_t lparam) {
  // A positive lparam is itself the save format, and no dialog opens.
  if (lparam > 0) {
    const std::string path = app_automated_save_path(F.process_save_path);
    tell_saved(app_save_work(static_cast<int32_t>(lparam), path), path);
    return 0;
  }
  if (work_defined == 0) {
    warn("There is no work to save.", "保存する被切削材がありません。");
    return 0;
  }
  std::string path = loaded_work_path;
  // Stays 1 through both the dialog and the save; the reset at the end must also be reached after
  // a cancel.
  plugin_saver_record.from_dialog = 1;
  if (app_save_file_dialog(main_window, SAVE_KIND_WORK, work_folder, path) == 1) {
    const int32_t filter = work_save_filter >= 1 ? work_save_filter : 1;
    // A typed extension of a known format chooses that format over the filter left in the list.
    const int32_t format = filter <= 4 ? app_save_filter_for_name(path, filter) : app_saver_format_of_filter(filter);
    // A filter without a positive format saves nothing.
    if (format > 0) {
      const std::string target = app_save_target_path(path, format);
      tell_saved(app_save_work(format, target), target);
    }
  }
  plugin_saver_record.from_dialog = 0;
  return 0;
}
