// Stand-in for the STL triangle record until the STL routines are merged.
#pragma once

// One triangle: unit normal, then three vertices (x, y, z each).
struct StlTriangle {
    double normal[3];
    double v1[3];
    double v2[3];
    double v3[3];
};
