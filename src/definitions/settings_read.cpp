// The settings reader: locations, every key of every section, and the start-up colour file.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "definitions/settings_internal.h"
#include "platform/platform.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "definitions/refused_numbers.h"
#include "platform/panel_layout.h"
#include "platform/profile.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/editor_line.h"
#include "run/movie_state.h"
#include "run/plugin_exports.h"

namespace {
// Holds the parsed settings only during a read: cfg_read_settings empties it, loads it, and
// empties it again at the end. A lookup made outside a read therefore finds no keys and gets its
// default text.
PlatProfile settings_profile;
}  // namespace

PlatProfile& cfg_settings_profile() { return settings_profile; }

std::string cfg_settings_value(const char* section, const char* key, const char* default_text) {
  return plat_profile_get_string(settings_profile, section, key, default_text);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------------------------

void warn(const std::string& en, const std::string& ja);

// The key whose value was read last: a number of it that the conversion refused is reported with
// it when the next value is read, or at the end of the read.
std::string last_key;

// Names last_key in the message, because a refused number carries no key of its own. That works
// only while each value is converted before the next one is read. With no refusal, or before the
// first key, nothing is shown.
void report_refused_numbers() {
  if (cfg_take_refused_numbers() == 0 || last_key.empty()) return;
  warn("The value of " + last_key + " holds a number of more than nine whole digits or 80 characters; it reads as 0.",
       last_key + " の値に 9 桁を超える整数部または 80 文字以上の数値があります。0 として読みます。");
}

// The pending report has to run before last_key is replaced, otherwise a refused number would be
// blamed on the key about to be read. Section code should fetch values through here rather than
// through cfg_settings_value, so that this bookkeeping stays right.
std::string value_of(const char* section, const char* key, const char* default_text) {
  report_refused_numbers();
  last_key = key;
  return cfg_settings_value(section, key, default_text);
}

// This is a prefix test, so longer texts match too: "NONE" counts as "NO" and "PENKI" as "PEN".
// Where one keyword begins another, the longer one has to be tested first or excluded.
bool is(const std::string& value, const char* keyword) { return cfg_value_is(value.c_str(), keyword) != 0; }

double number_of(const std::string& value) { return cfg_text_to_double(value.c_str()); }
int32_t integer_of(const std::string& value) { return cfg_text_to_int(value.c_str()); }

// Texts with a fixed size in the stored files are cut to it.
std::string cut(const std::string& text, size_t max_chars) {
  return text.size() > max_chars ? text.substr(0, max_chars) : text;
}

void warn(const std::string& en, const std::string& ja) {
  plat_show_message(PLAT_MESSAGE_WARNING, "Settings", "設定", en.c_str(), ja.c_str());
}

bool has_separator(const std::string& name) { return name.find_first_of("\\/") != std::string::npos; }

// Opens the file and closes it again, so a file that exists but cannot be opened counts as absent
// and the lookup moves on to its next place.
bool opens_for_reading(const std::string& path) {
  if (path.empty() || !plat_file_exists(path)) return false;  // a folder is no file
  FILE* f = app_open_file(path, "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// A path of the file system (made absolute; '\' taken as '/').
std::string full_path_of(const std::string& name) {
  // After normalizing, a leading '/' marks the name as absolute; any other name is put behind the
  // working folder of the moment, not behind the stored current_folder.
  std::string n = plat_normalize_path(name);
  if (!n.empty() && n[0] == '/') return n;
  return plat_current_folder() + n;
}

// A folder or file name value: refused (previous value kept) when longer than a path may be.
void read_path_value(const char* section, const char* key, const std::string& default_text, std::string& out) {
  // On a value that is too long, out is left untouched, so callers that want a usable result put
  // the fallback into out before the call. The default text alone does not cover this case, since
  // it only replaces a missing key.
  std::string value = value_of(section, key, default_text.c_str());
  if (static_cast<int32_t>(value.size()) > CFG_PATH_MAX) {
    warn(std::string("The value of ") + key + " is too long and was ignored.",
         std::string(key) + " の値が長すぎるため無視しました。");
    return;
  }
  out = value;
}

// Text following a keyword as an integer, e.g. the n of PEN<n>.
int32_t integer_after(const std::string& value, size_t keyword_length) {
  // A value with nothing after the keyword gives 0, which callers treat as "not given". For
  // example "AUTO5000" with length 4 converts "5000", while plain "AUTO" gives 0.
  if (value.size() <= keyword_length) return 0;
  return cfg_text_to_int(value.c_str() + keyword_length);
}

double number_after(const std::string& value, size_t keyword_length) {
  if (value.size() <= keyword_length) return 0.0;
  return cfg_text_to_double(value.c_str() + keyword_length);
}

// ---------------------------------------------------------------------------------------------
// Stock values
// ---------------------------------------------------------------------------------------------

bool is_number_start(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Reads the number of one list field that starts at pos and ends before the next "," or ")" (or the
// end of the text). The number must lie inside the field and have digits; false otherwise.
bool field_number(const char* text, int32_t pos, double& out) {
  // Skips blanks, words and other signs up to the first number character, but stops at "," or ")"
  // so that an empty field cannot borrow the number of the next one. In "(,5" the first field
  // fails instead of reading 5.
  int32_t i = pos;
  while (text[i] != '\0' && text[i] != ',' && text[i] != ')' && !is_number_start(text[i])) ++i;
  if (!is_number_start(text[i])) return false;
  int32_t j = i;
  // A sign or point alone is not a number: "-.5" passes because a digit follows, while "-," is
  // rejected. Without this test the conversion would quietly give 0 for it.
  if (text[j] == '-') ++j;
  while (text[j] == '.') ++j;
  if (!std::isdigit(static_cast<unsigned char>(text[j]))) return false;
  // Drops refusals counted earlier, so that the check after the conversion concerns this number
  // only. Because the refusal is taken here, an oversized stock number is shown once, as a
  // malformed value, and not again by report_refused_numbers.
  cfg_take_refused_numbers();
  out = cfg_text_to_double(text + i);
  return cfg_take_refused_numbers() == 0 && std::isfinite(out);
}

// pos must not lie beyond the terminating NUL, since the search runs forward from it without
// knowing the length. Returns the index of the character, or -1 when the text ends first.
int32_t find_from(const char* text, int32_t pos, char c) {
  for (int32_t i = pos; text[i] != '\0'; ++i)
    if (text[i] == c) return i;
  return -1;
}

// Reads count numbers: the first after the character at `pos` (a "(" or a side word), the others
// after each of the next commas. pos moves to the start of the last field.
bool list_numbers(const char* text, int32_t& pos, double* out, int count, bool first_after_comma) {
  // Works on a copy, so pos keeps its old value when a number is missing. The numbers already
  // written to out stay there, which is why the callers pass local arrays and not the settings
  // variables.
  int32_t p = pos;
  for (int k = 0; k < count; ++k) {
    if (k > 0 || first_after_comma) {
      p = find_from(text, p, ',');
      if (p < 0) return false;
    }
    if (!field_number(text, p + 1, out[k])) return false;
    // Moves from the separator to the start of the field just read, so that the next search finds
    // the following comma and not the same one again. After the last number this is the position
    // handed back in pos.
    ++p;
  }
  pos = p;
  return true;
}

void report_malformed(const char* key, const char* value) {
  warn(std::string("The value of ") + key + " is malformed (" + value + "); the previous stock is kept.",
       std::string(key) + " の値が正しくありません (" + value + ")。以前の素材を使います。");
}

}  // namespace

int32_t cfg_parse_block_size(const char* value) {
  if (value == nullptr) return -1;
  // All six numbers are collected first and stored only when the whole list is good, so a bad
  // value cannot leave a half-changed box. "(0,0,0,100,100,30)" gives the minimum corner 0,0,0 and
  // the maximum corner 100,100,30.
  int32_t pos = find_from(value, 0, '(');
  double v[6];
  if (pos < 0 || !list_numbers(value, pos, v, 6, false)) {
    report_malformed("INITIAL SIZE", value);
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    stock_min_corner[i] = v[i];
    stock_max_corner[i] = v[i + 3];
  }
  return 1;
}

int32_t cfg_parse_block_placement(const char* value) {
  if (value == nullptr) return -1;
  // First letters of the side words per axis: left, right or centre for X, front, back or centre
  // for Y, bottom, top or centre for Z. B means back on Y but bottom on Z, so the axes must be
  // searched in this order.
  static const char* const letters[3] = {"LRC", "FBC", "BTC"};
  static const char* const low_words[3] = {"LEFT", "FRONT", "BOTTOM"};
  static const char* const high_words[3] = {"RIGHT", "BACK", "TOP"};
  BlockStockPlacement placement[3];
  double margins[3][2];
  int32_t pos = 0;
  // Each axis takes a side word and three numbers. In "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)"
  // the first turn finds L, reads 100, 0, 0 and leaves pos on the last 0; the second turn then
  // starts there and finds F. Results stay in the local arrays until all three axes are good.
  for (int axis = 0; axis < 3; ++axis) {
    int32_t side_pos = -1;
    for (int32_t i = pos; value[i] != '\0'; ++i)
      if (std::strchr(letters[axis], value[i]) != nullptr) {
        side_pos = i;
        break;
      }
    double v[3];
    int32_t p = side_pos;
    if (side_pos < 0 || !list_numbers(value, p, v, 3, true)) {
      report_malformed("INITIAL SIZE2", value);
      return -1;
    }
    const char* word = value + side_pos;
    // Only the low and high words are compared; a word that is neither, such as CENTER, gives side
    // 0.
    placement[axis].side = cfg_value_is(word, low_words[axis]) ? -1 : cfg_value_is(word, high_words[axis]) ? 1 : 0;
    placement[axis].size = v[0];
    margins[axis][0] = v[1];
    margins[axis][1] = v[2];
    pos = p;  // the next side word is searched from the third number of this axis
  }
  // Reached only after all three axes were read, so size, side and margins change together or not
  // at all.
  for (int axis = 0; axis < 3; ++axis) {
    block_stock_placement[axis] = placement[axis];
    block_stock_margins[axis][0] = margins[axis][0];
    block_stock_margins[axis][1] = margins[axis][1];
  }
  return 1;
}

int32_t cfg_parse_cylinder_stock(const char* value) {
  if (value == nullptr) return -1;
  int32_t axis = -1;
  // The first upper-case X, Y or Z names the axis, and its distance from 'X' is the index 0, 1 or
  // 2. "X(-80,0,0,80,100,40)" gives axis 0, base point -80,0,0, length 80, outer diameter 100 and
  // inner diameter 40.
  for (int32_t i = 0; value[i] != '\0'; ++i) {
    if (value[i] == 'X' || value[i] == 'Y' || value[i] == 'Z') {
      axis = value[i] - 'X';
      break;
    }
  }
  int32_t pos = find_from(value, 0, '(');
  double v[6];
  if (axis < 0 || pos < 0 || !list_numbers(value, pos, v, 6, false)) {
    report_malformed("CYLINDER", value);
    return -1;
  }
  cylinder_stock_axis = axis;
  for (int i = 0; i < 6; ++i) cylinder_stock[i] = v[i];
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------

std::string cfg_join_path(const std::string& folder, const std::string& name, std::string& out) {
  // The result is built in a local string and assigned to out at the end, so out may be the same
  // string as folder or name. cfg_resolve_data_path and finish_read rely on this.
  std::string joined;
  if (folder.empty()) {
    joined = name;
  } else {
    char last = folder.back();
    joined = (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
  }
  // The length is counted in bytes of the finished path, separator included. A refused path
  // becomes empty, so callers must be ready for an empty result; opens_for_reading, for instance,
  // answers false for it.
  if (static_cast<int32_t>(joined.size()) > CFG_PATH_MAX) {
    warn("The path is too long and was refused: " + joined.substr(0, 80) + "...",
         "パスが長すぎるため使用できません: " + joined.substr(0, 80) + "...");
    joined.clear();
  }
  out = joined;
  return out;
}

std::string cfg_resolve_data_path(const std::string& folder, const std::string& name, std::string& out) {
  // An empty name stays empty instead of turning into a bare folder path.
  if (name.empty()) {
    out.clear();
    return out;
  }
  if (static_cast<int32_t>(name.size()) > CFG_PATH_MAX) {
    warn("The file name is too long and was refused: " + name.substr(0, 80) + "...",
         "ファイル名が長すぎるため使用できません: " + name.substr(0, 80) + "...");
    out.clear();
    return out;
  }
  // A name with a folder part is not searched for in the other folders, and it is returned whether
  // or not the file exists.
  if (has_separator(name)) {
    out = full_path_of(name);
    // Making the name absolute can push it over the limit even though the name itself passed.
    // Joining it with an empty folder reuses the length check there, which shows the message and
    // empties out.
    if (static_cast<int32_t>(out.size()) > CFG_PATH_MAX) return cfg_join_path("", out, out);
    return out;
  }
  std::string candidate;
  // When the joined path is too long, candidate comes back empty, fails the open test below, and
  // the search goes on in the working folder.
  cfg_join_path(folder, name, candidate);
  if (opens_for_reading(candidate)) {
    out = candidate;
    return out;
  }
  candidate = full_path_of(name);
  if (opens_for_reading(candidate)) {
    out = candidate;
    return out;
  }
  if (program_folder.empty()) {
    out = name;
    return out;
  }
  // The last place is returned without an open test, so a file found nowhere still yields a path
  // in the program folder. The caller notices the missing file only when it opens it.
  cfg_join_path(program_folder, name, out);
  return out;
}

// Must be called again after a change to any check mode. The pause value differs per check: 2 for
// the rapid, spindle and pair checks, 3 for the two length checks, 4 for the holder check. The
// loop covers all 46 pairs, including those that the settings file does not set.
void cfg_update_stop_on_check() {
  int32_t pause = rapid_check_mode == 2 || holder_check_mode == 4 || length_check_mode == 3 ||
                  bottom_check_mode == 3 || spindle_check_mode == 2;
  for (int32_t mode : pair_check_modes)
    if (mode == PAIR_CHECK_PAUSE) pause = 1;
  interference_pause_enabled = pause;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Locations and fixed start values
// ---------------------------------------------------------------------------------------------

// First word of the command line: quoted, or up to the first blank.
std::string first_command_word(const std::string& line) {
  size_t b = 0;
  while (b < line.size() && line[b] == ' ') ++b;
  // A quoted first word may contain blanks; with the closing quote missing, the rest of the line
  // is taken. Without quotes the word ends at the first blank, and an empty or blank line gives an
  // empty word.
  if (b < line.size() && line[b] == '"') {
    size_t e = line.find('"', b + 1);
    return line.substr(b + 1, (e == std::string::npos ? line.size() : e) - b - 1);
  }
  size_t e = line.find(' ', b);
  return line.substr(b, (e == std::string::npos ? line.size() : e) - b);
}

// Has to run before the sections are read: current_folder is the default of many folder keys,
// program_folder is the last place of the data-file search, and ini_path is the file to load.
void set_locations() {
  current_folder = plat_current_folder();
  // The final '/' is guaranteed here because names are appended directly below and the folder
  // serves as a default for other folder settings.
  if (current_folder.empty() || current_folder.back() != '/') current_folder += '/';

  std::string word = first_command_word(command_line_text);
  if (word.empty()) {
    program_folder = plat_program_folder();
    program_file_path.clear();
  } else {
    program_file_path = word;
    std::string normal = plat_normalize_path(word);
    size_t slash = normal.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
    // A program name without a folder, or with a folder part of at most two characters such as
    // "./", says nothing useful about the location, so the working folder stands in.
    program_folder = folder.size() <= 2 ? current_folder : folder;
  }

  std::string name = command_line_flags.settings_file_name.empty() ? std::string("zorvek.ini")
                                                                  : command_line_flags.settings_file_name;
  // Only a name given on the command line gets the extension added: "mill" becomes "mill.INI",
  // while "mill.ini" stays, as the comparison uses the upper-case form.
  if (command_line_flags.settings_file_given) {
    std::string upper = plat_path_extension_upper(name);
    if (upper != "INI") name += ".INI";
  }
  if (has_separator(name)) {
    ini_path = name;
  } else {
    ini_path = current_folder + name;
    // The working folder wins over the program folder. The program folder path is taken without a
    // test, so ini_path can name a file that does not exist; the read then runs on defaults.
    if (!opens_for_reading(ini_path)) ini_path = program_folder + name;
  }
  if (static_cast<int32_t>(ini_path.size()) > CFG_PATH_MAX) {
    warn("The settings file name is too long; the defaults are used.",
         "設定ファイル名が長すぎるため、既定値を使います。");
    // An empty ini_path makes cfg_read_settings skip the load, so that each key falls back to its
    // default text.
    ini_path.clear();
  }
  help_file_path = opens_for_reading("HELP/index.htm") ? std::string("HELP/index.htm")
                                                       : program_folder + "HELP/index.htm";
}

// Rectangles are stored by order of the calls, so inserting, removing or moving one put shifts the
// index of all that follow. Coordinates are left, top, right, bottom.
void set_panel_layout() {
  int32_t n = 0;
  auto put = [&n](int32_t l, int32_t t, int32_t r, int32_t b) {
    // Rectangles beyond the size of the array are dropped silently, which keeps a changed row
    // count from writing past its end.
    if (n < PANEL_LAYOUT_RECT_COUNT) panel_layout_rects[n++] = PanelRect{l, t, r, b};
  };
  put(140, 0, 220, 15);
  put(220, 0, -1, 15);
  put(0, 0, 140, -1);
  put(1, 1, 139, -1);
  put(5, 5, 135, 20);
  put(5, 22, 135, 37);
  for (int32_t i = 0; i < PANEL_AXIS_ROWS; ++i) {
    // Rows are 15 high and start at 37, just below the last header row: row 0 spans 37 to 52, row
    // 2 spans 67 to 82. Each row adds four cells.
    int32_t top = 37 + 15 * i, bottom = 52 + 15 * i;
    put(5, top, 20, bottom);
    put(20, top, 35, bottom);
    put(35, top, 65, bottom);
    put(65, top, 135, bottom);
  }
  // The bottom edge of the axis rows; everything below is placed relative to it, so a change of
  // PANEL_AXIS_ROWS moves the lower blocks along.
  const int32_t y = 37 + 15 * PANEL_AXIS_ROWS;
  put(5, y, 70, y + 15);
  put(70, y, 135, y + 15);
  put(5, y + 15, 70, y + 30);
  put(71, y + 15, 103, y + 30);
  put(103, y + 15, 135, y + 30);
  put(5, y + 35, 48, y + 50);
  put(48, y + 35, 91, y + 50);
  put(91, y + 35, 135, y + 50);
  put(5, y + 50, 55, y + 65);
  put(55, y + 50, 95, y + 65);
  put(95, y + 50, 135, y + 65);
  for (int32_t r = 0; r < 13; ++r) {
    // The block above ends at y + 65, so 68 leaves a gap of 3. The 13 rows end at y + 68 + 195 = y
    // + 263, and the next block starts at y + 266 with the same gap.
    int32_t top = y + 68 + 15 * r;
    // The first row holds two rectangles at the same height that differ only in the left edge; the
    // other rows are split at 65 into two cells.
    if (r == 0) {
      put(5, top, 135, top + 15);
      put(-1, top, 135, top + 15);
    } else {
      put(5, top, 65, top + 15);
      put(65, top, 135, top + 15);
    }
  }
  for (int32_t r = 0; r < 7; ++r) {
    int32_t top = y + 266 + 15 * r;
    put(5, top, 65, top + 15);
    put(65, top, 135, top + 15);
  }
  status_bar_parts[0] = 140;
  status_bar_parts[1] = 190;
}

// Values that a non-matching key value keeps: the state before the read.
void set_start_values() {
  // The reader tests many keys for one keyword only and leaves the variable alone otherwise, so
  // the opposite value has to be in place first. PERSPECTIVE, for example, only ever switches off.
  perspective_view = 1;
  editor_open_on_select = 0;
  editor_close_at_exit = 0;
  stl_matrix_name.clear();
  set_panel_layout();
  optimize_drawing = 0;
  // The key is tested for OFF only and its default text is OFF. A missing key thus ends with sound
  // off, while any other text keeps this 1.
  sound_enabled = 1;
  export_in_work_coordinates = 0;
  input_in_work_coordinates = 0;
  rotation_in_work_coordinates = 0;
}

// Resolves one table file: the command line's name when it gave one, else the key.
void resolve_table(const char* key, const char* default_name, int32_t given, const std::string& given_name,
                   const std::string& folder, std::string& out) {
  std::string name;
  // A name from the command line replaces the key completely; the key is then not even looked up.
  // Both kinds of name go through the same folder search at the end.
  if (given) {
    name = given_name;
  } else {
    // Preset so that a value refused for its length leaves the default table name instead of an
    // empty one.
    name = default_name;
    read_path_value("Table", key, default_name, name);
  }
  cfg_resolve_data_path(folder, name, out);
}

// ---------------------------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------------------------

void read_table_folders() {
  // Preset for the same reason: an overlong value leaves the working folder. These folders must be
  // known before read_table_names resolves the table files with them.
  tool_table_folder = controller_table_folder = machine_table_folder = current_folder;
  read_path_value("Table", "Target_TTLdir", current_folder, tool_table_folder);
  read_path_value("Table", "Target_CTLdir", current_folder, controller_table_folder);
  read_path_value("Table", "Target_MTLdir", current_folder, machine_table_folder);
}

void read_table_names() {
  resolve_table("TOOL_TABLE", "atc.ttl", command_line_flags.tool_table_given, command_line_flags.tool_table_name,
                tool_table_folder, tool_table_path);
  resolve_table("CONTROLLER_TABLE", "hanuc.ctl", command_line_flags.controller_file_given,
                command_line_flags.controller_file_name, controller_table_folder, controller_file_path);
  resolve_table("MACHINE_TABLE", "oguma.mtl", command_line_flags.machine_file_given,
                command_line_flags.machine_file_name, machine_table_folder, machine_file_path);
}

void read_dme_data() {
  work_folder = current_folder;
  read_path_value("DMEdata", "Target_DMEdir", current_folder, work_folder);
  // Copied now because work_folder later follows the loaded work, while dme_folder keeps the
  // folder as it was read.
  dme_folder = work_folder;
  if (is(value_of("DMEdata", "DME SELECT", "OFF"), "ON")) dme_read_dialog = 1;
  if (is(value_of("DMEdata", "DMF SELECT", "ON"), "OFF")) dmf_read_dialog = 0;
  if (is(value_of("DMEdata", "STL SELECT", "ON"), "OFF")) stl_read_dialog = 0;
  // When the command line asks for a work to be loaded, STL AXIS is not read, so stl_axis_setting
  // keeps the value it had before.
  if (!command_line_flags.load_work_requested) {
    std::string v = value_of("DMEdata", "STL AXIS", "NO");
    static const struct { const char* word; int32_t axis; } axes[] = {
        {"+X", 1}, {"-X", -1}, {"+Y", 2}, {"-Y", -2}, {"+Z", 3}, {"-Z", -3}};
    for (const auto& a : axes)
      if (is(v, a.word)) {
        stl_axis_setting = a.axis;
        break;
      }
  }
  if (is(value_of("DMEdata", "STL FILTER", "OFF"), "ON")) stl_filter_on = 1;
  if (is(value_of("DMEdata", "IMPORT COORDINATE", "MACHINE"), "WORK")) import_in_work_coordinates = 1;
  if (is(value_of("DMEdata", "EXPORT COORDINATE", "MACHINE"), "WORK")) export_in_work_coordinates = 1;
  if (is(value_of("DMEdata", "INPUT COORDINATE", "MACHINE"), "WORK")) input_in_work_coordinates = 1;
  if (is(value_of("DMEdata", "ROTATION COORDINATE", "MACHINE"), "WORK")) rotation_in_work_coordinates = 1;

  // The stock form chosen on the command line, 1 box, 2 placed block or 3 cylinder, keeps its
  // values: only the keys of the other two forms are parsed. Without a requested load, kind is 0
  // and all three are parsed.
  const int32_t kind = command_line_flags.load_work_requested ? command_line_flags.stock_kind : 0;
  // The default text applies only to a missing key. A key that is present but malformed does not
  // fall back to it; the parser leaves the earlier stock in place.
  if (kind != 1) cfg_parse_block_size(value_of("DMEdata", "INITIAL SIZE", "(0,0,0,100,100,30)").c_str());
  if (kind != 2)
    cfg_parse_block_placement(
        value_of("DMEdata", "INITIAL SIZE2", "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)").c_str());
  if (kind != 3) cfg_parse_cylinder_stock(value_of("DMEdata", "CYLINDER", "X(-80,0,0,80,100,40)").c_str());

  // A basic model named on the command line is used instead of the keys.
  std::string name = basic_model_path;
  // BASIC MODEL is asked first and BASIC DME only when that gives nothing, so BASIC MODEL wins
  // when both are set.
  if (name.empty()) {
    read_path_value("DMEdata", "BASIC MODEL", "", name);
    if (name.empty()) read_path_value("DMEdata", "BASIC DME", "", name);
  }
  if (!name.empty()) {
    // Needs work_folder, read at the top of this function. Since the resolved path replaces the
    // name in basic_model_path, a second read without a reset finds it filled and does not look at
    // the keys again.
    cfg_resolve_data_path(work_folder, name, basic_model_path);
    if (!basic_model_path.empty()) basic_model_set = 1;
  }
}

void read_output_data() {
  read_path_value("NCdata", "Target_NCdir", current_folder, nc_folder_setting);
  // The three output folders default to empty, meaning "not set", unlike the NC folder, which
  // defaults to the working folder.
  read_path_value("OUTPUTdata", "Target_LOGdir", "", log_folder);
  read_path_value("OUTPUTdata", "Target_LENGTHdir", "", report_folder);
  read_path_value("OUTPUTdata", "Target_VERIFYdir", "", verify_folder);
  verify_suffix = cut(value_of("OUTPUTdata", "VERIFY SUFFIX", "txt"), 9);
  if (is(value_of("OUTPUTdata", "CREATE MODE(LENGTH)", "NEW"), "APPEN")) length_file_append = 1;
  if (is(value_of("OUTPUTdata", "CREATE MODE(VERIFY)", "NEW"), "APPEN")) verify_file_append = 1;
  std::string v = value_of("OUTPUTdata", "NAMING MODE(LENGTH)", "NO");
  if (is(v, "FIXED")) length_naming_mode = 1;
  else if (is(v, "AUTO")) length_naming_mode = 2;
  if (is(value_of("OUTPUTdata", "NAMING MODE(VERIFY)", "FIXED"), "AUTO")) verify_naming_mode = 2;
}

// Reads the n numbers of a bracketed list value into out.
void read_number_list(const std::string& value, double* out, int n) {
  int32_t pos = 0;
  const char* text = value.c_str();
  // The first number is found by skipping everything before it, so brackets or a leading letter do
  // no harm. Numbers missing at the end of the list come out as 0, and out must have room for n
  // values.
  cfg_scan_double(pos, text, out[0]);
  for (int i = 1; i < n; ++i) cfg_scan_double_after_comma(pos, text, out[i]);
}

int32_t control_point_mode_of(const std::string& v, int32_t current) {
  if (is(v, "BOX-TOP")) return CONTROL_POINT_BOX_TOP;
  if (is(v, "CURRENT")) return CONTROL_POINT_CURRENT;
  if (is(v, "SPECIFY")) return CONTROL_POINT_SPECIFY;
  // An unknown word keeps the mode passed in, so callers hand over the present value of the
  // variable they assign.
  return current;
}

// Display mode of a semitransparent (PERS) work or base shape by its alpha.
int32_t pers_mode_by_alpha(float alpha) {
  // Full alpha is drawn as plain on and zero alpha as off; only values in between need the
  // semitransparent mode 2. The exact comparison is meant for the end values of the range.
  if (alpha == 1.0f) return 1;
  if (alpha == 0.0f) return 0;
  return 2;
}

void read_colours() {
  if (is(value_of("Define", "TOP-PATH COLOR MODE", "SPECIFIED"), "PEN")) top_path_colour_mode = 0;
  if (is(value_of("Define", "TOOL-TOP COLOR MODE", "SPECIFIED"), "PEN")) tool_top_colour_mode = 0;
  // Slots below PEN_COLOUR_COUNT are pen colours and also fill the two flag tables, which are
  // indexed by the same slot; the remaining colours have no flags.
  for (const ColourKeyDefault& k : colour_setting_keys) {
    if (k.slot < PEN_COLOUR_COUNT)
      cfg_read_colour_key_with_flags(k.key, k.default_text, applied_colours[k.slot], pen_colour_flags[0][k.slot],
                                     pen_colour_flags[1][k.slot]);
    else
      cfg_read_colour_key(k.key, k.default_text, applied_colours[k.slot]);
  }
  // The alphas are needed before read_define_run, which turns a PERS display setting into a mode
  // by looking at work_alpha and base_alpha.
  work_alpha = cfg_clamp_alpha(number_of(value_of("Define", "WORK ALPHA", "0.5")));
  base_alpha = cfg_clamp_alpha(number_of(value_of("Define", "BASE ALPHA", "0.5")));
  tool_alpha = cfg_clamp_alpha(number_of(value_of("Define", "TOOL ALPHA", "0.5")));
  machine_alpha = cfg_clamp_alpha(number_of(value_of("Define", "MACHINE ALPHA", "0.5")));
  view_revert_working_colours();
}

void read_pitches() {
  double minimum = number_of(value_of("Define", "MINIMUM PITCH(WORK)", "0.01"));
  // Written as a negated comparison so that a NaN is caught as well. The minimum must be settled
  // first, because the work pitch below is held against it.
  if (!(minimum > 0.0) || !std::isfinite(minimum)) {
    warn("MINIMUM PITCH(WORK) must be above 0; 0.01 is used.", "MINIMUM PITCH(WORK) は 0 より大きくしてください。0.01 を使います。");
    minimum = 0.01;
  }
  minimum_work_pitch = minimum;

  // A pitch that is already set, that is not 0, takes precedence and the key is not read. The
  // minimum is still enforced on it afterwards.
  if (work_pitch == 0.0) {
    std::string v = value_of("Define", "PITCH(WORK)", "1.0");
    if (is(v, "AUTO")) {
      // With AUTO, 1.0 is only a starting pitch; work_pitch_auto marks it as such. "AUTO50000"
      // sets the cell budget to 50000, while plain "AUTO" or a count below 1 gives 20000.
      work_pitch = initial_work_pitch = 1.0;
      work_pitch_auto = 1;
      int32_t n = integer_after(v, 4);
      auto_pitch_cell_budget = n > 0 ? static_cast<uint32_t>(n) : 20000u;
    } else {
      work_pitch = initial_work_pitch = number_of(v);
      work_pitch_auto = 0;
    }
  }
  if (!(work_pitch >= minimum_work_pitch) || !std::isfinite(work_pitch)) {
    warn("PITCH(WORK) is below MINIMUM PITCH(WORK); the minimum pitch is used.",
         "PITCH(WORK) が MINIMUM PITCH(WORK) より小さいため、最小ピッチを使います。");
    work_pitch = minimum_work_pitch;
    // The initial pitch is corrected separately, since it can be valid while the current one is
    // not, or the other way round. With a minimum of 0.01, a PITCH(WORK) of 0.001 raises both to
    // 0.01.
    if (initial_work_pitch < minimum_work_pitch || !std::isfinite(initial_work_pitch))
      initial_work_pitch = minimum_work_pitch;
  }
  // Derived from work_pitch, so it is computed only after the minimum has been applied; code that
  // changes the pitch has to keep the square in step.
  work_pitch_squared = work_pitch * work_pitch;

  // Must follow the work pitch, because AUTO multiplies the final value of it: "AUTO2" with a work
  // pitch of 0.5 gives a move length of 1.0.
  if (move_pitch_length == 0.0) {
    std::string v = value_of("Define", "PITCH(MOVE)", "1.0");
    if (is(v, "AUTO")) {
      move_pitch_auto = 1;
      double r = number_after(v, 4);
      if (r < 0.0 || !std::isfinite(r)) {
        warn("The rate of PITCH(MOVE)=AUTO must be above 0; 1 is used.",
             "PITCH(MOVE)=AUTO の倍率は 0 より大きくしてください。1 を使います。");
        // Set to 0 so that a bad rate takes the same path as a missing one; the next line turns 0
        // into the rate 1.
        r = 0.0;
      }
      move_pitch_auto_ratio = r == 0.0 ? 1.0 : r;
      move_pitch_length = move_pitch_auto_ratio * work_pitch;
    } else {
      move_pitch_length = number_of(v);
      move_pitch_auto = 0;
    }
  }
  if (!(move_pitch_length > 0.0) || !std::isfinite(move_pitch_length)) {
    warn("PITCH(MOVE) must be above 0; 1.0 is used.", "PITCH(MOVE) は 0 より大きくしてください。1.0 を使います。");
    move_pitch_length = 1.0;
  }
}

void read_define_first() {
  if (is(value_of("Define", "OPTIMIZE DRAWING", "YES"), "YES")) optimize_drawing = 1;
  skip_block_count = integer_of(value_of("Define", "SKIP BLOCK", "5"));
  skip_view_count = integer_of(value_of("Define", "SKIP VIEW", "5"));
  // One message covers both keys, but each is corrected on its own, so a valid value of the other
  // key survives.
  if (skip_block_count < 1 || skip_view_count < 1) {
    warn("SKIP BLOCK and SKIP VIEW must be at least 1; 1 is used.", "SKIP BLOCK と SKIP VIEW は 1 以上にしてください。1 を使います。");
    if (skip_block_count < 1) skip_block_count = 1;
    if (skip_view_count < 1) skip_view_count = 1;
  }
  // The upper bound leaves room for adding one without leaving int32.
  if (skip_block_count > CFG_SKIP_COUNT_MAX || skip_view_count > CFG_SKIP_COUNT_MAX) {
    warn("SKIP BLOCK and SKIP VIEW must be at most " + std::to_string(CFG_SKIP_COUNT_MAX) + "; that value is used.",
         "SKIP BLOCK と SKIP VIEW は " + std::to_string(CFG_SKIP_COUNT_MAX) + " 以下にしてください。その値を使います。");
    if (skip_block_count > CFG_SKIP_COUNT_MAX) skip_block_count = CFG_SKIP_COUNT_MAX;
    if (skip_view_count > CFG_SKIP_COUNT_MAX) skip_view_count = CFG_SKIP_COUNT_MAX;
  }
  if (is(value_of("Define", "REAL ROTATION", "NO"), "YES")) real_rotation = 1;
  if (is(value_of("Define", "REAL RAPID", "NO"), "YES")) real_rapid = 1;
  if (is(value_of("Define", "MESH MODE", "NO"), "YES")) mesh_mode = 1;
  read_colours();
  static const char* const margin_keys[3] = {"WORK MARGIN(X)", "WORK MARGIN(Y)", "WORK MARGIN(Z)"};
  for (int i = 0; i < 3; ++i) {
    std::string v = value_of("Define", margin_keys[i], "0.0");
    int32_t pos = 0;
    cfg_scan_float(pos, v.c_str(), work_margins[i]);
  }
  if (!command_line_flags.control_point_given) {
    std::string v = value_of("Define", "CONTROL POINT", "(0.0,0.0,200.0,0.0,0.0)");
    read_number_list(v, control_point, 5);
    // An M or m anywhere in the value marks machine coordinates; the number scan skips the letter.
    // "M(0,0,200,0,0)" therefore reads the same five numbers as the form without it.
    if (v.find_first_of("Mm") != std::string::npos) control_point_in_machine_coordinates = 1;
  }
  load_control_point_mode = control_point_mode_of(value_of("Define", "NEW CONTROL POINTD", "CURRENT"),
                                                  load_control_point_mode);
  new_control_point_mode = control_point_mode_of(value_of("Define", "NEW CONTROL POINT", "BOX-TOP"),
                                                 new_control_point_mode);
  read_number_list(value_of("Define", "SPECIFIED POINTD", "(0.0,0.0,100.0)"), specified_point_load, 3);
  read_number_list(value_of("Define", "SPECIFIED POINT", "(0.0,0.0,100.0)"), specified_point, 3);
  {
    // The default is empty and matches none of the words, so a missing key leaves both
    // tool_base_point and tool_base_point_given as they are. That is how later code can tell a
    // chosen BOTTOM, which is 0, from no choice.
    std::string v = value_of("Define", "TOOL BASE POINT", "");
    static const struct { const char* word; int32_t point; } points[] = {
        {"BOTTOM", TOOL_BASE_BOTTOM},         {"BALL-CENTER", TOOL_BASE_BALL_CENTER},
        {"F-CENTER", TOOL_BASE_F_CENTER},     {"R-HEIGHT", TOOL_BASE_R_HEIGHT},
        {"LENGTH-TOP", TOOL_BASE_LENGTH_TOP}, {"ARBOR-TOP", TOOL_BASE_ARBOR_TOP}};
    for (const auto& p : points)
      if (is(v, p.word)) {
        tool_base_point = p.point;
        tool_base_point_given = 1;
        break;
      }
  }
  read_pitches();
  static const char* const process_keys[PROCESS_TOOL_SETTING_COUNT] = {
      "WELDING(HEIGHT)", "WELDING(WIDTH)", "GRINDER(DEPTH)", "GRINDER(WIDTH)",
      "PAPER(DEPTH)",    "PAPER(WIDTH)",   "BRUSH(WIDTH)",   "HERA(WIDTH)"};
  static const char* const process_defaults[PROCESS_TOOL_SETTING_COUNT] = {"0.5", "5.0", "1.0", "3.0",
                                                                          "0.1", "1.0", "1.0", "1.0"};
  for (int i = 0; i < PROCESS_TOOL_SETTING_COUNT; ++i) {
    double v = number_of(value_of("Define", process_keys[i], process_defaults[i]));
    // Limits the value to what a float can hold before narrowing, since converting a double
    // outside the float range is undefined behaviour in C++.
    process_tool_settings[i] = static_cast<float>(std::fmax(-3.0e38, std::fmin(3.0e38, v)));
  }
}

// Mode of HEIGHT CHECK and CHIP-W CHECK.
int32_t length_mode_of(const std::string& v) {
  if (is(v, "NO")) return 0;
  if (is(v, "OUTPUT")) return 1;
  if (is(v, "STOP")) return 3;
  // Any other text, YES included, means alarm. A misspelt value thus switches the check on rather
  // than off.
  return 2;
}

int32_t pair_mode_of(const std::string& v) {
  if (is(v, "NO")) return PAIR_CHECK_NO;
  if (is(v, "STOP")) return PAIR_CHECK_PAUSE;
  return PAIR_CHECK_ALARM;
}

void read_checks() {
  {
    // TOOL, YES and unknown words give the alarm mode, while ARBOR switches this check off, like
    // NO.
    std::string v = value_of("Define", "INTERFERENCE", "YES");
    if (is(v, "NO")) rapid_check_mode = 0;
    else if (is(v, "TOOL")) rapid_check_mode = 1;
    else if (is(v, "ARBOR")) rapid_check_mode = 0;
    else if (is(v, "STOP")) rapid_check_mode = 2;
    else rapid_check_mode = 1;
  }
  {
    // Here an unknown word means off, in contrast to INTERFERENCE above. YES stands for alarm,
    // which is 3 in this coding and not 1.
    std::string v = value_of("Define", "ARBOR CHECK", "NO");
    if (is(v, "YES")) holder_check_mode = 3;
    else if (is(v, "OUTPUT")) holder_check_mode = 1;
    else if (is(v, "CUT")) holder_check_mode = 2;
    else if (is(v, "STOP")) holder_check_mode = 4;
    else holder_check_mode = 0;
  }
  if (is(value_of("Define", "CHECK OF OUTPUT LENGTH", "WORK"), "ALL")) output_length_check_mode = 1;
  {
    std::string v = value_of("Define", "HEIGHT CHECK TYPE", "A");
    if (is(v, "B")) {
      int32_t pos = 1;
      const char* text = v.c_str();
      // The scanner would give 0 for a missing number, so the text is searched first to keep the
      // default of -0.1 for a plain "B".
      bool found = false;
      for (int32_t i = 1; text[i] != '\0'; ++i)
        if (is_number_start(text[i])) found = true;
      double value = -0.1;
      if (found) cfg_scan_double(pos, text, value);
      height_check_offset = value;
      // An offset of exactly 0 turns the check into type 0, the same as A. "B-0.5" gives type 1
      // with offset -0.5, plain "B" type 1 with -0.1, and "B0" type 0 with 0.
      height_check_type = value == 0.0 ? 0 : 1;
    } else if (is(v, "C")) {
      height_check_type = 2;
    } else {
      height_check_type = 0;
    }
  }
  length_check_mode = length_mode_of(value_of("Define", "HEIGHT CHECK", "NO"));
  bottom_check_mode = length_mode_of(value_of("Define", "CHIP-W CHECK", "NO"));
  {
    std::string v = value_of("Define", "SPINDLE CHECK", "NO");
    spindle_check_mode = pair_mode_of(v);
    // Cleared before parsing, so that a value without two speeds does not keep the range of an
    // earlier read.
    minimum_spindle_speed = maximum_spindle_speed = 0.0;
    spindle_range_check = 0;
    if (spindle_check_mode != 0) {
      const char* text = v.c_str();
      // Skips the three letters of YES, but never starts beyond the end of a shorter text.
      // "YES(100,5000)" finds 100 first, then the comma, then 5000.
      int32_t start = v.size() > 3 ? 3 : static_cast<int32_t>(v.size());
      int32_t first = -1;
      for (int32_t i = start; text[i] != '\0'; ++i)
        if (is_number_start(text[i])) {
          first = i;
          break;
        }
      if (first >= 0) {
        int32_t comma = find_from(text, first, ',');
        int32_t second = -1;
        if (comma >= 0)
          for (int32_t i = comma + 1; text[i] != '\0'; ++i)
            if (is_number_start(text[i])) {
              second = i;
              break;
            }
        // The range counts only when both numbers are present. With one speed alone, the check
        // mode stays on but both limits remain 0 and spindle_range_check stays 0.
        if (second >= 0) {
          minimum_spindle_speed = cfg_text_to_double(text + first);
          maximum_spindle_speed = cfg_text_to_double(text + second);
          spindle_range_check = 1;
        }
      }
    }
  }
  // Fills only the first 25 entries, whose order must match pair_check_keys; the entries after
  // them belong to the dialogs and keep their modes.
  for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i)
    pair_check_modes[i] = pair_mode_of(value_of("Define", pair_check_keys[i], "NO"));
  cfg_update_stop_on_check();
}

// PEN<n> of the difference keys: n when it is 1 to 15, else 1.
int32_t pen_number_of(const std::string& v) {
  // "PEN7" gives 7, while "PEN", "PEN0" and "PEN16" all give pen 1 without a message.
  int32_t n = integer_after(v, 3);
  return n >= 1 && n <= 15 ? n : 1;
}

void read_clearance(const char* key, int32_t& mode, double& length) {
  std::string v = value_of("Define", key, "NO");
  // Text that is neither NO nor YES is taken as a length: "0.5" gives mode 2 with length 0.5. In
  // modes 0 and 1 the length keeps its earlier value.
  if (is(v, "NO")) mode = 0;
  else if (is(v, "YES")) mode = 1;
  else {
    mode = 2;
    length = number_of(v);
  }
}

void read_define_run() {
  {
    std::string v = value_of("Define", "RAPID FEEDRATE", "999999999.0");
    // NO stands for the same very high threshold as the default. That number has nine whole
    // digits, the most the conversion accepts; one digit more would be refused and read as 0.
    rapid_feedrate_threshold = is(v, "NO") ? 999999999.0 : number_of(v);
  }
  read_clearance("TOOL CLEARANCE", tool_clearance_mode, tool_clearance_length);
  read_clearance("ARBOR CLEARANCE", arbor_clearance_mode, arbor_clearance_length);
  {
    // ON is not tested in this group except for BASE DISPLAY, whose default is OFF; the other
    // modes simply keep their present value when neither OFF nor PERS is given.
    std::string v = value_of("Define", "TOOL DISPLAY", "ON");
    if (is(v, "OFF")) tool_display_mode = 0;
    else if (is(v, "PERS")) tool_display_mode = 2;
    v = value_of("Define", "MACHINE DISPLAY", "ON");
    if (is(v, "OFF")) machine_display_mode = 0;
    else if (is(v, "PERS")) machine_display_mode = 2;
    v = value_of("Define", "WORK DISPLAY", "ON");
    if (is(v, "OFF")) work_display_mode = 0;
    else if (is(v, "PERS")) work_display_mode = pers_mode_by_alpha(work_alpha);
    v = value_of("Define", "BASE DISPLAY", "OFF");
    if (is(v, "ON")) base_shape_display = 1;
    else if (is(v, "PERS")) base_shape_display = pers_mode_by_alpha(base_alpha);
  }
  if (is(value_of("Define", "ROTATION CENTER DISPLAY", "OFF"), "ON")) rotation_centre_display = 1;
  if (is(value_of("Define", "CONSTRUCTION POINT", "OFF"), "ON")) construction_points = 1;
  {
    std::string v = value_of("Define", "BASIC AXIS", "YES");
    if (is(v, "NO")) coordinate_axes_display = 0;
    if (is(v, "ON")) coordinate_axes_display = 1;
    if (is(v, "OFF")) coordinate_axes_display = 0;
  }
  progress_name_setting = cut(value_of("Define", "PROGRESS NAME", ""), 23);
  if (is(value_of("Define", "SOUND", "OFF"), "OFF")) sound_enabled = 0;
  if (is(value_of("Define", "IGNORE G00", "NO"), "YES")) ignore_rapid = 1;
  if (!command_line_flags.offset_value_given) work_offset_distance = number_of(value_of("Define", "OFFSET VALUE", "5.0"));
  {
    std::string v = value_of("Define", "STOP KEY", "CTRL");
    // Each choice has a fallback: any word not listed gives Ctrl for the stop key and, below, Esc
    // for the escape key.
    stop_key = is(v, "SPACE") ? 32 : is(v, "PAUSE") ? 19 : 17;
    v = value_of("Define", "ESCAPE KEY", "ESC");
    escape_key = is(v, "BREAK") ? 3 : is(v, "PAUSE") ? 19 : 27;
  }
  {
    int32_t n = integer_of(value_of("Define", "UNDO", "1"));
    // Bounded before use because n + 1 sizes the list below. UNDO=1 gives two levels, UNDO=0 still
    // one, and UNDO=150 is cut to 99 and gives 100.
    if (n < 0 || n > CFG_UNDO_MAX) {
      warn("UNDO must lie between 0 and " + std::to_string(CFG_UNDO_MAX) + "; the nearest value is used.",
           "UNDO は 0 から " + std::to_string(CFG_UNDO_MAX) + " の範囲にしてください。最も近い値を使います。");
      n = n < 0 ? 0 : CFG_UNDO_MAX;
    }
    undo_level_count = n + 1;
    // One flag per undo level, all cleared. The size must stay equal to undo_level_count, so the
    // two are set together.
    work_list_dirty.assign(static_cast<size_t>(n) + 1, 0);
  }
  if (is(value_of("Define", "PERSPECTIVE", "ON"), "OFF")) perspective_view = 0;
  // A difference run asked for on the command line skips this whole group, so none of its
  // difference settings are overwritten by the file.
  if (!command_line_flags.work_difference_requested) {
    if (is(value_of("Define", "DIFFERENCE AREA", "PLUS"), "MINUS")) difference_area = -1;
    difference_margin = difference_reference_margin = number_of(value_of("Define", "DIFFERENCE MARGIN", "0.1"));
    std::string v = value_of("Define", "DIFFERENCE COLOR", "PENKI");
    // PENKI begins with PEN and would pass the prefix test, so it is excluded first; otherwise the
    // default would switch to colouring by pen 1.
    if (!is(v, "PENKI") && is(v, "PEN")) {
      difference_colour_by_pen = 1;
      difference_pen_number = pen_number_of(v);
    }
    // The variable has the opposite sense of the key: keeping the same colour means not clearing
    // the colours first.
    if (is(value_of("Define", "DIFFERENCE KEEP SAME COLOR", "NO"), "YES")) difference_clear_colours_first = 0;
    difference_emphasis_range = number_of(value_of("Define", "DIFFERENCE OFFSET", "0.0"));
  }
  {
    std::string v = value_of("Define", "VIEW CENTER", "AUTO");
    // Anything but AUTO is read as a list of three numbers, with 0 for missing ones.
    if (is(v, "AUTO")) {
      ini_view_centre_set = 0;
    } else {
      ini_view_centre_set = 1;
      read_number_list(v, ini_view_centre, 3);
    }
  }
  if (is(value_of("Define", "FULL VIEW", "ALL"), "WORK")) full_view_work = 1;
  opengl_buffer_mode = is(value_of("Define", "OPENGL BUFFER", "DOUBLE"), "NOT SPECIFIED") ? 1 : 2;
  ime_mode_new = is(value_of("Define", "IME VERSION", "NEW"), "OLD") ? 0 : 1;
  {
    std::string v = value_of("Define", "DIFFERENCE TARGET", "NO");
    if (is(v, "PEN")) {
      difference_target_enabled = 1;
      difference_target_pen = pen_number_of(v);
    }
  }
  {
    std::string v = value_of("Define", "TOOL DIALOG ZOOM RATE", "2.0");
    tool_dialog_zoom_rate = is(v, "MAX") ? 9999.0 : number_of(v);
  }
}

void read_editors() {
  // The local copy is passed on to the five special editors below as their default, so an
  // EXEC_PROGRAM refused for its length leaves all of them on notepad.
  std::string program = "notepad";
  read_path_value("ExecEditor", "EXEC_PROGRAM", "notepad", program);
  editor_program_path = program;
  // The plugin hook is handed editor_program_path, not the local program, so the defaults of the
  // other editors still come from the settings file. The option hook below likewise runs after its
  // value was read and cut.
  if (plugin_editor_exec_program != nullptr) {
    plugin_editor_exec_program(editor_program_path);
    editor_kind = EDITOR_KIND_PLUGIN;
  }
  editor_option = cut(value_of("ExecEditor", "EXEC_OPTION", "%1"), 255);
  if (plugin_editor_exec_option != nullptr) plugin_editor_exec_option(editor_option);
  editor_macro_slot = integer_of(value_of("ExecEditor", "EXEC_MACRO_NO", "-1"));
  read_path_value("ExecEditor", "EXEC_MACRO_NAME", "ZORVEKJUMP.MAC", exec_macro_name);
  if (is(value_of("ExecEditor", "SELECT OPEN", "NO"), "YES")) editor_open_on_select = 1;
  if (is(value_of("ExecEditor", "CLOSE END", "NO"), "YES")) editor_close_at_exit = 1;
  // Preset so that an overlong path for one kind of file leaves the general editor instead of an
  // older value.
  ttl_editor_path = controller_editor_command = mtl_editor_path = ini_editor_path = def_editor_path = program;
  read_path_value("ExecEditor", "EXEC_TTL_EDITOR", program, ttl_editor_path);
  read_path_value("ExecEditor", "EXEC_CTL_EDITOR", program, controller_editor_command);
  read_path_value("ExecEditor", "EXEC_MTL_EDITOR", program, mtl_editor_path);
  read_path_value("ExecEditor", "EXEC_INI_EDITOR", program, ini_editor_path);
  read_path_value("ExecEditor", "EXEC_DEF_EDITOR", program, def_editor_path);
  exec_self_option = cut(value_of("ExecSelf", "EXEC_OPTION", "/X2 VOZOV!.NC"), 255);
}

void read_define_view() {
  view_angle_a = home_angle_a = number_of(value_of("Define", "ANGLE-A", "315.0"));
  view_angle_b = home_angle_b = number_of(value_of("Define", "ANGLE-B", "45.0"));
  view_update_angle_sines();
  expand_rate = number_of(value_of("Define", "EXPAND RATE", "5.0"));
  int32_t m = integer_of(value_of("Define", "MAX MAGAZINE", "200"));
  // Kept in range before tool_alloc_tables is called, so the tables are never requested with a
  // zero, negative or huge magazine number in place.
  if (m < 1 || m > CFG_MAGAZINE_MAX) {
    warn("MAX MAGAZINE must lie between 1 and " + std::to_string(CFG_MAGAZINE_MAX) + "; the nearest value is used.",
         "MAX MAGAZINE は 1 から " + std::to_string(CFG_MAGAZINE_MAX) + " の範囲にしてください。最も近い値を使います。");
    m = m < 1 ? 1 : CFG_MAGAZINE_MAX;
  }
  max_magazine = m;
  // A failure is only reported; the remaining keys are still read, so code after the read cannot
  // take the tables for granted.
  if (tool_alloc_tables() != 1)
    plat_show_message(PLAT_MESSAGE_ERROR, "Settings", "設定", "Not enough memory for the tool tables.",
                      "工具テーブルのメモリが足りません。");
  if (is(value_of("Define", "CHECK MATRIX", "NO"), "YES")) check_matrix_enabled = 1;
  stl_matrix_name = cut(value_of("Define", "STL MATRIX", ""), 63);
}

void read_video_mouse_save() {
  movie_folder = current_folder;
  read_path_value("Video", "Target_VIDEOdir", current_folder, movie_folder);
  // TIMING is read, but the frame triggers are set by the movie dialog and the command line.
  (void)value_of("Video", "TIMING", "NO");
  // The sum is nonzero as soon as one trigger is set, and serves as the recording flag.
  movie_recording = movie_frame_triggers[0] + movie_frame_triggers[1] + movie_frame_triggers[2] +
                    movie_frame_triggers[3];
  movie_auto_name = is(value_of("Video", "NAME MODE", "FIXED"), "AUTO") ? 1 : 0;
  if (is(value_of("Video", "LAP DIALOG", "NO"), "YES")) movie_keep_dialogs = 1;

  // The host decides twice: it supplies the default for a missing key and also the result for a
  // word that is neither of the two.
  const bool old_host = os_family_code == 1;
  std::string v = value_of("Mouse", "MOVE SWITCH", old_host ? "RBUTTONDOWN" : "RBUTTONCLICK");
  if (is(v, "RBUTTONDOWN")) move_switch_rbuttondown = 1;
  else if (is(v, "RBUTTONCLICK")) move_switch_rbuttondown = 0;
  else move_switch_rbuttondown = old_host ? 1 : 0;
  if (is(value_of("Mouse", "WHEEL ZOOM", "NO"), "REVERSE")) wheel_reverse = 1;

  // These integers are taken straight from the profile and do not pass through value_of, so
  // last_key stays on WHEEL ZOOM and refused numbers are not reported for them.
  const PlatProfile& p = settings_profile;
  restore_window_placement = plat_profile_get_int(p, "Save", "DISPLAY", 1);
  save_work_colour_on_exit = plat_profile_get_int(p, "Save", "WORK COLOR", 1);
  save_tool_colour_on_exit = plat_profile_get_int(p, "Save", "TOOL COLOR", 1);
  save_machine_colour_on_exit = plat_profile_get_int(p, "Save", "MACHINE COLOR", 1);
  save_line_colour_on_exit = plat_profile_get_int(p, "Save", "LINE COLOR", 1);
  save_background_colour_on_exit = plat_profile_get_int(p, "Save", "BACKGROUND", 1);
  // A window rectangle from the command line keeps its position, size and screen count; the show
  // command and the two visibility flags below are read in either case.
  if (!command_line_flags.window_rect_given) {
    saved_window_x = plat_profile_get_int(p, "Save", "X", -1);
    saved_window_y = plat_profile_get_int(p, "Save", "Y", -1);
    saved_window_height = plat_profile_get_int(p, "Save", "HEIGHT", -1);
    saved_window_width = plat_profile_get_int(p, "Save", "WIDE", -1);
    saved_screen_count = plat_profile_get_int(p, "Save", "SCREENS", 0);
  }
  saved_show_command = plat_profile_get_int(p, "Save", "SHOW", 1);
  command_bar_visible = plat_profile_get_int(p, "Save", "VIEW_P", 0);
  tool_display_visible = plat_profile_get_int(p, "Save", "VIEW_T", 0);
}

void finish_read() {
  // Runs after the colour keys so that the file's colours override them. A name without a folder
  // is looked for in the working folder, and a path refused by the join comes back empty and is
  // skipped.
  if (command_line_flags.colour_file_given) {
    std::string path = command_line_flags.colour_file_path;
    if (!has_separator(path)) cfg_join_path(current_folder, path, path);
    // The colours are committed only when the file was read successfully; otherwise those of the
    // settings keys stay.
    if (!path.empty() && cfg_read_colour_file(path) == 1) view_commit_working_colours();
    // Cleared after one use, whether it worked or not, so that a later read of the settings does
    // not apply the file again.
    command_line_flags.colour_file_given = 0;
  }
  // Has to come after all keys, because it overrides display values that were read from [Define]
  // and [Save].
  if (silent_mode) {
    tool_display_visible = 0;
    tool_display_mode = 0;
    path_display = 0;
    path_display_linear = 0;
  }
}

}  // namespace

// The order of the steps matters: locations before folder defaults, table folders before table
// names, alphas before display modes, all check modes before the pause flag. A new section must be
// placed after whatever its defaults or lookups depend on.
void cfg_read_settings() {
  set_locations();
  set_start_values();
  // Starts from an empty profile, so with no file or no path each lookup returns its default text.
  settings_profile = PlatProfile{};
  if (!ini_path.empty()) plat_profile_load(ini_path, settings_profile);
  // Discards refusals from conversions made before this read; together with the cleared last_key
  // this keeps them from being blamed on a settings key.
  cfg_take_refused_numbers();
  last_key.clear();

  read_table_folders();
  read_dme_data();
  read_output_data();
  read_define_first();
  read_checks();
  read_define_run();
  read_table_names();
  read_editors();
  read_define_view();
  read_video_mouse_save();
  finish_read();
  // value_of reports a key only when the next one is read, so the last key needs this closing
  // call.
  report_refused_numbers();
  last_key.clear();
  // Releases the parsed file, as the settings variables now hold the results.
  settings_profile = PlatProfile{};
}
