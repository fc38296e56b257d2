// External-editor link (see editor_link.h).
#include "run/editor_line.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "definitions/settings.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "run/editor_line.h"
#include "run/plugin_abi.h"
#include "run/progress.h"
#include "simulation/plugin_manager.h"
#include "simulation/editor_link.h"

// Starts the configured external editor on the NC program and relays line numbers to an editor
// plug-in. editor_open_file classifies the program path, adjusts option, kind and plug-in for the
// editors it knows, starts the editor and then asks the plug-in whether it found the window. Lines
// travel apart from that: the installed hooks store them in atomics, and editor_poll takes them
// and calls the plug-in entries. A store replaces the one before it, so just the newest untaken
// line of each sort is sent. editor_start_detached has to be set before anything can start.
int32_t editor_macro_command = 0;
int32_t editor_close_command = 0;
int32_t editor_follow_enabled = 0;
int32_t editor_window_found = 0;
std::string editor_shown_path;
int32_t (*editor_start_detached)(const std::string&, const std::vector<std::string>&) = nullptr;

namespace {

// Lines published for the editor plug-in (-1: none pending). Written by the worker or a pick,
// taken by editor_poll on the UI thread. A jump keeps its line (low half) and its extra value
// (high half) in one word, so that the two always come from the same call.
constexpr int64_t NO_JUMP = -1;
std::atomic<int64_t> pending_jump{NO_JUMP};
std::atomic<int32_t> pending_follow{-1};
std::atomic<int32_t> pending_kind{0};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The program path without a trailing ".exe", lower case.
std::string program_stem(const std::string& program) {
  // Trailing blanks and quotes go first, or a closing quote would hide the ".exe". A leading quote
  // stays, which does not matter as the callers compare the end only.
  std::string p = lower(program);
  while (!p.empty() && (p.back() == ' ' || p.back() == '"')) p.pop_back();
  if (ends_with(p, ".exe")) p.resize(p.size() - 4);
  return p;
}

void jump_hook(int32_t kind, int32_t line, int32_t extra) {
  if (line < 0) return;
  pending_kind.store(kind, std::memory_order_relaxed);
  const uint64_t word = (uint64_t{static_cast<uint32_t>(extra)} << 32) | static_cast<uint32_t>(line);
  pending_jump.store(static_cast<int64_t>(word), std::memory_order_release);
}
void follow_hook(int32_t kind, int32_t line) {
  pending_kind.store(kind, std::memory_order_relaxed);
  pending_follow.store(line, std::memory_order_release);
}

}  // namespace

// Only the end of the path counts, so a name such as "mynotepad.exe" is EDITOR_CLASS_NOTEPAD too.
EditorClass editor_classify(const std::string& program) {
  const std::string p = program_stem(program);
  if (ends_with(p, "maruo")) return EDITOR_CLASS_MARUO;
  if (ends_with(p, "hidemaru")) return EDITOR_CLASS_HIDEMARU;
  if (ends_with(p, "terapad")) return EDITOR_CLASS_TERAPAD;
  if (ends_with(p, "k2editor")) return EDITOR_CLASS_K2EDITOR;
  if (ends_with(p, "miw")) return EDITOR_CLASS_MIW;
  if (ends_with(p, "notepad")) return EDITOR_CLASS_NOTEPAD;
  return EDITOR_CLASS_OTHER;
}

// Each range has its own offset: slot 15 gives 160, slot 16 gives 205, slot 30 gives 219, slot 31
// gives 234 and slot 80 gives 283, the same id as slot -1.
int32_t editor_select_macro_command(int32_t slot, int32_t current) {
  if (slot == -1) return 283;
  if (slot <= 15) return slot + 145;
  if (slot <= 30) return slot + 189;
  if (slot <= 80) return slot + 203;
  return current;
}

std::vector<std::string> editor_expand_arguments(const std::string& option, const std::string& path, int32_t line) {
  std::vector<std::string> out;
  std::string word;
  bool in_word = false;
  const std::string line_text = std::to_string(line);
  for (size_t i = 0; i < option.size(); ++i) {
    const char c = option[i];
    if (c == ' ' || c == '\t') {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '%' && i + 1 < option.size()) {
      const char n = option[++i];
      if (n == '1') word += path;
      else if (n == '2') word += line_text;
      else {
        word += '%';
        word += n;
      }
      continue;
    }
    word += c;
  }
  if (in_word) out.push_back(word);
  return out;
}

std::string editor_jump_macro_path() {
  if (exec_macro_name.find('\\') != std::string::npos || exec_macro_name.find('/') != std::string::npos)
    return exec_macro_name;
  // A bare macro name goes beside the editor program: "C:\ed\maruo.exe" and "jump.mac" give
  // "C:\ed\jump.mac". Without a folder in the program path the name stays relative.
  const size_t slash = editor_program_path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : editor_program_path.substr(0, slash + 1);
  return folder + exec_macro_name;
}

int32_t editor_write_jump_macro(int32_t line) {
  const std::string path = editor_jump_macro_path();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fprintf(f, "moveto 0,%d;\n", line > 0 ? line - 1 : 0);
  std::fclose(f);
  return 1;
}

int32_t editor_open_file(int32_t picked_block) {
  const std::string path = nc_file_path;
  // The editor already shows this program: nothing to start again.
  if (editor_window != 0 && editor_window_found && lower(path) == lower(editor_shown_path)) return 1;
  // Settings by the editor the program path names; the named editors take over from a plug-in.
  const EditorClass c = editor_classify(editor_program_path);
  switch (c) {
    case EDITOR_CLASS_MARUO:
    case EDITOR_CLASS_HIDEMARU:
      editor_macro_command = editor_select_macro_command(editor_macro_slot, editor_macro_command);
      editor_write_jump_macro(1);
      plugin_drop_editor();
      // An option of exactly two characters, such as a bare "%1", is replaced by one that also
      // passes the line; text of any other length is kept.
      if (editor_option.size() == 2) editor_option = "/j%2 %1";
      editor_kind = 1;
      break;
    case EDITOR_CLASS_TERAPAD: {
      plugin_drop_editor();
      editor_kind = 2;
      if (editor_option.size() == 2) editor_option = "/j=%2 %1";
      // The class was matched without ".exe", but the file time needs the real file name, so the
      // extension is added to the setting itself.
      if (ends_with(lower(editor_program_path), "terapad")) editor_program_path += ".exe";
      const int64_t written = plat_file_time(editor_program_path);
      // Before 2023 TeraPad closes with command 42, later versions with 31.
      editor_close_command = written > 0 && written < 1672531200LL * 1000000000LL ? 42 : 31;
      break;
    }
    case EDITOR_CLASS_K2EDITOR:
      plugin_drop_editor();
      if (editor_option.size() == 2) editor_option = "/j%2 %1";
      editor_kind = 3;
      break;
    case EDITOR_CLASS_NOTEPAD:
      plugin_drop_editor();
      editor_kind = 0;
      break;
    // EDITOR_CLASS_MIW and EDITOR_CLASS_OTHER keep the option, the kind and the plug-in as they
    // were.
    default: break;
  }
  // A picked block may be negative, so its absolute value is used; without a pick the current NC
  // line counts.
  int32_t line = picked_block != 0 ? std::abs(picked_block) : nc_line_number;
  if (line < 1) line = 1;
  const std::vector<std::string> arguments = editor_expand_arguments(editor_option, path, line);
  const int32_t started = editor_start_detached != nullptr ? editor_start_detached(editor_program_path, arguments) : 0;
  editor_window_found = 0;
  void* find = plugin_editor_entry(EDITOR_FINDWINDOW);
  editor_follow_enabled =
      (plugin_editor_entry(EDITOR_JUMP) != nullptr || editor_kind == 1 || editor_kind == 2 || editor_kind == 3) ? 1 : 0;
  if (find != nullptr) {
    int32_t found = 0;
    reinterpret_cast<zo_editor_find_fn>(find)(nc_file_path, &found);
    editor_window_found = found != 0 ? 1 : 0;
    if (editor_window_found) {
      // The plug-in is the editor's handle here: the line fetch follows through the hooks.
      editor_window = 1;
      editor_line_jumps = editor_follow_enabled;
      editor_shown_path = path;
    }
    return started;
  }
  editor_window = 0;
  editor_line_jumps = 0;
  if (editor_kind == 1 || editor_kind == 2 || editor_kind == 3)
    std::fprintf(stderr, "editor: the editor window is not tracked on this platform; use the editor plug-in\n");
  return started;
}

int32_t editor_launch(const std::string& program, const std::string& file) {
  if (editor_start_detached == nullptr || program.empty()) return 0;
  // One argument: the file path, blanks and all (no shell, no quoting).
  return editor_start_detached(program, {file});
}

void editor_poll() {
  const int32_t kind = pending_kind.load(std::memory_order_relaxed);
  // The exchange empties the slot as it reads it, so a jump is sent once, and one published after
  // this point waits for the next poll.
  const int64_t jump_word = pending_jump.exchange(NO_JUMP, std::memory_order_acq_rel);
  int32_t follow = pending_follow.exchange(-1, std::memory_order_acq_rel);
  if (jump_word != NO_JUMP) {
    int32_t jump = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(jump_word)));
    int32_t extra = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(jump_word) >> 32));
    if (void* j2 = plugin_editor_entry(EDITOR_JUMP2)) reinterpret_cast<zo_editor_line_fn>(j2)(&extra);
    else if (void* j = plugin_editor_entry(EDITOR_JUMP)) reinterpret_cast<zo_editor_line_fn>(j)(&jump);
  }
  if (follow >= 0) {
    int32_t k = kind;
    void* top = plugin_editor_entry(EDITOR_TOP);
    if (follow == 1 && top != nullptr) {
      reinterpret_cast<zo_editor_kind_line_fn>(top)(&k, &follow);
    } else if (void* d2 = plugin_editor_entry(EDITOR_DOWN2)) {
      int64_t count = sim_progress_value();
      reinterpret_cast<zo_editor_count_fn>(d2)(&count);
    } else if (void* d = plugin_editor_entry(EDITOR_DOWN)) {
      reinterpret_cast<zo_editor_line_fn>(d)(&follow);
    }
  }
}

void editor_send_command(int32_t kind) {
  if (void* exit = plugin_editor_entry(EDITOR_EXIT)) {
    int32_t k = kind;
    reinterpret_cast<zo_editor_exit_fn>(exit)(&k);
    return;
  }
  editor_window = 0;
}

void editor_link_install() {
  editor_jump_hook = jump_hook;
  editor_follow_hook = follow_hook;
}

// Leaves editor_window, editor_line_jumps, the installed hooks and editor_start_detached as they
// are.
void editor_link_reset() {
  editor_macro_command = editor_close_command = 0;
  editor_follow_enabled = editor_window_found = 0;
  editor_shown_path.clear();
  pending_jump.store(NO_JUMP);
  pending_follow.store(-1);
  pending_kind.store(0);
}
