// Help in the main window on the bundled samples: F1 and the Help menu item hand our own help
// page, which the build puts beside the program, to the desktop's browser; when none can be
// started, or the page is missing, the status bar says so.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_desktop_open.h"
#include "app/app_layout.h"
#include "app/app_menus.h"
#include "definitions/settings.h"
#include "main_window_session.h"

namespace {

namespace fs = std::filesystem;
using namespace gui_test;

std::vector<QUrl> opened;
bool opens(const QUrl& url) {
  opened.push_back(url);
  return true;
}
bool fails(const QUrl& url) {
  opened.push_back(url);
  return false;
}

QString status_text() {
  QLabel* cell = status_bar_labels[0];
  if (cell == nullptr) return {};
  return cell->toolTip().isEmpty() ? cell->text() : cell->toolTip();
}

void help_session() {
  // F1 on the window and the menu item: one page each time, an existing file of our own.
  opened.clear();
  app_set_url_opener(opens);
  main_window->activateWindow();
  check(QTest::qWaitForWindowActive(main_window, 30000), "main window active");
  QTest::keyClick(main_window, Qt::Key_F1);
  check(wait_for([] { return opened.size() == 1; }), "F1 handed one page to the browser");
  app_find_menu_action(main_menu, 801)->trigger();
  check(wait_for([] { return opened.size() == 2; }), "Help > Help handed one page to the browser");
  for (const QUrl& url : opened) {
    const fs::path page = url.toLocalFile().toStdString();
    check(url.isLocalFile() && fs::exists(page) && page.filename() == "index.htm" &&
              page.parent_path().filename() == "HELP",
          "the help page exists: " + url.toString().toStdString());
  }
  if (!opened.empty()) {
    QFile file(opened.front().toLocalFile());
    check(file.open(QIODevice::ReadOnly), "the page reads");
    const QString html = QString::fromUtf8(file.readAll());
    for (const char* part : {"What the program does", "First steps", "The command line", "Where the samples are"})
      check(html.contains(QString::fromLatin1(part)), std::string("the page has its section ") + part);
    // What a browser shows of it.
    QTextBrowser browser;
    browser.setHtml(html);
    browser.resize(720, 900);
    browser.show();
    check(QTest::qWaitForWindowExposed(&browser, 30000), "page shown");
    keep(&browser, "help_page.png");
  }
  // No browser to start: the status bar says so and names the page.
  opened.clear();
  app_set_url_opener(fails);
  main_window->activateWindow();
  check(QTest::qWaitForWindowActive(main_window, 30000), "main window active again");
  QTest::keyClick(main_window, Qt::Key_F1);
  check(wait_for([] { return status_text().contains(QStringLiteral("no browser")); }),
        "the status bar says no browser could be started: " + status_text().toStdString());
  check(status_text().contains(QStringLiteral("HELP/index.htm")), "and names the page: " + status_text().toStdString());
  check(status_bar_labels[0]->text().endsWith(QStringLiteral("no browser or viewer could be started")),
        "the reason shows in the cell: " + status_bar_labels[0]->text().toStdString());
  keep(main_window, "help_no_browser.png");
  // A page that is not there: said so, nothing handed on.
  const std::string kept = help_file_path;
  help_file_path = "HELP/missing.htm";
  opened.clear();
  app_find_menu_action(main_menu, 801)->trigger();
  check(wait_for([] { return status_text().endsWith(QStringLiteral("missing.htm was not found")); }),
        "a missing page is reported: " + status_text().toStdString());
  check(opened.empty(), "nothing handed on for a missing page");
  help_file_path = kept;
  app_set_url_opener(nullptr);
}

}  // namespace

TEST(HelpPage, F1AndTheMenuOpenOurPageOrSayWhyNot) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(help_session), 0);
  app_set_url_opener(nullptr);
}
