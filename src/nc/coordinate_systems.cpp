// Coordinate systems: work offsets, G92, G52, G10 data, scaling, mirror image, coordinate
// rotation and tilted working planes, and their work at the end of a block.
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates nothing.
#include "nc/block_parser.h"
#include "nc/word_readers.h"

// Real body comes with the coordinate systems.
void nc_parse_osp_b_word(int32_t& pos, const char* line)
{
    ++pos;
    double v = 0.0;
    nc_read_plain_value(pos, line, v);
}

// Real body comes with the coordinate systems.
int32_t nc_finish_block_frames() { return 0; }
