// Cutter radius compensation look-ahead (see compensation_lookahead.h).
#include "nc/compensation_lookahead.h"

#include "nc/block_parser.h"
#include "nc/program_file.h"
#include "nc/program_index.h"

int32_t comp_skip_expansion = 0;

// Real body comes with the cutter compensation: executes the block without offsetting it.
void nc_comp_lookahead_block() { nc_execute_block(nc_line_buffer); }
// Real body comes with the cutter compensation: executes the block and switches compensation off.
void nc_comp_cancel_block()
{
    nc_execute_block(nc_line_buffer);
    comp_state = 0;
}
// Real body comes with the cutter compensation.
void nc_comp_start() {}
// Real body comes with the cutter compensation.
void nc_comp_shift_snapshots() {}

void nc_reset_compensation() { comp_skip_expansion = 0; }
