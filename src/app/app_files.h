// File and path functions of the application shell: the path helpers (folder, name, long form),
// the suffix match that routes files to the reader and loader plug-ins, and the filter lists of
// the file dialogs with the plug-in entries. Every path may use '/' or '\' as its separator; paths
// and lists are strings, so no length is cut off. Also the one header the other window code
// includes for the file routines: the file dialogs (app_file_dialogs.h) and the NC program
// selection (nc_select.h). app_open_file itself lives with the shell services in src/platform.
// Any thread for the helpers (they allocate only the returned strings); the dialogs and the
// selection are UI-thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// One filter of a file dialog: what the list shows and its ";"-separated patterns.
struct FileFilterEntry {
  std::string description;
  std::string patterns;
};
using FileFilterList = std::vector<FileFilterEntry>;

// The full path of an existing file in its long form (names here have no short form, so this is
// the path itself, made absolute). 1 with out set, 0 when the file does not exist (out unchanged).
int32_t app_get_long_path(const std::string& path, std::string& out);
// The file name without its folder; with_extension 0 also drops the extension (from the last dot
// of the name; a name that starts with its only dot keeps it).
std::string app_get_file_name(const std::string& path, int32_t with_extension);
// The part of path before its last separator ('/' or '\'), without it; "" when there is none.
std::string app_split_folder(const std::string& path);
// 1 when library is loaded (not null) and name ends with one of the ";"-separated suffixes of
// suffix_list (compared without regard to case); else 0. Empty suffixes never match.
int32_t app_match_extension_list(const void* library, const std::string& name, const std::string& suffix_list);
// The pattern list of a plug-in suffix list: ".NCD;.TAP" gives "*.NCD;*.TAP", ".EIA" gives "*.EIA".
std::string app_plugin_filter_patterns(const std::string& suffix_list);
// base followed by one entry per loaded plug-in slot below count: its name and the patterns of
// its suffix list.
FileFilterList app_append_plugin_filters(const FileFilterList& base, int32_t count, const void* const* libraries,
                                         const std::string* names, const std::string* suffixes);

#include "app/app_file_dialogs.h"
#include "app/nc_select.h"
