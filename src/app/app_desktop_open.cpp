// Opening files with the desktop's programs (see app_desktop_open.h).
#include "app/app_desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <QUrl>

#include "app/editor_start.h"
#include "app/main_window.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "platform/watched_launch.h"

namespace {

// The desktop's opener, watched: one that finds no program for the file (xdg-open's code 3) or
// fails otherwise is said like one that cannot be started. Without xdg-open, Qt's own ways.
bool desktop_open(const QUrl& url) {
  if (!plat_program_on_path("xdg-open")) return QDesktopServices::openUrl(url);
  const std::string target = (url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString();
  return plat_launch_watched({"xdg-open", target}, APP_LAUNCH_OPENER, nullptr);
}

QString pick(const char* en, const char* ja);

// A program that ended badly after its start, on the UI thread.
void tell_failure(const PlatLaunchFailure& f) {
  if (f.tag == APP_LAUNCH_EDITOR) {
    app_tell_editor_failed(f.command, f.target, f.reason, true);
    return;
  }
  const QString named = QStringLiteral("\"%1\"").arg(QString::fromStdString(f.command));
  const QString target = QString::fromStdString(f.target);
  const QString reason = QString::fromStdString(f.reason);
  // The reason last: a cell too narrow for the whole text keeps its end (the program's own words
  // are the message's).
  const QString brief = reason.section(QStringLiteral(": "), 0, 0);
  app_set_status_text(0, target + pick(": ", ": ") + named + pick(" failed, ", " が失敗、") + brief);
  const std::string en = (QStringLiteral("The desktop's opener ") + named + QStringLiteral(" could not open ") +
                          target + QStringLiteral(": ") + reason +
                          QStringLiteral(".\nInstall a program for this type of file, or set one as the "
                                         "desktop's default for it."))
                             .toStdString();
  const std::string ja = (QStringLiteral("デスクトップのオープナー ") + named + QStringLiteral(" で ") + target +
                          QStringLiteral(" を開けません: ") + reason +
                          QStringLiteral("。\nこの種類のファイルを開くプログラムをインストールするか、既定に設定して下さい。"))
                             .toStdString();
  plat_show_message(PLAT_MESSAGE_WARNING, "Open", "開く", en.c_str(), ja.c_str());
}

// Called on the watcher's thread: the report goes to the UI thread.
void queued_failure(const PlatLaunchFailure& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, [f] { tell_failure(f); }, Qt::QueuedConnection);
}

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
  plat_set_launch_failure_handler(queued_failure);
  installed = true;
}

void app_remove_desktop_opener() {
  if (!installed) return;
  const PlatShellOpenHandler current = plat_set_shell_open_handler(previous_handler);
  if (current != queued_open) plat_set_shell_open_handler(current);  // another took over since: keep it
  plat_set_launch_failure_handler(nullptr);
  previous_handler = nullptr;
  installed = false;
}
