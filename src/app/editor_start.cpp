// The shell's part of the editor link (see editor_start.h).
#include "app/editor_start.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "run/editor_line.h"
#include "simulation/editor_link.h"

int32_t app_start_editor_process(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList args;
  for (const std::string& a : arguments) args << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(program), args) ? 1 : 0;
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
