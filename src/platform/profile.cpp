// Profile (INI) files kept line by line, so that a rewrite changes only the keys it sets.
#include "platform/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/platform.h"

namespace {

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool iequal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The section name of a line "[name]", or false when the line is no section line.
bool section_of(const std::string& line, std::string& name) {
  std::string t = trim(line);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = trim(t.substr(1, close - 1));
  return true;
}

// The key of a line "key=value" (and the offset of '='), or false for comments and other lines.
bool key_of(const std::string& line, std::string& key, size_t& equals) {
  std::string t = trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return false;
  equals = line.find('=');
  if (equals == std::string::npos) return false;
  key = trim(line.substr(0, equals));
  return !key.empty();
}

// The index key of a section and a key: both in upper case, the section's length first so that
// no two pairs share it.
std::string index_key(const std::string& section, const std::string& key) {
  std::string out = std::to_string(section.size());
  out.reserve(out.size() + 1 + section.size() + key.size());
  out += ':';
  for (char c : section) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char c : key) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Index of the line of key in section (first match), or -1, looked up line by line.
long scan_for_key(const PlatProfile& profile, const std::string& section, const std::string& key) {
  bool in_section = false;
  std::string name;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    const std::string& line = profile.lines[i];
    if (section_of(line, name)) {
      in_section = iequal(name, section);
      continue;
    }
    size_t equals = 0;
    std::string k;
    if (in_section && key_of(line, k, equals) && iequal(k, key)) return static_cast<long>(i);
  }
  return -1;
}

// Indexes every key line under a section (the first line of a key in a section, counting every
// section of that name, wins); lines before the first section belong to none.
void index_keys(PlatProfile& profile) {
  profile.key_lines.clear();
  bool in_section = false;
  std::string name, key;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    const std::string& line = profile.lines[i];
    if (section_of(line, name)) {
      in_section = true;
      continue;
    }
    size_t equals = 0;
    if (in_section && key_of(line, key, equals))
      profile.key_lines.emplace(index_key(name, key), i);
  }
  profile.indexed_lines = profile.lines.size();
}

// Index of the line of key in section (first match), or -1.
long find_key(const PlatProfile& profile, const std::string& section, const std::string& key) {
  if (profile.indexed_lines != profile.lines.size()) return scan_for_key(profile, section, key);
  const auto found = profile.key_lines.find(index_key(section, key));
  return found == profile.key_lines.end() ? -1 : static_cast<long>(found->second);
}

}  // namespace

int32_t plat_profile_load(const std::string& path, PlatProfile& profile) {
  profile = PlatProfile{};
  std::string text;
  // A file that is there but cannot be read is no missing file: writing it back would lose it.
  if (plat_read_file(path, text) != 1) return plat_file_exists(path) ? -2 : -1;
  profile.loaded = 1;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    profile.utf8_mark = 1;
    text.erase(0, 3);
  }
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());  // NUL bytes are passed over
  if (text.find("\r\n") != std::string::npos) profile.line_end = "\r\n";
  else if (text.find('\r') != std::string::npos && text.find('\n') == std::string::npos) profile.line_end = "\r";
  // A line ends at LF, CR LF or a CR alone.
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string::npos) {
      profile.lines.push_back(text.substr(start));
      profile.final_line_end = 0;
      break;
    }
    profile.lines.push_back(text.substr(start, nl - start));
    start = nl + (text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n' ? 2 : 1);
  }
  index_keys(profile);
  return 1;
}

int32_t plat_profile_has_key(const PlatProfile& profile, const std::string& section, const std::string& key) {
  return find_key(profile, section, key) >= 0 ? 1 : 0;
}

std::string plat_profile_get_string(const PlatProfile& profile, const std::string& section,
                                    const std::string& key, const std::string& default_value) {
  long i = find_key(profile, section, key);
  if (i < 0) return default_value;
  const std::string& line = profile.lines[static_cast<size_t>(i)];
  std::string value = trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

int32_t plat_profile_get_int(const PlatProfile& profile, const std::string& section, const std::string& key,
                             int32_t default_value) {
  if (find_key(profile, section, key) < 0) return default_value;
  std::string value = plat_profile_get_string(profile, section, key, "");
  size_t n = 0;
  bool negative = false;
  if (n < value.size() && (value[n] == '-' || value[n] == '+')) negative = value[n++] == '-';
  long long v = 0;
  while (n < value.size() && std::isdigit(static_cast<unsigned char>(value[n]))) {
    v = v * 10 + (value[n++] - '0');
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

void plat_profile_set_string(PlatProfile& profile, const std::string& section, const std::string& key,
                             const std::string& value) {
  long i = find_key(profile, section, key);
  if (i >= 0) {
    std::string& line = profile.lines[static_cast<size_t>(i)];
    line = line.substr(0, line.find('=') + 1) + value;
    return;
  }
  // Find the (first) section and the last key line in it.
  std::string name;
  long section_line = -1, last_key = -1;
  bool in_section = false;
  for (size_t n = 0; n < profile.lines.size(); ++n) {
    if (section_of(profile.lines[n], name)) {
      if (in_section) break;
      in_section = iequal(name, section);
      if (in_section) section_line = static_cast<long>(n);
      continue;
    }
    size_t equals = 0;
    std::string k;
    if (in_section && key_of(profile.lines[n], k, equals)) last_key = static_cast<long>(n);
  }
  std::string new_line = key + "=" + value;
  if (section_line >= 0) {
    long at = (last_key >= 0 ? last_key : section_line) + 1;
    const bool indexed = profile.indexed_lines == profile.lines.size();
    profile.lines.insert(profile.lines.begin() + at, new_line);
    if (indexed) index_keys(profile);
    return;
  }
  const bool indexed = profile.indexed_lines == profile.lines.size();
  if (!profile.lines.empty() && !trim(profile.lines.back()).empty()) profile.lines.push_back("");
  profile.lines.push_back("[" + section + "]");
  profile.lines.push_back(new_line);
  profile.final_line_end = 1;
  if (indexed) index_keys(profile);
}

std::string plat_profile_text(const PlatProfile& profile) {
  std::string text = profile.utf8_mark ? "\xEF\xBB\xBF" : "";
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    text += profile.lines[i];
    if (i + 1 < profile.lines.size() || profile.final_line_end) text += profile.line_end;
  }
  return text;
}

int32_t plat_profile_save(const std::string& path, const PlatProfile& profile) {
  // An existing file found under another case is rewritten in place, not beside it.
  return plat_write_file_atomic(plat_resolve_path(path), plat_profile_text(profile));
}

std::string plat_profile_read_string(const std::string& path, const std::string& section,
                                     const std::string& key, const std::string& default_value) {
  PlatProfile profile;
  plat_profile_load(path, profile);
  return plat_profile_get_string(profile, section, key, default_value);
}

int32_t plat_profile_read_int(const std::string& path, const std::string& section, const std::string& key,
                              int32_t default_value) {
  PlatProfile profile;
  plat_profile_load(path, profile);
  return plat_profile_get_int(profile, section, key, default_value);
}

int32_t plat_profile_write_string(const std::string& path, const std::string& section, const std::string& key,
                                  const std::string& value) {
  PlatProfile profile;
  if (plat_profile_load(path, profile) == -2) return -2;
  plat_profile_set_string(profile, section, key, value);
  return plat_profile_save(path, profile);
}
