// Stand-ins for the two geometry routines the kinematics call, until the geometry routines are merged.
#include <cmath>

#include "workmodel/geometry.h"

// Multiplies a vector by a column-stored 3x3 matrix and inverts such a matrix through its
// cofactors; neither touches a translation. The vector is copied first, so out may be v itself.
void geom_mat3_apply(const double m[9], const double v[3], double out[3]) {
    const double x = v[0], y = v[1], z = v[2];
    out[0] = m[0] * x + m[3] * y + m[6] * z;
    out[1] = m[1] * x + m[4] * y + m[7] * z;
    out[2] = m[2] * x + m[5] * y + m[8] * z;
}

int geom_mat3_inverse(const double m[9], double out[9]) {
    double c[9];
    // Cofactors are stored already transposed, so dividing by the determinant suffices: for
    // diagonal 2, 4, 5, c[0] is 20, det 40 and out[0] 0.5.
    c[0] = m[4] * m[8] - m[7] * m[5];
    c[1] = m[7] * m[2] - m[1] * m[8];
    c[2] = m[1] * m[5] - m[4] * m[2];
    c[3] = m[6] * m[5] - m[3] * m[8];
    c[4] = m[0] * m[8] - m[6] * m[2];
    c[5] = m[3] * m[2] - m[0] * m[5];
    c[6] = m[3] * m[7] - m[6] * m[4];
    c[7] = m[6] * m[1] - m[0] * m[7];
    c[8] = m[0] * m[4] - m[3] * m[1];
    const double det = m[0] * c[0] + m[3] * c[1] + m[6] * c[2];
    // NaN compares unequal to 0, hence the separate finiteness test.
    if (!std::isfinite(det) || det == 0.0) return GEOM_SINGULAR;
    for (int i = 0; i < 9; ++i) out[i] = c[i] / det;
    return 1;
}
