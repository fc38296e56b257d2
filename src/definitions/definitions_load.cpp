// Start-up load of the definition files in their fixed order.
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "run/command_line_flags.h"
#include "definitions/definitions_load.h"

namespace {

// A table file the settings reader did not find: the same relative name beside the settings file.
void take_beside_settings(const std::string& settings_folder, std::string& path) {
    // A path that is empty or already found stays as it is, so a file that the settings reader
    // located takes precedence over a copy beside the settings file.
    if (path.empty() || settings_folder.empty() || plat_file_exists(plat_resolve_path(path))) return;
    // The settings reader made the name absolute against the working or the program folder.
    const std::string normal = plat_normalize_path(path);
    std::string candidates[3];
    int count = 0;
    for (const std::string& folder : {program_folder, current_folder}) {
        const std::string base = plat_normalize_path(folder);
        // Stripping the base folder gives back the relative name: with base /app/ and normal
        // /app/data/t.tbl the candidate is data/t.tbl. The size test rejects a path equal to the
        // base, which would leave an empty name.
        if (!base.empty() && normal.size() > base.size() && normal.compare(0, base.size(), base) == 0)
            candidates[count++] = normal.substr(base.size());
    }
    // The bare file name is tried last and brings the candidates to three at most, which fills the
    // array exactly.
    candidates[count++] = plat_path_name(normal);
    for (int i = 0; i < count; ++i) {
        const std::string candidate = settings_folder + candidates[i];
        if (plat_file_exists(plat_resolve_path(candidate))) {
            path = candidate;
            return;
        }
    }
}

}  // namespace

int32_t def_load_definitions(const std::string& settings_path) {
    command_line_flags.settings_file_name = settings_path;
    command_line_flags.settings_file_given = settings_path.empty() ? 0 : 1;
    cfg_read_settings();
    int32_t result = DEF_OK;
    if (ini_path.empty() || !plat_file_exists(plat_resolve_path(ini_path))) result = DEF_ERR_SETTINGS;

    const std::string settings_folder = plat_path_folder(plat_normalize_path(ini_path));
    // The paths must be settled here, after the settings reader has set them and before the table
    // readers below open them.
    take_beside_settings(settings_folder, tool_table_path);
    take_beside_settings(settings_folder, controller_file_path);
    take_beside_settings(settings_folder, machine_file_path);

    ttl_read_tool_table();
    // The test for DEF_OK keeps the earliest failure: with both the settings and the machine file
    // missing the result stays -1, not -4.
    if (tool_table_loaded != 1 && result == DEF_OK) result = DEF_ERR_TOOL_TABLE;
    ctl_read_controller_file();
    if (controller_file_loaded != 1 && result == DEF_OK) result = DEF_ERR_CONTROLLER;
    mtl_read_machine_file(1);
    if (machine_file_loaded != 1 && result == DEF_OK) result = DEF_ERR_MACHINE;
    ttl_read_tool_table();
    return result;
}
