// G words: the integer code, its decimal variant, the block command code it leaves for the worker,
// and the dispatch of each code to its topic (motion, planes, reference points, absolute and
// incremental input, data setting, dialect exchanges). Codes of later topics set the block command
// only. A code that nothing acts on is noted for the list of codes not read (codes_not_read.h).
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates only for
// that list.
#include <cstdio>
#include <cstring>
#include <string>

#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/frame_words.h"
#include "nc/nc_errors.h"
#include "nc/word_readers.h"
#include "nc/nurbs_blocks.h"
#include "nc/subprogram_calls.h"
#include "nc/tool_change_route.h"
#include "definitions/controller.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

// The decimal part of the G number that ends at pos (blanks and tabs before pos are passed over):
// 0 for none or a fraction of zeros (G1.0 is G1), its digit for one digit other than 0 followed by
// nothing or zeros (G91.1, G5.10), and '?' for any other fraction (G1.25), which names no code read.
// text takes the code as written for the list of codes not read ("G91.1").
char decimal_digit(int32_t start, int32_t pos, const char* line, char (&text)[32])
{
    int32_t back = pos;
    while (back > start && (line[back - 1] == ' ' || line[back - 1] == '\t')) --back;
    int32_t point = back;
    while (point > start && line[point - 1] >= '0' && line[point - 1] <= '9') --point;
    std::snprintf(text, sizeof text, "G%.*s", int(back - start > 24 ? 24 : back - start), line + start);
    if (point <= start || line[point - 1] != '.') return 0;
    char digit = 0;
    for (int32_t i = point; i < back; ++i) {
        if (line[i] == '0') continue;
        if (digit != 0 || i != point) return '?';
        digit = line[i];
    }
    return digit;
}

// A decimal variant whose whole number may act for it: not the codes whose whole number moves the
// tool in a way of its own (data setting, reference returns, radius compensation, the local shift,
// machine coordinates, work offsets, rotation, drilling cycles, absolute and incremental input, the
// preset), nor scaling for a variant other than the mirror's (G51.2 is polygon turning).
bool decimal_acts_as_whole(int32_t g, char digit)
{
    if (g == 10 || (g >= 27 && g <= 31) || (g >= 40 && g <= 42) || (g >= 52 && g <= 59) || g == 68) return false;
    if ((g >= 70 && g <= 89 && g != 80) || (g >= 90 && g <= 92)) return false;
    if ((g == 50 || g == 51) && digit != '1') return false;
    return true;
}

void report_inch_block()
{
    ++inch_blocks_seen;
    if (inch_blocks_seen == 1) inch_first_line = executed_line_number;
    nc_alarm("G20 inch input is not supported: the values are taken as millimetres",
             "G20 インチ入力には対応していません: 値はミリメートルとして扱います");
}

}  // namespace

void nc_parse_g_word(int32_t& pos, const char* line)
{
    if (nc_parse_goto(pos, line)) return;
    ++pos;
    const int32_t start = pos;
    const bool numbered = line[pos] >= '0' && line[pos] <= '9';
    int32_t g = 0;
    nc_read_int_word(pos, line, g);
    // No G code has more than five digits; a larger or negative number names none, and the
    // topics' arithmetic on the number (a decimal variant is ten times the code plus its digit)
    // stays within range.
    if (g < 0 || g > NC_G_CODE_MAX) {
        nc_alarm("G code out of range: the word is ignored", "範囲外の G コードです: 無視しました");
        return;
    }
    char written[32];
    char digit = decimal_digit(start, pos, line, written);
    if (digit && !nc_g_code_is_read(g, digit)) {
        // A decimal variant that nothing here reads acts as its whole number (G1.5 as G1, MAZAK
        // G43.4 as G43), listed as read so, unless the whole number would move the tool otherwise
        // than the code does (G91.1, the arc-centre mode, is no G91; G92.1 no preset) or is not read
        // either: then it does nothing, is listed, and the block's axis words move no axis.
        if (decimal_acts_as_whole(g, digit) && nc_g_code_is_read(g, 0)) {
            if (numbered) nc_note_code_not_read(std::string(written) + " as G" + std::to_string(g));
            digit = 0;
            if (g == 50) decimal_code_void_in_block = 1;  // G50 reads no axis word: none moves
        } else {
            if (numbered) nc_note_code_not_read(written);
            decimal_code_void_in_block = 1;
            return;
        }
    }
    // G91.1: arc centres relative to the start point, as they are always read; nothing to do.
    if (g == 91 && digit == '1') return;
    if (numbered) nc_note_g_code(g, digit);
    // A code not read in the dialect whose axis words are its data, not a move (the entry of G10,
    // the stroke limit of G22, the shift of G52, the centre of G68): they move no axis, as they
    // would not on the machine.
    if (numbered && !digit && (g == 10 || g == 22 || g == 52 || g == 68) && !nc_g_code_is_read(g, 0))
        decimal_code_void_in_block = 1;
    if (data_check_mode && g >= 0 && g < NC_CODES_USED_MAX) g_codes_used[g] = 1;
    if (dialect_siemens && g == 153 && !digit) {
        // G153 (G0 G153 Z0 D0, the retract CAM posts write): machine coordinates for the block, as
        // SUPA; read as program coordinates its Z0 would be a plunge to the part's top.
        machine_coordinate_block = 1;
        block_command = 53;
        nc_withdraw_tool_change_route();
        return;
    }
    block_command = g;
    if (g <= 3 || (dialect_osp && ((g >= 100 && g <= 103) || g == 132 || g == 133))) motion_code_in_block = 1;
    const bool plain_default = nc_dialect_default();
    // Arc, offset, frame and cycle codes, with G7.1, G12.1, G13.1, G43.4 and G43.5.
    if (nc_g_code_of_topics(g, digit, pos, line)) return;

    // The other decimal variants.
    if (digit) {
        if (g == 6 && digit == '2') {
            motion_kind = 132;
            nurbs_knot_letter = 'K';
            nc_load_nurbs_block(pos);
            pos = nc_scan_end;
            return;
        }
        if (plain_default) {
            if (g == 50 && digit == '1') { block_command = 501; return; }
            if (g == 51 && digit == '1') { block_command = 511; return; }
            if (g == 53 && digit == '1') { block_command = 531; return; }
            if (g == 53 && digit == '6') { block_command = 536; return; }
            if (g == 68 && digit == '2') { block_command = 682; return; }
        }
        if (dialect_mazak) {
            if (g == 10 && digit == '9') {
                // G10.9 X: diameter (1) or radius (0) programming of X.
                if (line[pos] == machine_axis_letters[0]) {
                    ++pos;
                    int32_t v = 0;
                    nc_read_int_word(pos, line, v);
                    lathe_mode = v;
                } else {
                    for (int32_t k = 0; k < 2 && pos < nc_scan_end; ++k) ++pos;
                }
                return;
            }
            if (g == 122 && digit == '1') { lathe_mode = 0; return; }
            if (g == 123 && digit == '1') { lathe_mode = 1; return; }
        }
    }

    switch (g) {
    case 0: case 1: case 2: case 3:
        nc_g_motion(g);
        return;
    case 17: case 18: case 19:
        nc_g_plane(g);
        return;
    case 20:
        report_inch_block();
        return;
    case 27:
        reference_return_kind = 3;
        return;
    case 28:
        reference_return_kind = 1;
        reference_point_index = 0;
        nc_withdraw_tool_change_route();  // a tool change read before waits for the return
        return;
    case 29:
        reference_return_kind = 2;
        nc_withdraw_tool_change_route();
        return;
    case 30:
        reference_return_kind = 1;
        reference_point_index = 1;
        nc_withdraw_tool_change_route();
        return;
    case 10:
        if (plain_default) {
            g10_in_block = 1;
            if (g10_mode) g10_active = 1;
        }
        return;
    case 53:
        if (!dialect_osp) machine_coordinate_block = 1;  // OSP G53: length offset cancel (offsets topic)
        nc_withdraw_tool_change_route();
        return;
    case 65: case 66: case 67:
        pos = nc_scan_end;  // macro calls: the rest of the line is not scanned
        return;
    case 68: case 69:
        if (dialect_osp) block_command = g == 68 ? 69 : 68;
        return;
    case 90:
        incremental_mode = 0;
        return;
    case 91:
        incremental_mode = 1;
        return;
    case 100: case 101: case 102: case 103:
        if (dialect_osp) nc_g_motion(g - 100);
        return;
    case 132:
        if (!dialect_osp) {
            motion_kind = 132;
            nurbs_knot_letter = 'Q';
            nc_load_nurbs_block(pos);
            pos = nc_scan_end;
        }
        return;
    case 274: case 283: case 284:
        if (dialect_osp) block_command = g - 200;
        return;
    default:
        return;  // codes of the offset, frame, cycle and call topics
    }
}
