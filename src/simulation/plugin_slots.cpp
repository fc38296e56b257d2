// Plug-in slots (see plugin_slots.h).
#include "simulation/plugin_slots.h"

// Holds the storage behind the shell's plug-in slots and the reset that empties it. The reset only
// forgets the reader handles: it calls no FREE export and unloads nothing, so unloading has to
// come first.
std::string plugin_sim_menu_captions[PLUGIN_SIM_MAX];
int32_t plugin_sim_menu_count = 0;
int32_t nc_tool_plugin_loaded = 0;
int32_t nc_tool_plugin_enabled = 0;
void* plugin_reader_libraries[PLUGIN_READER_MAX] = {};
std::string plugin_reader_names[PLUGIN_READER_MAX];
std::string plugin_reader_suffixes[PLUGIN_READER_MAX];

void plugin_reset_slots() {
  for (std::string& c : plugin_sim_menu_captions) c.clear();
  plugin_sim_menu_count = 0;
  nc_tool_plugin_loaded = 0;
  nc_tool_plugin_enabled = 0;
  for (int32_t i = 0; i < PLUGIN_READER_MAX; ++i) {
    plugin_reader_libraries[i] = nullptr;
    plugin_reader_names[i].clear();
    plugin_reader_suffixes[i].clear();
  }
}
