// The English caption file "zorvek5.mes" and the caption texts it replaces: the command bar's
// title and button captions and the tool parameter labels. The reader is plain C++ (no toolkit):
// the main window applies the menu captions it returns. UI thread only, at start-up; the caption
// texts are small fixed tables of strings.
#pragma once

#include "definitions/settings.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char* APP_CAPTION_FILE_NAME = "zorvek5.mes";
// Command bar: slot 0 the title, slots 1-21 button captions ("ｽﾞｰﾑ(&Z)": four characters and
// an accelerator suffix).
constexpr int32_t COMMAND_BAR_CAPTION_COUNT = 22;
// The title is cut to this many bytes (on a character boundary); a button caption takes the first
// four columns of its line (four ASCII or half-width characters, or two full-width ones).
constexpr int32_t COMMAND_BAR_TITLE_MAX_BYTES = 8;
constexpr int32_t COMMAND_BAR_BUTTON_COLUMNS = 4;
// Longest caption line kept; the rest of a longer line is dropped.
constexpr int32_t APP_CAPTION_LINE_MAX = 1023;

extern std::string command_bar_captions[COMMAND_BAR_CAPTION_COUNT];
// Labels of the tool parameter fields.
constexpr int32_t TOOL_PARAMETER_LABEL_COUNT = 25;
extern std::string tool_parameter_labels[TOOL_PARAMETER_LABEL_COUNT];

// Kind of a caption line: 1 "[text]", 2 " text", 3 "  text"; 0 at the end of the file.
enum CaptionLineKind { CAPTION_END = 0, CAPTION_BRACKET = 1, CAPTION_ONE_BLANK = 2, CAPTION_TWO_BLANKS = 3 };

// What a caption file holds: the menu captions in menu traversal order and the command bar lines
// after them. Either list may be shorter than asked for when the file ends early.
struct CaptionFileContents {
  std::vector<std::string> menu_captions;
  std::vector<std::string> command_bar_lines;
};

// Opens "zorvek5.mes" in the current folder, else in program_folder (else in the folder of the
// running program). On success sets ui_english = 1 and returns the open stream (the caller closes
// it with app_close_caption_file); otherwise returns nullptr and changes nothing.
FILE* app_open_english_caption_file(const std::string& program_folder);
// The stream app_open_english_caption_file left open (nullptr when none).
FILE* app_caption_file();
void app_close_caption_file();

// Reads the next menu caption: empty lines, lines starting with CR or "#" and lines of any other
// first character are skipped. Returns the kind and sets text (line end removed, the "]" of a
// bracketed caption removed); CAPTION_END at the end of the file (text then empty).
int32_t app_read_caption_line(FILE* file, std::string& text);
// Reads menu_caption_count menu captions, then COMMAND_BAR_CAPTION_COUNT command bar lines (every
// line except empty, CR and "#" lines). Returns 1 when everything was there, 0 when the file ended
// early (the lists then hold what was read).
int32_t app_read_caption_file(FILE* file, size_t menu_caption_count, CaptionFileContents& out);

// Command bar slot texts from the lines read: line 0 (cut to the title limit) replaces the title,
// line i (its first four columns) the caption of slot i before its accelerator suffix, which stays.
// Slots without a line keep their text.
void app_apply_command_bar_lines(const std::vector<std::string>& lines);
// The fixed English tool parameter labels (slots 0-7, 10-12 and 17-23).
void app_apply_english_tool_labels();

// The longest prefix of a UTF-8 text that fits `columns` display columns (full-width characters
// take two), and the longest prefix of at most `bytes` bytes that ends on a character boundary.
std::string app_utf8_prefix_columns(const std::string& text, size_t columns);
std::string app_utf8_prefix_bytes(const std::string& text, size_t bytes);

// Built-in (Japanese) texts again, the caption file closed.
void app_reset_captions();
