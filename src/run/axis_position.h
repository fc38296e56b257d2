// The position record of the five machine axes, shared by every layer that holds a position.
#pragma once

// One position of the five machine axes: X, Y, Z in millimetres, then the first and second rotary
// axis in degrees. Program, machine and offset positions all use it.
struct AxisPosition {
    double v[5];
    double& operator[](int i) { return v[i]; }
    const double& operator[](int i) const { return v[i]; }
};
