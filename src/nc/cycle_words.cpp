// Canned-cycle words: the hole bottom, R level, Q depth and K repeat words of a modal cycle.
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates nothing.
#include "nc/block_parser.h"
#include "nc/word_readers.h"

namespace {

void read_length_word(int32_t& pos, const char* line)
{
    ++pos;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
}

}  // namespace

// Real body comes with the cycle words.
void nc_parse_cycle_k_word(int32_t& pos, const char* line) { read_length_word(pos, line); }
// Real body comes with the cycle words.
void nc_parse_r_word(int32_t& pos, const char* line) { read_length_word(pos, line); }
// Real body comes with the cycle words.
void nc_parse_q_word(int32_t& pos, const char* line) { read_length_word(pos, line); }
