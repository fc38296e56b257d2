// The rotation of an STL file while it is loaded as the work: on only during such a load (the load
// command sets it after the rotation-on-load dialog and clears it at the end of the load). While it
// is on, every STL file read or drawn is turned about the load centre: the work's import and the
// part models read or drawn meanwhile alike.
// UI thread only. Allocates nothing.
#pragma once

#include <cstdint>

// 1 while a work file is loaded with the rotation on.
extern int32_t load_rotation_on;
// Axis of the turn: 0 X, 1 Y, 2 Z (the rotate command's axis, taken at the dialog's OK).
extern int32_t load_rotation_axis;
// Centre of the turn, and the sine and cosine of the confirmed angle.
extern double load_rotation_centre[3];
extern double load_rotation_sin;
extern double load_rotation_cos;

// Turns the point p about the load axis through the load centre.
void stl_apply_load_rotation(double p[3]);
// Turns the vector v about the load axis (right-handed, by the confirmed angle).
void stl_rotate_about_load_axis(double v[3]);
// The start-up values: off, axis Z, centre 0, a quarter turn.
void stl_reset_load_rotation();
