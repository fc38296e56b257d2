// The main menu on the window (see app_menus.h).
#include "app/app_menus.h"

#include <QKeySequence>
#include <vector>

#include "app/app_captions.h"
#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_menu_table.h"
#include "app/app_settings_commands.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "simulation/plugin_manager.h"
#include "simulation/plugin_slots.h"

namespace {

// Turns the menu table into Qt menus and afterwards changes the live actions in place. Building
// comes first; English captions follow while the menu still has only the table's entries, and
// plug-in items are inserted last. Each command action carries its id as data, and later calls
// find it by that id or by its position in a popup. Check marks and greying are derived from
// global flags owned elsewhere, so they must be refreshed after those flags change.
constexpr int32_t POPUP_NC = 0, POPUP_WORK = 1, POPUP_MACHINING = 2, POPUP_FILES = 3, POPUP_DISPLAY = 4;

// 32893 is left out because it also needs a base shape; app_enable_work_menus handles it
// separately.
const int32_t work_dependent_ids[] = {32905, 32786, 32826, 32827, 32788, 32906, 32789, 32790, 32820, 32851};
const int32_t program_dependent_ids[] = {32773, 32813, 32774, 32775, 32776, 32777, 32778};

// The parent menu owns the action. The id is captured by value because the handler runs long after
// this call has returned. Only a non-empty key makes a shortcut.
QAction* make_item(QMenu* parent, const MenuEntry& e) {
  QAction* a = parent->addAction(QString::fromUtf8(e.caption));
  a->setData(e.id);
  a->setObjectName(QStringLiteral("cmd_%1").arg(e.id));
  if (e.key != nullptr && e.key[0] != '\0') a->setShortcut(QKeySequence(QString::fromLatin1(e.key)));
  const int32_t id = e.id;
  QObject::connect(a, &QAction::triggered, [id]() { app_dispatch_command(id, 0); });
  return a;
}

// An id without an action is ignored, so callers may name plug-in items that were never inserted.
void set_enabled(QMenuBar* menu, int32_t id, bool enabled) {
  if (QAction* a = app_find_menu_action(menu, id)) a->setEnabled(enabled);
}

// Items are created without a check box, so the action is made checkable first; otherwise no mark
// would show. setChecked does not emit triggered, so updating a mark never dispatches the command.
void set_check(QMenuBar* menu, int32_t id, bool checked) {
  if (QAction* a = app_find_menu_action(menu, id)) {
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

// Every action of a popup, nested popups included.
void collect(QMenu* popup, std::vector<QAction*>& out) {
  // A nested popup's own action comes before its items, which keeps the list in menu order.
  for (QAction* a : popup->actions()) {
    out.push_back(a);
    if (a->menu() != nullptr) collect(a->menu(), out);
  }
}

// Enables or greys the popup's actions at the given positions (by position, separators included).
void set_positions(QMenu* popup, int32_t first, int32_t last, bool enabled) {
  // A missing popup is accepted, so callers can pass the result of app_menu_popup directly.
  // Positions beyond either end are skipped.
  if (popup == nullptr) return;
  const QList<QAction*> actions = popup->actions();
  for (int32_t i = first; i <= last && i < actions.size(); ++i)
    if (i >= 0) actions[i]->setEnabled(enabled);
}

}  // namespace

// The index counts top-level entries from 0 in table order, which is what the POPUP_ constants
// rely on.
QMenu* app_menu_popup(QMenuBar* menu, int32_t index) {
  if (menu == nullptr) return nullptr;
  const QList<QAction*> top = menu->actions();
  return index >= 0 && index < top.size() ? top[index]->menu() : nullptr;
}

// Searches the whole tree on each call and returns the first match. Separators and nested popups
// are passed over because their data is unset and reads as 0, so they would otherwise match id 0.
QAction* app_find_menu_action(QMenuBar* menu, int32_t id) {
  if (menu == nullptr) return nullptr;
  std::vector<QAction*> all;
  for (QAction* t : menu->actions())
    if (t->menu() != nullptr) collect(t->menu(), all);
  for (QAction* a : all)
    if (a->menu() == nullptr && !a->isSeparator() && a->data().toInt() == id) return a;
  return nullptr;
}

// The stack holds the popups still open, innermost last. In the machining popup a submenu entry
// makes it two deep, the following items go into the nested popup, and the end entry returns to
// the machining popup. Check marks are not set here; app_update_menu_checks does that.
void app_build_main_menu(QMenuBar* menu) {
  menu->clear();
  std::vector<QMenu*> stack;
  int32_t popup_index = 0;
  for (int32_t i = 0; i < app_menu_entry_count; ++i) {
    const MenuEntry& e = app_menu_entries[i];
    switch (e.kind) {
      case MENU_POPUP: {
        QMenu* m = menu->addMenu(QString::fromUtf8(e.caption));
        m->setObjectName(QStringLiteral("popup_%1").arg(popup_index++));
        // A new popup replaces the whole stack, so nothing left open by the previous one can take
        // its items.
        stack.assign(1, m);
        break;
      }
      case MENU_SUBMENU:
        if (!stack.empty()) stack.push_back(stack.back()->addMenu(QString::fromUtf8(e.caption)));
        break;
      case MENU_END:
        if (!stack.empty()) stack.pop_back();
        break;
      case MENU_ITEM:
        if (!stack.empty()) make_item(stack.back(), e);
        break;
      case MENU_SEPARATOR:
        if (!stack.empty()) stack.back()->addSeparator();
        break;
    }
  }
  // Starts with no program loaded. The plug-in items do not exist yet and are created greyed on
  // their own.
  app_enable_program_menus(menu, 0);
  app_enable_work_menus(menu, work_defined ? 0 : 1);
}

// Captions are matched to the live menu purely by order, so this must run before
// app_add_plugin_menu_items: an inserted item would take a caption and move all later ones by one.
// Only texts change; ids, shortcuts and connections stay.
int32_t app_set_english_captions(QMenuBar* menu) {
  if (ui_english == 0 || menu == nullptr) return 0;
  // Captions are taken in menu order: each popup, then its items; a nested popup, then its items.
  std::vector<QAction*> targets;
  for (QAction* top : menu->actions()) {
    targets.push_back(top);
    QMenu* popup = top->menu();
    if (popup == nullptr) continue;
    for (QAction* a : popup->actions()) {
      if (a->isSeparator()) continue;
      targets.push_back(a);
      // One nested level is enough for the table, whose submenus contain only items.
      if (a->menu() != nullptr)
        for (QAction* b : a->menu()->actions())
          if (!b->isSeparator()) targets.push_back(b);
    }
  }
  CaptionFileContents contents;
  app_read_caption_file(app_caption_file(), targets.size(), contents);
  // A file with fewer captions than the menu leaves the remaining items with their own texts.
  const size_t n = contents.menu_captions.size() < targets.size() ? contents.menu_captions.size() : targets.size();
  for (size_t i = 0; i < n; ++i) targets[i]->setText(QString::fromUtf8(contents.menu_captions[i].c_str()));
  app_apply_command_bar_lines(contents.command_bar_lines);
  app_apply_english_tool_labels();
  app_close_caption_file();
  return static_cast<int32_t>(n);
}

// Existing items are not looked for, so a second call on the same menu would insert them again. A
// plug-in with an empty caption gets no item.
void app_add_plugin_menu_items(QMenuBar* menu) {
  QMenu* machining = app_menu_popup(menu, POPUP_MACHINING);
  if (machining != nullptr) {
    for (int32_t i = 0; i < plugin_sim_menu_count && i < PLUGIN_SIM_MAX; ++i) {
      if (plugin_sim_menu_captions[i].empty()) continue;
      std::string caption = plugin_sim_menu_captions[i];
      // This adds only the key's name to the text; no shortcut is set on the action here.
      if (i == 0) caption += ui_english ? " or F8" : " or F8キー";
      if (i == 1) caption += ui_english ? " or F9" : " or F9キー";
      // The list is read anew on each pass because every insertion shifts it. Item 0 goes before
      // the separator at position 6, which moves to 7; item 1 then goes before that same
      // separator, so plug-in order is kept. A null position appends at the end.
      const QList<QAction*> actions = machining->actions();
      QAction* before = APP_PLUGIN_MENU_POSITION + i < actions.size() ? actions[APP_PLUGIN_MENU_POSITION + i] : nullptr;
      QAction* a = new QAction(QString::fromUtf8(caption.c_str()), machining);
      const int32_t id = APP_CMD_PLUGIN_FIRST + i;
      a->setData(id);
      a->setObjectName(QStringLiteral("cmd_%1").arg(id));
      a->setEnabled(false);  // enabled with the run commands
      QObject::connect(a, &QAction::triggered, [id]() { app_dispatch_command(id, 0); });
      machining->insertAction(before, a);
    }
  }
  // The work modifiers: named, disabled items (no action).
  QMenu* work = app_menu_popup(menu, POPUP_WORK);
  if (work != nullptr) {
    for (int32_t i = 0; i < plugin_mod_menu_count && i < PLUGIN_SLOTS; ++i) {
      if (plugin_mod_menu_captions[i].empty()) continue;
      const QList<QAction*> actions = work->actions();
      // Position 12 is the separator after 32906, so these items join the end of the group that
      // changes the work's shape or place.
      QAction* before = 12 + i < actions.size() ? actions[12 + i] : nullptr;
      QAction* a = new QAction(QString::fromUtf8(plugin_mod_menu_captions[i].c_str()), work);
      const int32_t id = 32951 + i;
      a->setData(id);
      a->setObjectName(QStringLiteral("cmd_%1").arg(id));
      a->setEnabled(false);
      work->insertAction(before, a);
    }
  }
  QMenu* files = app_menu_popup(menu, POPUP_FILES);
  if (files != nullptr && nc_tool_plugin_loaded) {
    // Taking the first action as the insertion point puts the switch above the table's items,
    // whose positions in this popup all move by one.
    QAction* first = files->actions().isEmpty() ? nullptr : files->actions().first();
    QAction* a = new QAction(ui_english ? QStringLiteral("Disable zonccom.dll(&N)") : QString::fromUtf8("zonccom.dllの無効化(&N)"), files);
    a->setCheckable(true);
    a->setData(APP_CMD_NC_TOOL_PLUGIN);
    a->setObjectName(QStringLiteral("cmd_%1").arg(APP_CMD_NC_TOOL_PLUGIN));
    QObject::connect(a, &QAction::triggered, []() { app_dispatch_command(APP_CMD_NC_TOOL_PLUGIN, 0); });
    files->insertAction(first, a);
  }
}

// Triggering a checkable item flips its mark by itself, so the marks are set back from the flags,
// which are the true state.
void app_update_menu_checks(QMenuBar* menu) {
  if (menu == nullptr) return;
  set_check(menu, 32794, sound_enabled != 0);
  set_check(menu, 32800, construction_points != 0);
  set_check(menu, 32777, path_display != 0);
  set_check(menu, 32778, path_display_linear != 0);
  set_check(menu, 32897, tcp_mode == 0);
  set_check(menu, 32898, tcp_mode == 1);
  // Any mode other than 0 and 1 marks the third item, so exactly one of the three is marked.
  set_check(menu, 32899, tcp_mode != 0 && tcp_mode != 1);
  // Ids follow the mode, not the menu order: mode 0 is 32853, the last item in its submenu, and
  // mode 4 is 32857. A mode outside 0 to 4 leaves all five unmarked.
  for (int32_t mode = 0; mode <= 4; ++mode) set_check(menu, 32853 + mode, block_stop_mode == mode);
  set_check(menu, 32902, real_rotation != 0);
  set_check(menu, 32908, real_rapid != 0);
  // The item's caption says disable, so the mark is on when the plug-in is not enabled.
  if (nc_tool_plugin_loaded) set_check(menu, APP_CMD_NC_TOOL_PLUGIN, nc_tool_plugin_enabled == 0);
  set_check(menu, 213, command_bar_visible != 0);
  set_check(menu, 32816, tool_display_visible != 0);
  set_check(menu, 32828, coordinate_axes_display != 0);
  set_check(menu, 32901, perspective_view != 0);
  set_check(menu, 32879, optimize_drawing != 0);
  set_enabled(menu, 32821, !app_home_page.empty());
}

void app_enable_work_menus(QMenuBar* menu, int32_t flags) {
  const bool enabled = flags == 0;
  for (int32_t id : work_dependent_ids) set_enabled(menu, id, enabled);
  // base_shape_path is read only at this moment, so a newly chosen base shape takes effect here at
  // the next call.
  set_enabled(menu, 32893, enabled && !base_shape_path.empty());
}

void app_enable_program_menus(QMenuBar* menu, int32_t enable) {
  for (int32_t id : program_dependent_ids) set_enabled(menu, id, enable != 0);
  for (int32_t i = 0; i < PLUGIN_SIM_MAX; ++i) set_enabled(menu, APP_CMD_PLUGIN_FIRST + i, enable != 0);
}

void app_disable_menus_for_run(QMenuBar* menu) {
  set_positions(app_menu_popup(menu, POPUP_NC), 0, 2, false);
  if (QMenu* work = app_menu_popup(menu, POPUP_WORK)) {
    const int32_t n = static_cast<int32_t>(work->actions().size());
    // Position 5 is 32905, which keeps whatever state it had. Work plug-in items are inserted from
    // position 12 on and cannot shift it.
    for (int32_t i = 0; i < n; ++i)
      if (i != 5) set_positions(work, i, i, false);
  }
  set_positions(app_menu_popup(menu, POPUP_MACHINING), 0, 2, false);
  // With two simulation plug-ins these positions hold their items.
  set_positions(app_menu_popup(menu, POPUP_MACHINING), 6, 7, false);
  if (QMenu* files = app_menu_popup(menu, POPUP_FILES)) set_positions(files, 0, static_cast<int32_t>(files->actions().size()) - 1, false);
  // Position 5 is 32779, the colour setting.
  set_positions(app_menu_popup(menu, POPUP_DISPLAY), 5, 5, false);
  // Found by id because plug-in items inserted above it change its position.
  set_enabled(menu, 32907, false);
  set_enabled(menu, 32800, false);
  // The offset dialogs write tables the worker reads.
  for (int32_t id : {32841, 32842, 32884}) set_enabled(menu, id, false);
}

// Works by position and id without looking at work_defined or base_shape_path; greying for a
// missing work comes from app_enable_work_menus.
void app_enable_all_menus(QMenuBar* menu) {
  set_positions(app_menu_popup(menu, POPUP_NC), 0, 2, true);
  if (QMenu* work = app_menu_popup(menu, POPUP_WORK)) {
    const int32_t n = static_cast<int32_t>(work->actions().size());
    for (int32_t i = 0; i < n; ++i)
      if (i != 5) set_positions(work, i, i, true);
  }
  if (QMenu* machining = app_menu_popup(menu, POPUP_MACHINING)) {
    set_positions(machining, 6, 7, true);
    set_positions(machining, 0, 2, true);
    const int32_t n = static_cast<int32_t>(machining->actions().size());
    // Counted from the end because plug-in items shift everything after position 6. With the
    // table's 23 entries, 13 from the end is position 10, item 32852; with two plug-in items it is
    // position 12 and still the same item.
    for (int32_t from_end : {14, 13, 11, 1}) set_positions(machining, n - from_end, n - from_end, true);
  }
  if (QMenu* files = app_menu_popup(menu, POPUP_FILES)) set_positions(files, 0, static_cast<int32_t>(files->actions().size()) - 1, true);
  set_positions(app_menu_popup(menu, POPUP_DISPLAY), 5, 5, true);
  set_enabled(menu, 32907, true);
  set_enabled(menu, 32800, true);
  for (int32_t id : {32841, 32842, 32884}) set_enabled(menu, id, true);
}

namespace {

// Popups and separators have no data set, so they print id 0. At depth 1 the first NC item starts
// with two blanks, then 32771 and a tab.
void dump_menu(const QMenu* menu, int32_t depth, std::string& out) {
  for (QAction* a : menu->actions()) {
    out += std::string(size_t(depth) * 2, ' ');
    out += std::to_string(a->data().isValid() ? a->data().toInt() : 0);
    out += '\t';
    out += a->isSeparator() ? std::string("-") : a->text().toStdString();
    if (!a->isEnabled()) out += " [off]";
    if (a->isChecked()) out += " [x]";
    out += '\n';
    if (a->menu() != nullptr) dump_menu(a->menu(), depth + 1, out);
  }
}

}  // namespace

// Top-level popups are written here without the off and checked notes; the recursion starts at
// depth 1 below them.
std::string app_menu_dump(QMenuBar* menu) {
  std::string out;
  if (menu == nullptr) return out;
  for (QAction* a : menu->actions()) {
    out += "0\t" + a->text().toStdString() + "\n";
    if (a->menu() != nullptr) dump_menu(a->menu(), 1, out);
  }
  return out;
}
