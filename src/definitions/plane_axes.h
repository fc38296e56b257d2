// The machine plane of the interpreter's active plane: the controller file says which plane codes
// mean XY, ZX and YZ. Called on the interpreter's thread and by the controller reader.
#pragma once

// Maps active_plane (17, 18 or 19 as programmed) onto the machine plane by the controller's plane
// codes: sets active_plane (signed) and the three plane axis indices.
void nc_select_plane_axes();
