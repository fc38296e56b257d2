/*
 * Sends user messages through one replaceable handler and offers file and path helpers that accept
 * backslashes and names in the wrong case. Lookups and reads go through plat_resolve_path, which
 * searches the disk for a match, while plat_write_file_atomic only turns the slashes and writes to
 * the name as given. The message functions share the handler, a counter and the last text, which
 * is guarded by a lock. plat_reset puts this state and that of the neighbouring platform modules
 * back to start values.
 */
#include "platform/platform.h"
#include "platform/dialog_values.h"
#include "platform/os_info.h"
#include "platform/panel_layout.h"
#include "platform/shell_values.h"
#include "platform/sound.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>


namespace fs = std::filesystem;

namespace {

// Null selects default_handler. Neither locked nor atomic, so change it only while no other thread
// can show a message.
PlatMessageHandler message_handler = nullptr;
// A message may come from the run's worker while the UI thread reads these.
std::atomic<int> message_count{0};
std::mutex last_message_lock;
std::string last_message;

void default_handler(int kind, const std::string& caption, const std::string& text) {
  const char* tag = kind == PLAT_MESSAGE_ERROR ? "error" : kind == PLAT_MESSAGE_WARNING ? "warning" : "info";
  std::cerr << "zorvek " << tag << ": " << caption << (caption.empty() ? "" : ": ") << text << "\n";
}

// Compares byte by byte, so letters that take several bytes in UTF-8 match only when identical.
// The casts are needed because tolower is undefined for negative char values.
bool iequal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

void plat_show_message(int kind, const std::string& caption, const std::string& text) {
  {
    // The lock ends with this block, before the handler runs, so a handler may call
    // plat_last_message or show another message without deadlock.
    std::lock_guard<std::mutex> guard(last_message_lock);
    ++message_count;
    last_message = caption.empty() ? text : caption + ": " + text;
  }
  (message_handler ? message_handler : default_handler)(kind, caption, text);
}

void plat_show_message(int kind, const char* caption_en, const char* caption_ja, const char* text_en,
                       const char* text_ja) {
  const char* caption = ui_english ? caption_en : caption_ja;
  const char* text = ui_english ? text_en : text_ja;
  // A null text becomes an empty one here, since a std::string must not be built from null.
  plat_show_message(kind, std::string(caption ? caption : ""), std::string(text ? text : ""));
}

// Returns the handler it replaces, null for the default one, so a caller can put it back later.
PlatMessageHandler plat_set_message_handler(PlatMessageHandler handler) {
  PlatMessageHandler old = message_handler;
  message_handler = handler;
  return old;
}

int plat_message_count() { return message_count.load(); }
std::string plat_last_message() {
  // The copy is made under the lock, because another thread may be replacing the text.
  std::lock_guard<std::mutex> guard(last_message_lock);
  return last_message;
}

std::string plat_normalize_path(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// With data/tool.txt on disk, "DATA\Tool.TXT" becomes DATA/Tool.TXT, then built grows to data and
// to data/tool.txt. If several entries differ only in case, the first one the directory listing
// yields wins. When a component has no match, the normalized input comes back, so the caller's own
// file access then fails on the name it asked for.
std::string plat_resolve_path(const std::string& path) {
  std::string norm = plat_normalize_path(path);
  std::error_code ec;
  if (norm.empty() || fs::exists(norm, ec)) return norm;
  // Walk the components, matching each one without regard to case where the exact one is missing.
  fs::path p(norm);
  // Starts empty for a relative path, so the result stays relative.
  fs::path built = p.is_absolute() ? p.root_path() : fs::path();
  for (const auto& part : p.relative_path()) {
    fs::path exact = built / part;
    if (fs::exists(exact, ec)) {
      built = exact;
      continue;
    }
    // An empty path cannot be listed, so "." stands in for it; the match is still appended to
    // built, which keeps "./" out of the result.
    fs::path dir = built.empty() ? fs::path(".") : built;
    bool found = false;
    // A folder that cannot be read sets ec and ends the loop as if nothing matched.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (iequal(it->path().filename().string(), part.string())) {
        built = built / it->path().filename();
        found = true;
        break;
      }
    }
    if (!found) return norm;
  }
  return built.string();
}

// 0 stands for a file that cannot be examined. A time of 2 s and 5 ns gives 2000000005.
int64_t plat_file_time(const std::string& path) {
  struct stat st;
  if (::stat(plat_resolve_path(path).c_str(), &st) != 0) return 0;
  // Nanoseconds since 1970, so that a rewrite within the same second still counts as a change.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

int64_t plat_file_size(const std::string& path) {
  std::error_code ec;
  auto s = fs::file_size(plat_resolve_path(path), ec);
  // Failure is -1 because 0 is the size of an empty file.
  if (ec) return -1;
  return static_cast<int64_t>(s);
}

bool plat_file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(plat_resolve_path(path), ec);
}

// Keeps the final slash, so folder plus plat_path_name gives the normalized path again:
// "C:\NC\part.nc" splits into "C:/NC/" and "part.nc". A bare name has an empty folder.
std::string plat_path_folder(const std::string& path) {
  std::string norm = plat_normalize_path(path);
  size_t slash = norm.find_last_of('/');
  return slash == std::string::npos ? std::string() : norm.substr(0, slash + 1);
}

std::string plat_path_name(const std::string& path) {
  std::string norm = plat_normalize_path(path);
  size_t slash = norm.find_last_of('/');
  return slash == std::string::npos ? norm : norm.substr(slash + 1);
}

std::string plat_path_extension_upper(const std::string& path) {
  // Looking only at the name keeps a dot in a folder from counting: "a.b/part" has no extension,
  // "part.tar.gz" gives "GZ".
  std::string name = plat_path_name(path);
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return std::string();
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

std::string plat_program_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link the current folder stands in; both results end in a slash.
  if (ec) return plat_current_folder();
  std::string folder = exe.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string plat_current_folder() {
  std::error_code ec;
  std::string folder = fs::current_path(ec).string();
  if (ec) return "./";
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The temporary file lies beside the target, so the rename stays within one file system and
// replaces the old file in one step; until then the old file is untouched. Returns 1, or -1 when
// the temporary file cannot be opened, -2 when writing fails and -3 when the rename fails. The
// process number keeps two programs apart, but two threads must not write the same target at once.
int plat_write_file_atomic(const std::string& path, const std::string& contents) {
  std::string target = plat_normalize_path(path);
  std::string tmp = target + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return -1;
    // In pieces of 1 MiB: one write of a large image (a saved work at a fine pitch is tens of MB)
    // is many times slower on Linux than the same bytes in pieces.
    constexpr size_t kPiece = size_t(1) << 20;
    for (size_t at = 0; at < contents.size() && out; at += kPiece) {
      const size_t n = std::min(kPiece, contents.size() - at);
      out.write(contents.data() + at, static_cast<std::streamsize>(n));
    }
    // Pushes out buffered bytes so that a full disk shows up in the test below and not unseen in
    // the destructor. The block then closes the file before it is renamed.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      return -2;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return -3;
  }
  return 1;
}

// Takes the path exactly as given, without turning slashes or matching case; plat_read_file passes
// one already resolved.
bool plat_is_plain_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

int plat_read_file(const std::string& path, std::string& contents) {
  const std::string resolved = plat_resolve_path(path);
  // Opening a folder as a stream can succeed on Linux, and opening a pipe can block, so both are
  // turned away first.
  if (!plat_is_plain_file(resolved)) return -1;
  std::ifstream in(resolved, std::ios::binary);
  if (!in) return -1;
  std::ostringstream ss;
  // For an empty file this sets the fail bit of ss, which is not tested: contents becomes empty
  // and the result is still 1. On the -1 returns contents keeps its old value.
  ss << in.rdbuf();
  contents = ss.str();
  return 1;
}

// Writes the handler and the plain globals without a lock, so call it only when no other thread
// uses them.
void plat_reset() {
  plat_reset_os_info();
  plat_reset_sound();
  message_handler = nullptr;
  message_count = 0;
  {
    std::lock_guard<std::mutex> guard(last_message_lock);
    last_message.clear();
  }
  ui_english = 1;
  os_family_code = 0;
  work_defined = 0;
  work_pitch_squared = 1.0;
  for (PanelRect& r : panel_layout_rects) r = PanelRect{};
  for (int32_t& p : status_bar_parts) p = 0;
  panel_axis_labels_painter = nullptr;
  tool_display_range_mode = 0;
}
