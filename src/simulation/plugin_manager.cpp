// Plug-in manager (see plugin_manager.h).
#include "simulation/plugin_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "definitions/display_flags.h"
#include "definitions/plugin_tool_sizes.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/comment_tools.h"
#include "nc/program_file.h"
#include "platform/profile.h"
#include "platform/shared_library.h"
#include "run/core_hooks.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/plugin_abi.h"
#include "run/plugin_exports.h"
#include "simulation/plugin_slots.h"
#include "nc/frame_state.h"
#include "run/axis_position.h"

// Finds the plug-in libraries of each kind, resolves their exports into a table of slots and hands
// the entry points to the rest of the program. Loading fills the table, initialisation lets a
// library refuse its slot and asks for menu texts and names, and unloading empties it. The entry
// points used elsewhere are copies made by publish, so each change of the table has to be followed
// by publish before anything is called through them. Initialisation needs a loaded table, and the
// FREE exports must be called before the libraries are unloaded. The last part lets the selected
// reader open and close the NC program and takes over its tool and start point.
PluginKindTable plugin_table[PLUGIN_KIND_COUNT] = {};
int32_t plugin_reader_colour_count[PLUGIN_SLOTS] = {};
uint32_t plugin_reader_colours[PLUGIN_SLOTS][10] = {};
std::string plugin_loader_suffixes[PLUGIN_SLOTS];
std::string plugin_loader_names[PLUGIN_SLOTS];
std::string plugin_saver_suffixes[PLUGIN_SLOTS];
std::string plugin_saver_names[PLUGIN_SLOTS];
std::string plugin_mod_menu_captions[PLUGIN_SLOTS];
int32_t plugin_mod_menu_count = 0;

namespace {

struct KindInfo {
  const char* bases[4];  // library base names, null-terminated list
  const char* stem;
  // The position of a word in this list is also its index in PluginSlot::entry, and
  // plugin_editor_entry takes such an index from outside, so inserting or reordering words shifts
  // every index behind them. The extra place holds the terminating null.
  const char* exports[PLUGIN_EXPORT_MAX + 1];
  int32_t deciding_count;  // the first exports that decide whether the library is a plug-in
};

// Indexed by the kind constant, so the rows must stay in the order of those constants. The full
// export name is stem plus word: word 5 of the first row gives "ZOREADOPEN".
const KindInfo kinds[PLUGIN_KIND_COUNT] = {
    {{"zoread", "zoread1", "zoread2", "zoread3"},
     "ZOREAD",
     {"SUFFIX", "INIT", "KIND", "PATHCOLOR", "TOTALBLOCK", "OPEN", "TOOL", "TOOLLEN", "ARBOR", "STARTPOINT", "PATH",
      "PATHIJK", "CLOSE", "FREE", nullptr},
     1},
    {{"zosim", "zosim1", "zosim2", "zosim3"},
     "ZOSIM",
     {"MENUITEM", "INIT", "PARAMETER", "PATHTYPE", "GETWORK", "START", "GETTOOL", "GETTOOLLEN", "GETARBOR", "CUTWORK",
      "END", "FREE", nullptr},
     1},
    {{"zoload", "zoload1", "zoload2", "zoload3"},
     "ZOLOAD",
     {"SUFFIX", "INIT", "KIND", "PARAMETER", "STARTPOINT", "GETWORKSIZE", "LOADWORK", "FREE", nullptr},
     1},
    {{"zomod", "zomod1", "zomod2", "zomod3"},
     "ZOMOD",
     {"MENUITEM", "INIT", "PARAMETER", "GETBASICMODEL", "MODWORK", "FREE", nullptr},
     1},
    {{"zosave", "zosave1", "zosave2", "zosave3"},
     "ZOSAVE",
     {"SUFFIX", "INIT", "KIND", "PARAMETER", "GETBASICMODEL", "GETSAVELEVEL", "SAVEWORK", "FREE", nullptr},
     1},
    {{"zonccom", nullptr, nullptr, nullptr},
     "ZONCCOM",
     {"TOOL", "TOOLF", "INIT", "TOOLLEN", "TOOLLENF", "ARBOR", "ARBORF", "FREE", nullptr},
     2},
    {{"zoeditor", nullptr, nullptr, nullptr},
     "ZOEDITOR",
     {"FINDWINDOW", "EXECPROGRAM", "EXECOPTION", "TOP", "DOWN", "DOWN2", "JUMP", "JUMP2", "EXIT", nullptr},
     1},
    {{"zosync", nullptr, nullptr, nullptr}, "ZOSYNC", {"GET", "PUT", "INIT", "GETNAME", "FREE", nullptr}, 2},
};

// Returns -1 for a word the kind does not list.
int32_t export_index(int32_t kind, const char* word) {
  for (int32_t i = 0; kinds[kind].exports[i] != nullptr; ++i)
    if (std::strcmp(kinds[kind].exports[i], word) == 0) return i;
  return -1;
}

// Null means either an unlisted word or an export the library lacks; an empty slot gives null as
// well, so callers need no separate test for a loaded library.
void* entry(int32_t kind, int32_t slot, const char* word) {
  const int32_t i = export_index(kind, word);
  return i < 0 ? nullptr : plugin_table[kind].slot[slot].entry[i];
}

// The index is used unchecked, so the word must be in the list of this kind.
bool has(int32_t kind, const PluginSlot& s, const char* word) { return s.entry[export_index(kind, word)] != nullptr; }

// The exports a library needs to keep its slot.
bool required_present(int32_t kind, const PluginSlot& s) {
  // Stricter than the deciding exports in resolve, which only tell whether the library is a
  // plug-in of this kind. A reader with SUFFIX and KIND but neither PATH nor PATHIJK is recognised
  // there and turned away here.
  switch (kind) {
    case PLUGIN_READER: return has(kind, s, "KIND") && (has(kind, s, "PATH") || has(kind, s, "PATHIJK"));
    case PLUGIN_SIMULATION: return has(kind, s, "GETWORK") && has(kind, s, "CUTWORK");
    case PLUGIN_LOADER: return has(kind, s, "KIND") && has(kind, s, "GETWORKSIZE") && has(kind, s, "LOADWORK");
    case PLUGIN_MODIFIER: return has(kind, s, "MODWORK");
    case PLUGIN_SAVER: return has(kind, s, "KIND") && has(kind, s, "SAVEWORK");
    case PLUGIN_NC_COMMENT: return has(kind, s, "TOOL") || has(kind, s, "TOOLF");
    case PLUGIN_EDITOR: return has(kind, s, "FINDWINDOW");
    case PLUGIN_SYNC: return has(kind, s, "GET") || has(kind, s, "PUT");
    default: return false;
  }
}

// Resolves a library's exports; false when none of the deciding exports exists in either form.
bool resolve(int32_t kind, void* library, PluginSlot& s) {
  s = PluginSlot{};
  const KindInfo& k = kinds[kind];
  bool underscore = false;
  bool found = false;
  // The plain names are tried first, then the same names with a leading underscore, for example
  // "ZOSYNCGET" and then "_ZOSYNCGET". The form that succeeds is used for all exports of the
  // library; the two are not mixed.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    for (int32_t i = 0; i < k.deciding_count; ++i)
      if (plat_library_symbol(library, plugin_export_name(kind, i, pass == 1).c_str()) != nullptr) found = true;
    if (found) underscore = pass == 1;
  }
  if (!found) return false;
  // The handle is stored only after a deciding export was found, so on failure the slot stays
  // empty and the caller still has to close the library.
  s.library = library;
  for (int32_t i = 0; k.exports[i] != nullptr; ++i)
    s.entry[i] = plat_library_symbol(library, plugin_export_name(kind, i, underscore).c_str());
  return true;
}

// A text a plug-in wrote into an out buffer: the buffer is larger than the plug-in's size and is
// terminated here; a text that does not fit the plug-in's size counts as missing.
constexpr size_t OUT_BUFFER = 1024;
// The buffer must be OUT_BUFFER bytes long. The allowed size includes the terminator: with a size
// of 100, a text of 99 characters is taken and one of 100 gives an empty string.
std::string take_text(char* buffer, size_t allowed) {
  buffer[OUT_BUFFER - 1] = 0;
  const size_t n = std::strlen(buffer);
  return n < allowed ? std::string(buffer, n) : std::string();
}

std::string call_suffix(void* fn) {
  if (fn == nullptr) return std::string();
  char buffer[OUT_BUFFER] = {};
  reinterpret_cast<zo_suffix_fn>(fn)(buffer);
  return take_text(buffer, ZO_SUFFIX_SIZE);
}

std::string call_name(void* fn, int32_t language) {
  if (fn == nullptr) return std::string();
  char buffer[OUT_BUFFER] = {};
  // The plug-in receives the address of a copy, so writing to it does not change the caller's
  // language.
  int32_t lang = language;
  reinterpret_cast<zo_name_fn>(fn)(&lang, buffer);
  return take_text(buffer, ZO_NAME_SIZE);
}

// Clears the table only. Copies of the entry points made earlier still point into the closed
// library until publish runs, which the callers do before they return.
void unload_slot(PluginSlot& s) {
  plat_library_close(s.library);
  s = PluginSlot{};  // the entry points go with the handle
}

// Editor text exports seen by the settings reader as replacing a string.
void editor_text(int32_t index, std::string& text) {
  void* fn = plugin_table[PLUGIN_EDITOR].slot[0].entry[index];
  if (fn == nullptr) return;
  std::vector<char> buffer(4096, 0);
  // A longer text is cut to 4095 characters for the plug-in. If the plug-in leaves such a cut text
  // alone, its length fails the test below, so a text of 5000 characters keeps its full content.
  std::snprintf(buffer.data(), buffer.size(), "%s", text.c_str());
  int32_t capacity = static_cast<int32_t>(buffer.size());
  reinterpret_cast<zo_editor_text_fn>(fn)(buffer.data(), &capacity);
  buffer.back() = 0;
  // A result that fills the buffer to the last place is treated as cut off, and the old text
  // stays.
  if (std::strlen(buffer.data()) < buffer.size() - 1) text = buffer.data();
}
// These two wrappers give the settings reader a function taking a string, while the plug-in itself
// works on a character buffer with a capacity.
void editor_exec_program(std::string& text) { editor_text(EDITOR_EXECPROGRAM, text); }
void editor_exec_option(std::string& text) { editor_text(EDITOR_EXECOPTION, text); }

// Copies the table's entry points to the places the rest of the system calls them from.
void publish() {
  PluginKindTable& r = plugin_table[PLUGIN_READER];
  plugin_exports.reader_count = r.count;
  // Walks all slots, not just the first count ones, so that emptied slots overwrite their old
  // pointers with null.
  for (int32_t i = 0; i < PLUGIN_SLOTS; ++i) {
    ReaderPluginExports& x = plugin_exports.reader[i];
    x.path = reinterpret_cast<ReaderPathExport>(entry(PLUGIN_READER, i, "PATH"));
    x.path_ijk = reinterpret_cast<ReaderPathIjkExport>(entry(PLUGIN_READER, i, "PATHIJK"));
    x.total_block = reinterpret_cast<ReaderTotalBlockExport>(entry(PLUGIN_READER, i, "TOTALBLOCK"));
    x.open = reinterpret_cast<zo_open_fn>(entry(PLUGIN_READER, i, "OPEN"));
    x.close = reinterpret_cast<zo_close_fn>(entry(PLUGIN_READER, i, "CLOSE"));
    x.tool = reinterpret_cast<zo_reader_tool_fn>(entry(PLUGIN_READER, i, "TOOL"));
    x.length = reinterpret_cast<zo_reader_length_fn>(entry(PLUGIN_READER, i, "TOOLLEN"));
    x.holder = reinterpret_cast<zo_reader_holder_fn>(entry(PLUGIN_READER, i, "ARBOR"));
    x.start_point = reinterpret_cast<zo_start_point_fn>(entry(PLUGIN_READER, i, "STARTPOINT"));
    plugin_reader_libraries[i] = r.slot[i].library;
  }
  NcCommentExports& c = plugin_exports.nc_comment;
  c.tool = reinterpret_cast<NcCommentToolExport>(entry(PLUGIN_NC_COMMENT, 0, "TOOL"));
  c.tool_file = reinterpret_cast<NcCommentToolExport>(entry(PLUGIN_NC_COMMENT, 0, "TOOLF"));
  c.length = reinterpret_cast<NcCommentLengthExport>(entry(PLUGIN_NC_COMMENT, 0, "TOOLLEN"));
  c.length_file = reinterpret_cast<NcCommentLengthExport>(entry(PLUGIN_NC_COMMENT, 0, "TOOLLENF"));
  c.holder = reinterpret_cast<NcCommentHolderExport>(entry(PLUGIN_NC_COMMENT, 0, "ARBOR"));
  c.holder_file = reinterpret_cast<NcCommentHolderExport>(entry(PLUGIN_NC_COMMENT, 0, "ARBORF"));
  nc_tool_plugin_loaded = plugin_table[PLUGIN_NC_COMMENT].slot[0].library != nullptr ? 1 : 0;
  sync_get_export = reinterpret_cast<SyncExchangeExport>(entry(PLUGIN_SYNC, 0, "GET"));
  sync_put_export = reinterpret_cast<SyncExchangeExport>(entry(PLUGIN_SYNC, 0, "PUT"));
  sync_get_name_export = reinterpret_cast<SyncGetNameExport>(entry(PLUGIN_SYNC, 0, "GETNAME"));
  // Without a library the exchange is switched off here; switching it on is left to the answer of
  // INIT in plugin_init_all.
  if (plugin_table[PLUGIN_SYNC].slot[0].library == nullptr) sync_exchange_available = 0;
  // The wrapper is published only when the export exists, so a null pointer tells the caller that
  // there is nothing to call.
  plugin_editor_exec_program = entry(PLUGIN_EDITOR, 0, "EXECPROGRAM") != nullptr ? editor_exec_program : nullptr;
  plugin_editor_exec_option = entry(PLUGIN_EDITOR, 0, "EXECOPTION") != nullptr ? editor_exec_option : nullptr;
}

// Menu texts of a slot whose library goes away.
void forget_menu_text(int32_t kind, int32_t slot) {
  if (kind == PLUGIN_SIMULATION) plugin_sim_menu_captions[slot].clear();
  if (kind == PLUGIN_MODIFIER) plugin_mod_menu_captions[slot].clear();
  if (kind == PLUGIN_READER) plugin_reader_names[slot].clear();
}

void load_kind(int32_t kind) {
  PluginKindTable& t = plugin_table[kind];
  // Forgets the handles of the old slots without closing them, which is why plugin_load_all
  // unloads everything first.
  t = PluginKindTable{};
  // Relies on the kinds up to PLUGIN_SAVER being numbered first; these may fill several slots, the
  // later ones a single slot.
  const int32_t limit = kind <= PLUGIN_SAVER ? PLUGIN_SLOTS : 1;
  for (const char* base : kinds[kind].bases) {
    if (base == nullptr || t.count >= limit) break;
    void* library = plat_library_open(base);
    if (library == nullptr) continue;
    PluginSlot s;
    if (!resolve(kind, library, s) || !required_present(kind, s)) {
      plat_library_close(library);  // passed over
      continue;
    }
    // Slots are filled without gaps at load time: if "zoread" is missing and "zoread1" is usable,
    // the latter takes slot 0. The slot number therefore says nothing about the library's name.
    t.slot[t.count++] = s;
  }
}

bool ends_with_nocase(const std::string& name, const std::string& suffix) {
  // An empty suffix matches nothing; otherwise an empty list or a trailing semicolon would make a
  // reader claim every file.
  if (suffix.empty() || suffix.size() > name.size()) return false;
  const size_t off = name.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[off + i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

}  // namespace

// Neither kind nor index is checked; the index must lie before the terminating null of the kind's
// list.
std::string plugin_export_name(int32_t kind, int32_t index, bool underscore) {
  return std::string(underscore ? "_" : "") + kinds[kind].stem + kinds[kind].exports[index];
}

int32_t plugin_load_all() {
  // A second load (a new session in the same process) first lets go of the earlier libraries.
  plugin_unload_all();
  int32_t loaded = 0;
  for (int32_t kind = 0; kind < PLUGIN_KIND_COUNT; ++kind) {
    load_kind(kind);
    loaded += plugin_table[kind].count;
  }
  // Suffixes and path colours are asked for right after loading, before any INIT has been called.
  const PluginKindTable& r = plugin_table[PLUGIN_READER];
  for (int32_t i = 0; i < r.count; ++i) {
    plugin_reader_suffixes[i] = call_suffix(entry(PLUGIN_READER, i, "SUFFIX"));
    plugin_reader_colour_count[i] = 0;
    if (void* fn = entry(PLUGIN_READER, i, "PATHCOLOR")) {
      int32_t count = 0;
      // Larger than the ten colours kept, and zeroed, so entries the plug-in does not write are
      // copied as 0. The count is limited separately, since it too comes from the plug-in.
      uint32_t colours[64] = {};
      reinterpret_cast<zo_path_colour_fn>(fn)(&count, colours);
      count = std::clamp<int32_t>(count, 0, ZO_PATH_COLOURS);
      plugin_reader_colour_count[i] = count;
      std::memcpy(plugin_reader_colours[i], colours, sizeof plugin_reader_colours[i]);
    }
  }
  for (int32_t i = 0; i < plugin_table[PLUGIN_LOADER].count; ++i)
    plugin_loader_suffixes[i] = call_suffix(entry(PLUGIN_LOADER, i, "SUFFIX"));
  for (int32_t i = 0; i < plugin_table[PLUGIN_SAVER].count; ++i)
    plugin_saver_suffixes[i] = call_suffix(entry(PLUGIN_SAVER, i, "SUFFIX"));
  publish();
  // Counts the libraries that kept a slot; some of them may still refuse later in plugin_init_all.
  return loaded;
}

void plugin_init_all(int32_t language) {
  for (int32_t kind = 0; kind < PLUGIN_KIND_COUNT; ++kind) {
    // The editor kind has no INIT export and no text to fetch.
    if (kind == PLUGIN_EDITOR) continue;
    PluginKindTable& t = plugin_table[kind];
    for (int32_t i = 0; i < t.count; ++i) {
      PluginSlot& s = t.slot[i];
      if (s.library == nullptr) continue;
      // Starts as accepted, so a library without INIT, or one that leaves the value alone, keeps
      // its slot.
      int32_t accepted = 1;
      if (void* fn = entry(kind, i, "INIT")) reinterpret_cast<zo_init_fn>(fn)(&accepted);
      if (kind == PLUGIN_SYNC) sync_exchange_available = accepted != 0 ? 1 : 0;
      if (accepted == 0) {
        // Refused: the slot stays empty (slots are not compacted) and holds no entry point.
        unload_slot(s);
        forget_menu_text(kind, i);
        // The count is not lowered after a refusal. Slots behind the gap keep their numbers, and
        // loops over the count have to expect an empty slot.
        continue;
      }
      // Names and menu texts are requested only after the library has accepted, and in the
      // language passed in.
      switch (kind) {
        case PLUGIN_READER: plugin_reader_names[i] = call_name(entry(kind, i, "KIND"), language); break;
        case PLUGIN_LOADER: plugin_loader_names[i] = call_name(entry(kind, i, "KIND"), language); break;
        case PLUGIN_SAVER: plugin_saver_names[i] = call_name(entry(kind, i, "KIND"), language); break;
        case PLUGIN_SIMULATION: plugin_sim_menu_captions[i] = call_name(entry(kind, i, "MENUITEM"), language); break;
        case PLUGIN_MODIFIER: plugin_mod_menu_captions[i] = call_name(entry(kind, i, "MENUITEM"), language); break;
        case PLUGIN_NC_COMMENT:
          nc_tool_plugin_enabled = 1;
          nccom_plugin_enabled = 1;
          break;
        default: break;
      }
    }
  }
  // The menu counts can rise here but not fall. They cover refused slots as well, whose captions
  // are empty.
  plugin_sim_menu_count = std::max(plugin_sim_menu_count, plugin_table[PLUGIN_SIMULATION].count);
  plugin_mod_menu_count = std::max(plugin_mod_menu_count, plugin_table[PLUGIN_MODIFIER].count);
  // Publishes again because a refusal has closed a library whose entry points were handed out at
  // load time.
  publish();
}

void plugin_free_all() {
  // The editor is left out since it has no FREE export. The libraries stay open afterwards, and
  // this has to run before plugin_unload_all, which discards the entry points needed here.
  for (int32_t kind : {PLUGIN_READER, PLUGIN_SIMULATION, PLUGIN_LOADER, PLUGIN_MODIFIER, PLUGIN_SAVER,
                       PLUGIN_NC_COMMENT, PLUGIN_SYNC}) {
    const PluginKindTable& t = plugin_table[kind];
    for (int32_t i = 0; i < t.count; ++i)
      if (void* fn = entry(kind, i, "FREE")) reinterpret_cast<zo_free_fn>(fn)();
  }
}

void plugin_unload_all() {
  for (int32_t kind : {PLUGIN_READER, PLUGIN_SIMULATION, PLUGIN_LOADER, PLUGIN_MODIFIER, PLUGIN_SAVER,
                       PLUGIN_NC_COMMENT, PLUGIN_EDITOR, PLUGIN_SYNC}) {
    PluginKindTable& t = plugin_table[kind];
    // Checks every slot instead of the first count ones, so libraries behind a gap are closed too.
    for (int32_t i = 0; i < PLUGIN_SLOTS; ++i) {
      if (t.slot[i].library == nullptr) continue;
      unload_slot(t.slot[i]);
      forget_menu_text(kind, i);
    }
    t.count = 0;
  }
  reader_plugin_index = -1;
  // Replaces the published pointers with null, so nothing calls into a closed library.
  publish();
}

void plugin_drop_editor() {
  PluginKindTable& t = plugin_table[PLUGIN_EDITOR];
  if (t.slot[0].library != nullptr) unload_slot(t.slot[0]);
  t.count = 0;
  publish();
  // The editor option goes back to the stored setting, or to "%1" when there is no settings file
  // or no such entry, so a text supplied through the plug-in does not outlive it.
  if (!ini_path.empty()) editor_option = plat_profile_read_string(ini_path, "ExecEditor", "EXEC_OPTION", "%1");
  else editor_option = "%1";
}

// An index past the editor's last export but within the table gives null like a missing export.
void* plugin_editor_entry(int32_t index) {
  if (index < 0 || index >= PLUGIN_EXPORT_MAX) return nullptr;
  return plugin_table[PLUGIN_EDITOR].slot[0].entry[index];
}

// The lowest slot with a matching suffix wins. For the list ".nc;.tap" and the name "PART.TAP",
// the first piece fails and the second matches regardless of case. Pieces are compared as they
// stand, so blanks around a semicolon count. The result is only returned; reader_plugin_index is
// not changed here.
int32_t plugin_reader_for_file(const std::string& name) {
  for (int32_t i = 0; i < PLUGIN_SLOTS; ++i) {
    if (plugin_table[PLUGIN_READER].slot[i].library == nullptr) continue;
    const std::string& list = plugin_reader_suffixes[i];
    size_t start = 0;
    // With an end at the list's size, start becomes size + 1 and the loop stops; an empty list is
    // therefore looked at once and matches nothing.
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      if (ends_with_nocase(name, list.substr(start, end - start))) return i;
      start = end + 1;
    }
  }
  return -1;
}

namespace {

// The reader's tool into magazine 0 and the current tool.
void take_reader_tool(const ReaderPluginExports& x) {
  if (!tool_entries || !tool_length_entries || !holder_profiles || !tool_shift || !tool_pen) return;
  ToolEntry& e0 = tool_entries[0];
  e0.type = 0;
  // The entry owns its name from new[]. It is freed and cleared before the plug-in is called, so
  // no old pointer is copied into w below.
  delete[] e0.name;
  e0.name = nullptr;
  // Stays -1 when the plug-in supplies no tool, which leads to a negative type and the early
  // return below.
  int32_t kind = -1;
  float diameter = 0, a[6] = {}, size4 = 0, size5 = 0, size6 = 0, b[2] = {}, c[2] = {}, size13 = 0;
  // The marker stands for "no length given"; if it comes back unchanged, the current tool length
  // is kept.
  float length = no_tool_shift_marker;
  int32_t pen = -1;
  char name[OUT_BUFFER] = {};
  x.tool(&kind, &diameter, a, &size4, &size5, &size6, b, c, &size13, name, &length, &pen);
  const std::string tool_name = take_text(name, ZO_TOOL_NAME_SIZE);
  ToolEntry w = e0;
  w.name = nullptr;
  w.diameter = diameter;
  w.corner_radius = a[0];
  w.corner_offset = size4;
  w.corner_height = size5;
  w.bottom_angle = a[4];
  w.side_angle = b[0];
  w.vertical_value = c[0];
  w.length = size13;
  (void)size6;  // overwritten from A
  w.bottom_angle_extra = 0.0f;
  w.max_diameter = 0.0f;
  // The kind code carries both type and variant. 1000 and 1100 are drills, the latter with a
  // maximum diameter; below 100 the code is the type itself; other codes are the type plus 100
  // with a maximum diameter. So 3 and 103 both give type 3, but only 103 takes b[1].
  if (kind == 1100) {
    w.type = DRILL;
    w.bottom_angle_extra = a[5];
    w.max_diameter = b[1];
  } else if (kind == 1000) {
    w.type = DRILL;
    w.bottom_angle_extra = a[5];
  } else if (kind < 100) {
    w.type = kind;
  } else {
    w.type = kind - 100;
    w.max_diameter = b[1];
  }
  // Tested after the code was translated, so the T_THROW type is caught with or without the 100
  // added. It reads c[0] and c[1] as throw height and shank diameter.
  if (w.type == T_THROW) {
    w.upper_corner_radius = a[1];
    w.t_throw_height = c[0];
    w.shank_diameter = c[1];
  } else {
    w.upper_corner_radius = w.t_throw_height = w.shank_diameter = 0.0f;
  }
  if (!tool_name.empty()) {
    w.name = new char[tool_name.size() + 1];
    std::memcpy(w.name, tool_name.c_str(), tool_name.size() + 1);
  }
  // A negative type is stored, but lengths, pen, holder and current tool stay untouched and
  // tool_from_comment is not raised.
  if (w.type < 0) {
    e0 = w;
    return;
  }
  plugin_complete_tool_dimensions(w);
  w.defined = 1;
  e0 = w;
  if (length != no_tool_shift_marker) current_tool_length = length;
  tool_shift[0] = current_tool_length;
  if (pen >= 0) tool_pen[0] = std::clamp<int32_t>(pen, 0, 15);  // pen codes 0..15 only
  tool_from_comment = 1;
  current_tool_number = standby_tool_number = 0;
  holder_profiles[0] = HolderProfile{};
  tool_length_entries[0] = ToolLengthEntry{};
  tool_length_entries[0].semicolon_value = -1.0f;
  if (x.length) {
    ToolLengthEntry& l = tool_length_entries[0];
    float values[3] = {};
    float extra[3] = {};
    x.length(&l.kind, &values[0], &values[1], &values[2], extra);
    for (int i = 0; i < 3; ++i) l.values[i] = values[i];
    // The first extra value is kept for every length kind, the other two just for TOOL_LENGTH_3.
    l.values[5] = extra[0];
    if (l.kind == TOOL_LENGTH_3) {
      l.values[3] = extra[1];
      l.values[4] = extra[2];
    }
    tool_current_lengths = l;
    if (x.holder) {
      HolderProfile& h = holder_profiles[0];
      x.holder(&h.defined, &h.kind, &h.point_count, h.diameters, h.lengths, h.steps);
      // Limited after the call because the plug-in writes the count itself, and later use of the
      // point arrays depends on it.
      h.point_count = std::clamp<int32_t>(h.point_count, 0, HOLDER_POINT_MAX);
      current_holder = h;
    }
  }
}

}  // namespace

int32_t plugin_open_nc_program() {
  // Returns 0 when no reader is selected or it has no OPEN export; in both cases nothing has been
  // changed.
  if (reader_plugin_index < 0 || reader_plugin_index >= PLUGIN_SLOTS) return 0;
  const ReaderPluginExports& x = plugin_exports.reader[reader_plugin_index];
  if (x.open == nullptr) return 0;
  x.open(nc_file_path);
  if (x.tool) take_reader_tool(x);
  if (tool_from_comment == 1) {
    // The length is put back after the selection, so the reader's value holds whatever the
    // selection does to it.
    const float length = current_tool_length;
    tool_select_current(current_tool_number, work_pitch);
    current_tool_length = length;
    view_raise_dirty(tool_lists_dirty);
  }
  if (x.start_point) {
    // Zeroed first, so axes the plug-in does not set start at 0.
    double p[5] = {};
    x.start_point(p);
    AxisPosition a{};
    for (int i = 0; i < 5; ++i) a[i] = p[i];
    // All positions receive the same point, so the first move starts there and not at the end of
    // an earlier program.
    program_position = move_start = move_end = block_program_position = axis_position = previous_axis_position = a;
    if (update_current_position_hook) update_current_position_hook();
  }
  return 1;
}

void plugin_close_nc_program() {
  if (reader_plugin_index < 0 || reader_plugin_index >= PLUGIN_SLOTS) return;
  // The selection stays as it is, and a reader without a CLOSE export is passed over.
  if (zo_close_fn fn = plugin_exports.reader[reader_plugin_index].close) fn();
}

// Only forgets the table and its texts and closes nothing, so libraries that are still open have
// to go through plugin_unload_all first.
void plugin_reset_table() {
  for (PluginKindTable& t : plugin_table) t = PluginKindTable{};
  for (int32_t i = 0; i < PLUGIN_SLOTS; ++i) {
    plugin_reader_colour_count[i] = 0;
    plugin_loader_suffixes[i].clear();
    plugin_loader_names[i].clear();
    plugin_saver_suffixes[i].clear();
    plugin_saver_names[i].clear();
    plugin_mod_menu_captions[i].clear();
  }
  plugin_mod_menu_count = 0;
}
