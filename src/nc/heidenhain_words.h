// HEIDENHAIN: which text of a line the interpreter reads. A line opens with its keyword (after its
// block number): the keywords read (L, LP, C, CC, CP, TOOL CALL, CYCL DEF of the cycles read, CYCL
// CALL, PLANE SPATIAL / RESET, BLK FORM, BEGIN / END / CALL PGM) and address words (M, Q) lead the
// block into its readers. The contour elements APPR, DEP, CT, CR and LN are listed and run as a
// straight line to the end point they give; the FK elements (FL, FLT, FC, FCT, FPOL) are listed and
// move nothing, and only their feed, RL, RR, R0 and M functions are read. Any other keyword (FN,
// LBL, CALL LBL, TCH PROBE, RND, CHF, TOOL DEF, a CYCL DEF not read ...) is listed and its line is not scanned,
// nor are the lines that continue its block ("~" at the end of a line). Within a block, a run of
// capitals that no reader takes (FU, FZ, IC, MB ...) is listed with its value passed over, so that
// its letters are never read as words (the T of FAUTO as a tool call); the words of a listed contour
// element (LEN, CCA) are passed over with it. A decimal comma (X1,5, DL+0,1: a comma in a word's
// value or after a digit of a line read) is refused at the comma, as the control refuses a line it
// cannot read; names (BEGIN PGM, CALL PGM) and quoted text may hold commas. A remark, a line whose
// first text after its block number is "*" or ";", is not scanned, nor are the lines that continue
// it ("~"): it may hold anything.
//
// Called by the block parser on the interpreter's thread.
#pragma once

#include <cstdint>

// 1 when the CYCL DEF of number n is read: the datum shift 7, the datum setting 247 and the
// drilling cycles 200 to 209 but back boring (204) and bore milling (208).
int32_t nc_heidenhain_cycle_read(int32_t n);

// At the start of every block (end = the block's scan end): lists the opening keyword that is not
// read, keeps the cycle held for the next call, and tells whether the line is scanned. Returns 1
// when it is not (a keyword whose words are not read, a remark, or a line that continues either).
int32_t nc_heidenhain_line_start(const char* line, int32_t end);

// At scan position pos: a decimal comma in the value of the word there (NC error 4), the opening
// keyword of a contour element read as a straight line, or a run of capitals no reader takes.
// Returns 1 when pos was handled (moved past the text); 0 leaves it to the block's readers.
int32_t nc_parse_heidenhain_letter_run(int32_t& pos, const char* line);
