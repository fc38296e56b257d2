// The main menu as data: its popups, nested popups, items and separators in menu order with their
// command ids, built-in (Japanese) captions and keys, and the ids of the commands that are not menu
// items. The window builds its menu bar from this table. Constant data; any thread.
#pragma once

#include <cstdint>

enum MenuEntryKind { MENU_POPUP = 0, MENU_SUBMENU = 1, MENU_END = 2, MENU_ITEM = 3, MENU_SEPARATOR = 4 };

struct MenuEntry {
  int32_t kind;
  int32_t id;               // command id of an item; 0 otherwise
  const char* caption;      // built-in caption (popups and items)
  const char* key;          // key sequence that also sends the command ("" none)
};

extern const MenuEntry app_menu_entries[];
extern const int32_t app_menu_entry_count;
// Number of captions the English caption file gives for the menu: popups, nested popups and items.
int32_t app_menu_caption_count();

// Simulation plug-in i's menu item: its own id range, clear of every command of the menu.
constexpr int32_t APP_CMD_PLUGIN_FIRST = 32961;
// The position in the machining popup at which plug-in item i is inserted is 6 + i.
constexpr int32_t APP_PLUGIN_MENU_POSITION = 6;
// The NC-comment tool plug-in's item at the top of the setting-files popup.
constexpr int32_t APP_CMD_NC_TOOL_PLUGIN = 32931;
// Work-menu plug-in items: no action.
constexpr int32_t APP_CMD_WORK_PLUGIN_FIRST = 32951;
constexpr int32_t APP_CMD_WORK_PLUGIN_LAST = 32953;

// Commands the window dispatches that are not items of the menu (mouse modes, small commands).
extern const int32_t app_extra_command_ids[];
extern const int32_t app_extra_command_count;

// Index of the entry of an item id in app_menu_entries, -1 when it is not a menu item.
int32_t app_menu_entry_of(int32_t id);
