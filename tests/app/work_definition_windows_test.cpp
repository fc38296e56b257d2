// The windows of the stock definition, pitch and control point dialogs: each opens over its model
// with the English texts, shows the model's values, and under Xvfb leaves a screenshot in the
// artifacts folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app_test_support.h"
#include "definitions/settings.h"
#include "dialogs/dialog_window.h"
#include "dialogs/work_definition_windows.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/current_position.h"

namespace work_definition_windows_test {

namespace {

using gui_test::keep;
using gui_test::show;

// Keeps the two globals these tests change. GoogleTest builds a new fixture for each test and its
// member initialisers run before SetUp, so english and pitch hold the values from before the test,
// and TearDown can put them back even after a failed assertion.
struct WorkDefinitionWindows : testing::Test {
  int32_t english = ui_english;
  double pitch = initial_work_pitch;
  void SetUp() override {
    ui_english = 1;
    // Must be set before a test calls a dlg_setup function: the pitch fields are expected to show
    // this 0.5 as "0.500".
    initial_work_pitch = 0.5;
    record_messages();
  }
  void TearDown() override {
    ui_english = english;
    initial_work_pitch = pitch;
    plat_set_message_handler(nullptr);
  }
  static QString field_text(DialogWindow* w, int32_t id) {
    auto* f = w->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(id));
    return f != nullptr ? f->text() : QStringLiteral("<none>");
  }
};

}  // namespace

TEST_F(WorkDefinitionWindows, DefinitionDialogsShowTheirModelInEnglish) {
  struct Case {
    int32_t kind;
    const char* title;
    const char* file;
  } cases[] = {{WORK_DEFINITION_TWO_POINTS, "Define Work by 2-Points", "work_definition_two_points_xcb.png"},
               {WORK_DEFINITION_BY_ORIGIN, "Define Work by Origin Point", "work_definition_by_origin_xcb.png"},
               {WORK_DEFINITION_CYLINDER, "Define Cylinder Work", "work_definition_cylinder_xcb.png"}};
  for (const Case& c : cases) {
    // The three cases share the same assertions, so the title is added to each failure to tell
    // which dialog it came from.
    SCOPED_TRACE(c.title);
    WorkDefinitionDialog d;
    dlg_setup_work_definition(d, c.kind);
    // Declared after the model d, so the window is destroyed first and never outlives the model it
    // was built over.
    std::unique_ptr<DialogWindow> w(dlg_build_work_definition_window(d, nullptr));
    EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
                EXPECT_EQ(win->windowTitle().toStdString(), c.title);
                EXPECT_EQ(field_text(win, WORKDEF_ID_PITCH).toStdString(), "0.500");
                auto* detail = win->findChild<QPushButton*>(QStringLiteral("detail"));
                // A failed ASSERT returns from this lambda only, not from the test: the remaining
                // checks and the screenshot of this case are skipped, and the loop goes on.
                ASSERT_NE(detail, nullptr);
                EXPECT_EQ(detail->text().toStdString(), "Detail");
                ASSERT_NE(win->findChild<QPushButton*>(QStringLiteral("control_point")), nullptr);
                // The cylinder's sizes are diameters (CYLINDER's fifth and sixth values): the labels
                // say so, so that a radius typed in does not give a stock twice as wide.
                QStringList labels;
                // findChildren also searches nested widgets, so labels inside group boxes or
                // layouts' containers are collected too.
                for (const QLabel* l : win->findChildren<QLabel*>()) labels << l->text();
                if (c.kind == WORK_DEFINITION_CYLINDER) {
                  EXPECT_TRUE(labels.contains(QStringLiteral("Outer Diameter :"))) << labels.join(QLatin1Char('|')).toStdString();
                  EXPECT_TRUE(labels.contains(QStringLiteral("Inner Diameter :"))) << labels.join(QLatin1Char('|')).toStdString();
                }
                keep(win, c.file);
              }),
              0);
  }
}

TEST_F(WorkDefinitionWindows, PitchAndControlPointDialogsShowTheirModelInEnglish) {
  {
    PitchDialog d;
    dlg_setup_pitch_dialog(d);
    std::unique_ptr<DialogWindow> w(dlg_build_pitch_window(d, nullptr));
    EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
                EXPECT_EQ(win->windowTitle().toStdString(), "Setting of Pitch");
                EXPECT_EQ(field_text(win, PITCH_ID_WORK).toStdString(), "0.500");
                keep(win, "pitch_settings_xcb.png");
              }),
              0);
  }
  {
    // The fixture does not save program_position, so this block keeps it and restores it itself.
    const AxisPosition kept = program_position;
    // Three different coordinates, so that a field showing the wrong axis is noticed: the id with
    // offset 2 must show 3.
    program_position = AxisPosition{{1, 2, 3, 0, 0}};
    ControlPointDialog d;
    dlg_setup_control_point(d, 0);
    std::unique_ptr<DialogWindow> w(dlg_build_control_point_window(d, nullptr));
    EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
                EXPECT_EQ(win->windowTitle().toStdString(), "Control Point");
                // Unlike the pitch fields, the coordinate is padded on the left: 3 becomes four
                // spaces and "3.000", nine characters in all.
                EXPECT_EQ(field_text(win, CONTROL_POINT_ID_X + 2).toStdString(), "    3.000");
                keep(win, "control_point_xcb.png");
              }),
              0);
    program_position = kept;
  }
}

}  // namespace work_definition_windows_test
