// HEIDENHAIN and SIEMENS keyword blocks (L, CC, CP, C, CYCL DEF, BLK, the SIEMENS A2= to C3= and
// CYCLE800 words).
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates nothing.
#include "nc/block_parser.h"

// Real body comes with the keyword blocks.
int32_t nc_parse_heidenhain_keyword(int32_t&, const char*) { return 0; }
// Real body comes with the keyword blocks.
int32_t nc_parse_siemens_keyword(int32_t&, const char*) { return 0; }

