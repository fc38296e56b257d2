#include "nc/tool_offsets.h"

#include "nc/block_parser.h"
#include "nc/word_readers.h"

int32_t nc_control_point_offset_calls = 0;
int32_t nc_tilted_tool_offset_calls = 0;

// Only counts for now: the real body comes with the interpreter's offset code.
void nc_compute_control_point_offset() { ++nc_control_point_offset_calls; }

// Only counts for now: the real body comes with the interpreter's offset code.
void nc_compute_tilted_tool_offset(double) { ++nc_tilted_tool_offset_calls; }

// ---- Offset words of the block parser ------------------------------------------------------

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
