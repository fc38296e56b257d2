// The window placement saved at exit, taken up again under a window manager: a session without one
// saved the window at the screen's top left corner; the next start under a window manager that
// frames it (twm, when installed) keeps its title bar on the screen, and writes back the frame's
// place, so that the sessions after it start where this one was. A dialog taller than the window,
// centred over it, keeps its title bar on the screen too.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDialog>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <string>
#include <utility>

#include "app/app_work_definition.h"
#include "app/main_window.h"
#include "app/title_bar_guard.h"
#include "main_window_session.h"

namespace window_placement_wm_test {

namespace {

using namespace gui_test;

bool framed(const QWidget* w) { return w->frameGeometry() != w->geometry(); }

std::string rect_text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The value of key in the settings text's [Save] block, or "".
std::string save_value(const std::string& text, const std::string& key) {
  const size_t block = text.find("[Save]");
  if (block == std::string::npos) return "";
  const size_t at = text.find("\n" + key + "=", block);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 2;
  return text.substr(from, text.find_first_of("\r\n", from) - from);
}

// Writes the placement a session saves at exit into the copy's settings: the window at x, y, 800 x
// 600, shown (a place given, so twm asks for none); false when a key is missing.
bool save_placement(const SampleFolder& folder, int x, int y) {
  std::string settings = folder.read("zorvek.ini");
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"X", std::to_string(x)}, {"Y", std::to_string(y)},
                                   {"WIDE", "800"}, {"HEIGHT", "600"}, {"SHOW", "1"}, {"DISPLAY", "1"}}) {
    const size_t block = settings.find("[Save]");
    const size_t at = settings.find("\n" + key + "=", block);
    if (block == std::string::npos || at == std::string::npos) return false;
    const size_t from = at + key.size() + 2;
    settings.replace(from, settings.find_first_of("\r\n", from) - from, value);
  }
  std::ofstream("zorvek.ini", std::ios::binary) << settings;
  return true;
}

// Runs twm on the test's display for the object's life; up() is true once it frames a window.
class WindowManager {
 public:
  WindowManager() {
    const QString twm = QStandardPaths::findExecutable(QStringLiteral("twm"));
    if (twm.isEmpty()) return;
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(twm, {});
    if (!process_.waitForStarted()) return;
    // A probe window placed by the program (twm then asks for no place) is framed once twm manages
    // the display: the main window started after that is framed from its first show. twm ends at
    // once where the machine lacks what it needs (its X fonts, on a machine given twm alone): the
    // wait ends then too, and the test is skipped with twm's own words.
    QWidget probe;
    probe.resize(120, 80);
    probe.move(200, 200);
    probe.show();
    up_ = wait_for([this, &probe] { return framed(&probe) || process_.state() == QProcess::NotRunning; }) &&
          framed(&probe);
    if (!up_ && process_.state() == QProcess::NotRunning) {
      ended_ = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed().toStdString();
      if (ended_.empty()) ended_ = "exit code " + std::to_string(process_.exitCode());
    }
  }
  ~WindowManager() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(deadline_ms)) process_.kill();
    process_.waitForFinished(deadline_ms);
  }
  bool found() const { return !process_.program().isEmpty(); }
  bool up() const { return up_; }
  // What twm said when it ended before framing a window (the machine cannot run it), or "".
  const std::string& ended() const { return ended_; }

 private:
  QProcess process_;
  bool up_ = false;
  std::string ended_;
};

}  // namespace

TEST(WindowPlacementUnderAWindowManager, ThePlaceSavedWithoutOneKeepsTheTitleBarOnTheScreen) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  if (QStandardPaths::findExecutable(QStringLiteral("twm")).isEmpty()) GTEST_SKIP() << "twm is not installed";
  SampleFolder folder;
  use_english_captions();
  // What a session without a window manager writes at exit for a window at the top left corner.
  ASSERT_TRUE(save_placement(folder, 0, 0));
  WindowManager wm;
  if (!wm.ended().empty()) GTEST_SKIP() << "twm cannot run on this machine: " << wm.ended();
  ASSERT_TRUE(wm.up()) << "twm frames a window";
  static QRect frame_seen, client_seen, screen_seen, dialog_frame, dialog_client;
  const int rc = run_main_window(
      [] {
        check(wait_for([] { return framed(main_window); }), "the window manager frames the main window");
        frame_seen = main_window->frameGeometry();
        client_seen = main_window->geometry();
        screen_seen = main_window->screen()->availableGeometry();
        // Work > Define from Work Origin: a dialog taller than half the window, centred over it.
        when_modal<QDialog>([](QDialog* d) {
          check(wait_for([d] { return framed(d) && d->frameGeometry().top() >= screen_seen.top(); }),
                "the dialog framed with its title bar on the screen");
          dialog_frame = d->frameGeometry();
          dialog_client = d->geometry();
          d->reject();
        });
        app_dispatch_command(APP_CMD_DEFINE_WORK_BY_ORIGIN, 0);
      },
      {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"});
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(screen_seen.contains(frame_seen.topLeft()))
      << "the frame (title bar) at " << rect_text(frame_seen) << " on the screen " << rect_text(screen_seen);
  EXPECT_EQ(client_seen.size(), QSize(800, 600)) << rect_text(client_seen);
  EXPECT_TRUE(screen_seen.contains(dialog_frame.topLeft()))
      << "the dialog's frame at " << rect_text(dialog_frame) << " (client " << rect_text(dialog_client) << ")";
  // Written back: the frame's place and the client area's size, which the next start takes again.
  const std::string saved = folder.read("zorvek.ini");
  EXPECT_EQ(save_value(saved, "X") + "," + save_value(saved, "Y"),
            std::to_string(frame_seen.x()) + "," + std::to_string(frame_seen.y()));
  EXPECT_EQ(save_value(saved, "WIDE") + "x" + save_value(saved, "HEIGHT"), "800x600");
}

// A dialog closed with Enter under a window manager that hands the focus to nobody as it removes
// the dialog's frame (twm): the main window has the keyboard focus again, so the user goes on with
// keys without a click.
TEST(WindowPlacementUnderAWindowManager, AfterADialogClosedWithEnterTheMainWindowHasTheKeys) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  if (QStandardPaths::findExecutable(QStringLiteral("twm")).isEmpty()) GTEST_SKIP() << "twm is not installed";
  SampleFolder folder;
  use_english_captions();
  ASSERT_TRUE(save_placement(folder, 100, 100));
  WindowManager wm;
  if (!wm.ended().empty()) GTEST_SKIP() << "twm cannot run on this machine: " << wm.ended();
  ASSERT_TRUE(wm.up()) << "twm frames a window";
  const int rc = run_main_window(
      [] {
        // The pointer rests on the window, as a user's does (an earlier test of the process may have
        // left it anywhere, and twm gives the focus to the window under it).
        check(wait_for([] { return framed(main_window); }), "the window manager frames the main window");
        QCursor::setPos(main_window->frameGeometry().center());
        check(wait_for([] { return active(main_window); }), "the main window has the focus");
        for (int round = 0; round < 2; ++round) {  // the second close after the focus came back once
          static bool closed;
          closed = false;
          when_modal<QDialog>([](QDialog* d) {
            // Under twm the focus follows the pointer: the user's goes to the dialog where it opened.
            check(wait_for([d] { return framed(d); }), "the window manager frames the dialog");
            QCursor::setPos(d->frameGeometry().center());
            if (!wait_for([d] { return active(d); })) {
              d->reject();  // not left open: the dialog's loop would hold the test
              check(false, "the dialog has the focus");
              return;
            }
            QTest::keyClick(d, Qt::Key_Return);
            closed = !d->isVisible();
          });
          app_dispatch_command(138, 0);  // Options > Pitch (Accuracy)
          check(closed, "Enter closed the dialog");
          check(active(main_window), "the main window has the focus again after the dialog");
        }
      },
      {"zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl"});
  EXPECT_EQ(rc, 0);
}

// The place the guard gives a framed window: the frame's title bar back on the screen where the
// client area is on it; a window dragged partly off the screen (its client area too) stays.
TEST(WindowPlacementUnderAWindowManager, TheTitleBarComesBackOnlyWhereTheClientAreaIsOnTheScreen) {
  const QRect screen(0, 30, 1600, 970);  // a panel across the top
  struct Case {
    QRect frame;
    QPoint place;
  };
  // Frames with a 20 px title and 2 px borders around their client area.
  for (const Case& c : {Case{QRect(0, 10, 804, 622), QPoint(0, 30)},       // title above the area
                        Case{QRect(-2, 30, 804, 622), QPoint(0, 30)},      // left border off
                        Case{QRect(-2, 12, 804, 622), QPoint(0, 30)},      // both
                        Case{QRect(100, 200, 804, 622), QPoint(100, 200)},  // on the screen
                        Case{QRect(100, -200, 804, 622), QPoint(100, -200)},  // dragged up, off
                        Case{QRect(-300, 100, 804, 622), QPoint(-300, 100)},  // dragged left, off
                        Case{QRect(900, 700, 804, 622), QPoint(900, 700)}}) {  // past the far corner
    const QRect client = c.frame.adjusted(2, 20, -2, -2);
    EXPECT_EQ(app_title_bar_kept_place(c.frame, client, screen), c.place) << rect_text(c.frame);
  }
}

}  // namespace window_placement_wm_test
