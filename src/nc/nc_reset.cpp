#include "nc/nc_reset.h"

#include "definitions/controller.h"
#include "nc/modal_state.h"
#include "nc/move_state.h"
#include "nc/program_file.h"
#include "nc/tool_offsets.h"

void nc_reset_state() {
    nc_reset_modal_state();
    nc_reset_move_state();
    nc_reset_program_file();
    nc_control_point_offset_calls = 0;
    nc_tilted_tool_offset_calls = 0;
    ctl_free_subprogram_index();
}
