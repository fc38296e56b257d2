// Profile (INI) files: section lines "[name]" and key lines "key=value". Sections and keys are
// matched without regard to case; a write keeps every other line, comment and section as it was.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A profile file held in memory, line by line, as it was read.
struct PlatProfile {
  std::vector<std::string> lines;  // without line ends
  std::string line_end = "\n";     // "\r\n" when the file used it
  int32_t final_line_end = 1;      // 1 when the last line ended in a line end
  int32_t loaded = 0;              // 1 when the file existed and was read
  int32_t utf8_mark = 0;           // 1 when the file began with a UTF-8 byte-order mark (kept)
  // The first line of every key, by section and key in upper case, built when the file is read
  // and kept by plat_profile_set_string; it covers indexed_lines lines (a profile whose lines
  // were changed otherwise is searched line by line).
  std::unordered_map<std::string, size_t> key_lines;
  size_t indexed_lines = 0;
};

// Loads a profile (a missing file gives an empty profile and -1; a file that exists but cannot
// be read gives an empty profile and -2; 1 when read).
int32_t plat_profile_load(const std::string& path, PlatProfile& profile);
// The value of a key (blanks around it removed, one pair of enclosing quotes removed), or
// default_value when the section or the key is missing. The first match wins.
std::string plat_profile_get_string(const PlatProfile& profile, const std::string& section,
                                    const std::string& key, const std::string& default_value);
// 1 when the key exists in the section.
int32_t plat_profile_has_key(const PlatProfile& profile, const std::string& section,
                             const std::string& key);
// The integer at the start of the value (optional sign, decimal digits; 0 when none), or
// default_value when the key is missing.
int32_t plat_profile_get_int(const PlatProfile& profile, const std::string& section,
                             const std::string& key, int32_t default_value);
// Sets a key: replaces the value of its first line, or adds the key after the last key line of
// the section, or adds the section at the end of the file.
void plat_profile_set_string(PlatProfile& profile, const std::string& section, const std::string& key,
                             const std::string& value);
// The whole text of the profile.
std::string plat_profile_text(const PlatProfile& profile);
// Writes the profile through a temporary file renamed into place (1 success, negative failure).
int32_t plat_profile_save(const std::string& path, const PlatProfile& profile);

// One-call forms on a file path.
std::string plat_profile_read_string(const std::string& path, const std::string& section,
                                     const std::string& key, const std::string& default_value);
int32_t plat_profile_read_int(const std::string& path, const std::string& section,
                              const std::string& key, int32_t default_value);
// Writes nothing (-2) when the file exists but cannot be read.
int32_t plat_profile_write_string(const std::string& path, const std::string& section,
                                  const std::string& key, const std::string& value);
