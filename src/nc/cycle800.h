// The SIEMENS CYCLE800 swivel cycle: its argument reader, the tilted-plane frame it defines and the
// rotation angle the rotary solver takes for its axis-sequence mode. Called on the thread that runs
// the interpreter (the block parser, the block end and the kinematics' rotary solver); allocates
// nothing.
#pragma once

#include <cstdint>

// Reads the arguments after "CYCLE800(" from the NUL-terminated line; pos moves along and never
// past the line end. 1 when a complete frame definition was read, else 0. The frame name is kept to
// its first 31 characters.
int32_t nc_parse_cycle800(int32_t& pos, const char* line);
// Builds tilted_plane_matrix, its inverse and the origin from the values read (block end).
void nc_build_cycle800_frame();
// The CYCLE800 rotation angle that belongs to the rotary axis by the CYCLE800 axis-sequence mode,
// else the given angle (degrees). Never fails.
double nc_cycle800_axis_angle(double angle);
