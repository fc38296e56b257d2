// Stand-ins for values the cutting step reads, until their owners publish them.
#pragma once

#include <cstdint>

// Settings file: HEIGHT CHECK and CHIP-W CHECK (0 NO, 1 OUTPUT, 2 alarm, 3 STOP).
extern int32_t length_check_mode;
extern int32_t bottom_check_mode;

// Tool selection: minimum and maximum corner of the current IMPORT tool's mesh.
extern double tool_mesh_min[3];
extern double tool_mesh_max[3];
