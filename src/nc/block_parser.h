// The block parser: nc_execute_block interprets one NC line, and the handlers it dispatches to by
// address letter and keyword. Each handler starts on its letter (or keyword), reads its word with
// the word readers, sets the modal state and leaves the scan position after what it used; a
// handler that ends the block sets the position to nc_scan_end.
//
// Runs on the interpreter's thread (the worker, or the UI thread for the data check and the path
// preview; never two at once). Nothing here allocates.
#pragma once

#include <cstdint>

#include "definitions/controller.h"
#include "run/modal_state.h"
#include "run/move_state.h"

// Interprets one NUL-terminated NC line (ending in a line feed) and updates the modal state and
// the block's move record. Faults are left in nc_error_code.
void nc_execute_block(const char* line);

// End index of the scan of the current block: the final line feed, or the ";" that starts a
// comment to the end of the line (in the SIEMENS and HEIDENHAIN dialects the first ";" of the line;
// in the others the first one outside a "(...)" comment).
extern int32_t nc_scan_end;

// Per-block flags of the G words (g_codes.cpp), cleared at the start of every block: a decimal G
// code that does nothing here was met (its block's axis words then move no axis unless the block
// also names a motion code), and a motion code (G0 to G3, OSP G100 to G103) was read.
extern int32_t decimal_code_void_in_block;
extern int32_t motion_code_in_block;

// Index of the first ";" of the line outside "(...)" comments, or -1.
int32_t nc_comment_semicolon(const char* line);

// The default G-code dialect: none of OSP, MAZAK, SIEMENS or HEIDENHAIN.
inline bool nc_dialect_default()
{
    return !dialect_osp && !dialect_mazak && !dialect_siemens && !dialect_heidenhain;
}

// ASCII case-insensitive compare of n characters; 1 when equal.
int32_t nc_text_equals_nocase(const char* a, const char* b, int32_t n);

// ---- Word handlers, each in the file of its topic --------------------------------------------
// G words and their decimal variants (g_codes.cpp). A number outside 0 to NC_G_CODE_MAX is
// refused with an alarm and the word ignored.
enum { NC_G_CODE_MAX = 99999 };
void nc_parse_g_word(int32_t& pos, const char* line);
// Linear axis word of machine axis 0-2 (axis_words.cpp).
void nc_parse_axis_word(int32_t axis, int32_t& pos, const char* line);
// Rotary axis word, r = 3 or 4 (axis_words.cpp).
void nc_parse_rotary_word(int32_t r, int32_t& pos, const char* line);
// Incremental-axis letter k (index of incremental_axis_letters): 0-2 X, Y, Z, 3 first rotary,
// 4 second rotary, 5-7 I, J, K.
void nc_parse_incremental_word(int32_t k, int32_t& pos, const char* line);
// SPINDLE CONTROL axis word, F, S, N, O and W words (axis_words.cpp).
void nc_parse_spindle_axis_word(int32_t& pos, const char* line);
void nc_parse_f_word(int32_t& pos, const char* line);
void nc_parse_s_word(int32_t& pos, const char* line);
void nc_parse_n_word(int32_t& pos, const char* line);
void nc_parse_o_word(int32_t& pos, const char* line);
void nc_parse_w_word(int32_t& pos, const char* line);
// P word outside the blocks that give it a meaning of their own (reference point, G10 entry).
void nc_parse_p_word(int32_t& pos, const char* line);
// L word (G10 data setting; repeat counts come with the cycles).
void nc_parse_l_word(int32_t& pos, const char* line);
// T word and its dialect forms, M word, controller code strings (tool_words.cpp). The code
// string handler returns 1 when a code matched at pos (pos then moved past it).
void nc_parse_t_word(int32_t& pos, const char* line);
void nc_parse_m_word(int32_t& pos, const char* line);
int32_t nc_parse_code_string(int32_t& pos, const char* line);
// Arc-centre letters of axes 0-2 (motion_words.cpp).
void nc_parse_arc_centre_word(int32_t axis, int32_t& pos, const char* line);
// R, Q, D and H words (their topic files: cycles, offsets).
void nc_parse_r_word(int32_t& pos, const char* line);
void nc_parse_q_word(int32_t& pos, const char* line);
void nc_parse_d_word(int32_t& pos, const char* line);
void nc_parse_h_word(int32_t& pos, const char* line);
// K while a canned cycle is modal (cycle_words.cpp).
void nc_parse_cycle_k_word(int32_t& pos, const char* line);
// Dialect keywords: each returns 1 when it handled the text at pos (keyword_blocks.cpp,
// subprogram_calls.cpp).
int32_t nc_parse_heidenhain_keyword(int32_t& pos, const char* line);
int32_t nc_parse_siemens_keyword(int32_t& pos, const char* line);
int32_t nc_parse_osp_call(int32_t& pos, const char* line);
int32_t nc_parse_heidenhain_program_keyword(int32_t& pos, const char* line);
// Wire taper A word and OSP G127 B word (tool_offsets.cpp, coordinate_systems.cpp).
void nc_parse_wire_a_word(int32_t& pos, const char* line);
void nc_parse_osp_b_word(int32_t& pos, const char* line);
// Comment: offered to the comment readers; pos moves after its ")" (or to the line end).
void nc_parse_comment(int32_t& pos, const char* line);
// Index of the ")" that closes the "(" at open, searched before end (-1: the line's end): the first
// ")" after it, so that a "(" inside a comment is text ("(T1 D10 (R0.5 FLAT) X90." moves to X90).
// Returns -1 when the comment is not closed (it ends at the line end).
int32_t nc_comment_close(const char* line, int32_t open, int32_t end = -1);

// ---- Block-level hooks of the later topics ---------------------------------------------------
// Comment directive reader (comment_tools.cpp): the text after "(" or the whole line from its
// second character in the SIEMENS and HEIDENHAIN dialects.
void nc_read_comment_directive(const char* text);
// End-of-block work of the offset, frame and arc topics (steps 1-6 of the block end); returns 1
// when the block ends there (G8110).
int32_t nc_finish_block_frames();
// End of block for the canned cycle's level words: the mode each restated R and Z is read in, and
// the notes where that mode differs from the cycle's (cycle_words.cpp).
void nc_finish_cycle_words();
// Takes the reader plug-in record as the block (reader_plugin_records.cpp).
void nc_take_plugin_record();
