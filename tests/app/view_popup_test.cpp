// The view's popup in the main window on the bundled samples (under Xvfb, where the view exists):
// a right click shows its three items with the one of the mouse mode in force checked, and none
// for a mode that the popup does not offer. Closing it without a choice keeps the mode.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <string>

#include "app/main_window.h"
#include "app/view_popup_items.h"
#include "app/view_widget.h"
#include "main_window_session.h"
#include "view/view_input_state.h"

namespace view_popup_test {

namespace {

using namespace gui_test;

void popup_session() {
  ViewWidget* v = dynamic_cast<ViewWidget*>(view_window);
  if (v == nullptr || view_popup_menu == nullptr) {
    check(!on_xcb(), "a view with its popup under xcb");
    return;
  }
  const struct Row {
    int32_t command;     // the mode command given first (0: the mode is set as a drag sets it)
    int32_t mode;        // the mouse mode then in force
    const char* checked;  // the item checked in the popup ("" none)
    const char* shot;
  } rows[] = {
      {257, 11, "Rotate", "view_popup_rotate.png"},
      {250, 1, "Measure", "view_popup_measure.png"},
      {254, 5, "Cutting Block", "view_popup_cutting_block.png"},
      {0, 13, "Rotate", nullptr},  // a pan drag is part of the rotate mode
      {261, 14, "", "view_popup_region.png"},
      {248, 8, "", nullptr},
  };
  for (const Row& row : rows) {
    const std::string what = "mode " + std::to_string(row.mode) + ": ";
    if (row.command != 0) app_dispatch_command(row.command, 0);
    else mouse_mode = row.mode;
    check(mouse_mode == row.mode, what + "in force, not " + std::to_string(mouse_mode));
    bool shown = false;
    std::string checked;
    int32_t checked_count = 0;
    QObject::connect(view_popup_menu, &QMenu::aboutToShow, view_popup_menu, [&] {
      QTimer::singleShot(0, view_popup_menu, [&] {
        shown = true;
        for (QAction* a : view_popup_menu->actions()) {
          if (a->isSeparator()) continue;
          check(a->isCheckable(), what + a->text().toStdString() + " can show a check mark");
          if (!a->isChecked()) continue;
          ++checked_count;
          check(a->icon().pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).toImage() !=
                    a->icon().pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage(),
                what + a->text().toStdString() + " shows its mark in its picture");
          checked = a->text().toStdString();
        }
        if (row.shot != nullptr) keep(view_popup_menu, row.shot);
        view_popup_menu->close();
      });
    }, Qt::SingleShotConnection);
    const QPoint inside(v->width() / 2, v->height() / 2);
    QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, inside);
    QTest::mouseRelease(v, Qt::RightButton, Qt::NoModifier, inside);
    check(shown, what + "the popup opened");
    check(checked == row.checked && checked_count == (row.checked[0] != '\0' ? 1 : 0),
          what + "checked \"" + checked + "\" (" + std::to_string(checked_count) + " items), not \"" + row.checked + "\"");
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // the press after a popup clears its state
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  }
  app_dispatch_command(257, 0);
}

}  // namespace

TEST(ViewPopup, ChecksTheMouseModeInForce) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(popup_session), 0);
}

}  // namespace view_popup_test
