/*
 * Holds the export slot, null at first, and the plug-in index, initially -1.
 */
#include "simulation/machinefile_plugins.h"

SyncGetNameExport sync_get_name_export = nullptr;
int32_t sync_plugin_index = -1;
