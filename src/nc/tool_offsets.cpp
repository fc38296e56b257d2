// Tool offsets: D and H words, tool centre point control and the wire taper A word.
#include "nc/block_parser.h"
#include "nc/word_readers.h"

namespace {

void read_int_word(int32_t& pos, const char* line)
{
    ++pos;
    int32_t v = 0;
    nc_read_int_word(pos, line, v);
}

}  // namespace

// Real body comes with the tool offsets.
void nc_parse_d_word(int32_t& pos, const char* line) { read_int_word(pos, line); }
// Real body comes with the tool offsets.
void nc_parse_h_word(int32_t& pos, const char* line) { read_int_word(pos, line); }
// Real body comes with the tool offsets.
void nc_parse_wire_a_word(int32_t& pos, const char* line)
{
    ++pos;
    double v = 0.0;
    nc_read_plain_value(pos, line, v);
}
