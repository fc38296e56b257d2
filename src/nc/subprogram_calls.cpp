// Sub-program calls, returns, program ends and jumps (see subprogram_calls.h).
#include "nc/subprogram_calls.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "run/move_state.h"
#include "nc/frame_state.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/position_routines.h"
#include "nc/program_load.h"
#include "nc/subprogram_levels.h"
#include "nc/word_readers.h"
#include "platform/platform.h"
#include "run/editor_line.h"
#include "run/run_state.h"
#include "definitions/controller.h"
#include "nc/frame_words.h"
#include "platform/shell_files.h"
#include "run/modal_state.h"

// Coordinate computation of the OSP OO88 call (dialect sub-parsers).
void nc_osp_compute_work_offset(int32_t& pos, const char* line);

char subprogram_path[NC_SUBPROGRAM_PATH_MAX] = {};
int32_t subprogram_start_line = 0;

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void end_line(int32_t& pos) { pos = nc_scan_end; }

// Length of the rest of the line from pos without its line feed (and a carriage return).
int32_t rest_length(int32_t pos, const char* line)
{
    int32_t n = int32_t(std::strlen(line + pos));
    while (n > 0 && (line[pos + n - 1] == '\n' || line[pos + n - 1] == '\r')) --n;
    return n;
}

// Opens a file level; ignored (no message) when the file cannot be opened.
FILE* open_in_folder(const char* name)
{
    const int n = std::snprintf(subprogram_path, sizeof subprogram_path, "%s%s", nc_program_folder, name);
    if (n < 0 || n >= int(sizeof subprogram_path)) return nullptr;
    FILE* f = app_open_file(subprogram_path, "rb");
    if (f) return f;
    const std::string resolved = plat_resolve_path(subprogram_path);
    if (resolved.size() >= sizeof subprogram_path) return nullptr;
    f = app_open_file(resolved, "rb");
    if (f) std::snprintf(subprogram_path, sizeof subprogram_path, "%s", resolved.c_str());
    return f;
}

int32_t push_file(FILE* f, const char* name)
{
    char shown[NC_SUBPROGRAM_NAME_SHOWN + 1];
    std::snprintf(shown, sizeof shown, "%.31s", name);
    const int32_t r = nc_push_subprogram_file(f, shown);
    if (r == NC_OK) subprogram_start_line = 0;
    return r;
}

int32_t enter_memory_entry(int32_t entry)
{
    const int32_t r = nc_push_subprogram_memory(entry);
    if (r == NC_OK) subprogram_start_line = subprogram_index.lines[entry];
    return r;
}

// Leaves the innermost level (M99, RTS).
void return_from_level()
{
    nc_pop_subprogram_level();
    subprogram_line_number = subprogram_depth > 0 ? nesting_line_counters[subprogram_depth - 1] : nc_line_number;
    const bool memory_or_main = subprogram_depth == 0 || nesting_in_memory[subprogram_depth - 1];
    if (run_mode > 0 && editor_window && editor_line_jumps && memory_or_main)
        editor_jump_to_line(editor_kind, subprogram_depth == 0 ? nc_line_number : subprogram_line_number, 0);
}

// A call that calls nothing (no such sub-program, from memory only without RUN TYPE=MEMORY, or
// beyond the nesting limit): the program runs on without it, so it is listed.
void note_call_not_made(const char* call, int32_t n)
{
    nc_note_code_not_read(call + std::to_string(n));
}

// The same for a call by name (the name's text at p, length characters).
void note_call_not_made(const char* call, const char* line, int32_t p, int32_t length)
{
    std::string name = length > 0 ? std::string(line + p, size_t(length > 24 ? 24 : length)) : std::string();
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
    nc_note_code_not_read(name.empty() ? std::string(call) : std::string(call) + " " + name);
}

// M98 P n / M198 P n: the number of the first P after pos, or -1.
int32_t p_number_after(int32_t pos, const char* line)
{
    for (int32_t i = pos; i < nc_scan_end; ++i) {
        if (line[i] == 'P') {
            int32_t p = i + 1, n = -1;
            nc_read_int_word(p, line, n);
            return n;
        }
    }
    return -1;
}

// M98 H n: the number of the first H (followed by a digit) after pos outside comments, or -1.
int32_t h_number_after(int32_t pos, const char* line)
{
    for (int32_t i = pos; i < nc_scan_end; ++i) {
        if (line[i] == '(') {
            const int32_t close = nc_comment_close(line, i, nc_scan_end);
            if (close < 0) return -1;
            i = close;
            continue;
        }
        if (line[i] == 'H' && i + 1 < nc_scan_end && is_digit(line[i + 1])) {
            int32_t p = i + 1, n = -1;
            nc_read_int_word(p, line, n);
            return n;
        }
    }
    return -1;
}

// The words after the name of an OSP CALL: a repetition count (Q3) is not counted, the sub-program
// runs once, and arguments (VC1=5) are not assigned; each is listed ("CALL Q", "CALL VC1=").
void note_osp_call_words(int32_t p, const char* line)
{
    while (p < nc_scan_end && line[p] != 0 && line[p] != ' ' && line[p] != '\t') ++p;  // the name
    while (p < nc_scan_end && line[p] != 0 && line[p] != '\n' && line[p] != '\r' && line[p] != '(' &&
           line[p] != ';') {
        if (line[p] == ' ' || line[p] == '\t') {
            ++p;
            continue;
        }
        const int32_t word = p;
        while (p < nc_scan_end && line[p] != 0 && line[p] != ' ' && line[p] != '\t' && line[p] != '\n' &&
               line[p] != '\r' && line[p] != '(' && line[p] != ';')
            ++p;
        const char* eq = static_cast<const char*>(std::memchr(line + word, '=', size_t(p - word)));
        if (eq) {
            const int32_t n = int32_t(eq - line - word);
            nc_note_code_not_read("CALL " + std::string(line + word, size_t(n > 16 ? 16 : n)) + "=");
        } else if (line[word] == 'Q' && p > word + 1 && is_digit(line[word + 1])) {
            int32_t q = word + 1, count = 1;
            nc_read_int_word(q, line, count);
            if (count != 1) nc_note_code_not_read("CALL Q");
        }
    }
}

}  // namespace

int32_t nc_call_subprogram_file(const char* name, int32_t length)
{
    if (length <= 0) return NC_ERR_NO_FILE;
    if (length > NC_SUBPROGRAM_NAME_MAX) {
        nc_alarm("Sub-program name too long: the call is ignored", "サブプログラム名が長すぎます: 呼出しを無視しました");
        return NC_ERR_LINE_TOO_LONG;
    }
    if (subprogram_depth >= NC_NESTING_LEVELS) return NC_ERR_NESTING;
    char file_name[NC_SUBPROGRAM_NAME_MAX + 1];
    std::memcpy(file_name, name, size_t(length));
    file_name[length] = 0;
    if (std::strlen(nc_program_folder) + size_t(length) >= sizeof subprogram_path) {
        nc_alarm("Sub-program path too long: the call is ignored", "サブプログラムのパスが長すぎます: 呼出しを無視しました");
        return NC_ERR_LINE_TOO_LONG;
    }
    FILE* f = open_in_folder(file_name);
    if (!f) return NC_ERR_NO_FILE;
    return push_file(f, file_name);
}

int32_t nc_subprogram_m_word(int32_t m, int32_t& pos, const char* line)
{
    if (m == 98 || m == 198) {
        // Bracketed name (default dialect): M98<NAME>.
        // The number reader stops at the name's first letter, after the "<".
        const int32_t name = line[pos] == '<' ? pos + 1 : (pos > 0 && line[pos - 1] == '<') ? pos : -1;
        if (nc_dialect_default() && name > 0 && is_letter(line[name])) {
            const char* close = std::strchr(line + name, '>');
            if (!close || close - line > nc_scan_end) return 0;  // no closing bracket: the scan goes on
            const int32_t length = int32_t(close - line - name);
            if (subprogram_depth >= NC_NESTING_LEVELS || nc_call_subprogram_file(line + name, length) != NC_OK)
                nc_note_code_not_read((m == 98 ? "M98<" : "M198<") + std::string(line + name, size_t(length)) + ">");
            end_line(pos);
            return 1;
        }
        const int32_t n = p_number_after(pos, line);
        if (n < 0) {
            // M98 H n without a P: the call of block N n of the same program, as M97 P n is. It is
            // not made; its H is the call's, no length offset.
            const int32_t h = h_number_after(pos, line);
            if (h < 0) return 0;
            note_call_not_made(m == 98 ? "M98 H" : "M198 H", h);
            end_line(pos);
            return 1;
        }
        // What is called is found first and entered last: the notes of the line name the caller.
        int32_t entry = -1;
        FILE* f = nullptr;
        char file_name[16] = {};
        if (subprogram_depth < NC_NESTING_LEVELS) {
            if (m == 98) {
                entry = run_type_memory ? nc_lookup_subprogram_number(n) : -1;
            } else {
                std::snprintf(file_name, sizeof file_name, "O%d", n);
                f = open_in_folder(file_name);
                if (!f && n < 1000) {
                    std::snprintf(file_name, sizeof file_name, "O%04d", n);
                    f = open_in_folder(file_name);
                }
            }
        }
        if (entry < 0 && !f) note_call_not_made(m == 98 ? "M98 P" : "M198 P", n);
        // A repeat count (M98 P1000 L3): the sub-program runs once. A sequence number to start at
        // (M98 P1000 H20, as MAZAK programs write it): the sub-program runs from its first block.
        bool repeat_seen = false, start_seen = false;
        for (int32_t i = pos; i < nc_scan_end; ++i) {
            if (line[i] == '(') {
                const int32_t close = nc_comment_close(line, i, nc_scan_end);
                if (close < 0) break;
                i = close;
                continue;
            }
            if (line[i] == 'L' && !repeat_seen) {
                repeat_seen = true;
                int32_t p = i + 1, repeats = 1;
                nc_read_int_word(p, line, repeats);
                if (repeats > 1) nc_note_code_not_read(m == 98 ? "M98 L" : "M198 L");
            } else if (line[i] == 'H' && !start_seen && i + 1 < nc_scan_end && is_digit(line[i + 1])) {
                start_seen = true;
                int32_t p = i + 1, start = 0;
                nc_read_int_word(p, line, start);
                if (start > 0) nc_note_code_not_read(m == 98 ? "M98 H" : "M198 H");
            }
        }
        if ((entry >= 0 && enter_memory_entry(entry) != NC_OK) || (f && push_file(f, file_name) != NC_OK))
            note_call_not_made(m == 98 ? "M98 P" : "M198 P", n);
        end_line(pos);
        return 1;
    }
    // M97 P n (a call of the block N n of the same program, as some controllers of this style
    // write it) is no call here: the program runs on without it, so it is listed.
    if (m == 97 && nc_dialect_default()) {
        const int32_t n = p_number_after(pos, line);
        if (n < 0) return 0;
        note_call_not_made("M97 P", n);
        end_line(pos);  // its P and L are the call's, as an M98's are
        return 1;
    }
    if (m == 99 && !dialect_heidenhain) {
        // M99 P n returns to the block N n of the caller (in the main program it jumps there):
        // that is not made here, so the return goes to the block after the call and is listed.
        if (nc_dialect_default() && p_number_after(pos, line) >= 0) nc_note_code_not_read("M99 P");
        if (subprogram_depth <= 0) return 0;
        return_from_level();
        end_line(pos);
        return 1;
    }
    // M02 and M30 end the program however it is run: the blocks after them (a stray move, the
    // sub-programs kept in the same file) never run on the machine.
    if (m == 2 || m == 30) {
        program_state = point_queue_count == 0 ? 2 : 1;
        if (dialect_heidenhain) nc_set_rotary_shortest_path(0);
        end_line(pos);
        return 1;
    }
    return 0;
}

int32_t nc_parse_goto(int32_t& pos, const char* line)
{
    if (!nc_text_equals_nocase(line + pos, "GOTO", 4)) return 0;
    if (!run_type_memory) {
        // Jumps are made from memory only: elsewhere GOTO is listed and the line passed over (read
        // as a G word, its value would be missing and the line would end there without a word).
        if (dialect_siemens || dialect_heidenhain) return 0;
        nc_note_code_not_read("GOTO");
        end_line(pos);
        return 1;
    }
    const int32_t at = pos;
    pos += 4;
    // IF ... GOTO: conditions are not evaluated and the jump is never taken. The first I outside
    // the comments decides: a comment's text is no keyword ("N60 (IF) GOTO 100" jumps).
    for (int32_t i = 0; i + 1 < at; ++i) {
        if (line[i] == '(') {
            const int32_t close = nc_comment_close(line, i, at);
            if (close < 0) break;
            i = close;
            continue;
        }
        if (line[i] == 'I') {
            if (line[i + 1] == 'F') {
                end_line(pos);
                return 1;
            }
            break;
        }
    }
    if (nc_dialect_default()) {
        int32_t n = -1;
        nc_read_int_word(pos, line, n);
        goto_target_number = n;
        goto_line_number = nc_line_number;
        std::snprintf(goto_line_text, sizeof goto_line_text, "%s", line);
        std::snprintf(goto_target_label, sizeof goto_target_label, "N%d", n);
        end_line(pos);
        return 1;
    }
    if (dialect_osp) {
        // The label after the next N of the block, not one of a comment ("GOTO (NOTE) NLP1").
        const char* n = nullptr;
        for (int32_t i = pos; i < nc_scan_end && line[i] != 0 && !n; ++i) {
            if (line[i] == '(') {
                const int32_t close = nc_comment_close(line, i, nc_scan_end);
                if (close < 0) break;
                i = close;
            } else if (line[i] == 'N') {
                n = line + i;
            }
        }
        if (n) {
            char label[5] = {};
            int32_t k = 0;
            for (const char* c = n + 1; k < 4 && (is_letter(*c) || is_digit(*c)); ++c) label[k++] = *c;
            label[k] = 0;
            nc_truncate_name(label, 5);
            if (label[0]) {
                std::memcpy(goto_target_name, label, sizeof goto_target_name);
                goto_target_number = 1;
                goto_line_number = nc_line_number;
                std::snprintf(goto_line_text, sizeof goto_line_text, "%s", line);
                std::snprintf(goto_target_label, sizeof goto_target_label, "N%s", label);
            }
        }
        end_line(pos);
        return 1;
    }
    // Other dialects: the number after GOTO is the block's G number.
    int32_t g = 0;
    nc_read_int_word(pos, line, g);
    block_command = g;
    return 1;
}

int32_t nc_parse_osp_call(int32_t& pos, const char* line)
{
    if (line[pos] == 'R' && line[pos + 1] == 'T' && line[pos + 2] == 'S') {
        if (subprogram_depth <= 0) {
            pos += 3;
            return 1;
        }
        return_from_level();
        end_line(pos);
        return 1;
    }
    if (!nc_text_equals_nocase(line + pos, "CALL", 4)) return 0;
    int32_t p = pos + 4;
    while (p < nc_scan_end && !is_letter(line[p])) ++p;
    if (nc_text_equals_nocase(line + p, "OO88", 4)) {
        pos = p;
        nc_osp_compute_work_offset(pos, line);
        return 1;
    }
    bool called = false;
    const int32_t length = p < nc_scan_end ? rest_length(p, line) : 0;
    // Noted before the call is entered, so that the notes name the calling line.
    note_osp_call_words(p, line);
    if (subprogram_depth < NC_NESTING_LEVELS && p < nc_scan_end) {
        const bool o_name = line[p] == 'O' || line[p] == 'o';
        const int32_t entry = (o_name && run_type_memory) ? nc_lookup_subprogram_name(line + p + 1) : -1;
        if (o_name && run_type_memory) {
            if (entry >= 0) called = enter_memory_entry(entry) == NC_OK;
        } else {
            called = nc_call_subprogram_file(line + p, length) == NC_OK;
        }
    }
    if (!called) note_call_not_made("CALL", line, p, length);
    end_line(pos);
    return 1;
}

int32_t nc_parse_heidenhain_program_keyword(int32_t& pos, const char* line)
{
    const char* at = line + pos;
    const int32_t call = nc_text_equals_nocase(at, "CALL PGM", 8) ? 8 : nc_text_equals_nocase(at, "CALLPGM", 7) ? 7 : 0;
    if (call) {
        int32_t p = pos + call;
        while (line[p] == ' ' || line[p] == '\t') ++p;
        const int32_t length = rest_length(p, line);
        if (subprogram_depth >= NC_NESTING_LEVELS || nc_call_subprogram_file(line + p, length) != NC_OK)
            note_call_not_made("CALL PGM", line, p, length);
        end_line(pos);
        return 1;
    }
    if (nc_text_equals_nocase(at, "END PGM", 7) || nc_text_equals_nocase(at, "ENDPGM", 6)) {
        if (subprogram_depth == 0)
            program_state = 1;
        else
            nc_pop_subprogram_level();
        end_line(pos);
        return 1;
    }
    if (nc_text_equals_nocase(at, "BEGIN PGM", 9) || nc_text_equals_nocase(at, "BEGINPGM", 8)) {
        program_started = 1;
        end_line(pos);
        return 1;
    }
    return 0;
}
