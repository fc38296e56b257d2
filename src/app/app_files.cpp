// Path helpers and filter lists of the file dialogs (see app_files.h).
#include "app/app_files.h"
#include "platform/platform.h"

#include <cctype>
#include <filesystem>

namespace {

size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

bool ends_with_nocase(const std::string& name, const std::string& suffix) {
  if (suffix.empty() || suffix.size() > name.size()) return false;
  const size_t from = name.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[from + i])) != std::toupper(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t semi = list.find(';', start);
    parts.push_back(list.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return parts;
}

}  // namespace

int32_t app_get_long_path(const std::string& path, std::string& out) {
  if (path.empty()) return 0;
  const std::string resolved = plat_resolve_path(path);
  std::error_code ec;
  if (!std::filesystem::exists(resolved, ec)) return 0;
  const std::filesystem::path full = std::filesystem::absolute(resolved, ec);
  if (ec) return 0;
  out = full.lexically_normal().string();
  return 1;
}

std::string app_get_file_name(const std::string& path, int32_t with_extension) {
  const size_t sep = last_separator(path);
  std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
  if (with_extension == 0) {
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
  }
  return name;
}

std::string app_split_folder(const std::string& path) {
  const size_t sep = last_separator(path);
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

int32_t app_match_extension_list(const void* library, const std::string& name, const std::string& suffix_list) {
  if (library == nullptr) return 0;
  for (const std::string& suffix : split_list(suffix_list))
    if (ends_with_nocase(name, suffix)) return 1;
  return 0;
}

std::string app_plugin_filter_patterns(const std::string& suffix_list) {
  if (suffix_list.find(';') == std::string::npos) return "*" + suffix_list;
  std::string out;
  for (char c : suffix_list) {
    if (c == '.') out += '*';
    out += c;
  }
  return out;
}

FileFilterList app_append_plugin_filters(const FileFilterList& base, int32_t count, const void* const* libraries,
                                         const std::string* names, const std::string* suffixes) {
  FileFilterList out = base;
  for (int32_t i = 0; i < count && libraries != nullptr; ++i) {
    if (libraries[i] == nullptr) continue;
    out.push_back({names != nullptr ? names[i] : std::string(), app_plugin_filter_patterns(suffixes != nullptr ? suffixes[i] : std::string())});
  }
  return out;
}
