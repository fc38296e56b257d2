// The NC block behind a picked point (see path_pick.h).
#include "view/path_pick.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "view/picking.h"
#include "nc/program_file.h"
#include "nc/text_line_reader.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "run/editor_line.h"
#include "run/plugin_exports.h"

char current_block_text[CURRENT_BLOCK_TEXT_SIZE] = {};

void view_copy_block_text(char* field, int32_t capacity, const char* line, int64_t length) {
  if (field == nullptr || capacity <= 0) return;
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  const int64_t n = length < capacity - 1 ? length : capacity - 1;
  if (n > 0) std::memcpy(field, line, static_cast<size_t>(n));
  field[n > 0 ? n : 0] = 0;
}

int32_t view_read_nc_line(const char* path, int32_t n, char* field, int32_t capacity, int64_t* byte_offset) {
  if (field != nullptr && capacity > 0) field[0] = 0;
  if (byte_offset != nullptr) *byte_offset = 0;
  if (path == nullptr || path[0] == 0 || n < 1) return -1;
  FILE* f = app_open_file(path, "rb");
  if (f == nullptr) return -1;
  // Lines are split exactly as the program reader splits them, so that a line number the run
  // stored names the same text here.
  char text[NC_LINE_BUFFER_SIZE];
  const NcCommentForms forms = nc_dialect_comment_forms();
  int32_t stored = -1;
  long offset = 0;
  for (int32_t line = 1; line <= n; ++line) {
    offset = std::ftell(f);
    int32_t taken = 0, too_long = 0;
    stored = nc_read_text_line_fitted(f, text, NC_LINE_TEXT_MAX, forms, taken, too_long);
    if (stored < 0) break;
  }
  std::fclose(f);
  if (stored < 0 || offset < 0) return 0;
  view_copy_block_text(field, capacity, text, stored);
  if (byte_offset != nullptr) *byte_offset = offset;
  return 1;
}

int32_t view_path_pick_block(PathPickResult* result) {
  *result = PathPickResult{};
  if (nc_file_path[0] == 0) return 0;
  if (!work_defined || picked_line_number == 0) {
    result->block_state = 3;
    return 1;
  }
  if (picked_line_number == PICK_NO_LINE_MARKER) {
    result->block_state = 4;
    return 1;
  }
  const int32_t n = std::abs(picked_line_number);
  result->block_state = 6;
  result->line = n;
  current_block_text[0] = 0;
  // With a reader plug-in the records are the plug-in's stream (the worker's during a held run):
  // only the line number is shown.
  if (reader_plugin_index < 0)
    result->line_read = view_read_nc_line(nc_file_path, n, current_block_text, CURRENT_BLOCK_TEXT_SIZE,
                                          &result->byte_offset) == 1
                            ? 1
                            : 0;
  if (editor_window != 0) editor_jump_to_line(editor_kind, n, static_cast<int32_t>(result->byte_offset));
  return 1;
}

void view_reset_path_pick() { current_block_text[0] = 0; }
