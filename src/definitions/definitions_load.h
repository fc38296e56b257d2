// Start-up load of the definition files: settings, tool table, controller, machine (with its part
// models) and the tool table once more, so the initial tool is selected with the controller's
// and the machine's values in force.
#pragma once

#include <cstdint>
#include <string>

enum {
    DEF_OK = 1,
    DEF_ERR_SETTINGS = -1,    // the settings file was not found (every setting took its default)
    DEF_ERR_TOOL_TABLE = -2,  // the tool table could not be read
    DEF_ERR_CONTROLLER = -3,  // the controller file could not be read
    DEF_ERR_MACHINE = -4,     // the machine file could not be read
};

// Reads the settings file at settings_path, then the files it names (a relative name that is not
// found where the settings reader looks is taken from the settings file's folder). Every file is
// read even when an earlier one failed. Returns DEF_OK or the code of the first file that failed.
int32_t def_load_definitions(const std::string& settings_path);
