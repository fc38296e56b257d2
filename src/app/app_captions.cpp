// English caption file reader and the command bar and tool label texts (see app_captions.h).
#include "app/app_captions.h"

#include <cstring>

#include "platform/platform.h"
#include "definitions/settings.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"

namespace {

// The index is the slot number and also the order of the command bar lines in the caption file.
// Slot 0 is cut by bytes. The others carry a "(&K)" suffix that app_apply_command_bar_lines keeps.
const char* const command_bar_defaults[COMMAND_BAR_CAPTION_COUNT] = {
    "メニュー", "初期(&R)", "最大(&F)", "ｽﾞｰﾑ(&Z)", "拡大(&W)", "縮小(&S)", "第１(&1)", "第２(&2)",
    "第３(&3)", "第４(&4)", "-15 (&5)", "+15 (&6)", "後ろ(&7)", " XZ (&8)", " YZ (&9)", " XY (&0)",
    "上側(&U)", "下側(&D)", "描画(&P)", "遠近(&@)", "戻す(&C)", "保存(&B)"};

// Runs parallel to tool_label_english, so both tables must keep the same order. Where the English
// entry is null, as at index 8 ("TopR"), this text stays in use.
const char* const tool_label_defaults[TOOL_PARAMETER_LABEL_COUNT] = {
    "直径", "角Ｒ", "Ｅ幅", "Ｆ高", "底角", "側角", "有効", "突出", "TopR", "Cp-w", "首下", "Tp-L", "Ｓ径",
    "ARad", "BRad", "Aang", "Bang", "内高", "下径", "上径", "厚み", "下Ｒ", "上Ｒ", "軸径", "MaxD"};

// English labels; nullptr keeps the slot.
const char* const tool_label_english[TOOL_PARAMETER_LABEL_COUNT] = {
    "Dia", "C-r", "E-w", "F-h", "BotA", "SidA", " H", "Len", nullptr, nullptr, " Lu", " Lt", " Ds",
    nullptr, nullptr, nullptr, nullptr, " Hi", " Dl", " Du", " Th", "Crl", "Cru", " Ra", nullptr};

// The open English caption file, or null. It is owned here, so callers that receive the pointer
// must leave closing to app_close_caption_file.
FILE* caption_stream = nullptr;

// Reads one line (without its line end) of at most APP_CAPTION_LINE_MAX bytes; the rest of a longer
// line is dropped. Returns false at the end of the file.
bool read_line(FILE* file, std::string& line) {
  line.clear();
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  // Tells an empty line, which returns true with no text, from the end of the file. It also lets a
  // last line without a line feed through.
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Bytes over the limit are still read, so the next call starts at the next line and not in the
    // middle of this one.
    if (line.size() < static_cast<size_t>(APP_CAPTION_LINE_MAX)) line.push_back(static_cast<char>(c));
  }
  return any;
}

// Lines every caption reader skips: empty, starting with CR, or comments.
bool skipped_always(const std::string& line) { return line.empty() || line[0] == '\r' || line[0] == '#'; }

// The file is opened in binary mode, so lines ending in CR LF still carry the CR after read_line.
void strip_line_end(std::string& text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
}

}  // namespace

std::string command_bar_captions[COMMAND_BAR_CAPTION_COUNT];
std::string tool_parameter_labels[TOOL_PARAMETER_LABEL_COUNT];

namespace {
// Fills the tables during static initialisation. It must stay below the two string arrays: objects
// in one source file are constructed in order of definition, and the reset assigns to those
// strings.
struct CaptionDefaults {
  CaptionDefaults() { app_reset_captions(); }
} caption_defaults;
}  // namespace

// Stops before the first character that does not fit, so the result may be narrower than asked:
// "拡大縮" cut to 5 columns gives "拡大", 4 columns wide.
std::string app_utf8_prefix_columns(const std::string& text, size_t columns) {
  size_t i = 0, used = 0;
  while (i < text.size()) {
    // Decode one character to find its width: ASCII and half-width katakana take one column.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    // The lead byte gives its low bits and each following byte six more. EF BD B1 becomes 0xFF71,
    // a half-width katakana, which takes one column although it is three bytes long.
    uint32_t code = lead;
    if (lead >= 0xC0) {
      code = lead & (lead >= 0xF0 ? 0x07 : lead >= 0xE0 ? 0x0F : 0x1F);
      for (size_t k = i + 1; k < next; ++k) code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    }
    const size_t width = code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F) ? 1 : 2;
    if (used + width > columns) break;
    used += width;
    i = next;
  }
  return text.substr(0, i);
}

std::string app_utf8_prefix_bytes(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[n] is the first byte dropped. While it is a continuation byte the cut lies inside a
  // character, so it moves back. "メニュー" cut to 8 bytes goes back to 6 and gives "メニ".
  size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

FILE* app_open_english_caption_file(const std::string& program_folder) {
  FILE* f = app_open_file(APP_CAPTION_FILE_NAME, "rb");
  if (f == nullptr) {
    // An empty argument means the platform's own program folder. The slash is added only if it is
    // missing, as the file name is appended directly.
    std::string folder = program_folder.empty() ? plat_program_folder() : plat_normalize_path(program_folder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    f = app_open_file(folder + APP_CAPTION_FILE_NAME, "rb");
  }
  if (f == nullptr) return nullptr;
  // The previous stream is closed only once the new file is open, so a failed attempt changes
  // neither the stream nor ui_english.
  app_close_caption_file();
  caption_stream = f;
  ui_english = 1;
  return f;
}

FILE* app_caption_file() { return caption_stream; }

void app_close_caption_file() {
  if (caption_stream != nullptr) std::fclose(caption_stream);
  caption_stream = nullptr;
}

// The start of the line decides the kind and is removed: "[File]" gives CAPTION_BRACKET with
// "File", and "  Open" gives CAPTION_TWO_BLANKS with "Open". At the end of the file text is empty.
int32_t app_read_caption_line(FILE* file, std::string& text) {
  text.clear();
  if (file == nullptr) return CAPTION_END;
  std::string line;
  while (read_line(file, line)) {
    if (skipped_always(line)) continue;
    strip_line_end(line);
    // The first character is still there after stripping, because skipped_always has turned away
    // empty lines and those starting with CR.
    if (line[0] == '[') {
      text = line.substr(1);
      if (!text.empty() && text.back() == ']') text.pop_back();
      return CAPTION_BRACKET;
    }
    if (line[0] == ' ') {
      if (line.size() > 1 && line[1] == ' ') {
        text = line.substr(2);
        return CAPTION_TWO_BLANKS;
      }
      text = line.substr(1);
      return CAPTION_ONE_BLANK;
    }
    // Any other first character: not a menu caption.
  }
  return CAPTION_END;
}

// The command bar lines are read from where the menu captions stop, so menu_caption_count must
// match the file. If it is too small, leftover menu lines land in the command bar. When the file
// ends early the result is 0 and out keeps what was read so far.
int32_t app_read_caption_file(FILE* file, size_t menu_caption_count, CaptionFileContents& out) {
  out.menu_captions.clear();
  out.command_bar_lines.clear();
  if (file == nullptr) return 0;
  std::string text;
  while (out.menu_captions.size() < menu_caption_count) {
    if (app_read_caption_line(file, text) == CAPTION_END) return 0;
    out.menu_captions.push_back(text);
  }
  std::string line;
  while (out.command_bar_lines.size() < static_cast<size_t>(COMMAND_BAR_CAPTION_COUNT)) {
    // Uses read_line directly because these lines have no leading mark. Blanks or brackets at
    // their start stay part of the text.
    if (!read_line(file, line)) return 0;
    if (skipped_always(line)) continue;
    strip_line_end(line);
    out.command_bar_lines.push_back(line);
  }
  return 1;
}

void app_apply_command_bar_lines(const std::vector<std::string>& lines) {
  // Fewer lines than slots leave the remaining captions unchanged, and extra lines are ignored.
  const size_t n = lines.size() < static_cast<size_t>(COMMAND_BAR_CAPTION_COUNT) ? lines.size()
                                                                                   : COMMAND_BAR_CAPTION_COUNT;
  for (size_t i = 0; i < n; ++i) {
    if (i == 0) {
      command_bar_captions[0] = app_utf8_prefix_bytes(lines[0], COMMAND_BAR_TITLE_MAX_BYTES);
      continue;
    }
    // The new caption takes the place of the slot's caption; its accelerator suffix "(&K)" stays.
    const std::string& slot = command_bar_captions[i];
    const size_t suffix = slot.rfind("(&");
    // slot refers to the string being replaced. The right side is built completely before the
    // assignment, so the suffix is still readable. "Large" on "拡大(&W)" becomes "Large(&W)" if it
    // fits the column limit.
    command_bar_captions[i] = app_utf8_prefix_columns(lines[i], COMMAND_BAR_BUTTON_COLUMNS) +
                              (suffix == std::string::npos ? std::string() : slot.substr(suffix));
  }
}

void app_apply_english_tool_labels() {
  for (int32_t i = 0; i < TOOL_PARAMETER_LABEL_COUNT; ++i)
    if (tool_label_english[i] != nullptr) tool_parameter_labels[i] = tool_label_english[i];
}

// Also undoes app_apply_english_tool_labels, since every slot is written again. During static
// initialisation no file is open yet, and the close does nothing.
void app_reset_captions() {
  for (int32_t i = 0; i < COMMAND_BAR_CAPTION_COUNT; ++i) command_bar_captions[i] = command_bar_defaults[i];
  for (int32_t i = 0; i < TOOL_PARAMETER_LABEL_COUNT; ++i) tool_parameter_labels[i] = tool_label_defaults[i];
  app_close_caption_file();
}
