// The windows of the movie settings, version and environment, and discoloration region dialogs:
// each opens over its model with the English texts, its controls follow the model as the user
// clicks, and under Xvfb leaves a screenshot in the artifacts folder. The version window's timer
// refreshes the window count and stops when the window closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/app_dialog_windows.h"
#include "app_test_support.h"
#include "definitions/settings.h"
#include "dialogs/dialog_window.h"
#include "dialogs/discoloration_dialog.h"
#include "dialogs/discoloration_window.h"
#include "dialogs/movie_settings_dialog.h"
#include "dialogs/movie_settings_window.h"
#include "dialogs/version_info_dialog.h"
#include "dialogs/version_info_window.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/movie_state.h"
#include "view/axes_markers.h"

namespace movie_version_discoloration_windows_test {

namespace {

using gui_test::keep;
using gui_test::show;

// Tests three small dialogs at two levels: the first three tests build a window directly over a
// model and click its controls inside a show callback, and the last opens them by template number
// through the dialog runner. The dialogs read and write global settings, so this fixture saves
// those globals and puts them back, leaving later tests unaffected. The scalars are saved by the
// member initializers, which run at construction and so before SetUp changes anything. Checks
// inside a callback see the live window, while those after show returns see what closing it left
// in the globals.
struct SmallDialogWindows : testing::Test {
  int32_t english = ui_english;
  // An array member cannot be initialized from another array, so this one and nc_path start zeroed
  // and SetUp copies the real values in.
  int32_t triggers[4] = {};
  int32_t recording = movie_recording, auto_name = movie_auto_name, keep_dialogs = movie_keep_dialogs;
  char nc_path[sizeof nc_file_path] = {};
  // Only element 2 is saved, since it is the only coordinate a test here overwrites. A test that
  // sets another one must save that too.
  double picked = picked_point[2];
  void SetUp() override {
    ui_english = 1;
    record_messages();
    std::memcpy(triggers, movie_frame_triggers, sizeof triggers);
    std::memcpy(nc_path, nc_file_path, sizeof nc_path);
    // Reset here as well as in TearDown, so the bands start from the same state whichever test ran
    // before.
    dlg_reset_discoloration();
  }
  void TearDown() override {
    ui_english = english;
    std::memcpy(movie_frame_triggers, triggers, sizeof triggers);
    std::memcpy(nc_file_path, nc_path, sizeof nc_path);
    movie_recording = recording;
    movie_auto_name = auto_name;
    movie_keep_dialogs = keep_dialogs;
    picked_point[2] = picked;
    dlg_reset_discoloration();
    // Takes away the handler that recorded the messages, so that a later test does not inherit it.
    plat_set_message_handler(nullptr);
  }
  // Controls are found by object name, "check_" plus the id, and the result is null when the
  // window has no such box.
  static QCheckBox* box(DialogWindow* w, int32_t id) { return w->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(id)); }
  static QString text(DialogWindow* w, int32_t id) {
    auto* label = w->findChild<QLabel*>(QStringLiteral("text_%1").arg(id));
    // A missing label gives a text that no caption equals, so a comparison fails with a readable
    // value instead of a null pointer being followed.
    return label != nullptr ? label->text() : QStringLiteral("<none>");
  }
};

}  // namespace

TEST_F(SmallDialogWindows, MovieWindowGreysTheTimingsAndStoresOnOk) {
  // Every trigger starts at 0, so the clicks below switch boxes on and the ones found at the end
  // must come from those clicks.
  for (int32_t& t : movie_frame_triggers) t = 0;
  movie_auto_name = 0;
  movie_keep_dialogs = 0;
  // With automatic naming on, the folder and suffix are dropped: /tmp/parts/bracket.nc becomes
  // bracket.AVI. Until then the window shows the fixed name.
  std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "/tmp/parts/bracket.nc");
  MovieSettingsDialog d;
  dlg_setup_movie_settings(d);
  // The pointer owns the window, which has no parent. The model is declared first and so is
  // destroyed last, outliving the window built over it.
  std::unique_ptr<DialogWindow> w(dlg_build_movie_settings_window(d, nullptr));
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Save Movie (provisional)");
                  ASSERT_NE(box(win, MOVIE_ID_UPDATE), nullptr);
                  EXPECT_EQ(box(win, MOVIE_ID_UPDATE)->text().toStdString(), "Update");
                  EXPECT_EQ(text(win, MOVIE_ID_FILE_NAME).toStdString(), "ZORVEK.AVI");
                  box(win, MOVIE_ID_AUTO_NAME)->click();
                  EXPECT_EQ(text(win, MOVIE_ID_FILE_NAME).toStdString(), "bracket.AVI");
                  // The greying goes in two steps: one block disables the tool change box but
                  // leaves axis change usable, then update disables axis change and one block
                  // itself.
                  box(win, MOVIE_ID_ONE_BLOCK)->click();
                  EXPECT_FALSE(box(win, MOVIE_ID_TOOL_CHANGE)->isEnabled());
                  EXPECT_TRUE(box(win, MOVIE_ID_AXIS_CHANGE)->isEnabled());
                  box(win, MOVIE_ID_UPDATE)->click();
                  EXPECT_FALSE(box(win, MOVIE_ID_AXIS_CHANGE)->isEnabled());
                  EXPECT_FALSE(box(win, MOVIE_ID_ONE_BLOCK)->isEnabled());
                  EXPECT_TRUE(box(win, MOVIE_ID_ONE_BLOCK)->isChecked());  // greyed, still on
                  keep(win, "movie_settings_xcb.png");
                },
                true),
            1);
  // The one block box was greyed when the window was accepted, yet both entries are 1: greying a
  // box does not clear its setting.
  EXPECT_EQ(movie_frame_triggers[2], 1);
  EXPECT_EQ(movie_frame_triggers[3], 1);
  EXPECT_EQ(movie_recording, 2);
  EXPECT_EQ(movie_auto_name, 1);
}

TEST_F(SmallDialogWindows, VersionWindowShowsTheSystemAndRefreshesEverySecond) {
  VersionInfoDialog d;
  int32_t windows = 2;
  // The counting lambda has no captures, so it reaches the local counter through this static
  // pointer.
  static int32_t* count = nullptr;
  count = &windows;
  dlg_count_other_windows = [] { return *count; };
  dlg_setup_version_info(d, dlg_system_name_text().c_str());
  std::unique_ptr<DialogWindow> w(dlg_build_version_info_window(d, nullptr));
  auto* timer = w->findChild<QTimer*>(QStringLiteral("refresh_timer"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1000);
  // Started before the window is shown, so the ticks arrive while the callback waits.
  timer->start();
  EXPECT_EQ(show(w.get(),
                 [&](DialogWindow* win) {
                   EXPECT_EQ(win->windowTitle().toStdString(), "Version/Environment");
                   EXPECT_TRUE(win->windowFlags() & Qt::WindowStaysOnTopHint);
                   EXPECT_TRUE(text(win, VERSION_ID_OS).startsWith(QStringLiteral("OS: ")));
                   EXPECT_FALSE(text(win, VERSION_ID_OS).contains(QStringLiteral("Windows")));
                   EXPECT_EQ(text(win, VERSION_ID_WORK_SIZE).toStdString(), "undefined ");
                   EXPECT_EQ(text(win, VERSION_ID_WINDOWS).toStdString(), "2");
                   EXPECT_NE(text(win, VERSION_ID_PHYSICAL_TOTAL).toStdString(), "0");
                   EXPECT_EQ(win->findChild<QPushButton*>(QStringLiteral("cancel")), nullptr);  // "&OK" alone
                   // The label read 2 just before, so it can reach 7 only if a tick calls the
                   // counter again. With a 1000 ms interval the change is not immediate, hence the
                   // wait.
                   windows = 7;
                   EXPECT_TRUE(gui_test::wait_for([&] { return text(win, VERSION_ID_WINDOWS) == QStringLiteral("7"); }));
                   keep(win, "version_environment_xcb.png");
                 }),
            0);
  // The window object still exists after show returns, so its child timer can still be asked.
  EXPECT_FALSE(timer->isActive());  // closing stops the timer
  // The hook must be cleared before the test ends, because it reads a local variable that is gone
  // afterwards.
  dlg_count_other_windows = nullptr;
}

TEST_F(SmallDialogWindows, DiscolorationWindowNestsTheBandsAndTakesTheMeasuredValue) {
  // 7.25 is exact in binary, so it passes through the field's text and into a float without
  // rounding.
  picked_point[2] = 7.25;
  DialogModel m;
  dlg_setup_discoloration(m);
  std::unique_ptr<DialogWindow> w(dlg_build_discoloration_window(m, nullptr));
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Discoloration Region in Work");
                  // Band numbers passed to the id functions count from 0, so 0 is the band the
                  // window calls 1.
                  QCheckBox* band1 = box(win, dlg_discoloration_band_id(0));
                  QCheckBox* band2 = box(win, dlg_discoloration_band_id(1));
                  ASSERT_NE(band1, nullptr);
                  ASSERT_NE(band2, nullptr);
                  EXPECT_EQ(band1->text().toStdString(), "Discoloration Mode");
                  // Bands 2 and 3 speak English too, not Japanese in an English window.
                  EXPECT_EQ(band2->text().toStdString(), "Discoloration Region 2");
                  auto* measure3 = win->findChild<QPushButton*>(
                      QStringLiteral("measure_%1").arg(dlg_discoloration_lower_button_id(2)));
                  ASSERT_NE(measure3, nullptr);
                  EXPECT_EQ(measure3->text().toStdString(), "from Measured Data");
                  auto* measure = win->findChild<QPushButton*>(
                      QStringLiteral("measure_%1").arg(dlg_discoloration_upper_button_id(0)));
                  ASSERT_NE(measure, nullptr);
                  EXPECT_EQ(measure->text().toStdString(), "from Measured Data");
                  // With band 1 off, its measure button and the whole of band 2 are locked; one
                  // click on band 1 frees both.
                  EXPECT_FALSE(measure->isEnabled());
                  EXPECT_FALSE(band2->isEnabled());
                  band1->click();
                  EXPECT_TRUE(measure->isEnabled());
                  EXPECT_TRUE(band2->isEnabled());
                  measure->click();
                  auto* upper = win->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(dlg_discoloration_upper_id(0)));
                  ASSERT_NE(upper, nullptr);
                  // The field is nine characters wide with three decimals, so 7.25 is padded with
                  // four spaces.
                  EXPECT_EQ(upper->text().toStdString(), "    7.250");
                  band2->click();
                  EXPECT_FALSE(band1->isEnabled());  // band 1 stays on while band 2 is on
                  keep(win, "discoloration_region_xcb.png");
                },
                true),
            1);
  // Two bands were switched on, which is stored as mode 2.
  EXPECT_EQ(discoloration_mode, 2);
  EXPECT_FLOAT_EQ(discoloration_upper[0], 7.25F);
}

TEST_F(SmallDialogWindows, TheirTemplatesOpenThemThroughTheDialogRunner) {
  struct Case {
    int32_t template_id;
    // The answer to a cancel differs by template: 103 gives 2, the other two give 0.
    const char* title;
    int32_t cancelled;  // what the runner answers when the dialog is closed
  } cases[] = {{284, "Save Movie (provisional)", 0}, {103, "Version/Environment", 2}, {217, "Discoloration Region in Work", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string seen;
    // Closes the dialog once it runs modally.
    std::function<void()> close = [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) {
        // The dialog may not be up yet, so the check repeats every 10 ms until a modal window
        // appears.
        QTimer::singleShot(10, close);
        return;
      }
      seen = modal->windowTitle().toStdString();
      // Rejecting ends the dialog's modal loop, which lets the blocked runner call below return.
      static_cast<QDialog*>(modal)->reject();
    };
    // Must be queued before the runner is called, since that call does not return until the dialog
    // closes.
    QTimer::singleShot(0, close);
    EXPECT_EQ(app_run_dialog_window(c.template_id), c.cancelled);
    // The title stays empty if no dialog was ever caught, so this also proves that one opened.
    EXPECT_EQ(seen, c.title);
  }
  EXPECT_TRUE(recorded_messages.empty());  // no "not available" notice
}

}  // namespace movie_version_discoloration_windows_test
