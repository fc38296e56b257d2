// The windows of the colour settings and check dialogs: each opens over its model with the English
// texts, leaves out or greys what the machine has not got, and under Xvfb leaves a screenshot in
// the artifacts folder. The colour window's buttons pick through the chooser and OK applies.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app_test_support.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "dialogs/dialog_window.h"
#include "dialogs/settings_dialog_windows.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"

namespace settings_dialog_windows_test {

namespace {

using gui_test::keep;
using gui_test::show;

// The members copy the globals at construction, before SetUp changes the language. Of the applied
// colours only the work colour is kept, so a test that applies another one must save it as well.
struct SettingsDialogWindows : testing::Test {
  int32_t english = ui_english, rotary = rotary_type;
  uint8_t moved = table_moved_axis_count;
  int32_t top_mode = top_path_colour_mode;
  int32_t pairs[PAIR_CHECK_SETTINGS_COUNT] = {};
  int32_t applied_work = applied_colours[COLOUR_WORK];
  void SetUp() override {
    ui_english = 1;
    // An array member cannot be initialised from another array, so the modes are copied here one
    // by one.
    for (int32_t p = 0; p < PAIR_CHECK_SETTINGS_COUNT; ++p) pairs[p] = pair_check_modes[p];
    record_messages();
  }
  void TearDown() override {
    ui_english = english;
    rotary_type = rotary;
    table_moved_axis_count = moved;
    top_path_colour_mode = top_mode;
    for (int32_t p = 0; p < PAIR_CHECK_SETTINGS_COUNT; ++p) pair_check_modes[p] = pairs[p];
    // Called after the loop, so that whatever it works out from the pair modes matches the
    // restored values.
    cfg_update_stop_on_check();
    applied_colours[COLOUR_WORK] = applied_work;
    view_revert_working_colours();
    dlg_colour_chooser = nullptr;
    plat_set_message_handler(nullptr);
  }
  // Looks the button up by object name, built from the button number that belongs to the slot. A
  // button the window left out gives null, which the first test relies on, so check the pointer
  // before using it where the machine decides.
  static QPushButton* colour_button(DialogWindow* w, int32_t slot) {
    return w->findChild<QPushButton*>(QStringLiteral("colour_button_%1").arg(dlg_colour_button_of_slot(slot)));
  }
};

TEST_F(SettingsDialogWindows, ColourWindowLeavesOutWhatTheMachineHasNot) {
  // A head machine with no axis moved by the table: both table colours have nothing to show, while
  // the second head keeps its button.
  rotary_type = ROTARY_HEAD;
  table_moved_axis_count = 0;
  top_path_colour_mode = 0;
  ColourSettingsDialog d;
  dlg_setup_colour_settings(d);
  std::unique_ptr<DialogWindow> w(dlg_build_colour_settings_window(d, nullptr));
  // The checks run inside the callback while the window is shown. An ASSERT there leaves only the
  // callback, and the test goes on to compare the result of show, which is 0 here because nothing
  // accepts the dialog.
  EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
              EXPECT_EQ(win->windowTitle().toStdString(), "Setting of Color");
              EXPECT_EQ(colour_button(win, COLOUR_TABLE1), nullptr);
              EXPECT_EQ(colour_button(win, COLOUR_TABLE2), nullptr);
              ASSERT_NE(colour_button(win, COLOUR_HEAD2), nullptr);
              // The text still holds the ampersand that marks the shortcut key; Qt strips it only
              // when drawing.
              EXPECT_EQ(colour_button(win, COLOUR_WORK)->text().toStdString(), "<- Work(&W)");
              QPushButton* top = colour_button(win, COLOUR_TOP_PATH);
              ASSERT_NE(top, nullptr);
              EXPECT_FALSE(top->isEnabled());
              QCheckBox* pen = win->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(COLOUR_DIALOG_ID_TOP_PATH_PEN));
              ASSERT_NE(pen, nullptr);
              EXPECT_EQ(pen->text().toStdString(), "Top Path -> Pen Color");
              // With the top path mode at 0 the path takes the pen colour, so the box starts
              // checked and the button for a separate colour is greyed.
              EXPECT_TRUE(pen->isChecked());
              keep(win, "colour_settings_xcb.png");
              // Unchecking the pen colour enables the Top Path button at once.
              pen->click();
              EXPECT_TRUE(top->isEnabled());
            }),
            0);
}

TEST_F(SettingsDialogWindows, ColourWindowPicksAndAppliesOnOk) {
  rotary_type = ROTARY_NONE;
  // Replaces the colour chooser: it writes a fixed colour through the pointer and returns 1 for a
  // choice made. The return is spelled int32_t so that the deduced type is exactly that one.
  dlg_colour_chooser = [](QWidget*, int32_t* colour) {
    *colour = 0x3366CC;
    return int32_t{1};
  };
  ColourSettingsDialog d;
  dlg_setup_colour_settings(d);
  std::unique_ptr<DialogWindow> w(dlg_build_colour_settings_window(d, nullptr));
  // The last argument makes show end the dialog with OK after the callback, hence the result 1
  // instead of 0.
  EXPECT_EQ(show(
                w.get(), [&](DialogWindow* win) { colour_button(win, COLOUR_WORK)->click(); }, true),
            1);
  // Read after the window has closed, since the picked colour reaches the applied set only through
  // OK.
  EXPECT_EQ(applied_colours[COLOUR_WORK], 0x3366CC);
}

TEST_F(SettingsDialogWindows, CheckWindowsShowTheirGroups) {
  rotary_type = ROTARY_TABLE;
  MachineCheckDialog m;
  dlg_setup_machine_check(m);
  std::unique_ptr<DialogWindow> mw(dlg_build_machine_check_window(m, nullptr));
  EXPECT_EQ(show(mw.get(), [&](DialogWindow* win) {
              EXPECT_EQ(win->windowTitle().toStdString(), "Interference of Machine");
              // The groups are counted over the whole window, so a group added to the dialog
              // changes these totals even if it has nothing to do with the rotary type.
              int32_t groups = 0, greyed = 0;
              for (QGroupBox* g : win->findChildren<QGroupBox*>()) {
                ++groups;
                if (!g->isEnabled()) ++greyed;
              }
              EXPECT_EQ(groups, 5);
              EXPECT_EQ(greyed, 2);  // HEAD2 and HEAD1 on a TABLE machine
              EXPECT_EQ(win->findChildren<QRadioButton*>().size(), 75);
              keep(win, "machine_interference_xcb.png");
            }),
            0);
  CuttingCheckDialog c;
  dlg_setup_cutting_check(c);
  std::unique_ptr<DialogWindow> cw(dlg_build_cutting_check_window(c, nullptr));
  EXPECT_EQ(show(cw.get(), [&](DialogWindow* win) {
              EXPECT_EQ(win->windowTitle().toStdString(), "Check Interference");
              // The name holds the id of the check and then the number of the choice, counted from
              // 0, so the ending 2 is the third button.
              auto* third = win->findChild<QRadioButton*>(QStringLiteral("check_%1_2").arg(CUTTING_CHECK_ID_HOLDER));
              ASSERT_NE(third, nullptr);
              EXPECT_EQ(third->text().toStdString(), "No/Output necessary length");
              keep(win, "cutting_check_xcb.png");
            }),
            0);
}

}  // namespace

}  // namespace settings_dialog_windows_test
