// The one road into every operation: the dispatch of a command id (menus, keys, the command bar,
// plug-in items, automation). Every command of the menu table has its handler; a listed id that
// reaches none says it is not available, in the user's language, through the message sink. UI
// thread only.
#pragma once


#include <cstdint>

// Result of a command id that no handler takes: the caller does its default processing.
constexpr int32_t APP_COMMAND_UNHANDLED = -1;

// Runs the handler of the id; 0 when a handler took it (every listed id), APP_COMMAND_UNHANDLED
// otherwise. lparam carries the automation's value for the commands that take one (0 from menus).
int32_t app_dispatch_command(int32_t id, intptr_t lparam);
// 1 for every id the dispatcher handles.
int32_t app_command_is_handled(int32_t id);
// Called with every id the dispatcher takes, before its handler runs; null by default (the tests
// follow posted commands, such as the plug-in items that F8 and F9 send, with it).
using AppCommandObserver = void (*)(int32_t id);
extern AppCommandObserver app_command_observer;
