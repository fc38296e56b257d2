// Motion words and planes: G0 to G3 set the motion kind, G17 to G19 the working plane, and the
// arc-centre letters collect the block's I, J, K. Arc geometry, polar and cylindrical
// interpolation and NURBS blocks build on these values.
// Called by the block parser on the interpreter's thread (see block_parser.h); allocates nothing.
#include "nc/block_parser.h"
#include "nc/word_readers.h"

void nc_g_motion(int32_t kind)
{
    motion_kind = kind;
    programmed_motion_kind = kind;
    canned_cycle_code = NC_NO_CYCLE;
}

void nc_g_plane(int32_t plane)
{
    active_plane = plane;
    nc_select_plane_axes();
}

void nc_parse_arc_centre_word(int32_t axis, int32_t& pos, const char* line)
{
    ++pos;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    block_ijk_values[axis] = v;
    ijk_in_block = 1;
}
