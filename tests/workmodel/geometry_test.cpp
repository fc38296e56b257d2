#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "definitions/controller.h"
#include "workmodel/geometry.h"

namespace geometry_test {


namespace {

constexpr double kPi = 3.14159265358979323846;

// Restores the controller's units per millimetre after a test changes it.
struct DivisorGuard {
  int32_t saved = length_unit_divisor;
  ~DivisorGuard() { length_unit_divisor = saved; }
};

// Roots as complex numbers, sorted by real then imaginary part, for order-free comparison.
std::vector<std::complex<double>> sorted_roots(const double* roots, int count) {
  std::vector<std::complex<double>> out;
  for (int n = 0; n < count; ++n) out.emplace_back(roots[2 * n], roots[2 * n + 1]);
  std::sort(out.begin(), out.end(), [](auto a, auto b) {
    if (std::fabs(a.real() - b.real()) > 1e-9) return a.real() < b.real();
    return a.imag() < b.imag();
  });
  return out;
}

// Multiplies two 3x3 matrices the plain way (row r, column c at index r + 3c): returns X Y.
void plain_product(const double x[9], const double y[9], double out[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += x[r + 3 * k] * y[k + 3 * c];
      out[r + 3 * c] = sum;
    }
}

}  // namespace

TEST(GeometryVectors, BasicOperationsAndAliasing) {
  const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
  EXPECT_DOUBLE_EQ(geom_vec3_length(a), std::sqrt(14.0));
  EXPECT_DOUBLE_EQ(geom_vec3_dot(a, b), 4 - 10 + 18);

  double v[3] = {1, 2, 3};
  geom_vec3_add(v, b, v);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], -3);
  EXPECT_EQ(v[2], 9);
  double w[3] = {1, 2, 3};
  geom_vec3_sub(w, w, w);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[2], 0);

  // Cross product of X and Y is Z; written into its first input it must still use the old values.
  double x[3] = {1, 0, 0};
  const double y[3] = {0, 1, 0};
  geom_vec3_cross(x, y, x);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 0);
  EXPECT_EQ(x[2], 1);
  double c[3] = {1, 2, 3};
  geom_vec3_cross(b, c, c);  // b x a = (-5*3 - 6*2, 6*1 - 4*3, 4*2 - (-5)*1)
  EXPECT_EQ(c[0], -27);
  EXPECT_EQ(c[1], -6);
  EXPECT_EQ(c[2], 13);
}

TEST(GeometryMatrices, ApplyUsesColumnLayoutAndAliases) {
  // Rotation of 90 degrees about Z: X goes to Y, Y goes to -X. Columns: image of X, of Y, of Z.
  const double rot[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
  double p[3] = {1, 2, 3};
  geom_mat3_apply(rot, p, p);
  EXPECT_EQ(p[0], -2);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[2], 3);
  double q[3] = {1, 2, 3};
  geom_mat34_apply(rot, q, q);
  EXPECT_EQ(q[0], 8);
  EXPECT_EQ(q[1], 21);
  EXPECT_EQ(q[2], 33);
}

TEST(GeometryMatrices, MultiplyAppliesFirstThenSecond) {
  const double rot_z[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // X -> Y
  const double rot_x[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // Y -> Z
  double product[9];
  geom_mat3_multiply(rot_z, rot_x, product);
  // Applying rot_z then rot_x takes X to Y, then to Z.
  const double x[3] = {1, 0, 0};
  double image[3];
  geom_mat3_apply(product, x, image);
  EXPECT_NEAR(image[0], 0, 1e-15);
  EXPECT_NEAR(image[1], 0, 1e-15);
  EXPECT_NEAR(image[2], 1, 1e-15);

  // Output aliasing either input gives the same product.
  double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  const double b[9] = {2, 0, 1, -1, 3, 0, 0, 1, 1};
  double expected[9];
  plain_product(b, a, expected);
  double alias_a[9];
  std::copy(a, a + 9, alias_a);
  geom_mat3_multiply(alias_a, b, alias_a);
  double alias_b[9];
  std::copy(b, b + 9, alias_b);
  geom_mat3_multiply(a, alias_b, alias_b);
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(alias_a[n], expected[n]) << n;
    EXPECT_EQ(alias_b[n], expected[n]) << n;
  }
}

TEST(GeometryMatrices, InverseOfRandomMatricesGivesIdentity) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> dist(-3.0, 3.0);
  for (int trial = 0; trial < 200; ++trial) {
    double m[9];
    for (double& value : m) value = dist(rng);
    double inv[9];
    ASSERT_EQ(geom_mat3_inverse(m, inv), 1);
    double product[9];
    plain_product(m, inv, product);
    const double scale = std::max(1.0, std::fabs(inv[0]) + std::fabs(inv[4]) + std::fabs(inv[8]));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(product[r + 3 * c], r == c ? 1.0 : 0.0, 1e-12 * scale);
    // In place.
    double in_place[9];
    std::copy(m, m + 9, in_place);
    ASSERT_EQ(geom_mat3_inverse(in_place, in_place), 1);
    for (int n = 0; n < 9; ++n) EXPECT_EQ(in_place[n], inv[n]);
  }
  // A hand-checked case: diag(2, 4, 0.5) with a shear.
  const double m[9] = {2, 0, 0, 1, 4, 0, 0, 0, 0.5};
  double inv[9];
  ASSERT_EQ(geom_mat3_inverse(m, inv), 1);
  const double expected[9] = {0.5, 0, 0, -0.125, 0.25, 0, 0, 0, 2};
  for (int n = 0; n < 9; ++n) EXPECT_DOUBLE_EQ(inv[n], expected[n]);
}

TEST(GeometryMatrices, InverseRefusesSingularAndNonFiniteMatrices) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[][9] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},              // zero
      {1, 2, 3, 2, 4, 6, 0, 1, 1},              // two equal-direction columns
      {1, 0, 0, 0, 1, 0, 0, 0, 0},              // a projection
      {1, 0, 0, 0, 1, 0, 0, 0, nan},            // NaN entry
      {inf, 0, 0, 0, 1, 0, 0, 0, 1},            // infinite entry
      {1e-200, 0, 0, 0, 1e-200, 0, 0, 0, 1e-200},  // determinant underflows to 0
      {1e200, 0, 0, 0, 1e200, 0, 0, 0, 1e200},     // determinant overflows
  };
  for (const auto& m : cases) {
    double out[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(geom_mat3_inverse(m, out), GEOM_SINGULAR);
    for (double value : out) EXPECT_EQ(value, 7);
  }
}

TEST(GeometryUnits, LengthToUnitsRoundsHalfAwayFromZero) {
  DivisorGuard guard;
  length_unit_divisor = 1000;
  EXPECT_EQ(geom_length_to_units(0.0625), 63);
  EXPECT_EQ(geom_length_to_units(-0.0625), -63);
  EXPECT_EQ(geom_length_to_units(0.0), 0);
  EXPECT_EQ(geom_length_to_units(12.3454), 12345);
  EXPECT_EQ(geom_length_to_units(-12.3456), -12346);
  length_unit_divisor = 10000;
  EXPECT_EQ(geom_length_to_units(1.23456), 12346);
  length_unit_divisor = 100;
  EXPECT_EQ(geom_length_to_units(-0.125), -13);
  // Lengths beyond the integer range or undefined never reach an undefined conversion.
  EXPECT_EQ(geom_length_to_units(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(geom_length_to_units(-1e12), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(geom_length_to_units(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(GeometryComplex, SquareRoot) {
  struct Case {
    double re, im, wre, wim;
  };
  const Case cases[] = {
      {4, 0, 2, -0.0},  // positive real: imaginary part is a zero
      {-4, 0, 0, -2},   // negative real: negative imaginary part
      {0, 2, 1, 1},     // sqrt(2i) = 1 + i
      {0, -2, 1, -1},
      {3, 4, 2, 1},
  };
  for (const Case& c : cases) {
    double z[2] = {c.re, c.im};
    geom_complex_sqrt(z, z);
    EXPECT_NEAR(z[0], c.wre, 1e-15);
    EXPECT_NEAR(z[1], c.wim, 1e-15);
  }
  double z[2] = {-4, 0};
  double w[2];
  geom_complex_sqrt(z, w);
  EXPECT_LT(w[1], 0.0);
}

TEST(GeometryRoots, Quadratic) {
  double r[4];
  ASSERT_EQ(geom_solve_quadratic(1, -3, 2, r), 2);
  EXPECT_DOUBLE_EQ(r[0], 2);
  EXPECT_EQ(r[1], 0);
  EXPECT_DOUBLE_EQ(r[2], 1);
  EXPECT_EQ(r[3], 0);
  ASSERT_EQ(geom_solve_quadratic(1, 0, 1, r), 2);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[3], -1);
  r[2] = 99;
  ASSERT_EQ(geom_solve_quadratic(0, 2, -4, r), 1);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[2], 99);  // second root not written
  ASSERT_EQ(geom_solve_quadratic(0, 0, 5, r), 1);
  EXPECT_EQ(r[0], 0);
  // A vanishing leading coefficient whose square overflows the discriminant: finite or infinite
  // roots, never NaN.
  const double tiny_a[] = {1e-200, 1e-300, 1e-310};
  for (double a : tiny_a) {
    ASSERT_EQ(geom_solve_quadratic(a, 1, -2, r), 2);
    for (double value : r) EXPECT_FALSE(std::isnan(value)) << a;
    EXPECT_LT(r[2], -1e199);
  }
  ASSERT_EQ(geom_solve_quadratic(1e-310, 1, -2, r), 2);
  EXPECT_EQ(r[0], 2);
}

TEST(GeometryRoots, CubicWorkedExamples) {
  double r[6];
  ASSERT_EQ(geom_solve_cubic(1, -6, 11, -6, r), 3);
  auto roots = sorted_roots(r, 3);
  for (int n = 0; n < 3; ++n) {
    EXPECT_NEAR(roots[n].real(), n + 1, 1e-12);
    EXPECT_EQ(roots[n].imag(), 0);
  }
  ASSERT_EQ(geom_solve_cubic(1, 0, -3, 2, r), 3);  // discriminant exactly 0
  EXPECT_DOUBLE_EQ(r[0], -2);
  EXPECT_DOUBLE_EQ(r[2], 1);
  EXPECT_DOUBLE_EQ(r[4], 1);
  ASSERT_EQ(geom_solve_cubic(1, 0, 0, 1, r), 3);
  EXPECT_DOUBLE_EQ(r[0], -1);
  EXPECT_EQ(r[1], 0);
  EXPECT_DOUBLE_EQ(r[2], 0.5);
  EXPECT_NEAR(r[3], 0.8660254037844386, 1e-15);
  EXPECT_DOUBLE_EQ(r[4], 0.5);
  EXPECT_NEAR(r[5], -0.8660254037844386, 1e-15);
  // Constant term 0: x (x^2 - 5x + 6).
  ASSERT_EQ(geom_solve_cubic(2, -10, 12, 0, r), 3);
  EXPECT_EQ(r[0], 0);
  EXPECT_DOUBLE_EQ(r[2], 3);
  EXPECT_DOUBLE_EQ(r[4], 2);
  // Leading coefficient 0 falls back to the quadratic.
  ASSERT_EQ(geom_solve_cubic(0, 1, -3, 2, r), 2);
  EXPECT_DOUBLE_EQ(r[0], 2);
  EXPECT_DOUBLE_EQ(r[2], 1);
}

TEST(GeometryRoots, CubicWithRepeatedRootsNeverGivesNaN) {
  // (x - p)^2 (x - s): the discriminant is 0 in exact arithmetic, so rounding can push the arc
  // cosine argument just past 1. The roots must stay finite and close to the true ones.
  int checked = 0;
  for (double p = -7.3; p < 7.5; p += 0.37) {
    for (double s = -5.1; s < 5.2; s += 0.53) {
      const double b = -(2 * p + s), c = p * p + 2 * p * s, d = -p * p * s;
      double r[6];
      geom_solve_cubic(1, b, c, d, r);
      for (double value : r) ASSERT_TRUE(std::isfinite(value)) << p << " " << s;
      // The real parts must approximate the roots (a double root is only known to ~sqrt(eps)).
      std::vector<double> got = {r[0], r[2], r[4]};
      std::vector<double> want = {p, p, s};
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      for (int n = 0; n < 3; ++n) EXPECT_NEAR(got[n], want[n], 1e-4 * (1 + std::fabs(want[n])));
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

TEST(GeometryRoots, QuarticWorkedExamples) {
  double r[8];
  // (x-1)(x-2)(x-3)(x-4) = x^4 - 10x^3 + 35x^2 - 50x + 24.
  ASSERT_EQ(geom_solve_quartic(1, -10, 35, -50, 24, r), 4);
  auto roots = sorted_roots(r, 4);
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(roots[n].real(), n + 1, 1e-9);
    EXPECT_EQ(roots[n].imag(), 0);
  }
  ASSERT_EQ(geom_solve_quartic(1, 0, 0, 0, 1, r), 4);
  const double h = std::sqrt(0.5);
  for (int n = 0; n < 4; ++n) {
    EXPECT_NEAR(std::fabs(r[2 * n]), h, 1e-12);
    EXPECT_NEAR(std::fabs(r[2 * n + 1]), h, 1e-12);
  }
  // Leading coefficient 0: the cubic.
  ASSERT_EQ(geom_solve_quartic(0, 1, -6, 11, -6, r), 3);
}

TEST(GeometryRoots, QuarticRandomRealAndComplexRoots) {
  // Polynomials built from known roots: every true root is matched by one solver root.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> dist(-5.0, 5.0);
  for (int trial = 0; trial < 300; ++trial) {
    std::complex<double> want[4];
    if (trial % 3 == 0) {
      // One complex pair and two real roots.
      const double re = dist(rng), im = 0.5 + std::fabs(dist(rng));
      want[0] = {re, im};
      want[1] = {re, -im};
      want[2] = dist(rng);
      want[3] = dist(rng);
    } else {
      for (auto& w : want) w = dist(rng);
    }
    // Coefficients of (x - w0)(x - w1)(x - w2)(x - w3), real because pairs are conjugate.
    std::complex<double> coef[5] = {1, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int n = k + 1; n >= 1; --n) coef[n] -= want[k] * coef[n - 1];
    const double scale = 0.5 + std::fabs(dist(rng));
    double r[8];
    ASSERT_EQ(geom_solve_quartic(scale, scale * coef[1].real(), scale * coef[2].real(), scale * coef[3].real(),
                                 scale * coef[4].real(), r),
              4);
    for (const auto& w : want) {
      double best = 1e300;
      for (int n = 0; n < 4; ++n) best = std::min(best, std::abs(std::complex<double>(r[2 * n], r[2 * n + 1]) - w));
      // Close real roots are ill-conditioned; the bound follows their separation.
      double separation = 1e300;
      for (const auto& o : want)
        if (&o != &w) separation = std::min(separation, std::abs(o - w));
      EXPECT_LT(best, 1e-7 / std::min(1.0, separation * separation)) << "trial " << trial;
    }
  }
}

TEST(GeometryRoots, QuarticMonicWithTwoComplexPairsOrNone) {
  // Monic polynomials (the torus's form) from known roots: two complex pairs (no real root for the
  // factoring's residual), one pair with two real roots, four real roots; a real root must come
  // with an imaginary part of exactly 0, a complex one without.
  using C = std::complex<double>;
  const C cases[][4] = {{{1, 2}, {1, -2}, {-3, 0.5}, {-3, -0.5}},
                        {{0.25, 1}, {0.25, -1}, {0.5, 3}, {0.5, -3}},
                        {{2, 0.75}, {2, -0.75}, {-1.5, 0}, {4, 0}},
                        {{-2, 0}, {-0.5, 0}, {1, 0}, {3.5, 0}}};
  for (const auto& want : cases) {
    C coef[5] = {1, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int n = k + 1; n >= 1; --n) coef[n] -= want[k] * coef[n - 1];
    double r[8];
    ASSERT_EQ(geom_solve_quartic(1.0, coef[1].real(), coef[2].real(), coef[3].real(), coef[4].real(), r), 4);
    bool used[4] = {false, false, false, false};
    for (const C& w : want) {
      int best = -1;
      for (int n = 0; n < 4; ++n)
        if (!used[n] && (best < 0 || std::abs(C(r[2 * n], r[2 * n + 1]) - w) <
                                         std::abs(C(r[2 * best], r[2 * best + 1]) - w)))
          best = n;
      used[best] = true;
      EXPECT_LT(std::abs(C(r[2 * best], r[2 * best + 1]) - w), 1e-9) << w;
      if (w.imag() == 0.0) {
        EXPECT_EQ(r[2 * best + 1], 0.0) << w;
      } else {
        EXPECT_NE(r[2 * best + 1], 0.0) << w;
      }
    }
  }
}

TEST(GeometryRoots, QuarticSymmetricRootsStayReal) {
  // (x^2 - p^2)(x^2 - q^2): no odd terms, so the resolvent's root makes one radicand exactly 0 and
  // rounding used to push it below 0, reporting four complex roots instead of four real ones.
  int cases = 0;
  for (int i = 1; i <= 400; ++i) {
    const double p = 0.37 * i, q = 0.011 * i + 0.5;
    const double shift = (i % 3) * 0.25;  // also shifted: (y - shift) in place of y
    // Expand (x - s)^4 terms of ((x - s)^2 - p^2)((x - s)^2 - q^2) numerically via the root list.
    const double roots_want[4] = {shift - p, shift + p, shift - q, shift + q};
    double coef[5] = {1, 0, 0, 0, 0};
    for (double w : roots_want)
      for (int n = 4; n >= 1; --n) coef[n] -= w * coef[n - 1];
    double r[8];
    ASSERT_EQ(geom_solve_quartic(coef[0], coef[1], coef[2], coef[3], coef[4], r), 4);
    std::vector<double> got;
    for (int n = 0; n < 4; ++n)
      if (r[2 * n + 1] == 0.0) got.push_back(r[2 * n]);
    ASSERT_EQ(got.size(), 4u) << "p " << p << " q " << q << " shift " << shift;
    std::sort(got.begin(), got.end());
    std::vector<double> want(roots_want, roots_want + 4);
    std::sort(want.begin(), want.end());
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(got[n], want[n], 1e-6 * (1 + std::fabs(want[n])));
    ++cases;
  }
  EXPECT_EQ(cases, 400);
  double r[8];
  geom_solve_quartic(1, 0, -5, 0, 4, r);  // (x^2 - 1)(x^2 - 4)
  for (int n = 0; n < 4; ++n) EXPECT_EQ(r[2 * n + 1], 0.0);
}

TEST(GeometryRoots, QuarticRealRootsNearDoubleRoots) {
  // Every real root of x^4 + B x^3 + C x^2 + D x + E, to 1e-9 relative: double roots, roots closer
  // than 1e-7, well apart ones, and quartics on which the factoring used to lose 5e-5 (a tilted torus
  // cut) or report a close real pair as complex. The expected roots are those of the coefficients
  // as written (worked out in 60-digit arithmetic), not of the rounded-off construction.
  struct Case {
    const char* name;
    double b, c, d, e;
    std::vector<double> real;
  } cases[] = {
      {"four apart", -10.0, 35.0, -50.0, 24.0, {1.0, 2.0, 3.0, 4.0}},
      {"double and two", -7.0, 17.0, -17.0, 6.0, {1.0, 1.0, 2.0, 3.0}},
      {"two doubles", 2.0, -3.0, -4.0, 4.0, {-2.0, -2.0, 1.0, 1.0}},
      {"double and complex pair", -1.0, 1.25, -10.5, 11.25, {1.5, 1.5}},
      {"near double 1e-6", -8.000001000000001, 15.000006, 3.9999969999999996, -20.000010000000003,
       {-1.0, 2.0000000009878407, 2.0000009990121582, 5.0000000000000021}},
      {"near double 1e-8", -1.50000001, -32.499999955, -46.49999981, 31.499999895000002,
       {-3.0000000050563204, -2.9999999849436797, 0.50000000000000003, 6.9999999999999999}},
      {"near double 1e-10", -3.0000000001, -30.000000000100002, 128.0000000026, -96.0000000024,
       {-6.0, 1.0000000000000002, 3.9999999513829856, 4.0000000487170143}},
      {"near double and complex", -6.5000001, 12.312500625, -5.000001075, 0.57812523125,
       {0.25000000001776672, 0.25000009998223328}},
      {"large spread", 54.989000000000004, -400.56498999999997, -39994.99985, 399.99,
       {-40.000000000083146, -39.998999999916858, 0.01, 24.999999999999999}},
      {"torus tilted 1", 0.0, 92.2406289780831, -86.52516590790418, -709.0215176718634,
       {-2.2893881299721979, 3.0974592193624895}},
      {"torus tilted 2", 0.0, 121.01794710939511, 163.2198166783444, -1220.4173040656847,
       {-3.6787007603039024, 2.5203146328971563}},
      {"close pair beside a complex pair", -5.902157283580314, -18.796417321699437, 80.02601889742434,
       195.39551424101012, {5.4757103991874768, 5.475710487880692}},
      {"no real root", 0.0, 0.0, 0.0, 1.0, {}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    double r[8];
    ASSERT_EQ(geom_solve_quartic(1.0, tc.b, tc.c, tc.d, tc.e, r), 4);
    std::vector<double> got;
    for (int n = 0; n < 4; ++n)
      if (r[2 * n + 1] == 0.0) got.push_back(r[2 * n]);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), tc.real.size());
    for (size_t n = 0; n < got.size(); ++n)
      EXPECT_NEAR(got[n], tc.real[n], 1e-9 * std::max(1.0, std::fabs(tc.real[n]))) << n;
    // The complex roots the real ones leave are a conjugate pair that multiplies back to the quartic
    // (roughly: the real ones are the accurate part, but a pair given the wrong imaginary part, or a
    // real pair reported complex, would be far off).
    std::complex<double> coef[5] = {1, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int n = k + 1; n >= 1; --n) coef[n] -= std::complex<double>(r[2 * k], r[2 * k + 1]) * coef[n - 1];
    const double want[5] = {1.0, tc.b, tc.c, tc.d, tc.e};
    double size = 1.0;
    for (double w : want) size = std::max(size, std::fabs(w));
    for (int n = 1; n < 5; ++n) EXPECT_NEAR(std::abs(coef[n] - want[n]), 0.0, 1e-4 * size) << "coefficient " << n;
  }
}

TEST(GeometryRoots, QuarticRandomNearDoubleRealPairs) {
  // Two real roots 1e-3 to 1e-8 apart beside two more (real or a complex pair): the pair is found,
  // real, each root within 1e-9 of the polynomial's own (its value changes sign across it).
  std::mt19937 rng(53);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 2000; ++trial) {
    const double r0 = 20.0 * unit(rng) - 10.0;
    const double gap = std::pow(10.0, -3.0 - 5.0 * unit(rng)) * std::max(1.0, std::fabs(r0));
    const double other = 20.0 * unit(rng) - 10.0, im = trial % 2 ? 0.5 + 3.0 * unit(rng) : 0.0;
    const double last = trial % 2 ? other : 20.0 * unit(rng) - 10.0;
    if (trial % 2 == 0 && (std::fabs(other - r0) < 0.5 || std::fabs(last - r0) < 0.5 || std::fabs(last - other) < 0.5))
      continue;
    // (x^2 - (2 r0 + gap) x + r0 (r0 + gap)) times the other factor.
    const double s1 = -(2.0 * r0 + gap), t1 = r0 * (r0 + gap);
    const double s2 = trial % 2 ? -2.0 * other : -(other + last), t2 = trial % 2 ? other * other + im * im : other * last;
    const double b = s1 + s2, c = t1 + t2 + s1 * s2, d = s1 * t2 + s2 * t1, e = t1 * t2;
    double r[8];
    ASSERT_EQ(geom_solve_quartic(1.0, b, c, d, e, r), 4);
    auto value = [&](long double x) {
      return (((x + (long double)b) * x + (long double)c) * x + (long double)d) * x + (long double)e;
    };
    int near_pair = 0;
    for (int n = 0; n < 4; ++n) {
      if (r[2 * n + 1] != 0.0) continue;
      const double x = r[2 * n], tol = 1e-9 * std::max(1.0, std::fabs(x));
      // A true root lies within the tolerance: the value changes sign (or vanishes) across it.
      const long double lo = value(x - tol), hi = value(x + tol);
      EXPECT_TRUE(lo * hi <= 0.0L || value(x) == 0.0L) << "trial " << trial << " root " << x;
      if (std::fabs(x - r0) < 2.0 * gap + 1e-5) ++near_pair;
    }
    // Between the pair lies a critical point; the pair is real when the value there lies on the far
    // side of 0 from where the polynomial bends (a minimum below 0, a maximum above).
    const long double x_mid = r0 + 0.5 * gap;
    const long double mid = value(x_mid), bend = (12.0L * x_mid + 6.0L * b) * x_mid + 2.0L * c;
    if (mid * bend < 0.0L) {
      EXPECT_EQ(near_pair, 2) << "trial " << trial;
    }
  }
}

TEST(GeometryArc, ExtentInPlane) {
  const double centre[3] = {0, 0, 0};
  const double radius = 10;
  const double d350 = 350 * kPi / 180, d10 = 10 * kPi / 180;
  const double start[3] = {radius * std::cos(d350), radius * std::sin(d350), 1};
  const double end[3] = {radius * std::cos(d10), radius * std::sin(d10), 3};
  double lo[3], hi[3];
  // Counter-clockwise across angle 0 in the XY plane.
  geom_arc_extent_in_plane(0, 1, 2, 3, start, end, centre, radius, 20 * kPi / 180, lo, hi);
  EXPECT_DOUBLE_EQ(hi[0], 10);
  EXPECT_DOUBLE_EQ(lo[0], start[0]);
  EXPECT_DOUBLE_EQ(lo[1], start[1]);
  EXPECT_DOUBLE_EQ(hi[1], end[1]);
  EXPECT_EQ(lo[2], 1);
  EXPECT_EQ(hi[2], 3);
  // Clockwise from 350 to 10 degrees goes the long way round: 340 degrees through 270, 180, 90.
  geom_arc_extent_in_plane(0, 1, 2, 2, start, end, centre, radius, 340 * kPi / 180, lo, hi);
  EXPECT_DOUBLE_EQ(lo[0], -10);
  EXPECT_DOUBLE_EQ(lo[1], -10);
  EXPECT_DOUBLE_EQ(hi[1], 10);
  EXPECT_DOUBLE_EQ(hi[0], start[0]);
  // 359.5 degrees counts as a full circle.
  geom_arc_extent_in_plane(0, 1, 2, 3, start, start, centre, radius, 359.5 * kPi / 180, lo, hi);
  EXPECT_EQ(lo[0], -10);
  EXPECT_EQ(hi[0], 10);
  EXPECT_EQ(lo[1], -10);
  EXPECT_EQ(hi[1], 10);
  // A quarter arc in the ZX plane (i = Z, j = X) from Z+ to X+, counter-clockwise, with a helix along Y.
  const double s2[3] = {0, 0, 5}, e2[3] = {5, 2, 0};
  geom_arc_extent_in_plane(2, 0, 1, 3, s2, e2, centre, 5, kPi / 2, lo, hi);
  EXPECT_DOUBLE_EQ(hi[2], 5);
  EXPECT_DOUBLE_EQ(hi[0], 5);
  EXPECT_DOUBLE_EQ(lo[2], 0);
  EXPECT_DOUBLE_EQ(lo[0], 0);
  EXPECT_EQ(lo[1], 0);
  EXPECT_EQ(hi[1], 2);
  // Output aliasing the start point.
  double s3[3] = {10, 0, 0};
  const double e3[3] = {-10, 0, 0};
  double top[3];
  geom_arc_extent_in_plane(0, 1, 2, 1, s3, e3, centre, 10, kPi, s3, top);
  EXPECT_DOUBLE_EQ(s3[0], -10);
  EXPECT_DOUBLE_EQ(s3[1], 0);
  EXPECT_DOUBLE_EQ(top[1], 10);
}

TEST(GeometryTriangle, ClassifyPoint) {
  const double tri[9] = {0, 0, 9, 1, 2, 9, 2, 0, 9};
  struct Case {
    double x, y;
    int want;
  };
  const Case cases[] = {
      {0, 0, 1}, {1, 2, 2}, {2, 0, 3},         // vertices
      {0.5, 1, 4}, {1.5, 1, 5}, {1, 0, 6},     // edges V1V2, V2V3, V3V1
      {1, 0.5, 7}, {1, 1.9, 7}, {0.1, 0.05, 7},  // inside
      {5, 5, 0}, {-1, 0, 0}, {1, -0.1, 0}, {1, 2.1, 0},
  };
  for (const Case& c : cases) {
    const double p[3] = {c.x, c.y, -4};
    EXPECT_EQ(geom_classify_point_in_triangle_2d(tri, p, 0, 1), c.want) << c.x << "," << c.y;
  }
  // The same triangle projected onto (Z, X) after swapping coordinates.
  const double tri_zx[9] = {0, 9, 0, 2, 9, 1, 0, 9, 2};
  const double p[3] = {0.5, 0, 1};
  EXPECT_EQ(geom_classify_point_in_triangle_2d(tri_zx, p, 2, 0), 7);
  // A degenerate triangle whose first two vertices coincide at the point.
  const double degenerate[9] = {1, 1, 0, 1, 1, 0, 3, 3, 0};
  const double q[3] = {1, 1, 0};
  EXPECT_EQ(geom_classify_point_in_triangle_2d(degenerate, q, 0, 1), 0);
}

}  // namespace geometry_test
