// The CYCLE800 swivel cycle as far as the rotary angle solver needs it. Called on the thread that
// runs the interpreter; allocates nothing.
#pragma once

// The CYCLE800 rotation angle that belongs to the rotary axis by the CYCLE800 axis-sequence mode,
// else the given angle (degrees). Never fails.
double nc_cycle800_axis_angle(double angle);
