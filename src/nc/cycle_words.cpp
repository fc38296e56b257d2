// Canned-cycle words: the cycle codes G70 to G89 (held in the HEIDENHAIN dialect), the return-level
// codes, and the words of a cycle block: hole bottom, R level, Q peck, P dwell, K and L repeat
// counts, the OSP pecking words, and the HEIDENHAIN Q-parameter assignments. The R and Q words of
// other meanings (arc radius, data setting, rotation angles, wire taper) are dispatched from here.
//
// Every Q-parameter number is checked against the parameter table. Runs on the interpreter's
// thread; nothing allocates.
#include <cmath>
#include <string>

#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_words.h"
#include "nc/keyword_state.h"
#include "nc/nc_errors.h"
#include "nc/word_readers.h"
#include "definitions/controller.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "platform/shell_values.h"

// Topic routines of coordinate_systems.cpp and tool_offsets.cpp.
void nc_g10_r_word(double v);
int32_t nc_rotation_angle_word(int32_t& pos, const char* line);
void nc_parse_taper_q_word(int32_t& pos, const char* line);

namespace {

bool cycle_modal() { return canned_cycle_code != NC_NO_CYCLE; }

void clear_osp_pecking()
{
    cycle_osp_peck_on = 0;
    cycle_osp_q_seen = 0;
    cycle_osp_peck[0] = cycle_osp_peck[1] = cycle_osp_peck[2] = 0.0;
}

void start_cycle(int32_t g)
{
    cycle_incremental = incremental_mode;
    cycle_r_incremental = cycle_z_incremental = incremental_mode;
    cycle_code_in_block = 1;
    canned_cycle_code = g;
    cycle_repeat_count = 1;
    cycle_initial_level = move_start[plane_normal_axis];
}

// HEIDENHAIN Q n = value.
void q_parameter_assignment(int32_t& pos, const char* line)
{
    ++pos;
    const int32_t start = pos;
    int32_t n = 0;
    nc_read_int_word(pos, line, n);
    int32_t p = start;
    while (p < nc_scan_end && line[p] != '=') ++p;
    if (p >= nc_scan_end) {
        pos = p;
        return;  // no "=": the word is ignored
    }
    pos = p + 1;
    // Blanks after the "=" (Q200 = +2, as programs typed at the control or converted write it)
    // are no end of the value: read from there the value would be 0.
    while (pos < nc_scan_end && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    double v = 0.0;
    nc_read_value_to_blank(pos, line, v);
    if (n < 0 || n >= NC_Q_PARAMETER_COUNT) {
        nc_alarm("Q parameter number outside Q0-Q1999: the assignment is ignored",
                 "Q パラメータ番号が Q0-Q1999 の範囲外です: 代入を無視しました");
        return;
    }
    heidenhain_q_parameters[n] = v;
    if (n == 202) cycle_words[CYCLE_Q] = v;
    if (n == 206) heidenhain_cycle_feed = v;
    if (n == 211) cycle_words[CYCLE_P] = v;
}

}  // namespace

// G70 to G89, G98, G99 (returns 1 when handled).
int32_t nc_g_cycle_code(int32_t g)
{
    if (g == 98 || g == 99) {
        return_level_mode = g == 98 ? 1 : 0;
        return 1;
    }
    if (g < 70 || g > 89) return 0;
    if (g <= 79) {
        if (dialect_osp) clear_osp_pecking();
        if (dialect_osp && g == 71) {
            osp_g71_pending = 1;
            return 1;
        }
        if (dialect_heidenhain) {
            heidenhain_cycle_code = g;
            return 1;
        }
        if (g == 73 || g == 74 || g == 76) {
            start_cycle(g);
        } else {
            cycle_incremental = incremental_mode;
            nc_cancel_canned_cycle();
        }
        return 1;
    }
    if (dialect_heidenhain) {
        heidenhain_cycle_code = g;
        return 1;
    }
    if (dialect_osp) clear_osp_pecking();
    if (g == 80) {
        cycle_incremental = incremental_mode;
        canned_cycle_code = NC_NO_CYCLE;
        cycle_words[CYCLE_R] = 0.0;
        if (return_level_mode == 0) block_program_position[plane_normal_axis] = move_start[plane_normal_axis];
        return 1;
    }
    start_cycle(g);
    return 1;
}

// A level word is read in the mode of the block that gives it, as the controllers read every word
// of a block: a G91 block in a cycle begun in G90 (or the reverse) that restates R or Z gives them
// as distances (from the initial level, from the R level) or as levels. A word the block does not
// restate keeps the mode it was given in, so a G91 hole list after a G90 cycle drills to the same
// depth. Where the two modes differ the notes say how the words were read. HEIDENHAIN reads its
// levels from its own words.
void nc_finish_cycle_words()
{
    const int32_t r_given = cycle_r_in_block, z_given = cycle_z_in_block, code_given = cycle_code_in_block;
    cycle_r_in_block = cycle_z_in_block = cycle_code_in_block = 0;
    if (!cycle_modal() || dialect_heidenhain) return;
    // G81 G91 X10. R-5. Z-10.: the cycle begins in the mode of its block, whichever word comes first.
    if (code_given) cycle_incremental = cycle_r_incremental = cycle_z_incremental = incremental_mode;
    const std::string mode = incremental_mode ? "G91" : "G90";
    const std::string other = incremental_mode ? "G90" : "G91";
    if (r_given) cycle_r_incremental = incremental_mode;
    if (z_given) cycle_z_incremental = incremental_mode;
    if ((r_given || z_given) && incremental_mode != cycle_incremental) {
        const std::string words = std::string(r_given ? "R" : "") + (r_given && z_given ? " " : "") + (z_given ? "Z" : "");
        nc_note_guess(mode + " " + words,
                      ui_english ? "in a canned cycle begun in " + other + ": read in " + mode +
                                       ", the mode of its own block"
                                 : other + " で始めた固定サイクルの中: そのブロックのモード " + mode + " で読みました");
    }
    if (!cycle_positioning) return;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t given = k == 0 ? r_given : z_given;
        const int32_t word_mode = k == 0 ? cycle_r_incremental : cycle_z_incremental;
        if (given || word_mode == incremental_mode) continue;
        const std::string letter = k == 0 ? "R" : "Z";
        nc_note_guess(mode + " without " + letter,
                      ui_english ? letter + " of the canned cycle, given in " + other +
                                       ", keeps its level: the " + mode + " of the block positioning the hole does not move it"
                                 : "固定サイクルの " + letter + " は " + other + " で与えられた高さのままです: 穴位置のブロックの " +
                                       mode + " では動かしません");
    }
}

// OSP M52, M53, M54.
void nc_osp_return_level(int32_t m)
{
    return_level_mode = m == 52 ? 1 : m == 53 ? 2 : 0;
}

// The parameters written on the CYCL DEF line itself (CYCL DEF 200 BOHREN Q200=+2 Q201=-25 ...,
// the cycle in one line as converters and generators write it): each Q n = value up to a remark
// or the "~" that wraps the block is assigned as on a line of its own. The cycle's name and other
// words are passed over.
void nc_heidenhain_cycle_definition_words(int32_t pos, const char* line)
{
    if (heidenhain_cycle_code < 200 || heidenhain_cycle_code == NC_NO_CYCLE) return;
    while (pos < nc_scan_end && line[pos] != 0 && line[pos] != ';' && line[pos] != '~') {
        const bool word_start = pos == 0 || line[pos - 1] == ' ' || line[pos - 1] == '\t';
        if (word_start && line[pos] == 'Q' && line[pos + 1] >= '0' && line[pos + 1] <= '9') {
            q_parameter_assignment(pos, line);
            continue;
        }
        ++pos;
    }
}

// HEIDENHAIN cycle call (CYCL CALL, CYCLCALL, M99).
void nc_heidenhain_cycle_call()
{
    heidenhain_call_pos = 0;
    canned_cycle_code = heidenhain_cycle_code;
    if (heidenhain_cycle_code == NC_NO_CYCLE) {
        // No cycle is held (none was defined, or the one defined is not read): the call runs nothing
        // and leaves the feed as it is; the call of a cycle not read is listed, for the run cuts
        // nothing there.
        if (heidenhain_unread_cycle >= 0)
            nc_note_code_not_read("call of CYCL DEF " + std::to_string(heidenhain_unread_cycle));
        block_m_code = 0;
        return;
    }
    cycle_repeat_count = 1;
    cycle_positioning = 1;
    block_m_code = 0;
    cycle_initial_level = move_start[plane_normal_axis];
    // Rigid tapping (207) and tapping with chip breaking (209) have no Q206: the control feeds the
    // tool axis at the thread pitch Q239 per turn of the spindle, so the tap feeds at pitch times
    // speed (it fed at whatever Q206 an earlier cycle left, 0 in a program without one).
    if (heidenhain_cycle_code == 207 || heidenhain_cycle_code == 209)
        block_feed = std::fabs(heidenhain_q_parameters[239]) * spindle_speed;
    else
        block_feed = heidenhain_cycle_feed;
}

void nc_parse_cycle_k_word(int32_t& pos, const char* line)
{
    ++pos;
    if (dialect_osp) {
        double v = 0.0;
        nc_read_word_value(pos, line, v);
        if (controller_dialect != 1 && (canned_cycle_code == 76 || canned_cycle_code == 87)) {
            // OSP words under another dialect code (a second PRODUCT line): the third pecking value.
            cycle_osp_peck[2] = v;
            cycle_osp_peck_on = 1;
        } else if (canned_cycle_code == 83) {
            g83_clearance_amount = v;
        } else if (canned_cycle_code == 73) {
            g73_retract_amount = v;
        }
        return;
    }
    int32_t k = 0;
    nc_read_int_word(pos, line, k);
    if (k == 0 && cycle_k0_ignore) k = 1;
    if (dialect_heidenhain) k = 1;
    cycle_repeat_count = k;
}

void nc_parse_r_word(int32_t& pos, const char* line)
{
    if (nc_rotation_angle_word(pos, line)) return;
    ++pos;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    if (g10_active) {
        nc_g10_r_word(v);
        return;
    }
    if (cycle_modal()) {
        cycle_words[CYCLE_R] = v;
        cycle_r_in_block = 1;
        return;
    }
    if (dialect_heidenhain && !(motion_kind == 2 || motion_kind == 3)) return;
    arc_centre_form = 2;
    arc_radius = v;
    arc_radius_in_block = 1;
}

void nc_parse_q_word(int32_t& pos, const char* line)
{
    if (nc_rotation_angle_word(pos, line)) return;
    if (tcp_mode == 2) {
        nc_parse_taper_q_word(pos, line);
        return;
    }
    if (block_command == 682) {
        ++pos;
        int32_t q = 0;
        nc_read_int_word(pos, line, q);
        if (dialect_osp && q != 0) osp_tilt_code = q;
        else tilted_plane_q_word = q;
        return;
    }
    if (dialect_heidenhain && !cycle_modal()) {
        if (heidenhain_cycle_code >= 200 && heidenhain_cycle_code != NC_NO_CYCLE) {
            q_parameter_assignment(pos, line);
            return;
        }
        // Without a held cycle a Q parameter is not kept: listed among the codes not read.
        int32_t end = pos + 1;
        while (line[end] >= '0' && line[end] <= '9') ++end;
        if (end > pos + 1) nc_note_code_not_read(std::string(line + pos, size_t(end - pos)));
        ++pos;
        return;
    }
    ++pos;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    if (dialect_heidenhain) v = std::fabs(v);
    cycle_words[CYCLE_Q] = v;
    if (dialect_osp && canned_cycle_code == 83) cycle_osp_q_seen = 1;
}

// Cycle P word (dwell); returns 1 when the P was taken here.
int32_t nc_cycle_p_word(int32_t& pos, const char* line)
{
    if (cycle_modal() && dialect_heidenhain) {
        ++pos;
        nc_parse_heidenhain_cycle_params(pos, line);
        return 1;
    }
    if (cycle_modal() || dwell_block) {
        ++pos;
        nc_peek_value_thousandths(pos, line, cycle_words[CYCLE_P]);
        while (pos < nc_scan_end && !nc_is_word_stop(line[pos])) ++pos;
        return 1;
    }
    return 0;
}

// P of no other meaning: as written into the cycle P word.
void nc_plain_cycle_p_word(int32_t& pos, const char* line)
{
    ++pos;
    nc_read_word_value(pos, line, cycle_words[CYCLE_P]);
}

void nc_cycle_repeat_word(int32_t l)
{
    if (dialect_osp && lathe_type && (motion_kind == 2 || motion_kind == 3)) {
        arc_radius = l;
        arc_centre_form = 2;
        arc_radius_in_block = 1;
        return;
    }
    if (l == 0 && cycle_modal() && cycle_l0_ignore) l = 1;
    if (dialect_heidenhain) l = 1;
    cycle_repeat_count = l;
}
