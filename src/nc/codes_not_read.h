// Codes the interpreter does not read: a G code that no topic of the interpreter acts on in the
// controller's dialect (G13 circle pocket, G95 feed per revolution, G16 polar coordinates), and a
// HEIDENHAIN or SIEMENS keyword that it passes over (CALL LBL, CYCL DEF 251, TRANS, CYCLE81), and
// any other construct not carried out as the machine would: a decimal G code (G90.1), a call that
// calls nothing (M98 P2000), a macro variable or expression read as 0 (#1), a macro statement (IF),
// a Q or R parameter, an L call, DL of a TOOL CALL, a corner word (,R) or a word of other
// controllers (^). Such a program runs as if the code were not written; the unattended summary,
// the automation log and the verification report list each code once, with the first line that
// holds it, so that a clean run is not taken for a verified one. Codes whose whole meaning the interpreter keeps (G21 millimetre input, G94 feed per
// minute, G15 and G67, which cancel modes it never enters) count as read.
//
// Called from whichever thread runs the interpreter (the worker, or the UI thread for the data
// check and the path preview; never two at once). The list is a bounded heap vector. Reset by
// nc_reset_state; the data check keeps it for the summary, as it keeps the alarms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One code not read: its text as listed ("G13", "G5.1", "CALL LBL") and the first line that holds
// it: the main program file's line number, or inside a called sub-program that program's name
// ("O12", as the call levels name it) and its line (in a sub-program file, the file's line; one
// kept in the main file, the main file's line).
// A construct read by a guess (a bare G28 X) keeps how it was read in reading: it is listed as a
// guess, not as a code not read.
struct NcCodeNotRead {
    std::string code;
    int32_t line = 0;
    std::string reading;
    std::string program;
};

// At most NC_CODES_NOT_READ_MAX codes are kept per pass; nc_codes_not_read_more counts the codes
// met after the list was full (each may be counted more than once).
enum { NC_CODES_NOT_READ_MAX = 64 };
extern std::vector<NcCodeNotRead> nc_codes_not_read;
extern int32_t nc_codes_not_read_more;

// Notes a code at the line being read, once per code.
void nc_note_code_not_read(const std::string& code);
// Notes, once per code, a construct that the controllers read differently and that is read here by
// a guess, with how it was read: "guessed: G28 X without a value, read as ... (line 3)".
void nc_note_guess(const std::string& code, const std::string& reading);
// 1 when G code g (with the digit of its decimal variant, or 0) is read in the current dialect.
int32_t nc_g_code_is_read(int32_t g, char digit);
// Notes G code g when it is not read.
void nc_note_g_code(int32_t g, char digit);
// SIEMENS: notes the keywords of the line (up to end, the block's scan end) that are not read (the
// HEIDENHAIN lines: heidenhain_words.h).
void nc_note_keywords_of_line(const char* line, int32_t end);
// "line 3", or "O12 line 3" inside a sub-program, in the user's language (english as in
// nc_error_message).
std::string nc_code_not_read_where(const NcCodeNotRead& entry, int32_t english = -1);
// "not read: G13 (line 3)" of entry i, in the user's language ("guessed: ..." for a guess).
std::string nc_code_not_read_text(const NcCodeNotRead& entry);
// "and n more codes not read" ("" when nc_codes_not_read_more is 0).
std::string nc_codes_not_read_more_text();

void nc_reset_codes_not_read();
