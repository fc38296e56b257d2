// Stand-ins for the operating-system services the system relies on: messages, files and paths.
// Nothing here uses a toolkit type, so the core runs without a display.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

// Severity of a message; the windowed application picks the icon from it.
enum PlatMessageKind { PLAT_MESSAGE_INFO = 0, PLAT_MESSAGE_WARNING = 1, PLAT_MESSAGE_ERROR = 2 };

// Receives every message shown through plat_show_message: caption and text already chosen in the
// user's language. The Qt application installs a message-box handler; unattended runs log instead.
using PlatMessageHandler = void (*)(int kind, const std::string& caption, const std::string& text);

// Shows a bilingual message: the English half when ui_english is set, otherwise the Japanese half.
// Never blocks when no handler is installed (the default writes one line to stderr).
void plat_show_message(int kind, const char* caption_en, const char* caption_ja, const char* text_en,
                       const char* text_ja);
void plat_show_message(int kind, const std::string& caption, const std::string& text);

// Installs the handler (nullptr restores the default); returns the previous one.
PlatMessageHandler plat_set_message_handler(PlatMessageHandler handler);

// Messages shown so far (kept for tests and batch logs); cleared by plat_reset. Any thread.
int plat_message_count();
std::string plat_last_message();

// ---------------------------------------------------------------------------------------------
// Files and paths
// ---------------------------------------------------------------------------------------------

// A path with every '\' turned into '/'.
std::string plat_normalize_path(const std::string& path);

// The path as given when that file exists; otherwise the first entry of its folder whose name
// matches without regard to case (folders matched the same way); otherwise the normalised path.
std::string plat_resolve_path(const std::string& path);

// Last-write time of a file in nanoseconds since 1970 (0 when the file does not exist).
int64_t plat_file_time(const std::string& path);
// Size in bytes (-1 when the file does not exist).
int64_t plat_file_size(const std::string& path);
bool plat_file_exists(const std::string& path);

// Folder part of a path, ending in '/', or "" when the path has no folder.
std::string plat_path_folder(const std::string& path);
// File name part of a path (after the last separator).
std::string plat_path_name(const std::string& path);
// Extension without the dot, upper case ("" when none).
std::string plat_path_extension_upper(const std::string& path);

// Folder of the running program, ending in '/'.
std::string plat_program_folder();
// Current folder, ending in '/'.
std::string plat_current_folder();

// Writes the whole text to path through a temporary file in the same folder that is renamed into
// place, so a failure never loses the original. Returns 1 on success, a negative code otherwise.
int plat_write_file_atomic(const std::string& path, const std::string& contents);

// 1 when path names a plain file (following links): not a folder, device, pipe or socket.
bool plat_is_plain_file(const std::string& path);

// Reads a whole file into text. Returns 1 on success, -1 when it cannot be read (also when it is
// not a plain file).
int plat_read_file(const std::string& path, std::string& contents);

// Clears the folder's process-wide state: message handler and counters, the shell values, the
// panel layout and the dialog values (the platform folder's one reset, used by tests).
void plat_reset();

