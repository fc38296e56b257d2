// Shared between the settings reader, the colour keys and the write-back (not a public header).
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/profile.h"

// The settings file as the reader holds it while it runs (empty outside a read).
PlatProfile& cfg_settings_profile();
// A key of the settings file being read, or the default text when the key is missing.
std::string cfg_settings_value(const char* section, const char* key, const char* default_text);
