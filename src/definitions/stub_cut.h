// Stand-ins for values the cutting step reads, until their owners publish them.
#pragma once

#include <cstdint>

// Tool selection: minimum and maximum corner of the current IMPORT tool's mesh.
extern double tool_mesh_min[3];
extern double tool_mesh_max[3];
