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

char* app_read_text_line(char* buffer, int size, FILE* file) {
  if (buffer == nullptr || size <= 0 || file == nullptr) return nullptr;
  int n = 0;
  int c = EOF;
  while (n < size - 1 && (c = std::getc(file)) != EOF) {
    if (c == '\0') continue;  // passed over, as the NC reader does: it would end the line's text
    if (c == '\r') {
      const int next = std::getc(file);
      if (next != '\n' && next != EOF) std::ungetc(next, file);
      c = '\n';
    }
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return nullptr;
  buffer[n] = '\0';
  return buffer;
}

void app_skip_rest_of_line(FILE* file) {
  if (file == nullptr) return;
  int c;
  while ((c = std::getc(file)) != EOF && c != '\n') {
    if (c == '\r') {
      const int next = std::getc(file);
      if (next != '\n' && next != EOF) std::ungetc(next, file);
      return;
    }
  }
}
