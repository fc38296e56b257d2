// Tool words, M functions and the controller's code strings: the T word (with the SIEMENS T= and
// HEIDENHAIN TOOL CALL forms), the M functions the parser acts on itself (spindle, tool change,
// shortest rotary path) and the LATHE, CUT and ROTARY LOCK code strings. A tool change starts the
// machine's tool-change route.
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates nothing.
#include <cstdlib>
#include <cstring>
#include <string>

#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/dialect_text.h"
#include "nc/subprogram_calls.h"
#include "nc/frame_words.h"
#include "nc/keyword_state.h"
#include "nc/position_routines.h"
#include "nc/tool_change_route.h"
#include "nc/word_readers.h"
#include "definitions/display_flags.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"

// Cycle topic routines (cycle_words.cpp) and the cylindrical cancel (motion_words.cpp).
void nc_osp_return_level(int32_t m);
void nc_heidenhain_cycle_call();
void nc_cancel_cylindrical();

namespace {

void start_route_for_block()
{
    if (nc_tool_change_waits_for_block()) return;
    if (!tool_change_position_set) return;
    nc_start_tool_change_route();
    if (tool_change_step_count > 0) nc_next_tool_change_step();
}

// Common tail of the T word forms: the tool and its route.
void take_requested_tool()
{
    if (requested_tool_number >= 0) block_tool_number = requested_tool_number;
    start_route_for_block();
}

void set_cut(int32_t on)
{
    cut_enabled = on;
    tool_lists_dirty = 1;
    if (wire_type) orientation_deferral = 0;
}

int32_t skip_blanks(int32_t pos, const char* line)
{
    while (line[pos] == ' ' || line[pos] == '\t') ++pos;
    return pos;
}

// The F of a HEIDENHAIN TOOL CALL from the text after its tool number; 0 when it gives none. A
// quoted tool name is passed over, and so is the remark after ";". A feed per tooth or per
// revolution (FZ, FU) is not read: listed.
double tool_call_feed(const char* line, int32_t pos)
{
    bool quoted = false;
    char before = ' ';
    for (const char* p = line + pos; *p != '\0' && *p != '\n' && (quoted || *p != ';'); before = *p++) {
        if (*p == '"' || *p == '\'') quoted = !quoted;
        if (quoted || *p != 'F' || (before != ' ' && before != '\t')) continue;
        const char v = p[1];
        if (v == 'Z' || v == 'U') nc_note_code_not_read(v == 'Z' ? "FZ" : "FU");
        if (!((v >= '0' && v <= '9') || v == '.' || v == '+')) continue;
        int32_t at = int32_t(p - line) + 1;
        return nc_text::read_double_at(at, line);
    }
    return 0.0;
}

}  // namespace

int32_t nc_parse_code_string(int32_t& pos, const char* line)
{
    struct Code {
        const ControllerCodeString* code;
        int32_t effect;
    };
    static const Code codes[10] = {
        {&lathe_on_codes[0], 0},  {&lathe_on_codes[1], 1},     {&lathe_off_codes[0], 2},
        {&lathe_off_codes[1], 3}, {&cut_on_code, 4},           {&cut_off_code, 5},
        {&rotary_lock_codes[0], 6}, {&rotary_unlock_codes[0], 7}, {&rotary_lock_codes[1], 8},
        {&rotary_unlock_codes[1], 9},
    };
    for (const Code& c : codes) {
        const int32_t n = c.code->length;
        if (n <= 0 || n > CTL_CODE_STRING_MAX) continue;
        if (!nc_text_equals_nocase(line + pos, c.code->text, n)) continue;
        switch (c.effect) {
        case 0: lathe1_mode = 1; break;
        case 1: lathe2_mode = 1; break;
        case 2: lathe1_mode = 0; break;
        case 3: lathe2_mode = 0; break;
        case 4: set_cut(1); break;
        case 5: set_cut(0); break;
        case 6: rotary_axis_locked[0] = 1; break;
        case 7: rotary_axis_locked[0] = 0; break;
        case 8: rotary_axis_locked[1] = 1; break;
        default: rotary_axis_locked[1] = 0; break;
        }
        pos += n;
        return 1;
    }
    return 0;
}

void nc_parse_t_word(int32_t& pos, const char* line)
{
    if (dialect_heidenhain) {
        const int32_t skip = nc_text_equals_nocase(line + pos, "TOOL CALL", 9) ? 9
                             : nc_text_equals_nocase(line + pos, "TOOLCALL", 8) ? 8 : 0;
        if (skip) {
            pos += skip;
            // The tool by its number, or by its name in double quotes (TOOL CALL "MILL_D10" Z): the
            // table's tool of that name; a name that no tool has is said, as an undefined tool is.
            // A name whose closing quote is missing names no tool: said with the rest of its line.
            int32_t n = 0;
            const int32_t name_at = skip_blanks(pos, line);
            // No tool named (TOOL CALL Z S5000, TOOL CALL S3000 DR+0.1): the tool in the spindle
            // stays and only the spindle speed and the deltas change; a Q parameter as the tool is
            // not read and said, and the tool stays.
            const char first = line[name_at];
            const bool no_tool = first != '"' && !(first >= '0' && first <= '9');
            if (no_tool && (first == 'Q' || first == 'q')) nc_note_code_not_read("TOOL CALL Q");
            if (!no_tool && first == '"') {
                const char* name = line + name_at + 1;
                const char* close = std::strchr(name, '"');
                const char* end = close != nullptr ? close : name + std::strcspn(name, "\r\n");
                const int32_t length = int32_t(end - name);
                n = close != nullptr ? nc_find_tool_by_name(name, length) : 0;
                if (n == 0) tool_warn_undefined_name(std::string(name, size_t(length)));
                pos = int32_t(end - line) + (close != nullptr ? 1 : 0);
            } else if (!no_tool) {
                nc_read_int_word(pos, line, n);
            }
            if (!no_tool) requested_tool_number = n;
            nc_parse_tool_call_options(line, pos);
            // F: the feed in force from here on, and the feed of FAUTO.
            const double feed = tool_call_feed(line, pos);
            if (feed > 0.0) heidenhain_tool_call_feed = block_feed = programmed_feed = feed;
            // DL counts only as the wear of a length measured here to the tool's bottom (TOOL BASE
            // POINT from 4 on, AUTO LENGTH POSITION BOTTOM); otherwise the control's deeper or
            // shallower cut is not made, and DL is listed.
            if (tool_length_delta != 0.0 && !(tool_base_point >= 4 && auto_length_position == 0))
                nc_note_code_not_read("DL");
            if (!no_tool) {
                t_word_in_block = 1;
                take_requested_tool();
            }
            pos = nc_scan_end;
            return;
        }
        // The tool changes by TOOL CALL only. The T of a path keyword (CT, LCT, APPR LT) is no word,
        // and a TOOL DEF line (listed) selects nothing here and is not scanned further, so that no
        // letter of it is read as a word; a T word of another controller is listed.
        if (nc_text_equals_nocase(line + pos, "TOOL", 4)) {
            pos = nc_scan_end;
            return;
        }
        const char before = pos > 0 ? line[pos - 1] : ' ';
        if (!((before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z'))) nc_note_code_not_read("T");
        ++pos;
        return;
    }
    if (dialect_siemens) {
        if (nc_text_equals_nocase(line + pos, "TRAORI", 6)) {
            pos += 6;
            nc_tcp_on_by_keyword();
            return;
        }
        if (nc_text_equals_nocase(line + pos, "TRAFOOF", 7)) {
            pos += 7;
            const int32_t was_on = tcp_mode;
            nc_tcp_off_by_keyword();
            if (!was_on) block_command = 0;
            return;
        }
        int32_t p = skip_blanks(pos + 1, line);
        if (line[p] == '=') {
            p = skip_blanks(p + 1, line);
            bool named = false;
            int32_t after = p;
            if (line[p] == '"') {
                const char* close = std::strchr(line + p + 1, '"');
                if (close) {
                    const int32_t length = int32_t(close - line - p - 1);
                    requested_tool_number = nc_find_tool_by_name(line + p + 1, length);
                    if (requested_tool_number == 0) tool_warn_undefined_name(std::string(line + p + 1, size_t(length)));
                    named = true;
                    after = int32_t(close - line) + 1;
                }
            }
            if (named || line[p] != '"') {
                if (!named) {
                    int32_t n = 0;
                    nc_read_int_word(p, line, n);
                    requested_tool_number = n;
                    after = p;
                }
                t_word_in_block = 1;
                take_requested_tool();
                // The words after the tool are read as the block's own (T="MILL_D12" M6 D1, as
                // programs at the control and CAM posts write the change in one block): the M6,
                // the D and any move of the block were dropped unsaid when the rest of the line
                // was passed over.
                pos = after;
                return;
            }
        }
    }
    ++pos;
    int32_t n = 0;
    nc_read_int_word(pos, line, n);
    if (dialect_mazak && n == 0 && t_word_in_block) return;
    requested_tool_number = n;
    if (tool_word_split == 4) {
        nc_split_tool_word(n);
        nc_tool_change_waits_for_block();
    } else {
        if (n >= 0) block_tool_number = n;
        start_route_for_block();
    }
    t_word_in_block = 1;
}

void nc_parse_m_word(int32_t& pos, const char* line)
{
    ++pos;
    int32_t m = 0;
    nc_read_int_word(pos, line, m);
    if (block_command != 682) block_m_code = m;
    else tilted_plane_m_word = m;  // in a G68.2 block the M word belongs to the plane
    if (data_check_mode && m >= 0 && m < NC_CODES_USED_MAX) m_codes_used[m] = 1;
    if (nc_subprogram_m_word(m, pos, line)) return;
    if (dialect_heidenhain) {
        if (m == 126 || m == 127) {
            nc_set_rotary_shortest_path(m == 126 ? 1 : 0);
            return;
        }
        if (m == 128) {
            nc_heidenhain_tcp_on();
            pos = nc_scan_end;
            return;
        }
        if (m == 129) {
            nc_tcp_off_by_keyword();
            pos = nc_scan_end;
            return;
        }
        if (m == 99) {
            nc_heidenhain_cycle_call();
            return;
        }
        // The modal cycle call (the cycle after every positioning block until M99) is not made:
        // listed, for the holes after it are not drilled.
        if (m == 89) {
            nc_note_code_not_read("M89");
            return;
        }
        // Spindle on with coolant (clockwise, counter-clockwise), as posts write the spindle's
        // start: the spindle turns as after M3 and M4.
        if (m == 13 || m == 14) {
            spindle_direction = m == 13 ? 1 : -1;
            return;
        }
    }
    if (dialect_osp) {
        if (m == 52 || m == 53 || m == 54) {
            nc_osp_return_level(m);
            return;
        }
        if (m == 109) {
            nc_cancel_cylindrical();
            return;
        }
    }
    switch (m) {
    case 3: spindle_direction = 1; return;
    case 4: spindle_direction = -1; return;
    case 5: spindle_direction = 0; return;
    case 6: start_route_for_block(); return;
    default: return;  // cycle returns, sub-program calls and ends come with their topics
    }
}
