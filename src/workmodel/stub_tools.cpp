// Stand-ins for the polynomial root solvers until the geometry routines are merged: roots found
// by Durand-Kerner iteration, written as (real, imaginary) pairs with an exact 0 imaginary part
// for real roots.
#include <cmath>
#include <complex>

#include "workmodel/geometry.h"

namespace {

int solve_monic(const double* coef, int degree, double* roots) {
    using C = std::complex<double>;
    C z[4];
    const C seed(0.4, 0.9);
    double scale = 1.0;
    for (int i = 0; i < degree; ++i) scale = std::max(scale, std::fabs(coef[i]));
    for (int i = 0; i < degree; ++i) z[i] = std::pow(seed, i) * scale;
    auto eval = [&](C x) {
        C v = 1.0;
        for (int i = 0; i < degree; ++i) v = v * x + coef[i];
        return v;
    };
    for (int it = 0; it < 500; ++it) {
        for (int i = 0; i < degree; ++i) {
            C d = 1.0;
            for (int j = 0; j < degree; ++j)
                if (j != i) d *= (z[i] - z[j]);
            if (std::abs(d) > 0.0) z[i] -= eval(z[i]) / d;
        }
    }
    for (int i = 0; i < degree; ++i) {
        double re = z[i].real(), im = z[i].imag();
        if (std::fabs(im) <= 1e-7 * std::max(1.0, std::fabs(re))) {
            // Polish a real root with a few Newton steps on the real line.
            for (int k = 0; k < 5; ++k) {
                double v = 1.0, dv = 0.0;
                for (int c = 0; c < degree; ++c) {
                    dv = dv * re + v;
                    v = v * re + coef[c];
                }
                if (dv == 0.0) break;
                re -= v / dv;
            }
            im = 0.0;
        }
        roots[2 * i] = re;
        roots[2 * i + 1] = im;
    }
    return degree;
}

}  // namespace

int geom_solve_quadratic(double a, double b, double c, double roots[4]) {
    if (a == 0.0) {
        roots[0] = b != 0.0 ? -c / b : 0.0;
        roots[1] = 0.0;
        return 1;
    }
    const double coef[2] = {b / a, c / a};
    return solve_monic(coef, 2, roots);
}

int geom_solve_quartic(double a, double b, double c, double d, double e, double roots[8]) {
    if (a == 0.0) {
        if (b == 0.0) return 0;
        const double coef[3] = {c / b, d / b, e / b};
        return solve_monic(coef, 3, roots);
    }
    const double coef[4] = {b / a, c / a, d / a, e / a};
    return solve_monic(coef, 4, roots);
}
