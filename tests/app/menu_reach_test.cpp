// The view and window dialogs that no key opens are reached from the menus of the main window on
// the bundled samples: the discoloration region and the expand rate from Display, the tool
// parameters and the window resize settings from Options. Each item opens its dialog, and the
// English captions of the settings dialogs name the dialog's own title.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QRegularExpression>
#include <utility>

#include "app/app_dialog_windows.h"
#include "app/app_menus.h"
#include "app/app_small_commands.h"
#include "main_window_session.h"

namespace menu_reach_test {

namespace {

using namespace gui_test;

// The top-level popup of the menu bar that holds action.
QMenu* popup_of(QAction* action) {
  for (QAction* top : main_menu->actions())
    if (top->menu() != nullptr && top->menu()->actions().contains(action)) return top->menu();
  return nullptr;
}

// A menu caption as words: without its mnemonic, its key in brackets and its ellipsis.
QString caption_words(QString text) {
  text.remove(QRegularExpression(QStringLiteral(" ?\\(&.\\)")));
  text.remove(QLatin1Char('&'));
  if (text.endsWith(QStringLiteral("..."))) text.chop(3);
  return text.trimmed();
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
      {128, "&Options", "&Tool Parameter...", "Tool Parameter", "menu_tool_parameter.png"},
      {122, "&Options", "Resize Work by Resizing Window (&F)...", "Resize Work by Resizing Window",
       "menu_resize_settings.png"},
      // Items that were named otherwise than the dialog they open.
      {208, "&Options", "&Initial Condition...", "Initial Condition", "menu_initial_condition.png"},
      {32900, "Dis&play", "Dis&play ON/OFF/Semitransparent...", "Display ON/OFF/Semitransparent",
       "menu_display_on_off.png"},
      {32905, "&Work", "Work Delete/Ig&nore/Available...", "Work Delete/Ignore/Available", "menu_work_delete.png"},
  };
  define_block_work();  // the work's delete/ignore item needs a work
  for (const auto& it : items) {
    const std::string what = std::to_string(it.id) + ": ";
    QAction* action = app_find_menu_action(main_menu, it.id);
    check(action != nullptr, what + "a menu item");
    if (action == nullptr) continue;
    QMenu* popup = popup_of(action);
    check(popup != nullptr && popup->title() == QString::fromUtf8(it.menu),
          what + "in " + it.menu + ", not " + (popup != nullptr ? popup->title().toStdString() : std::string("?")));
    check(action->text() == QString::fromUtf8(it.item), what + "caption " + action->text().toStdString());
    const QString words = caption_words(action->text());
    check(!words.isEmpty() && QString::fromUtf8(it.dialog).startsWith(words),
          what + "the caption names its dialog: " + words.toStdString());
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
  // The Display, Options and Work menus as the user sees them.
  for (const auto& [id, shot] : {std::pair{32819, "menu_display_popup.png"}, std::pair{208, "menu_options_popup.png"},
                                 std::pair{32905, "menu_work_popup.png"}}) {
    QAction* a = app_find_menu_action(main_menu, id);
    QMenu* popup = a != nullptr ? popup_of(a) : nullptr;
    if (popup != nullptr && on_xcb()) {
      popup->popup(main_window->mapToGlobal(QPoint(150, 40)));
      check(QTest::qWaitForWindowExposed(popup, 30000), std::string(shot) + " shown");
      keep(popup, shot);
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

}  // namespace menu_reach_test
