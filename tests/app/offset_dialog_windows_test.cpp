// The windows of the tool offset table and the workpiece coordinate dialogs: their tab pages, the
// last page's empty row, the greyed wear column, values typed on a page surviving repaints until
// the page changes, "Set" with a key held, and under Xvfb a screenshot of each in the artifacts
// folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_dialog_windows.h"
#include "app/app_settings_commands.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "dialogs/dialog_window.h"
#include "dialogs/offset_dialog_windows.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "view/measurement.h"

namespace offset_dialog_windows_test {

namespace {

using gui_test::keep;
using gui_test::show;

struct OffsetDialogWindows : testing::Test {
  std::vector<float> d_kept{radius_offsets, radius_offsets + CTL_OFFSET_CODE_COUNT};
  std::vector<float> h_kept{length_offsets, length_offsets + CTL_OFFSET_CODE_COUNT};
  std::vector<AxisPosition> work_kept{work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT};
  int32_t index = work_offset_index, g10 = g10_mode, dialect = controller_dialect, modify = modify_controller_file;
  int32_t english = ui_english, points = measure_point_count;
  AxisPosition active = active_work_offset, program = program_position;
  std::vector<double> measured = measure_points;

  void SetUp() override {
    record_messages();
    ui_english = 1;
    g10_mode = 3;
    controller_dialect = 0;
    // The windows never rewrite a controller file here.
    modify_controller_file = 0;
    work_offset_index = 1;
    measure_point_count = 0;
  }
  void TearDown() override {
    std::copy(d_kept.begin(), d_kept.end(), radius_offsets);
    std::copy(h_kept.begin(), h_kept.end(), length_offsets);
    std::copy(work_kept.begin(), work_kept.end(), work_offsets);
    work_offset_index = index;
    g10_mode = g10;
    controller_dialect = dialect;
    modify_controller_file = modify;
    ui_english = english;
    measure_point_count = points;
    measure_points = measured;
    active_work_offset = active;
    program_position = program;
    plat_set_message_handler(nullptr);
  }
  static QLineEdit* field(DialogWindow* w, int32_t id) { return w->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(id)); }
  static std::string text_of(QLineEdit* f) { return f != nullptr ? f->text().toStdString() : "<none>"; }
  static std::string label_of(DialogWindow* w, int32_t row) {
    QLabel* l = w->findChild<QLabel*>(QStringLiteral("row_label_%1").arg(row));
    return l != nullptr ? l->text().toStdString() : "<none>";
  }
  // Types text into a field as the user does (the old text selected first).
  static void type(QLineEdit* f, const char* text) {
    ASSERT_NE(f, nullptr);
    f->selectAll();
    QTest::keyClicks(f, QString::fromLatin1(text));
  }
  // Paints the window again, as the system does when it is uncovered.
  static void repaint(DialogWindow* w) {
    w->update();
    w->repaint();
    QApplication::processEvents();
  }
};

TEST_F(OffsetDialogWindows, ToolOffsetWindowPagesAndTheLastRow) {
  radius_offsets[2] = 1.25f;
  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, 0);
  std::unique_ptr<DialogWindow> w(dlg_build_tool_offset_window(d, nullptr));
  EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
              EXPECT_EQ(win->windowTitle().toStdString(), "Setting of D-CODE");
              QTabBar* tabs = win->findChild<QTabBar*>(QStringLiteral("pages"));
              ASSERT_NE(tabs, nullptr);
              ASSERT_EQ(tabs->count(), 50);
              EXPECT_EQ(tabs->tabText(0).toStdString(), "01");
              EXPECT_EQ(tabs->tabText(5).toStdString(), "101");
              EXPECT_EQ(tabs->tabText(49).toStdString(), "981");
              EXPECT_EQ(label_of(win, 0), "D01");
              EXPECT_EQ(text_of(field(win, TOOL_OFFSET_ID_OFFSET_FIRST + 1)), "    1.250");
              QCheckBox* modify = win->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(TOOL_OFFSET_ID_MODIFY_CTL));
              ASSERT_NE(modify, nullptr);
              EXPECT_EQ(modify->text().toStdString(), "Modify CTL-File");
              EXPECT_FALSE(modify->isChecked());
              keep(win, "tool_offset_d_xcb.png");
              tabs->setCurrentIndex(49);
              EXPECT_EQ(label_of(win, 0), "D981");
              EXPECT_EQ(label_of(win, 18), "D999");
              EXPECT_EQ(label_of(win, 19), "");
              EXPECT_FALSE(field(win, TOOL_OFFSET_ID_OFFSET_FIRST + 19)->isEnabled());
              EXPECT_FALSE(field(win, TOOL_OFFSET_ID_WEAR_FIRST + 19)->isEnabled());
              EXPECT_TRUE(field(win, TOOL_OFFSET_ID_WEAR_FIRST + 18)->isEnabled());
              keep(win, "tool_offset_last_page_xcb.png");
            }),
            0);
}

TEST_F(OffsetDialogWindows, TypedValuesSurviveRepaintsUntilThePageChanges) {
  g10_mode = 2;  // FANUC-B: no wear column
  length_offsets[3] = 0.5f;
  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, 1);
  std::unique_ptr<DialogWindow> w(dlg_build_tool_offset_window(d, nullptr));
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Setting of H-CODE");
                  EXPECT_EQ(label_of(win, 2), "H03");
                  for (int32_t r = 0; r < TOOL_OFFSET_PAGE_ROWS; ++r) {
                    EXPECT_FALSE(field(win, TOOL_OFFSET_ID_WEAR_FIRST + r)->isEnabled()) << r;
                    EXPECT_EQ(text_of(field(win, TOOL_OFFSET_ID_WEAR_FIRST + r)), "") << r;
                  }
                  keep(win, "tool_offset_h_fanuc_b_xcb.png");
                  QLineEdit* f = field(win, TOOL_OFFSET_ID_OFFSET_FIRST + 2);
                  type(f, "7.5");
                  repaint(win);
                  EXPECT_EQ(text_of(f), "7.5");
                  QTabBar* tabs = win->findChild<QTabBar*>(QStringLiteral("pages"));
                  tabs->setCurrentIndex(2);
                  EXPECT_EQ(label_of(win, 2), "H43");
                  EXPECT_EQ(text_of(f), "    0.000");
                  tabs->setCurrentIndex(0);
                  EXPECT_EQ(text_of(f), "    7.500");
                },
                true),
            1);
  EXPECT_EQ(length_offsets[3], 7.5f);
}

TEST_F(OffsetDialogWindows, WorkCoordinatesWindow) {
  work_offsets[1] = AxisPosition{{10, 0, 0, 0, 0}};
  measure_points.assign(MEASURE_POINT_MAX * 3, 0.0);
  measure_points[0] = 1.5;
  measure_points[1] = 2.5;
  measure_points[2] = 3.5;
  measure_point_count = 1;
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  std::unique_ptr<DialogWindow> w(dlg_build_work_coordinates_window(d, nullptr));
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  EXPECT_EQ(win->windowTitle().toStdString(), "Setting of Workpiece Coordinate");
                  QTabBar* tabs = win->findChild<QTabBar*>(QStringLiteral("pages"));
                  ASSERT_NE(tabs, nullptr);
                  ASSERT_EQ(tabs->count(), 20);
                  EXPECT_EQ(tabs->tabText(19).toStdString(), "191");
                  const char* names[] = {"G54", "G55", "G56", "G57", "G58", "G59", "P1", "P2", "P3", "P4"};
                  for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r) {
                    auto* b = win->findChild<QRadioButton*>(QStringLiteral("choice_%1_%2").arg(WORKCOORD_ID_ACTIVE).arg(r + 1));
                    ASSERT_NE(b, nullptr);
                    EXPECT_EQ(b->text().toStdString(), names[r]);
                    EXPECT_EQ(b->isChecked(), r == 0) << r;
                  }
                  auto* heading = win->findChild<QLabel*>(QStringLiteral("axis_heading_0"));
                  ASSERT_NE(heading, nullptr);
                  EXPECT_EQ(heading->text().toStdString(), std::string(1, axis_chars[0]) + " ");
                  EXPECT_EQ(text_of(field(win, dlg_work_coordinates_field(0, 0))), "    10.000");
                  keep(win, "work_coordinates_xcb.png");
                  // An expression typed and not yet left stays through repaints; the page change
                  // evaluates it.
                  QLineEdit* g55x = field(win, dlg_work_coordinates_field(1, 0));
                  type(g55x, "100+2.5");
                  repaint(win);
                  EXPECT_EQ(text_of(g55x), "100+2.5");
                  tabs->setCurrentIndex(1);
                  EXPECT_EQ(text_of(g55x), "     0.000");
                  auto* first = win->findChild<QRadioButton*>(QStringLiteral("choice_%1_1").arg(WORKCOORD_ID_ACTIVE));
                  EXPECT_EQ(first->text().toStdString(), "P5");
                  EXPECT_FALSE(first->isChecked());
                  tabs->setCurrentIndex(0);
                  EXPECT_EQ(text_of(g55x), "   102.500");
                  // "Set" of G56 with Y held takes only the measured point's Y.
                  QTest::keyPress(win, Qt::Key_Y);
                  win->findChild<QPushButton*>(QStringLiteral("set_2"))->click();
                  QTest::keyRelease(win, Qt::Key_Y);
                  EXPECT_EQ(text_of(field(win, dlg_work_coordinates_field(2, 0))), "     0.000");
                  EXPECT_EQ(text_of(field(win, dlg_work_coordinates_field(2, 1))), "     2.500");
                  EXPECT_EQ(text_of(field(win, dlg_work_coordinates_field(2, 2))), "     0.000");
                  // Without a key: X, Y and Z.
                  win->findChild<QPushButton*>(QStringLiteral("set_3"))->click();
                  EXPECT_EQ(text_of(field(win, dlg_work_coordinates_field(3, 0))), "     1.500");
                  EXPECT_EQ(text_of(field(win, dlg_work_coordinates_field(3, 2))), "     3.500");
                  // G55 becomes the active system.
                  win->findChild<QRadioButton*>(QStringLiteral("choice_%1_2").arg(WORKCOORD_ID_ACTIVE))->click();
                },
                true),
            1);
  EXPECT_EQ(work_offsets[2][0], 102.5);
  EXPECT_EQ(work_offsets[3][1], 2.5);
  EXPECT_EQ(work_offsets[3][0], 0.0);
  EXPECT_EQ(work_offsets[4][2], 3.5);
  EXPECT_EQ(work_offset_index, 2);
}

TEST_F(OffsetDialogWindows, OtherDialectsNumberTheSystems) {
  controller_dialect = 1;
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  std::unique_ptr<DialogWindow> w(dlg_build_work_coordinates_window(d, nullptr));
  EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
              for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r) {
                auto* b = win->findChild<QRadioButton*>(QStringLiteral("choice_%1_%2").arg(WORKCOORD_ID_ACTIVE).arg(r + 1));
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->text().toStdString(), std::to_string(r + 1));
              }
              keep(win, "work_coordinates_dialect_xcb.png");
            }),
            0);
}

TEST_F(OffsetDialogWindows, TheDialogRunnerOpensBothTemplates) {
  struct Case {
    int32_t template_id;
    int32_t mode;
    const char* title;
  };
  const int32_t kept_mode = app_offset_dialog_mode;
  for (const Case c : {Case{234, 0, "Setting of D-CODE"}, Case{234, 1, "Setting of H-CODE"},
                       Case{263, 0, "Setting of Workpiece Coordinate"}}) {
    SCOPED_TRACE(c.title);
    app_offset_dialog_mode = c.mode;
    std::string title;
    QTimer::singleShot(0, [&title] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        title = w->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
      }
    });
    EXPECT_EQ(app_run_dialog_window(c.template_id), 0);
    EXPECT_EQ(title, c.title);
  }
  app_offset_dialog_mode = kept_mode;
}

// A number too large for the controller file typed into the window: the tab does not change and
// OK leaves the window open, each with the warning, and the typed text stays for the user to
// correct; a corrected value is taken.
TEST_F(OffsetDialogWindows, ATypedNumberTooLargeKeepsThePageAndTheWindow) {
  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, 0);
  std::unique_ptr<DialogWindow> w(dlg_build_tool_offset_window(d, nullptr));
  EXPECT_EQ(show(
                w.get(),
                [&](DialogWindow* win) {
                  QTabBar* tabs = win->findChild<QTabBar*>(QStringLiteral("pages"));
                  ASSERT_NE(tabs, nullptr);
                  QLineEdit* f = field(win, TOOL_OFFSET_ID_OFFSET_FIRST + 4);
                  for (const char* hostile : {"1e400", "99999999999999999999", "-1e308"}) {
                    SCOPED_TRACE(hostile);
                    recorded_messages.clear();
                    type(f, hostile);
                    tabs->setCurrentIndex(3);
                    EXPECT_EQ(tabs->currentIndex(), 0);
                    EXPECT_EQ(label_of(win, 4), "D05");
                    EXPECT_EQ(text_of(f), hostile);
                    win->accept();
                    EXPECT_TRUE(win->isVisible());
                    EXPECT_EQ(text_of(f), hostile);
                    ASSERT_EQ(recorded_messages.size(), 2u);
                    EXPECT_EQ(recorded_messages[0],
                              std::string("Warning: Too large a number: \"") + hostile +
                                  "\". A field takes a number of at most nine whole digits.");
                  }
                  recorded_messages.clear();
                  type(f, "2.5");
                  tabs->setCurrentIndex(3);
                  EXPECT_EQ(tabs->currentIndex(), 3);
                  EXPECT_EQ(label_of(win, 4), "D65");
                  EXPECT_TRUE(recorded_messages.empty());
                },
                true),
            1);
  EXPECT_EQ(radius_offsets[5], 2.5f);
}

}  // namespace

}  // namespace offset_dialog_windows_test
