/*
 * Holds a few program-wide values, which app_reset puts back to their start values, and opens
 * files by resolved path; an empty path or null mode gives null.
 */
#include "app/app.h"

#include "platform/platform.h"

int32_t ui_english = 1;
int32_t os_family_code = 0;
int32_t work_defined = 0;
double work_pitch_squared = 1.0;

FILE* app_open_file(const std::string& path, const char* mode) {
  if (path.empty() || mode == nullptr) return nullptr;
  std::string resolved = plat_resolve_path(path);
  return std::fopen(resolved.c_str(), mode);
}

void app_get_drive_and_directory(const std::string& path, std::string& out) {
  out = plat_path_folder(path);
}

void app_reset() {
  ui_english = 1;
  os_family_code = 0;
  work_defined = 0;
  work_pitch_squared = 1.0;
}
