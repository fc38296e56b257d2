// Help in the main window on the bundled samples: F1 and the Help menu item hand our own help
// page, which the build puts beside the program, to the desktop's browser; when none can be
// started, or the page is missing, the status bar says so. The page's first steps are the
// README's: the same menu items in the same order.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_commands.h"
#include "app/app_desktop_open.h"
#include "app/app_layout.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "definitions/settings.h"
#include "main_window_session.h"

namespace help_page_test {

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

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "Menu > Item" for every item of the English menus, as the caption file names them: without the
// mnemonic, its key in brackets and the ellipsis.
std::vector<std::string> menu_paths() {
  auto words = [](std::string t) {
    const size_t key = t.find(" (&");
    if (key != std::string::npos && t.find(')', key) != std::string::npos) t.erase(key, t.find(')', key) - key + 1);
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    if (t.size() > 3 && t.compare(t.size() - 3, 3, "...") == 0) t.resize(t.size() - 3);
    return t;
  };
  std::vector<std::string> paths;
  std::istringstream lines(read_text(ZORVEK_RESOURCES_DIR "/zorvek5.mes"));
  std::string line, menu;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line[0] == '[') menu = words(line.substr(1, line.find(']') - 1));
    else if (line.size() > 1 && line[0] == ' ' && line[1] != ' ' && !menu.empty()) paths.push_back(menu + " > " + words(line.substr(1)));
  }
  return paths;
}

// The text from the line holding start to the first line after it that begins with stop, its
// markup and runs of blanks made plain.
std::string section(const std::string& text, const std::string& start, const std::string& stop) {
  const size_t from = text.find(start);
  if (from == std::string::npos) return {};
  size_t to = text.find("\n" + stop, from + start.size());
  if (to == std::string::npos) to = text.size();
  std::string plain;
  bool in_tag = false;
  for (size_t i = from + start.size(); i < to; ++i) {
    const char c = text[i];
    if (c == '<') in_tag = true;
    else if (c == '>' && in_tag) in_tag = false;
    else if (!in_tag) plain += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  }
  for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&gt;", ">"}, {"&lt;", "<"}, {"&amp;", "&"}})
    for (size_t at = plain.find(entity); at != std::string::npos; at = plain.find(entity, at + 1))
      plain.replace(at, entity.size(), c);
  std::string single;
  for (char c : plain)
    if (c != ' ' || single.empty() || single.back() != ' ') single += c;
  return single;
}

// The menu paths named in text, in their order (the longest one where several start at a place).
std::vector<std::string> paths_named(const std::string& text, const std::vector<std::string>& paths) {
  std::vector<std::string> named;
  for (size_t i = 0; i < text.size();) {
    size_t best = 0;
    for (const std::string& p : paths)
      if (p.size() > best && text.compare(i, p.size(), p) == 0) best = p.size();
    if (best == 0) {
      ++i;
      continue;
    }
    named.push_back(text.substr(i, best));
    i += best;
  }
  return named;
}

}  // namespace

TEST(HelpPage, FirstStepsNameTheReadmesMenuItemsInItsOrder) {
  const std::vector<std::string> paths = menu_paths();
  ASSERT_GT(paths.size(), 50u);
  const std::string readme = section(read_text(ZORVEK_RESOURCES_DIR "/../README.md"), "## First steps in the window", "#");
  const std::string help = section(read_text(ZORVEK_RESOURCES_DIR "/HELP/index.htm"), "<h2>First steps</h2>", "<h2>");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(help.empty());
  const std::vector<std::string> in_readme = paths_named(readme, paths), in_help = paths_named(help, paths);
  // The three steps (Define included) come first in both.
  const std::vector<std::string> steps{"NC Data > Select", "Work > Define by Two Points",
                                       "NC Data > Select and Define Optimum Work", "Run > Real Cut"};
  ASSERT_GE(in_readme.size(), steps.size());
  EXPECT_EQ(std::vector<std::string>(in_readme.begin(), in_readme.begin() + 4), steps);
  EXPECT_EQ(in_help, in_readme);
  // Both say how to get the sample stock back when Define offers another: the corners of the
  // sample settings' block.
  const std::string ini = read_text(ZORVEK_RESOURCES_DIR "/../samples/zorvek.ini");
  ASSERT_NE(ini.find("\nINITIAL SIZE=(-50,-30,-230,50,30,-200)"), std::string::npos) << "the sample block moved";
  const std::string corners = "XMIN -50, YMIN -30, ZMIN -230, XMAX 50, YMAX 30, ZMAX -200";
  EXPECT_NE(readme.find(corners), std::string::npos) << readme;
  EXPECT_NE(help.find(corners), std::string::npos) << help;
  EXPECT_NE(readme.find("offers the last block stock used"), std::string::npos);
  EXPECT_NE(help.find("offers the last block stock used"), std::string::npos);
}

// Report Output where no viewer can be started: the status bar names the report written and says
// that nothing could show it, the one after the other, not one over the other.
TEST(HelpPage, ReportOutputWithNoViewerSaysBothThatItWroteAndThatNothingShowsIt) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window([] {
              opened.clear();
              app_set_url_opener(fails);
              app_select_nc_program("job_default.nc", 1, 0);
              app_dispatch_command(32773, 0);  // NC Data > Report Output
              const std::string report = (fs::current_path() / "verify.txt").string();
              check(wait_for([] { return status_text().contains(QStringLiteral("no browser or viewer")); }),
                    "the status bar says no viewer could be started: " + status_text().toStdString());
              check(status_text().toStdString() == "Report written: " + report + ": no browser or viewer could be started",
                    "and names the report written: " + status_text().toStdString());
              app_set_url_opener(nullptr);
            }),
            0);
  app_set_url_opener(nullptr);
}

// Ctrl+P in the view where no viewer can be started: the status bar says that the view's picture was
// saved and where, then that nothing could show it; the picture is there.
TEST(HelpPage, ViewImageWithNoViewerSaysBothThatItWasSavedAndThatNothingShowsIt) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb): the view is read back";
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window([] {
              opened.clear();
              app_set_url_opener(fails);
              const std::string image = (fs::current_path() / "tmp.png").string();
              fs::remove(image);
              main_window->activateWindow();
              check(QTest::qWaitForWindowActive(main_window, 30000), "main window active");
              view_window->setFocus();
              QTest::keyClick(view_window, Qt::Key_P, Qt::ControlModifier);
              check(wait_for([] { return status_text().contains(QStringLiteral("no browser or viewer")); }),
                    "the status bar says no viewer could be started: " + status_text().toStdString());
              check(status_text().toStdString() == "View image saved: " + image + ": no browser or viewer could be started",
                    "and names the picture saved: " + status_text().toStdString());
              check(opened.size() == 1 && opened.front().toLocalFile().toStdString() == image,
                    "the picture was handed to the viewer");
              check(!QImage(QString::fromStdString(image)).isNull(), "the picture is where the status bar says");
              app_set_url_opener(nullptr);
            }),
            0);
  app_set_url_opener(nullptr);
}

}  // namespace help_page_test
