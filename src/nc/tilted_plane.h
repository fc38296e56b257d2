// Tilted working plane state of the interpreter that the rotary angle solver reads: whether a
// tilted plane is in force, its three angles, the HEIDENHAIN rotation-direction restriction and the
// CYCLE800 axis angle. The block parser writes these on the thread that runs the interpreter (the
// worker during a run, the UI thread otherwise); the kinematics read them on the same thread.
// Nothing here allocates.
#pragma once

#include <cstdint>

// Nonzero while a tilted working plane is in force.
extern int32_t tilted_plane_active;
// The three angles of the tilted plane command, degrees.
extern double tilted_plane_angles[3];
// Sign of the PLANE rotation-direction word: 1 positive angles only, -1 negative only, 0 free.
// Set to 0 at the start of a run.
extern int32_t rotary_direction_restriction;

// The CYCLE800 rotation angle that belongs to the rotary axis by the CYCLE800 axis-sequence mode,
// else the given angle (degrees). Never fails.
double nc_cycle800_axis_angle(double angle);

// Restores the values above to their start-up state (no tilted plane, no restriction).
void nc_reset_tilted_plane();
