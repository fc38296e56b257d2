// The shell's part of the editor link (see editor_start.h).
#include "app/editor_start.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/app_run.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/editor_line.h"
#include "run/status_display.h"
#include "simulation/editor_link.h"

namespace {

// An editor that could not be started says so, naming the command, in the status bar and a message:
// otherwise the command would do nothing and say nothing.
void tell_editor_not_started(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string named = program.empty() ? std::string("(none)") : "\"" + program + "\"";
  std::string file;
  for (const std::string& a : arguments) file += (file.empty() ? "" : " ") + a;
  sim_status_set_part(0, ui_english ? "The editor " + named + " could not be started"
                                    : "エディター " + named + " を起動できません");
  app_apply_status_display();
  const std::string en = "The editor " + named + " could not be started" + (file.empty() ? "" : " for " + file) +
                         ".\nName an editor in the settings file, section [ExecEditor] (EXEC_PROGRAM and the "
                         "EXEC_..._EDITOR keys).";
  const std::string ja = "エディター " + named + " を起動できません" + (file.empty() ? "" : "（" + file + "）") +
                         "。\n設定ファイルの [ExecEditor] にエディターを指定して下さい（EXEC_PROGRAM、EXEC_..._EDITOR）。";
  plat_show_message(PLAT_MESSAGE_WARNING, "Editor", "エディター", en.c_str(), ja.c_str());
}

}  // namespace

int32_t app_start_editor_process(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList args;
  for (const std::string& a : arguments) args << QString::fromStdString(a);
  if (!program.empty() && QProcess::startDetached(QString::fromStdString(program), args)) return 1;
  tell_editor_not_started(program, arguments);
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
