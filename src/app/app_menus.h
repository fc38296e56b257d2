// The main menu on the window: building it from the menu table, the English captions of the
// caption file, the simulation plug-ins' items, the check marks and the greying for a run or a
// missing work. UI thread only; the actions belong to the menu bar.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cstdint>
#include <string>

// Builds the popups and items of the table into the bar; every item's data is its command id and
// triggering it dispatches that id. Items that need an NC program or a work start greyed.
void app_build_main_menu(QMenuBar* menu);
// With ui_english: replaces the menu captions in menu order by those of the caption file (items
// without a caption in the file keep their built-in text), then the command bar captions and the
// tool labels, and closes the file. Without ui_english nothing happens. Returns the number of
// menu captions taken from the file.
int32_t app_set_english_captions(QMenuBar* menu);
// Inserts simulation plug-in i's item (ids APP_CMD_PLUGIN_FIRST + i) into the machining popup at
// position 6 + i, work modifier i's item (id 32951 + i, greyed) into the work popup at position
// 12 + i and, when the NC-comment tool plug-in is loaded, its switch at the top of the
// setting-files popup.
void app_add_plugin_menu_items(QMenuBar* menu);
// The menu tree as text, one item a line: two blanks per level, the command id (0 for a popup or
// separator), a tab, the caption, and " [off]" for a greyed item, " [x]" for a checked one.
std::string app_menu_dump(QMenuBar* menu);
// Sets every check mark from the current flags.
void app_update_menu_checks(QMenuBar* menu);
// Enables (flags 0) or greys (any other value) the items that need a work.
void app_enable_work_menus(QMenuBar* menu, int32_t flags);
// Greys what must not be used during a run, and enables it again.
void app_disable_menus_for_run(QMenuBar* menu);
void app_enable_all_menus(QMenuBar* menu);
// Enables or greys the items that need an NC program (and the plug-in items with them).
void app_enable_program_menus(QMenuBar* menu, int32_t enable);

// The action of a command id (nullptr when the menu has none); the n-th top-level popup.
QAction* app_find_menu_action(QMenuBar* menu, int32_t id);
QMenu* app_menu_popup(QMenuBar* menu, int32_t index);
