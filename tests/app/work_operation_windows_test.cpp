// The windows of the work command dialogs: each opens over its model with the English texts and
// the model's values, and under Xvfb leaves a screenshot in the artifacts folder. The pen colour
// removal window's swatch toggles its pen like the check box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/work_operation_values.h"
#include "dialogs/dialog_window.h"
#include "dialogs/pen_removal_dialog.h"
#include "dialogs/work_operation_dialogs.h"
#include "dialogs/work_operation_windows.h"
#include "dialogs/xyz_cut_dialog.h"
#include "dialog_window_test_support.h"
#include "gui_test_support.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "workfiles/work_load_settings.h"
#include "workmodel/work_model.h"

namespace work_operation_windows_test {

namespace {

using gui_test::keep;
using gui_test::show;
using gui_test::expect_whole_title;

struct WorkOperationWindows : testing::Test {
  int32_t english = ui_english;
  void SetUp() override {
    ui_english = 1;
    record_messages();
    cfg_reset_work_operation_values();
    workfile_reset_load_settings();
  }
  void TearDown() override {
    ui_english = english;
    work_model_reset();
    cfg_reset_work_operation_values();
    workfile_reset_load_settings();
    plat_set_message_handler(nullptr);
  }
  static QString field_text(DialogWindow* w, int32_t id) {
    auto* f = w->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(id));
    return f != nullptr ? f->text() : QStringLiteral("<none>");
  }
};

}  // namespace

TEST_F(WorkOperationWindows, WorkOperationDialogsShowTheirModelInEnglish) {
  struct Case {
    int32_t kind;
    const char* title;
    int32_t field;
    const char* text;
    const char* ok;
    const char* file;
  } cases[] = {
      {WORK_OPERATION_DELETE_IGNORE, "Work Delete/Ignore/Available", 0, "", "&OK", "work_delete_ignore_xcb.png"},
      {WORK_OPERATION_DIFFERENCE, "Paint by Difference", WORKOP_ID_MARGIN, "  0.1000", "&OK", "difference_paint_xcb.png"},
      {WORK_OPERATION_MOVE, "Move", WORKOP_ID_MOVE_X, "   0.000", "&OK", "move_work_xcb.png"},
      {WORK_OPERATION_OFFSET, "Offset", WORKOP_ID_OFFSET_DISTANCE, "   5.000", "GO(&G)", "offset_work_xcb.png"},
      {WORK_OPERATION_ROTATE, "Rotary Method", WORKOP_ID_ROTATION_ANGLE, "  90.000", "GO(&O)", "rotate_work_xcb.png"},
  };
  const double margin = difference_margin, distance = work_offset_distance;
  difference_margin = 0.1;
  work_offset_distance = 5.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    DialogModel m;
    dlg_setup_work_operation(m, c.kind);
    std::unique_ptr<DialogWindow> w(dlg_build_work_operation_window(m, c.kind, nullptr));
    EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
                EXPECT_EQ(win->windowTitle().toStdString(), c.title);
                expect_whole_title(win);
                if (c.field != 0) {
                  EXPECT_EQ(field_text(win, c.field).toStdString(), c.text);
                }
                auto* ok = win->findChild<QPushButton*>(QStringLiteral("ok"));
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(ok->text().toStdString(), c.ok);
                keep(win, c.file);
              }),
              0);
  }
  difference_margin = margin;
  work_offset_distance = distance;
}

TEST_F(WorkOperationWindows, XyzCutShowsTheWorkExtent) {
  const AxisPosition offset = active_work_offset;
  const int32_t rotated = table_placement_rotated;
  active_work_offset = AxisPosition{};
  table_placement_rotated = 0;
  const double box[6] = {0, 0, -10, 20, 10, 0};
  work_models[current_work_index].level_count = 1;
  ASSERT_EQ(work_create_box(work_models[current_work_index], box, 1.0), 1);
  XyzCutDialog d;
  dlg_setup_xyz_cut(d);
  std::unique_ptr<DialogWindow> w(dlg_build_xyz_cut_window(d, nullptr));
  EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
              EXPECT_EQ(win->windowTitle().toStdString(), "XYZ cut");
              EXPECT_EQ(field_text(win, XYZ_ID_MAX_X).toStdString(), "  20.000");
              EXPECT_EQ(field_text(win, XYZ_ID_MIN_Z).toStdString(), " -10.000");
              auto* machine = win->findChild<QRadioButton*>(QStringLiteral("choice_%1_0").arg(XYZ_ID_COORDINATES));
              ASSERT_NE(machine, nullptr);
              EXPECT_FALSE(machine->isEnabled());  // the two systems coincide
              keep(win, "xyz_cut_xcb.png");
            }),
            0);
  active_work_offset = offset;
  table_placement_rotated = rotated;
}

TEST_F(WorkOperationWindows, PenRemovalSwatchTogglesItsPen) {
  DialogModel m;
  dlg_setup_pen_removal(m);
  std::unique_ptr<DialogWindow> w(dlg_build_pen_removal_window(m, nullptr));
  EXPECT_EQ(show(w.get(), [&](DialogWindow* win) {
              EXPECT_EQ(win->windowTitle().toStdString(), "Remove Pen Colors");
              auto* swatch = win->findChild<QPushButton*>(QStringLiteral("swatch_%1").arg(dlg_pen_swatch_id(7)));
              auto* box = win->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(dlg_pen_check_id(7)));
              ASSERT_NE(swatch, nullptr);
              ASSERT_NE(box, nullptr);
              EXPECT_EQ(box->text().toStdString(), "Pen7(&7)");
              swatch->click();
              EXPECT_TRUE(box->isChecked());
              EXPECT_EQ(pen_removal_flags[6], 1);
              keep(win, "pen_colour_removal_xcb.png");
            }),
            0);
}

}  // namespace work_operation_windows_test
