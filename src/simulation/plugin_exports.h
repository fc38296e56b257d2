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

// Editor plug-in exports. Each is handed the settings text and may replace it.
using EditorTextExport = void (*)(std::string& text);
extern EditorTextExport plugin_editor_exec_program;  // "ZOEDITOREXECPROGRAM"
extern EditorTextExport plugin_editor_exec_option;   // "ZOEDITOREXECOPTION"
