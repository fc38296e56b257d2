// Run and command-line values that the tool table reader and tool selection use.
#pragma once

#include <cstdint>

// Tool number written after a comma behind the tool table name on the command line (0 when none);
// every tool table read makes it the current and standby tool when it is 1 or more.
extern int32_t command_line_tool_number;

// Record saved when an interference is first seen. Every tool table read sets its tool number
// to -1.
struct InterferencePositionSnapshot {
    int32_t tool_number;
};
extern InterferencePositionSnapshot interference_position_snapshot;

void sim_reset_tooltable_run();
