// The settings reader: locations, every key of every section, and the start-up colour file.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "app/app.h"
#include "definitions/definitions.h"
#include "definitions/settings_internal.h"
#include "platform/platform.h"
#include "simulation/simulation.h"
#include "view/view_state.h"

namespace {
PlatProfile settings_profile;
}  // namespace

PlatProfile& cfg_settings_profile() { return settings_profile; }

std::string cfg_settings_value(const char* section, const char* key, const char* default_text) {
  return plat_profile_get_string(settings_profile, section, key, default_text);
}
