// Stand-in for the STL triangle record until the STL routines are merged.
#pragma once

// One triangle: unit normal x, y, z, then vertex 1, vertex 2, vertex 3 (x, y, z each).
struct StlTriangle {
    double v[12];
};
