#include "platform/shell_files.h"

#include "platform/platform.h"

FILE* app_open_file(const std::string& path, const char* mode) {
  if (path.empty() || mode == nullptr) return nullptr;
  std::string resolved = plat_resolve_path(path);
  // A file to read must be a plain file: a folder, a device ("/dev/zero") or a pipe named in a
  // definition file would leave the reader waiting or reading forever.
  if (mode[0] == 'r' && !plat_is_plain_file(resolved)) return nullptr;
  return std::fopen(resolved.c_str(), mode);
}

void app_get_drive_and_directory(const std::string& path, std::string& out) {
  out = plat_path_folder(path);
}
