// Colour settings: colour values, the colour slots of the display, colour modes, alphas and the
// colour file (.CTC) reader.
#pragma once

#include <cstdint>
#include <string>

// A colour is 0x00BBGGRR: red in the low byte, blue in bits 16 to 23, top byte 0.
constexpr int32_t COLOUR_BLACK = 0;
constexpr int32_t COLOUR_WHITE = 0xFFFFFF;
inline int32_t cfg_colour_rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }
inline int32_t cfg_colour_red(int32_t c) { return c & 0xFF; }
inline int32_t cfg_colour_green(int32_t c) { return (c >> 8) & 0xFF; }
inline int32_t cfg_colour_blue(int32_t c) { return (c >> 16) & 0xFF; }

// Slots of a colour set. COLOUR_PEN1 + (n - 1) is pen n (1 to 15).
enum ColourSlot {
  COLOUR_WORK = 0,
  COLOUR_PEN1 = 1,  // ... COLOUR_PEN1 + 14 is pen 15
  COLOUR_PENKI = 16,
  COLOUR_BASE,
  COLOUR_TOP_PATH,
  COLOUR_TOP_PATH2,
  COLOUR_CONSTRUCTION,
  COLOUR_TOOL_TOP,
  COLOUR_TOOL_SIDE,
  COLOUR_ARBOR,
  COLOUR_HEAD_CARRIAGE1,  // HEAD(*)
  COLOUR_HEAD_CARRIAGE2,  // HEAD(**)
  COLOUR_HEAD,
  COLOUR_HEAD1,
  COLOUR_HEAD2,
  COLOUR_TABLE_CARRIAGE,  // TABLE(*)
  COLOUR_TABLE,
  COLOUR_TABLE1,
  COLOUR_TABLE2,
  COLOUR_VICE,
  COLOUR_BASIC,
  COLOUR_DIAMETER_VALUE,
  COLOUR_LENGTH_VALUE,
  COLOUR_MAGAZINE_NUMBER,
  COLOUR_BACKGROUND,
  COLOUR_SLOT_COUNT
};
// Work colour plus 15 pens: the entries of the pen flag arrays.
constexpr int32_t PEN_COLOUR_COUNT = 16;

// Settings-file key and default text of each slot, in the settings file's reading order.
struct ColourKeyDefault {
  const char* key;
  const char* default_text;
  int32_t slot;
};
extern const ColourKeyDefault colour_setting_keys[COLOUR_SLOT_COUNT];

// Colour modes (TOP-PATH COLOR MODE, TOOL-TOP COLOR MODE): 1 SPECIFIED, 0 PEN.
extern int32_t top_path_colour_mode;
extern int32_t tool_top_colour_mode;
// Alphas, 0 to 1.
extern float work_alpha;
extern float base_alpha;
extern float tool_alpha;
extern float machine_alpha;

// Converts a settings-file colour text: BLACK, WHITE (whole value, case ignored) or (r,g,b) with
// each number truncated and limited to 0..255.
void cfg_parse_settings_colour(const char* text, int32_t& colour);
void cfg_parse_settings_colour_with_flags(const char* text, int32_t& colour, int32_t& flag1,
                                          int32_t& flag2);
// Reads one [Define] colour key of the settings file (profile already chosen by the reader).
void cfg_read_colour_key(const char* key, const char* default_text, int32_t& colour);
void cfg_read_colour_key_with_flags(const char* key, const char* default_text, int32_t& colour,
                                    int32_t& flag1, int32_t& flag2);
// Colour-file forms: BLACK and WHITE fill the value up to the line end; a negative number leaves
// that component as it was.
void cfg_parse_colour(const char* text, int32_t& colour);
void cfg_parse_colour_with_flags(const char* text, int32_t& colour, int32_t& flag1, int32_t& flag2);
// Reads a colour file into the working colour set. 1 when read, 0 when it cannot be opened
// (nothing changes then).
int32_t cfg_read_colour_file(const std::string& path);
// Limits an alpha to 0..1 (NaN gives 0).
float cfg_clamp_alpha(double value);
