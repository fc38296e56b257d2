/*
 * Defines two values shared with the tool table code and restores their start values.
 */
#include "simulation/tooltable_run.h"

int32_t command_line_tool_number = 0;
InterferencePositionSnapshot interference_position_snapshot = {-1};

void sim_reset_tooltable_run() {
    command_line_tool_number = 0;
    interference_position_snapshot = InterferencePositionSnapshot{-1};
}
