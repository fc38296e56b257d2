/*
 * Defines the plug-in export slots in their empty state; the indexes start at -1 because 0 is a
 * valid reader slot.
 */
#include "run/plugin_exports.h"

SyncGetNameExport sync_get_name_export = nullptr;
int32_t sync_plugin_index = -1;
int32_t sync_exchange_available = 0;
SyncExchangeExport sync_get_export = nullptr;
SyncExchangeExport sync_put_export = nullptr;
EditorTextExport plugin_editor_exec_program = nullptr;
EditorTextExport plugin_editor_exec_option = nullptr;
PluginExportTable plugin_exports = {};
int32_t reader_plugin_index = -1;
