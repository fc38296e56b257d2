// Saving through a saver plug-in (see plugin_saver.h).
#include "simulation/plugin_saver.h"

#include <cstring>

#include "run/plugin_abi.h"
#include "simulation/plugin_manager.h"

ZoSaverRecord plugin_saver_record = {};

namespace {

// PARAMETER's place in the saver's export list (SUFFIX, INIT, KIND, PARAMETER, ...).
constexpr int32_t SAVER_PARAMETER = 3;

}  // namespace

int32_t plugin_saver_present(int32_t slot)
{
    if (slot < 0 || slot >= PLUGIN_SLOTS) return 0;
    return plugin_table[PLUGIN_SAVER].slot[slot].library != nullptr ? 1 : 0;
}

int32_t plugin_saver_save(int32_t slot, const std::string& path)
{
    if (!plugin_saver_present(slot) || path.size() >= sizeof plugin_saver_record.path) return -1;
    std::memcpy(plugin_saver_record.path, path.c_str(), path.size() + 1);
    const auto parameter =
        reinterpret_cast<zo_saver_parameter_fn>(plugin_table[PLUGIN_SAVER].slot[slot].entry[SAVER_PARAMETER]);
    // A result left from an earlier save must not pass for this one.
    plugin_saver_record.result = 0;
    if (parameter == nullptr) plugin_saver_record.result = 1;
    else parameter(&plugin_saver_record);
    return plugin_saver_record.result;
}
