// SIEMENS names within a block: a jump label ("LOOP1:"), a keyword or a name that the interpreter
// does not read (TRANS, MCALL, CYCLE81(...), GOTOF, IF, CFC, MSG(...)) and an assignment to such a
// name (OFFN=2, TURN=1, RND=2, DISR=5). Their letters are never read as address words: the Y of
// CYCLE81 is no Y word, the F of CFC no feed, the O of OFFN no program number, the G of GOTOF no
// motion code, the R of AR= no arc radius.
//
// Called by the block parser on the thread that runs the interpreter; keeps no state.
#pragma once

#include <cstdint>

// At pos (the SIEMENS dialect, a name of two or more letters that starts a word): a label is passed
// over and the block goes on; an assignment is listed by its name and passed over with its value;
// a keyword that is not read is listed with its line (the block's first word takes the rest of the
// line as its arguments, which are not scanned; later in a block it is passed over with its
// "(...)" arguments); the circles CIP and CT are read as a straight feed line to their end point.
// Returns 1 when pos was handled, 0 for a keyword that the parser reads
// (CYCLE800, TRAORI, TRAFOOF, ORIEULER, ORIRPY, ORIRPY2, SUPA, CR=) and for any other text.
int32_t nc_parse_siemens_name(int32_t& pos, const char* line);
