// Export slots of the plug-in libraries (see plugin_exports.h).
#include "simulation/plugin_exports.h"

PluginExportTable plugin_exports = {};
int32_t reader_plugin_index = -1;

void plugin_reset_exports()
{
    plugin_exports = PluginExportTable{};
    reader_plugin_index = -1;
}
