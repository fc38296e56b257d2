// Export slot of the synchronisation plug-in that the machine file reader calls with the name.
#pragma once

#include <cstdint>

// "ZOSYNCGETNAME": the terminated machine name and the address of the selected synchronisation
// plug-in index. Empty when the plug-in or the export is missing.
using SyncGetNameExport = int32_t (*)(const char* machine_name, int32_t* plugin_index);
extern SyncGetNameExport sync_get_name_export;
extern int32_t sync_plugin_index;
