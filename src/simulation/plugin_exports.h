// Export slots of the loaded plug-ins that the definition readers call: the synchronisation
// plug-in's name export and the editor plug-in's two text exports. The plug-in manager fills them
// at start-up (UI thread); empty while the plug-in or the export is missing. Allocates nothing.
// Reset by sim_reset_state.
#pragma once

#include <cstdint>
#include <string>

// "ZOSYNCGETNAME": the terminated machine name and the address of the selected synchronisation
// plug-in index.
using SyncGetNameExport = int32_t (*)(const char* machine_name, int32_t* plugin_index);
extern SyncGetNameExport sync_get_name_export;
extern int32_t sync_plugin_index;
// Set by the synchronisation plug-in's INIT export: nonzero when positions can be exchanged.
extern int32_t sync_exchange_available;
// The synchronisation plug-in's GET and PUT exports (offset tables from code 1, the 200-record
// work-offset exchange array of five floats a record, the changed flag); null when not exported.
using SyncExchangeExport = int32_t (*)(float* d_offsets, float* d_wear, float* h_offsets, float* h_wear,
                                       float* work_offsets, int32_t* changed);
extern SyncExchangeExport sync_get_export;
extern SyncExchangeExport sync_put_export;

// Editor plug-in exports. Each is handed the settings text and may replace it.
using EditorTextExport = void (*)(std::string& text);
extern EditorTextExport plugin_editor_exec_program;  // "ZOEDITOREXECPROGRAM"
extern EditorTextExport plugin_editor_exec_option;   // "ZOEDITOREXECOPTION"
