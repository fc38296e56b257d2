// The view and window dialogs that no key opens are reached from the menus of the main window on
// the bundled samples: the discoloration region and the expand rate from Display, the process tool
// sizes and the window follow from Options. Each item opens its dialog.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>

#include "app/app_dialog_windows.h"
#include "app/app_menus.h"
#include "app/app_small_commands.h"
#include "main_window_session.h"

namespace {

using namespace gui_test;

// The top-level popup of the menu bar that holds action.
QMenu* popup_of(QAction* action) {
  for (QAction* top : main_menu->actions())
    if (top->menu() != nullptr && top->menu()->actions().contains(action)) return top->menu();
  return nullptr;
}

void reach_session() {
  app_dialog_runner = app_run_dialog_window;
  const struct {
    int32_t id;
    const char* menu;    // the popup's English caption
    const char* item;    // the item's English caption
    const char* dialog;  // the dialog's title
    const char* shot;
  } items[] = {
      {32819, "Dis&play", "Discoloration &Region...", "Discoloration Region in Work", "menu_discoloration_region.png"},
      {32812, "Dis&play", "&Expand Rate...", "Expand Rate", "menu_expand_rate.png"},
      {128, "&Options", "Process &Tool Sizes...", "Tool Parameter", "menu_process_tool_sizes.png"},
      {122, "&Options", "Window &Follow...", "Resize Work by Resizing Window", "menu_window_follow.png"},
  };
  for (const auto& it : items) {
    const std::string what = std::to_string(it.id) + ": ";
    QAction* action = app_find_menu_action(main_menu, it.id);
    check(action != nullptr, what + "a menu item");
    if (action == nullptr) continue;
    QMenu* popup = popup_of(action);
    check(popup != nullptr && popup->title() == QString::fromUtf8(it.menu),
          what + "in " + it.menu + ", not " + (popup != nullptr ? popup->title().toStdString() : std::string("?")));
    check(action->text() == QString::fromUtf8(it.item), what + "caption " + action->text().toStdString());
    check(action->isEnabled(), what + "enabled");
    bool opened = false;
    when_modal<QDialog>([&](QDialog* d) {
      opened = true;
      check(d->windowTitle() == QString::fromUtf8(it.dialog), what + "opens " + d->windowTitle().toStdString());
      keep(d, it.shot);
      d->reject();
    });
    action->trigger();
    check(opened, what + "the dialog opened");
  }
  // The Display menu as the user sees it, with its two new items at the end.
  if (QAction* a = app_find_menu_action(main_menu, 32819)) {
    QMenu* popup = popup_of(a);
    if (popup != nullptr && on_xcb()) {
      popup->popup(main_window->mapToGlobal(QPoint(150, 40)));
      check(QTest::qWaitForWindowExposed(popup, 30000), "display menu shown");
      keep(popup, "menu_display_popup.png");
      popup->close();
    }
  }
  app_dialog_runner = app_dialog_not_available;
}

}  // namespace

TEST(MenuReach, ViewAndWindowDialogsHaveMenuItems) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(reach_session), 0);
  app_dialog_runner = app_dialog_not_available;
}
