// Opening files with the desktop's programs (see app_desktop_open.h).
#include "app/app_desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <QUrl>

#include "app/main_window.h"
#include "definitions/settings.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"

namespace {

bool desktop_open(const QUrl& url) { return QDesktopServices::openUrl(url); }

AppUrlOpener url_opener = desktop_open;
PlatShellOpenHandler previous_handler = nullptr;
bool installed = false;

QString pick(const char* en, const char* ja) { return ui_english ? QString::fromUtf8(en) : QString::fromUtf8(ja); }

void queued_open(const std::string& path) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (QThread::currentThread() == app->thread()) {
    app_open_with_desktop(path);
    return;
  }
  QMetaObject::invokeMethod(app, [path] { app_open_with_desktop(path); }, Qt::QueuedConnection);
}

}  // namespace

AppUrlOpener app_set_url_opener(AppUrlOpener opener) {
  const AppUrlOpener old = url_opener;
  url_opener = opener != nullptr ? opener : desktop_open;
  return old;
}

void app_open_with_desktop(const std::string& path) {
  if (path.empty()) return;
  const QString text = QString::fromStdString(path);
  const bool address = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                       text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                       text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
  QUrl url;
  QString shown = text;
  if (address) {
    url = QUrl(text);
  } else {
    const QFileInfo file(text);
    shown = file.absoluteFilePath();
    if (!file.exists()) {
      // The reason last: a cell too narrow for the whole text keeps its end.
      app_set_status_text(0, shown + pick(" was not found", " が見つかりません"));
      return;
    }
    url = QUrl::fromLocalFile(shown);
  }
  if (!url_opener(url))
    app_set_status_text(0, shown + pick(": no browser or viewer could be started", ": ブラウザーやビューアーを起動できません"));
}

void app_install_desktop_opener() {
  if (installed) return;
  previous_handler = plat_set_shell_open_handler(queued_open);
  installed = true;
}

void app_remove_desktop_opener() {
  if (!installed) return;
  const PlatShellOpenHandler current = plat_set_shell_open_handler(previous_handler);
  if (current != queued_open) plat_set_shell_open_handler(current);  // another took over since: keep it
  previous_handler = nullptr;
  installed = false;
}
