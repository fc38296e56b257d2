// Stand-ins for values owned elsewhere that the controller reader needs before their owners'
// definitions are merged. Removed when the real declarations arrive.
#pragma once

#include <cstdint>
#include <string>

// Five axis values: X, Y, Z (mm), first and second rotary axis (degrees).
struct AxisPosition {
    double v[5];
};

// Path of the controller definition file (settings file, Table section; command line; file dialog).
extern std::string controller_file_path;

// Angle head of the machine (machine definition): A, B, C in degrees, and 1 when the machine has one.
extern double angle_head_angles[3];
extern int32_t angle_head_active;
