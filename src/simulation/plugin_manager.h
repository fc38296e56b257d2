// The plug-in manager: finds the optional libraries of the eight kinds, keeps up to three of each
// numbered kind by their exports, lets each accept or refuse initialisation, names them in the
// chosen language, frees and unloads them at exit, and opens an NC program through the selected
// reader. The entry points the rest of the system calls are published into plugin_exports
// (run/plugin_exports.h) and the shell's slots (plugin_slots.h). UI thread, except
// plugin_open_nc_program and plugin_close_nc_program (the worker during a run).
#pragma once

#include <cstdint>
#include <string>

#include "definitions/tools.h"

enum PluginKind : int32_t {
  PLUGIN_READER,
  PLUGIN_SIMULATION,
  PLUGIN_LOADER,
  PLUGIN_MODIFIER,
  PLUGIN_SAVER,
  PLUGIN_NC_COMMENT,
  PLUGIN_EDITOR,
  PLUGIN_SYNC,
  PLUGIN_KIND_COUNT
};

constexpr int32_t PLUGIN_SLOTS = 3;
constexpr int32_t PLUGIN_EXPORT_MAX = 14;

// One library slot: its handle and its entry points in the kind's lookup order (null: missing).
struct PluginSlot {
  void* library;
  void* entry[PLUGIN_EXPORT_MAX];
};
struct PluginKindTable {
  int32_t count;  // kept libraries
  PluginSlot slot[PLUGIN_SLOTS];
};
extern PluginKindTable plugin_table[PLUGIN_KIND_COUNT];

// Export indices of the editor kind.
enum EditorExport : int32_t {
  EDITOR_FINDWINDOW,
  EDITOR_EXECPROGRAM,
  EDITOR_EXECOPTION,
  EDITOR_TOP,
  EDITOR_DOWN,
  EDITOR_DOWN2,
  EDITOR_JUMP,
  EDITOR_JUMP2,
  EDITOR_EXIT
};

// Reader path colours (0x00BBGGRR) and their count (0..10) per reader slot.
extern int32_t plugin_reader_colour_count[PLUGIN_SLOTS];
extern uint32_t plugin_reader_colours[PLUGIN_SLOTS][10];
// Loader and saver suffix lists and names; modifier menu texts.
extern std::string plugin_loader_suffixes[PLUGIN_SLOTS];
extern std::string plugin_loader_names[PLUGIN_SLOTS];
extern std::string plugin_saver_suffixes[PLUGIN_SLOTS];
extern std::string plugin_saver_names[PLUGIN_SLOTS];
extern std::string plugin_mod_menu_captions[PLUGIN_SLOTS];
extern int32_t plugin_mod_menu_count;

// Name of an export: the kind's stem and the function word, with a leading "_" when asked.
std::string plugin_export_name(int32_t kind, int32_t index, bool underscore);

// Calls INIT of every kept library (a refusal unloads it and empties its slot), then the naming
// exports with the language (1 English); the editor library is not initialised here.
void plugin_init_all(int32_t language);
// Unloads the editor library, empties its slot, and reads EXEC_OPTION again.
void plugin_drop_editor();
// Entry point of an editor export, or null.
void* plugin_editor_entry(int32_t index);

// Opens nc_file_path through the selected reader and takes its tool, length, holder and start
// point. Returns 1 when a reader was opened, 0 when none is selected.
int32_t plugin_open_nc_program();
// Closes the program in the selected reader.
void plugin_close_nc_program();

// Number of the reader slot whose suffix list matches the file name (any case), or -1.
int32_t plugin_reader_for_file(const std::string& name);

// Empties the table without unloading (state reset).
void plugin_reset_table();
