// The window's side of the long-edit guard (see app_long_edit.h).
#include "app/app_long_edit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <vector>

#include "app/main_window.h"
#include "run/long_edit_guard.h"

namespace {

// Holds just the items this code disabled, so restoring leaves already grey ones grey; a QPointer
// turns null when its action is deleted meanwhile.
std::vector<QPointer<QAction>> greyed;

void grey_menu(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    // Submenus are entered even when their own entry is already disabled.
    if (a->menu() != nullptr) grey_menu(a->menu());
    if (a->isSeparator() || !a->isEnabled()) continue;
    a->setEnabled(false);
    greyed.emplace_back(a);
  }
}

}  // namespace

void app_long_edit_changed(int32_t active) {
  if (active) {
    greyed.clear();
    if (main_menu == nullptr) return;
    // The menu bar's own titles stay enabled; only entries beneath them are greyed.
    for (QAction* top : main_menu->actions())
      if (top->menu() != nullptr) grey_menu(top->menu());
    return;
  }
  for (const QPointer<QAction>& a : greyed)
    if (!a.isNull()) a->setEnabled(true);
  greyed.clear();
}

void app_install_long_edit_hook() { long_edit_changed_hook = app_long_edit_changed; }

void app_remove_long_edit_hook() {
  // A hook someone else has installed since is left in place.
  if (long_edit_changed_hook == app_long_edit_changed) long_edit_changed_hook = nullptr;
  greyed.clear();
}
