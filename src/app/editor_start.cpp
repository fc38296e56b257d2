// The shell's part of the editor link (see editor_start.h).
#include "app/editor_start.h"

#include <QTimer>

#include "app/app_run.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "platform/watched_launch.h"
#include "run/editor_line.h"
#include "run/status_display.h"
#include "simulation/editor_link.h"

namespace {

std::string base_name(const std::string& program) {
  const size_t slash = program.find_last_of('/');
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

void app_tell_editor_failed(const std::string& program, const std::string& file, const std::string& reason,
                            bool started) {
  const std::string named = program.empty() ? std::string("(none)") : "\"" + program + "\"";
  // The status cell keeps the end of a text too long for it: the reason last, without the
  // program's own words (the message has them).
  const std::string brief = reason.substr(0, reason.find(": "));
  if (started)
    sim_status_set_part(0, ui_english ? "The editor " + named + " failed: " + brief
                                      : "エディター " + named + " が失敗しました: " + brief);
  else
    sim_status_set_part(0, ui_english ? "The editor " + named + " could not be started: " + reason
                                      : "エディター " + named + " を起動できません: " + reason);
  app_apply_status_display();
  const std::string en = "The editor " + named + " could not open " + (file.empty() ? "the file" : file) + ": " +
                         reason + ".\nName an editor in the settings file, section [ExecEditor] (EXEC_PROGRAM and the "
                         "EXEC_..._EDITOR keys).";
  const std::string ja = "エディター " + named + " で " + (file.empty() ? "ファイル" : file) + " を開けません: " + reason +
                         "。\n設定ファイルの [ExecEditor] にエディターを指定して下さい（EXEC_PROGRAM、EXEC_..._EDITOR）。";
  plat_show_message(PLAT_MESSAGE_WARNING, "Editor", "エディター", en.c_str(), ja.c_str());
}

int32_t app_start_editor_process(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  // The desktop's opener picks a program by the file's type, and desktops type .nc, .ttl or .mtl as
  // data of other kinds: an editor command of xdg-open opens the file with the desktop's program
  // for plain text, and with xdg-open itself only when the desktop names none.
  if (base_name(program) == "xdg-open" && !arguments.empty()) command = plat_text_editor_command(arguments.back());
  if (command.empty()) {
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
  }
  PlatLaunchFailure failure;
  if (plat_launch_watched(command, APP_LAUNCH_EDITOR, &failure)) return 1;
  app_tell_editor_failed(failure.command, arguments.empty() ? std::string() : arguments.back(), failure.reason, false);
  return 0;
}

void app_install_editor_link(QObject* owner) {
  editor_start_detached = app_start_editor_process;
  editor_link_install();
  if (owner == nullptr) return;
  // A few ticks at most between the worker publishing a line and the editor plug-in hearing it.
  QTimer* poll = new QTimer(owner);
  poll->setInterval(100);
  QObject::connect(poll, &QTimer::timeout, [] { editor_poll(); });
  poll->start();
}
