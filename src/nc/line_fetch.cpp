// Line fetch, optional block skip, character check and jump-target search (see line_fetch.h).
#include "nc/line_fetch.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "definitions/controller.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/nc_errors.h"
#include "nc/position_routines.h"
#include "nc/reader_plugin_records.h"
#include "nc/replace_rules.h"
#include "nc/subprogram_levels.h"
#include "nc/text_line_reader.h"
#include "run/editor_line.h"
#include "run/plugin_exports.h"
#include "run/progress.h"
#include "run/run_state.h"
#include "workmodel/work_cut_internal.h"

namespace {

enum Piece { PIECE_READ, PIECE_LEVEL_ENDED, PIECE_PROGRAM_ENDED, PIECE_REFUSED };

void count_executed_line()
{
    if (comp_state == 0) ++executed_line_number;
}

// End of the main program: no more lines or records.
int32_t end_of_program()
{
    incremental_mode = 0;
    program_state = 1;
    if (point_queue_count == 0) {
        program_state = 2;
        if (dialect_heidenhain) nc_set_rotary_shortest_path(0);
    }
    return 0;
}

// Reads the next line into nc_line_buffer, a comment's text shortened where the whole line does not
// fit; returns its length or -1 at the end. too_long is 1 when the text outside comments does not
// fit: such a line is refused, so that no part of it runs as a block of its own.
int32_t read_line_text(FILE* f, int32_t& taken, int32_t& too_long)
{
    return nc_read_text_line_fitted(f, nc_line_buffer, NC_LINE_TEXT_MAX, nc_dialect_comment_forms(), taken,
                                    too_long);
}

void refuse_long_line()
{
    nc_line_too_long_as_read = 1;
    nc_error_code = NC_ERROR_LINE_TOO_LONG;
}

Piece read_from_memory_level(int32_t k)
{
    const int32_t entry = nesting_entries[k];
    const int64_t start = int64_t(subprogram_index.offsets[entry]) + nesting_delivered_offsets[k];
    if (!nc_program_text || start < 0 || start >= nc_program_text_size - 1) {
        // The text ran out before the sub-program's end: the level ends here.
        --subprogram_depth;
        nesting_in_memory[k] = 0;
        if (subprogram_depth == 0) sim_subprogram_progress_end();
        return PIECE_LEVEL_ENDED;
    }
    const char* src = nc_program_text + start;
    const size_t available = size_t(nc_program_text_size - start);
    const size_t n = strnlen(src, available);
    // A stored line and its line feed must fit the line buffer; longer text (a line whose words
    // the loader could not fit) is refused.
    if (n > size_t(NC_LINE_TEXT_MAX) - 1) {
        refuse_long_line();
        return PIECE_REFUSED;
    }
    std::memcpy(nc_line_buffer, src, n);
    nc_line_buffer[n] = '\n';
    nc_line_buffer[n + 1] = 0;
    nc_line_length = int32_t(n) + 1;
    ++nesting_line_counters[k];
    subprogram_line_number = nesting_line_counters[k];
    count_executed_line();
    if (run_mode > 0 && editor_window && editor_line_jumps) {
        if (nesting_delivered_offsets[k] == 0)
            editor_jump_to_line(editor_kind, subprogram_line_number, 0);
        else
            editor_follow_current_line(editor_kind, subprogram_line_number);
    }
    nesting_delivered_offsets[k] += nc_line_length;
    if (k == 0) sim_subprogram_progress_add(nc_line_length);
    return PIECE_READ;
}

Piece read_from_file_level(int32_t k)
{
    int32_t taken = 0, too_long = 0;
    const int32_t n = read_line_text(subprogram_level_stream[k], taken, too_long);
    if (n < 0) {
        --subprogram_depth;
        if (subprogram_level_stream[k]) std::fclose(subprogram_level_stream[k]);
        subprogram_level_stream[k] = nullptr;
        if (subprogram_depth == 0) sim_subprogram_progress_end();
        return PIECE_LEVEL_ENDED;
    }
    ++nesting_line_counters[k];
    count_executed_line();
    if (too_long) {
        subprogram_line_number = nesting_line_counters[k];
        refuse_long_line();
        return PIECE_REFUSED;
    }
    nc_line_length = n;
    if (k == 0) sim_subprogram_progress_add(taken);
    return PIECE_READ;
}

Piece read_from_main()
{
    int32_t taken = 0, too_long = 0;
    const int32_t n = read_line_text(nc_file_stream, taken, too_long);
    if (n < 0) return PIECE_PROGRAM_ENDED;
    ++nc_line_number;
    count_executed_line();
    if (too_long) {
        refuse_long_line();
        return PIECE_REFUSED;
    }
    if (run_mode > 0 && editor_window) editor_follow_current_line(editor_kind, nc_line_number);
    nc_line_length = n;
    sim_progress_add(taken);
    return PIECE_READ;
}

// CR LF becomes LF; a line without a line feed gets one. The length is not changed.
void normalise_line_end()
{
    const int32_t n = nc_line_length;
    if (n >= 2 && nc_line_buffer[n - 2] == '\r') {
        nc_line_buffer[n - 2] = '\n';
        nc_line_buffer[n - 1] = 0;
    } else if (n == 0 || nc_line_buffer[n - 1] != '\n') {
        nc_line_buffer[n] = '\n';
        nc_line_buffer[n + 1] = 0;
    }
}

// One more line read inside a sub-program level (level k). Past the limit of lines read through
// calls (a sub-program calling itself over and over) the line is not run: an alarm names it and
// its program, every level is closed and the rest of the program is left out. Returns false then.
bool within_subprogram_lines(int32_t k)
{
    if (++subprogram_lines_read <= nc_subprogram_lines_max) return true;
    executed_line_number = nesting_line_counters[k];
    char en[192], ja[192];
    std::snprintf(en, sizeof en,
                  "Sub-program calls read more than %" PRId64
                  " lines (the last in %.31s): the rest of the program is left out",
                  nc_subprogram_lines_max, nesting_names[k]);
    std::snprintf(ja, sizeof ja,
                  "サブプログラム呼出しの行が %" PRId64 " を超えました (最後は %.31s): 残りのプログラムを省略します",
                  nc_subprogram_lines_max, nesting_names[k]);
    nc_alarm(en, ja);
    while (subprogram_depth > 0) nc_pop_subprogram_level();
    return false;
}

}  // namespace

int32_t nc_read_line()
{
    if (pause_held_block) {
        pause_held_block = 0;
        return 1;
    }
    if (reader_plugin_index >= 0) {
        int32_t status = 0;
        nc_plugin_read_path_record(status);
        const ReaderPluginExports* ex = reader_plugin_index < PLUGIN_READER_SLOTS
                                            ? &plugin_exports.reader[reader_plugin_index] : nullptr;
        if (ex && ex->total_block) sim_progress_add(1);
        nc_line_number = plugin_line_number != 0 ? plugin_line_number : nc_line_number + 1;
        if (comp_state == 0) executed_line_number = nc_line_number;
        if (status) return 1;
        return end_of_program();
    }
    // Past the limit of lines read through calls nothing more is read (the rest is left out).
    if (subprogram_lines_read > nc_subprogram_lines_max) return end_of_program();
    for (;;) {
        Piece got;
        if (subprogram_depth >= 1 && subprogram_depth <= NC_NESTING_LEVELS) {
            const int32_t k = subprogram_depth - 1;
            got = nesting_in_memory[k] ? read_from_memory_level(k) : read_from_file_level(k);
            if (got == PIECE_READ && !within_subprogram_lines(k)) return end_of_program();
        } else {
            got = read_from_main();
        }
        if (got == PIECE_LEVEL_ENDED || got == PIECE_REFUSED) return 0;
        if (got == PIECE_PROGRAM_ENDED) {
            // A jump whose target never came (one behind the jump is never searched for): the
            // controller alarms; the rest of the program was passed over, so the run ends here.
            if (goto_target_number >= 0 && nc_error_code <= 0) {
                nc_error_code = NC_ERROR_GOTO_TARGET;
                return 0;
            }
            return end_of_program();
        }
        if (replace_rule_count > 0 && nc_apply_replace_rules(nc_line_length, nc_line_buffer) != NC_OK) {
            normalise_line_end();
            nc_error_code = NC_ERROR_LINE_TOO_LONG;
            return 0;
        }
        if (code_check_enabled) {
            int32_t column = 0;
            if (nc_check_line_characters(nc_line_buffer, column)) {
                normalise_line_end();
                return 0;
            }
        }
        if (optional_block_skip_active && nc_line_is_skipped()) continue;
        break;
    }
    normalise_line_end();
    if (goto_target_number >= 0 && nc_goto_line_matches() == 1) return 0;
    return 1;
}

int32_t nc_line_is_skipped()
{
    if (nc_line_buffer[0] != '/') return 0;
    const char c = nc_line_buffer[1];
    if (c >= '2' && c <= '9') return optional_block_skip_switches[c - '0'] ? 1 : 0;
    return (optional_block_skip_switches[0] || optional_block_skip_switches[1]) ? 1 : 0;
}

int32_t nc_check_line_characters(const char* line, int32_t& column)
{
    int32_t n = int32_t(std::strlen(line));
    for (int32_t k = 0; k < 2 && n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'); ++k) --n;
    int32_t points = 0;
    bool in_comment = false;  // a comment ends at its first ")"
    for (int32_t i = 0; i < n; ++i) {
        const char c = line[i];
        if (in_comment) {
            if (c == ')') in_comment = false;
            continue;
        }
        if (check_char_count > 0 && !(c >= '0' && c <= '9') &&
            !(check_chars && std::memchr(check_chars, c, size_t(check_char_count)))) {
            invalid_character = c;
            column = error_column = i + 1;
            nc_error_code = NC_ERROR_INVALID_CHARACTER;
            return 1;
        }
        if (c == '(') {
            in_comment = true;
        } else if (c == ';' && !dialect_siemens && !dialect_heidenhain) {
            break;  // a comment to the end of the line, which the block parser does not read either
        } else if (c == '.') {
            if (++points >= 2) {
                column = error_column = i + 1;
                nc_error_code = NC_ERROR_DOUBLE_POINT;
                return 1;
            }
        } else if ((c >= 'A' && c <= 'Z') || c == '#') {
            points = 0;
        }
    }
    return 0;
}

int32_t nc_goto_line_matches()
{
    // The target is the N that starts a block: after blanks, tabs, the block-skip "/" (with its
    // switch digit) and whole comments. An N inside a comment ("(A) (N100) X70.") or after another
    // word of the block is none.
    const char* n = nc_line_buffer;
    for (;;) {
        while (*n == ' ' || *n == '\t') ++n;
        if (*n == '/') {
            ++n;
            if (*n >= '0' && *n <= '9') ++n;
            continue;
        }
        if (*n != '(') break;
        n = std::strchr(n + 1, ')');
        if (!n) return 1;
        ++n;
    }
    if (*n != 'N') return 1;
    bool match = false;
    if (controller_dialect == 0) {
        int64_t v = 0;
        const char* s = n + 1;
        bool any = false;
        for (; *s >= '0' && *s <= '9' && v <= INT32_MAX; ++s) {
            v = v * 10 + (*s - '0');
            any = true;
        }
        match = any && v == goto_target_number;
    } else if (controller_dialect == 1) {
        const int32_t len = int32_t(strnlen(goto_target_name, 4));
        match = true;
        for (int32_t i = 0; i < len; ++i) {
            char a = n[1 + i], b = goto_target_name[i];
            if (a >= 'a' && a <= 'z') a = char(a - 32);
            if (b >= 'a' && b <= 'z') b = char(b - 32);
            if (a != b || a == 0) {
                match = false;
                break;
            }
        }
    }
    if (!match) return 1;
    goto_target_number = -1;
    return 0;
}
