// Plug-in slots as the shell sees them: the menu items of the simulation plug-ins and the
// NC-comment tool plug-in's switch, with the load, free and unload calls of start-up and exit.
// UI thread only; the slots hold a few short strings.
#pragma once

#include <cstdint>
#include <string>

// Simulation plug-ins that may add one menu item each.
constexpr int32_t PLUGIN_SIM_MAX = 3;

// Caption of simulation plug-in i's menu item (empty: no item), as the plug-in names it.
extern std::string plugin_sim_menu_captions[PLUGIN_SIM_MAX];
// Number of leading slots above that are filled.
extern int32_t plugin_sim_menu_count;
// 1 when the NC-comment tool plug-in is loaded, and 1 while it defines the tools.
extern int32_t nc_tool_plugin_loaded;
extern int32_t nc_tool_plugin_enabled;
// The NC reader plug-ins: library handle (null when the slot is empty), the name the plug-in gives
// and its ";"-separated suffix list (".NCD;.TAP"). The NC program selection and its dialog read them.
constexpr int32_t PLUGIN_READER_MAX = 3;
extern void* plugin_reader_libraries[PLUGIN_READER_MAX];
extern std::string plugin_reader_names[PLUGIN_READER_MAX];
extern std::string plugin_reader_suffixes[PLUGIN_READER_MAX];

// The plug-in manager (plugin_manager.cpp): loads the plug-in libraries and resolves their
// exports; returns the number kept.
int32_t plugin_load_all();
// Calls the plug-ins' FREE exports (main window destruction).
void plugin_free_all();
// Unloads the libraries (last shut-down step).
void plugin_unload_all();

// Empty slots.
void plugin_reset_slots();
