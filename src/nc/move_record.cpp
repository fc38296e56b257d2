// Move record values of the next-move producer (see move_record.h).
#include "nc/move_record.h"
#include "run/run_state.h"

int32_t block_skipped = 0;
int32_t lookahead_move = 0;
int32_t machine_coordinate_move = 0;
int32_t program_started = 0;

void nc_reset_move_record()
{
    block_skipped = lookahead_move = cycle_rapid_in_hole = machine_coordinate_move = 0;
    program_started = 0;
}
