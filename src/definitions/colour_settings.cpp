// Colour values of the settings file and of colour files (.CTC).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "definitions/settings_internal.h"
#include "platform/platform.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/settings.h"
#include "definitions/refused_numbers.h"
#include "platform/shell_files.h"

// Each row names its slot, so the reading order need not follow the enum. The array length is
// fixed by COLOUR_SLOT_COUNT: a slot added without a row would leave a last row with null texts
// and slot 0.
const ColourKeyDefault colour_setting_keys[COLOUR_SLOT_COUNT] = {
    {"WORK COLOR", "(127,127,255)", COLOUR_WORK},
    {"PEN1 COLOR", "(0,255,0)", COLOUR_PEN1 + 0},
    {"PEN2 COLOR", "(255,255,0)", COLOUR_PEN1 + 1},
    {"PEN3 COLOR", "(192,192,192)", COLOUR_PEN1 + 2},
    {"PEN4 COLOR", "(191,191,0)", COLOUR_PEN1 + 3},
    {"PEN5 COLOR", "(191,0,191)", COLOUR_PEN1 + 4},
    {"PEN6 COLOR", "(0,191,191)", COLOUR_PEN1 + 5},
    {"PEN7 COLOR", "(255,0,127)", COLOUR_PEN1 + 6},
    {"PEN8 COLOR", "(63,63,127)", COLOUR_PEN1 + 7},
    {"PEN9 COLOR", "(0,127,0)", COLOUR_PEN1 + 8},
    {"PEN10 COLOR", "(127,127,0)", COLOUR_PEN1 + 9},
    {"PEN11 COLOR", "(95,95,95)", COLOUR_PEN1 + 10},
    {"PEN12 COLOR", "(95,95,0)", COLOUR_PEN1 + 11},
    {"PEN13 COLOR", "(95,0,95)", COLOUR_PEN1 + 12},
    {"PEN14 COLOR", "(0,95,95)", COLOUR_PEN1 + 13},
    {"PEN15 COLOR", "(127,0,63)", COLOUR_PEN1 + 14},
    {"PENKI COLOR", "(255,127,0)", COLOUR_PENKI},
    {"BASE COLOR", "(128,128,0)", COLOUR_BASE},
    {"TOP-PATH COLOR", "(255,0,0)", COLOUR_TOP_PATH},
    {"TOP-PATH2 COLOR", "(255,128,0)", COLOUR_TOP_PATH2},
    {"CONSTRUCTION COLOR", "(255,255,0)", COLOUR_CONSTRUCTION},
    {"TOOL-TOP COLOR", "(255,0,128)", COLOUR_TOOL_TOP},
    {"TOOL-SIDE COLOR", "(128,128,192)", COLOUR_TOOL_SIDE},
    {"ARBOR COLOR", "(0,128,0)", COLOUR_ARBOR},
    {"HEAD(*) COLOR", "(113,145,113)", COLOUR_HEAD_CARRIAGE1},
    {"HEAD(**) COLOR", "(163,195,163)", COLOUR_HEAD_CARRIAGE2},
    {"HEAD COLOR", "(63,95,63)", COLOUR_HEAD},
    {"HEAD1 COLOR", "(63,127,63)", COLOUR_HEAD1},
    {"HEAD2 COLOR", "(31,63,31)", COLOUR_HEAD2},
    {"TABLE(*) COLOR", "(50,178,242)", COLOUR_TABLE_CARRIAGE},
    {"TABLE COLOR", "(0,128,192)", COLOUR_TABLE},
    {"TABLE1 COLOR", "(127,127,127)", COLOUR_TABLE1},
    {"TABLE2 COLOR", "(0,63,63)", COLOUR_TABLE2},
    {"VICE COLOR", "(127,127,63)", COLOUR_VICE},
    {"BASIC COLOR", "(64,128,128)", COLOUR_BASIC},
    {"DIAMETER VALUE COLOR", "(255,255,0)", COLOUR_DIAMETER_VALUE},
    {"LENGTH VALUE COLOR", "(255,0,255)", COLOUR_LENGTH_VALUE},
    {"MAGAZINE NUMBER COLOR", "(0,255,255)", COLOUR_MAGAZINE_NUMBER},
    {"BACKGROUND", "(0,0,0)", COLOUR_BACKGROUND},
};

namespace {

// Compares exactly n characters; callers check the lengths first. The casts matter because toupper
// is undefined for negative char values, which bytes above 127 can be.
bool equals_ignore_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// 1 when text is the word as a whole (case ignored); with to_line_end the line end after it is not
// part of the comparison.
bool is_whole_word(const char* text, const char* word, bool to_line_end) {
  size_t len = std::strlen(text);
  // Lines of a colour file still carry their line end, so "BLACK\n" has to match there; a settings
  // value is compared as it stands.
  if (to_line_end)
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r')) --len;
  size_t wlen = std::strlen(word);
  return len == wlen && equals_ignore_case(text, word, wlen);
}

// A number converted by truncation toward zero, limited to 0..255 (negative gives -1 so that the
// caller can choose: 0 in the settings file, "unchanged" in a colour file).
int32_t component(double v) {
  // NaN must be caught first: it fails both comparisons below and would reach the integer cast,
  // which is undefined for it.
  if (std::isnan(v)) return 0;
  // Tested before truncation, so -0.5 also counts as negative and does not become 0. On the
  // positive side 127.9 gives 127 and 300 gives 255.
  if (v < 0.0) return -1;
  if (v > 255.0) return 255;
  return static_cast<int32_t>(v);
}

// Parses "(r,g,b)" into the colour; returns the position of the third number.
int32_t parse_triple(const char* text, int32_t& colour, bool keep_on_negative) {
  int32_t pos = 0;
  double v[3];
  cfg_scan_double(pos, text, v[0]);
  cfg_scan_double_after_comma(pos, text, v[1]);
  cfg_scan_double_after_comma(pos, text, v[2]);
  // Starts from the present components so that a negative number can keep one. With 10, -1 and 300
  // read over (1,2,3), a colour file gives (10,2,255) and the settings file (10,0,255).
  int32_t parts[3] = {cfg_colour_red(colour), cfg_colour_green(colour), cfg_colour_blue(colour)};
  for (int i = 0; i < 3; ++i) {
    int32_t c = component(v[i]);
    if (c < 0) {
      if (!keep_on_negative) parts[i] = 0;
    } else {
      parts[i] = c;
    }
  }
  colour = cfg_colour_rgb(parts[0], parts[1], parts[2]);
  return pos;
}

// Reads up to two switch digits directly after the closing parenthesis. It only ever clears a
// flag, so the caller must set both to 1 beforehand. "(255,0,0)10" leaves the first on and turns
// the second off; "(255,0,0)0" turns only the first off. Without a parenthesis both stay as they
// are.
void parse_flags(const char* text, int32_t pos, int32_t& flag1, int32_t& flag2) {
  int32_t close = pos;
  while (text[close] != '\0' && text[close] != ')') ++close;
  if (text[close] != ')') return;
  char c1 = text[close + 1];
  if (c1 == '0') {
    flag1 = 0;
  } else if (c1 != '1') {
    // Any other character, including the end of the text, ends the search with both flags
    // untouched. This also keeps the next read inside the string, since the character before it is
    // then known to be a digit.
    return;
  }
  if (text[close + 2] == '0') flag2 = 0;
}

// Shared parser behind the four public forms. colour_file selects both differences between the
// file kinds: line ends ignored after a word, and negative numbers that keep a component. The flag
// pointers are passed as a pair or both null.
void parse_any(const char* text, int32_t& colour, int32_t* flag1, int32_t* flag2, bool colour_file) {
  // Set before any return, so a null text, a colour word or a triple without digits leaves the
  // switches on. A null text leaves the colour itself unchanged.
  if (flag1) *flag1 = 1;
  if (flag2) *flag2 = 1;
  if (text == nullptr) return;
  if (is_whole_word(text, "BLACK", colour_file)) {
    colour = COLOUR_BLACK;
    return;
  }
  if (is_whole_word(text, "WHITE", colour_file)) {
    colour = COLOUR_WHITE;
    return;
  }
  // Switch digits are read only after a triple. BLACK and WHITE must fill the whole value, so
  // "BLACK01" is not taken as the word and arrives here.
  int32_t pos = parse_triple(text, colour, colour_file);
  if (flag1 && flag2) parse_flags(text, pos, *flag1, *flag2);
}

}  // namespace

void cfg_parse_settings_colour(const char* text, int32_t& colour) {
  parse_any(text, colour, nullptr, nullptr, false);
}

void cfg_parse_settings_colour_with_flags(const char* text, int32_t& colour, int32_t& flag1,
                                          int32_t& flag2) {
  parse_any(text, colour, &flag1, &flag2, false);
}

void cfg_parse_colour(const char* text, int32_t& colour) { parse_any(text, colour, nullptr, nullptr, true); }

void cfg_parse_colour_with_flags(const char* text, int32_t& colour, int32_t& flag1, int32_t& flag2) {
  parse_any(text, colour, &flag1, &flag2, true);
}

void cfg_read_colour_key(const char* key, const char* default_text, int32_t& colour) {
  // The default text goes through the same parser as a value from the file, so it has to be in the
  // same notation.
  std::string value = cfg_settings_value("Define", key, default_text);
  cfg_parse_settings_colour(value.c_str(), colour);
}

void cfg_read_colour_key_with_flags(const char* key, const char* default_text, int32_t& colour,
                                    int32_t& flag1, int32_t& flag2) {
  std::string value = cfg_settings_value("Define", key, default_text);
  cfg_parse_settings_colour_with_flags(value.c_str(), colour, flag1, flag2);
}

float cfg_clamp_alpha(double value) {
  if (!(value > 0.0)) return 0.0f;  // also NaN
  if (value > 1.0) return 1.0f;
  return static_cast<float>(value);
}

namespace {

// One key of a colour file. with_flags marks the work colour and the pens, the only slots with
// entries in the pen flag arrays.
struct ColourFileKey {
  const char* key;
  int32_t slot;
  bool with_flags;
};

// Keys of a colour file, tested in this order.
const ColourFileKey colour_file_keys[] = {
    {"WORK COLOR", COLOUR_WORK, true},
    {"PENKI COLOR", COLOUR_PENKI, false},
    {"TOOL-TOP COLOR", COLOUR_TOOL_TOP, false},
    {"TOOL-SIDE COLOR", COLOUR_TOOL_SIDE, false},
    {"ARBOR COLOR", COLOUR_ARBOR, false},
    {"HEAD COLOR", COLOUR_HEAD, false},
    {"HEAD1 COLOR", COLOUR_HEAD1, false},
    {"HEAD2 COLOR", COLOUR_HEAD2, false},
    {"TABLE COLOR", COLOUR_TABLE, false},
    {"TABLE1 COLOR", COLOUR_TABLE1, false},
    {"TABLE2 COLOR", COLOUR_TABLE2, false},
    {"VICE COLOR", COLOUR_VICE, false},
    {"BASIC COLOR", COLOUR_BASIC, false},
    {"TOP-PATH COLOR", COLOUR_TOP_PATH, false},
    {"CUT-PATH COLOR", COLOUR_TOP_PATH2, false},
    {"CONSTRUCTION COLOR", COLOUR_CONSTRUCTION, false},
    {"BACKGROUND COLOR", COLOUR_BACKGROUND, false},
    {"PEN15 COLOR", COLOUR_PEN1 + 14, true},
    {"PEN14 COLOR", COLOUR_PEN1 + 13, true},
    {"PEN13 COLOR", COLOUR_PEN1 + 12, true},
    {"PEN12 COLOR", COLOUR_PEN1 + 11, true},
    {"PEN11 COLOR", COLOUR_PEN1 + 10, true},
    {"PEN10 COLOR", COLOUR_PEN1 + 9, true},
    {"PEN9 COLOR", COLOUR_PEN1 + 8, true},
    {"PEN8 COLOR", COLOUR_PEN1 + 7, true},
    {"PEN7 COLOR", COLOUR_PEN1 + 6, true},
    {"PEN6 COLOR", COLOUR_PEN1 + 5, true},
    {"PEN5 COLOR", COLOUR_PEN1 + 4, true},
    {"PEN4 COLOR", COLOUR_PEN1 + 3, true},
    {"PEN3 COLOR", COLOUR_PEN1 + 2, true},
    {"PEN2 COLOR", COLOUR_PEN1 + 1, true},
    {"PEN1 COLOR", COLOUR_PEN1 + 0, true},
};

}  // namespace

// Lays the file over a copy of the applied set, so a key the file lacks keeps its applied colour.
// The applied set itself does not change until the working set is committed.
int32_t cfg_read_colour_file(const std::string& path) {
  FILE* file = app_open_file(path, "r");
  if (file == nullptr) return 0;
  // Comes after the open check, so a file that cannot be opened leaves edits in the working set
  // alone.
  view_revert_working_colours();
  char line[256];
  CfgRefusedLines refused;
  int32_t line_number = 0;
  cfg_take_refused_numbers();
  while (app_read_text_line(line, sizeof line, file) != nullptr) {
    ++line_number;
    size_t len = std::strlen(line);
    // A line longer than the buffer: its rest is skipped, not taken for a new line, and a number
    // the cut splits is not read.
    if (len == sizeof line - 1 && line[len - 1] != '\n') {
      // A line of exactly 255 characters also fills the buffer without being cut. Looking one
      // character ahead tells the two apart: a line end or the end of the file means that nothing
      // was lost.
      const int next = std::getc(file);
      if (next != EOF) std::ungetc(next, file);
      if (next != EOF && next != '\n' && next != '\r') {
        // May shorten the line, so the new length has to be used for the key test below.
        len = cfg_drop_cut_number(line, len, next);
        refused.after_cut_line(line_number, static_cast<int32_t>(sizeof line - 1));
      }
      // Needed even when nothing was cut: the pending line end would otherwise be read as another
      // line and shift the line numbers in the warning.
      if (next != EOF) app_skip_rest_of_line(file);
    }
    for (const ColourFileKey& k : colour_file_keys) {
      size_t klen = std::strlen(k.key);
      // The key must stand at the very start of the line; leading blanks prevent a match.
      if (len < klen || !equals_ignore_case(line, k.key, klen)) continue;
      // The value starts one character after the key (a blank or "="); a line that ends right
      // after the key leaves the slot unchanged.
      if (line[klen] == '\0' || line[klen] == '\n' || line[klen] == '\r' || line[klen + 1] == '\0') break;
      // Skips one separator whatever it is. For "PEN1 COLOR=(0,255,0)" the key has 10 characters,
      // so the value starts at index 11.
      const char* value = line + klen + 1;
      if (k.with_flags) {
        // The work colour uses entry 0 and pen n entry n: pen 15 has slot 15, and 15 - 1 + 1 = 15.
        int32_t index = k.slot == COLOUR_WORK ? 0 : k.slot - COLOUR_PEN1 + 1;
        cfg_parse_colour_with_flags(value, working_colours[k.slot], working_pen_colour_flags[0][index],
                                    working_pen_colour_flags[1][index]);
      } else {
        cfg_parse_colour(value, working_colours[k.slot]);
      }
      break;
    }
    // Stands outside the key loop so that it runs for each line, matched or not, with that line's
    // number.
    refused.after_line(line, line_number);
  }
  std::fclose(file);
  // Refused numbers do not fail the read: the working set keeps what was read, one message covers
  // the whole file and the result is still 1.
  if (refused.any())
    plat_show_message(PLAT_MESSAGE_WARNING, "Colour file", "カラーファイル", refused.message(path, false).c_str(),
                      refused.message(path, true).c_str());
  return 1;
}
