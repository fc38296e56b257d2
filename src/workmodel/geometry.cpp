// Shared geometry routines. Every routine computes into locals first, so an output may alias an input.
#include "workmodel/geometry.h"
#include "definitions/controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>


namespace {

constexpr double kPi = 3.14159265358979323846;

// Residual threshold under which a quartic factoring is accepted at once (2^-52).
constexpr double kQuarticResidualAccept = 2.220446049250313e-16;

struct Complex {
  double re;
  double im;
};

Complex c_add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex c_sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
Complex c_mul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex c_scale(Complex a, double s) { return {a.re * s, a.im * s}; }

// Square roots of the real axis's points up to this magnitude are taken directly (the doubled value
// cannot overflow there).
constexpr double kRealSqrtDirect = 1e300;

// The general case stays out of line so that the real case can be inlined.
[[gnu::noinline]] Complex c_sqrt_general(Complex z) {
  double in[2] = {z.re, z.im};
  double out[2];
  geom_complex_sqrt(in, out);
  return {out[0], out[1]};
}

[[gnu::always_inline]] inline Complex c_sqrt(Complex z) {
  if (z.im == 0.0 && std::fabs(z.re) <= kRealSqrtDirect) [[likely]] {
    // On the real axis geom_complex_sqrt gives (sqrt(x), -0) for x >= 0 and (0, -sqrt(-x)) for x < 0;
    // the quartic's radicands nearly always lie there, so the same values come without hypot.
    const double root = std::sqrt(std::fabs(z.re));
    return {z.re > 0.0 ? root : 0.0, z.re < 0.0 ? -root : -0.0};
  }
  return c_sqrt_general(z);
}

// Real cube root keeping the sign.
double real_cbrt(double x) { return std::cbrt(x); }

double clamp_unit(double c) { return c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c); }

}  // namespace

double geom_vec3_length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void geom_vec3_add(const double a[3], const double b[3], double out[3]) {
  const double r0 = a[0] + b[0], r1 = a[1] + b[1], r2 = a[2] + b[2];
  out[0] = r0;
  out[1] = r1;
  out[2] = r2;
}

void geom_vec3_sub(const double a[3], const double b[3], double out[3]) {
  const double r0 = a[0] - b[0], r1 = a[1] - b[1], r2 = a[2] - b[2];
  out[0] = r0;
  out[1] = r1;
  out[2] = r2;
}

void geom_vec3_cross(const double a[3], const double b[3], double out[3]) {
  const double r0 = a[1] * b[2] - a[2] * b[1];
  const double r1 = a[2] * b[0] - a[0] * b[2];
  const double r2 = a[0] * b[1] - a[1] * b[0];
  out[0] = r0;
  out[1] = r1;
  out[2] = r2;
}

double geom_vec3_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void geom_mat3_apply(const double m[9], const double v[3], double out[3]) {
  const double r0 = m[0] * v[0] + m[3] * v[1] + m[6] * v[2];
  const double r1 = m[1] * v[0] + m[4] * v[1] + m[7] * v[2];
  const double r2 = m[2] * v[0] + m[5] * v[1] + m[8] * v[2];
  out[0] = r0;
  out[1] = r1;
  out[2] = r2;
}

void geom_mat34_apply(const double m[12], const double p[3], double out[3]) {
  const double r0 = m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + m[9];
  const double r1 = m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + m[10];
  const double r2 = m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + m[11];
  out[0] = r0;
  out[1] = r1;
  out[2] = r2;
}

int geom_mat3_inverse(const double m[9], double out[9]) {
  // Element (row r, column c) is m[r + 3c].
  const double a00 = m[0], a10 = m[1], a20 = m[2];
  const double a01 = m[3], a11 = m[4], a21 = m[5];
  const double a02 = m[6], a12 = m[7], a22 = m[8];
  // Cofactors of the first column, then the determinant expanded along it.
  const double c00 = a11 * a22 - a12 * a21;
  const double c10 = -(a01 * a22 - a02 * a21);
  const double c20 = a01 * a12 - a02 * a11;
  const double det = a00 * c00 + a10 * c10 + a20 * c20;
  if (!std::isfinite(det) || det == 0.0) return GEOM_SINGULAR;
  const double c01 = -(a10 * a22 - a12 * a20);
  const double c11 = a00 * a22 - a02 * a20;
  const double c21 = -(a00 * a12 - a02 * a10);
  const double c02 = a10 * a21 - a11 * a20;
  const double c12 = -(a00 * a21 - a01 * a20);
  const double c22 = a00 * a11 - a01 * a10;
  // Inverse (row r, column c) = cofactor (c, r) / det.
  double r[9];
  r[0] = c00 / det;  // (0,0)
  r[1] = c01 / det;  // (1,0)
  r[2] = c02 / det;  // (2,0)
  r[3] = c10 / det;  // (0,1)
  r[4] = c11 / det;  // (1,1)
  r[5] = c12 / det;  // (2,1)
  r[6] = c20 / det;  // (0,2)
  r[7] = c21 / det;  // (1,2)
  r[8] = c22 / det;  // (2,2)
  for (double value : r) {
    if (!std::isfinite(value)) return GEOM_SINGULAR;
  }
  std::copy(r, r + 9, out);
  return 1;
}

void geom_mat3_multiply(const double a[9], const double b[9], double out[9]) {
  double r[9];
  for (int c = 0; c < 3; ++c) {
    for (int row = 0; row < 3; ++row) {
      r[row + 3 * c] = b[row] * a[3 * c] + b[row + 3] * a[3 * c + 1] + b[row + 6] * a[3 * c + 2];
    }
  }
  std::copy(r, r + 9, out);
}

int32_t geom_length_to_units(double length) {
  const double scaled = length * static_cast<double>(length_unit_divisor);
  const double rounded = scaled > 0.0 ? std::trunc(scaled + 0.5) : std::trunc(scaled - 0.5);
  // Out-of-range or undefined lengths must not reach the integer conversion.
  if (std::isnan(rounded)) return 0;
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

void geom_complex_sqrt(const double z[2], double w[2]) {
  const double re = z[0], im = z[1];
  const double modulus = std::hypot(re, im);
  // The differences cannot be negative in exact arithmetic; keep rounding from feeding sqrt a negative.
  const double wr = std::sqrt(std::max(0.0, (modulus + re) / 2.0));
  double wi = std::sqrt(std::max(0.0, (modulus - re) / 2.0));
  if (!(im > 0.0)) wi = -wi;
  w[0] = wr;
  w[1] = wi;
}

int geom_solve_quadratic(double a, double b, double c, double roots[4]) {
  if (a != 0.0) {
    const double bn = b / a;
    if (!std::isfinite(bn) && std::isfinite(b)) {
      // The leading coefficient is negligible against b: one root is -c/b, the other at infinity.
      roots[0] = -c / b;
      roots[1] = 0.0;
      roots[2] = -bn;
      roots[3] = 0.0;
      return 2;
    }
    double disc = bn * bn - 4.0 * c / a;
    double sq_scale = 1.0;
    if (!std::isfinite(disc) && std::isfinite(bn) && b != 0.0) {
      // B^2 overflows: take the discriminant as B^2 (1 - 4ac / b^2) and its root as |B| sqrt(...).
      disc = 1.0 - 4.0 * (c / b) * (a / b);
      sq_scale = std::fabs(bn);
    }
    if (disc >= 0.0) {
      const double sq = std::sqrt(disc) * sq_scale;
      roots[0] = sq / 2.0 - bn / 2.0;
      roots[1] = 0.0;
      roots[2] = -bn / 2.0 - sq / 2.0;
      roots[3] = 0.0;
    } else {
      const double sq = std::sqrt(-disc) * sq_scale;
      roots[0] = -bn / 2.0;
      roots[1] = sq / 2.0;
      roots[2] = -bn / 2.0;
      roots[3] = -sq / 2.0;
    }
    return 2;
  }
  roots[0] = b != 0.0 ? -c / b : 0.0;
  roots[1] = 0.0;
  return 1;
}

int geom_solve_cubic(double a, double b, double c, double d, double roots[6]) {
  if (a == 0.0) return geom_solve_quadratic(b, c, d, roots);
  double r[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double bn = b / a, cn = c / a, dn = d / a;
  if (dn == 0.0) {
    // x (x^2 + B x + C): root 0 and the quadratic's two.
    r[0] = 0.0;
    const double disc = bn * bn - 4.0 * cn;
    if (disc >= 0.0) {
      const double sq = std::sqrt(disc);
      r[2] = (sq - bn) / 2.0;
      r[4] = (-bn - sq) / 2.0;
    } else {
      const double sq = std::sqrt(-disc);
      r[2] = -bn / 2.0;
      r[3] = sq / 2.0;
      r[4] = -bn / 2.0;
      r[5] = -sq / 2.0;
    }
  } else {
    const double rr = (2.0 * bn * bn * bn - 9.0 * bn * cn + 27.0 * dn) / 54.0;
    const double q = (3.0 * cn - bn * bn) / 9.0;
    const double delta = rr * rr + q * q * q;
    if (delta == 0.0) {
      const double u = real_cbrt(-rr);
      r[0] = 2.0 * u;
      r[2] = -u;
      r[4] = -u;
    } else if (delta < 0.0) {
      // Three real roots; rounding may put the cosine just outside [-1, 1].
      const double theta = std::acos(clamp_unit(-rr / std::sqrt(-q * q * q))) / 3.0;
      const double m = std::sqrt(-q);
      r[0] = 2.0 * m * std::cos(theta);
      r[2] = -2.0 * m * std::cos(theta + kPi / 3.0);
      r[4] = -2.0 * m * std::cos(theta - kPi / 3.0);
    } else {
      const double s = std::sqrt(delta);
      const double u = real_cbrt(s - rr);
      const double v = real_cbrt(-rr - s);
      r[0] = u + v;
      r[2] = -(u + v) / 2.0;
      r[3] = std::sqrt(3.0) / 2.0 * (u - v);
      r[4] = -(u + v) / 2.0;
      r[5] = -std::sqrt(3.0) / 2.0 * (u - v);
    }
    const double shift = -bn / 3.0;
    r[0] += shift;
    r[2] += shift;
    r[4] += shift;
  }
  std::copy(r, r + 6, roots);
  return 3;
}

namespace {

// The first root geom_solve_cubic gives for x^3 + b x^2 + c x + d (the largest real root when
// d != 0), from the same formulas without the two roots the quartic does not use.
double cubic_first_root(double b, double c, double d) {
  if (d == 0.0) return 0.0;
  const double rr = (2.0 * b * b * b - 9.0 * b * c + 27.0 * d) / 54.0;
  const double q = (3.0 * c - b * b) / 9.0;
  const double delta = rr * rr + q * q * q;
  double root;
  if (delta == 0.0) {
    root = 2.0 * real_cbrt(-rr);
  } else if (delta < 0.0) {
    const double theta = std::acos(clamp_unit(-rr / std::sqrt(-q * q * q))) / 3.0;
    root = 2.0 * std::sqrt(-q) * std::cos(theta);
  } else {
    const double s = std::sqrt(delta);
    root = real_cbrt(s - rr) + real_cbrt(-rr - s);
  }
  return root + -b / 3.0;
}

// One factoring of the depressed quartic into two quadratics; roots are written as x = y - B/4.
// p and q are the square roots of a^2 - 4 (z + w) and a^2 - 4 (z - w), the same for a and -a.
void quartic_candidate(Complex a_root, Complex p, Complex q, double shift, Complex out[4]) {
  out[0] = c_scale(c_add(a_root, p), 0.5);
  out[1] = c_scale(c_sub(a_root, p), 0.5);
  out[2] = c_scale(c_add(c_scale(a_root, -1.0), q), 0.5);
  out[3] = c_scale(c_sub(c_scale(a_root, -1.0), q), 0.5);
  for (int i = 0; i < 4; ++i) out[i].re -= shift;
}

// |x^4 + B x^3 + C x^2 + D x + E| at the first root with an imaginary part of exactly 0; a factoring
// without any real root has no residual to offer and counts as infinitely bad.
double quartic_residual(const Complex roots[4], double bn, double cn, double dn, double en) {
  for (int i = 0; i < 4; ++i) {
    if (roots[i].im == 0.0) {
      const double x = roots[i].re;
      const double value = (((x + bn) * x + cn) * x + dn) * x + en;
      const double residual = std::fabs(value);
      return std::isnan(residual) ? std::numeric_limits<double>::infinity() : residual;
    }
  }
  return std::numeric_limits<double>::infinity();
}

double quartic_slope(double b, double c, double d, double x);

// How near two of the factoring's roots (or a complex root and the real axis) may come before it is
// no longer clear: a hundredth of its largest real part, at least a hundredth.
[[gnu::always_inline]] inline double factoring_near(const double factoring[8]) {
  const double size =
      std::max(std::max(1.0, std::fabs(factoring[0])),
               std::max(std::max(std::fabs(factoring[2]), std::fabs(factoring[4])), std::fabs(factoring[6])));
  return 1e-2 * size;
}

// The first Newton step of a real root x of the factoring, value the quartic's value there: out is
// the stepped root (x itself where the value or the slope is 0). True when the step was small
// enough to end the polish.
[[gnu::always_inline]] inline bool first_newton_step(double b, double c, double d, double x, double value,
                                                     double& out) {
  const double slope = quartic_slope(b, c, d, x);
  if (value == 0.0 || slope == 0.0) {
    out = x;
    return true;
  }
  const double step = value / slope;
  out = x - step;
  return std::fabs(step) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// The usual case, one of the factoring's quadratics with two real roots (at r and r + 2 of the
// factoring's roots) and the other with a complex pair, as factoring_is_clear and
// polish_lone_roots take it, without their loops: whether the factoring is clear, and the first
// Newton step of both real roots. value_r is the quartic's value at the first real root, already
// worked out to choose the factoring. Returns true, with the factoring and its polished roots in
// roots, when the factoring is clear and both steps were small enough to end the polish; false,
// with roots untouched, when the general route has to decide. The factoring's roots are all finite
// here (its real arithmetic had radicands within range).
[[gnu::always_inline]] inline bool lone_real_pair_settled(double b, double c, double d, double e,
                                                          const double factoring[8], int r, double value_r,
                                                          double roots[8]) {
  const int k = 4 - r;
  const double x0 = factoring[r], x1 = factoring[r + 2];
  const double h0 = factoring[k + 1], h1 = factoring[k + 3];
  if (h0 == 0.0 || h1 == 0.0) return false;
  const double near = factoring_near(factoring);
  if (!(std::fabs(h0) > near && std::fabs(h1) > near && std::fabs(x0 - x1) > near)) return false;
  double y0, y1;
  const bool done0 = first_newton_step(b, c, d, x0, value_r, y0);
  const bool done1 = first_newton_step(b, c, d, x1, (((x1 + b) * x1 + c) * x1 + d) * x1 + e, y1);
  if (!(done0 && done1)) return false;
  for (int i = 0; i < 8; ++i) roots[i] = factoring[i];
  roots[r] = y0;
  roots[r + 2] = y1;
  return true;
}

// Four real roots, as factoring_is_clear and polish_lone_roots take them, without their loops:
// whether they stand apart, and the first Newton step of each (value0 is the quartic's value at the
// first, already worked out). Returns true, with the polished roots in roots, when they stand apart
// and every step was small enough to end the polish; false, with roots untouched, otherwise.
[[gnu::always_inline]] inline bool four_real_settled(double b, double c, double d, double e, const double factoring[8],
                                                     double value0, double roots[8]) {
  const double x[4] = {factoring[0], factoring[2], factoring[4], factoring[6]};
  const double near = factoring_near(factoring);
  if (!(std::fabs(x[0] - x[1]) > near && std::fabs(x[0] - x[2]) > near && std::fabs(x[0] - x[3]) > near &&
        std::fabs(x[1] - x[2]) > near && std::fabs(x[1] - x[3]) > near && std::fabs(x[2] - x[3]) > near))
    return false;
  double y[4];
  for (int i = 0; i < 4; ++i) {
    const double xi = x[i];
    const double value = i == 0 ? value0 : (((xi + b) * xi + c) * xi + d) * xi + e;
    if (!first_newton_step(b, c, d, xi, value, y[i])) return false;
  }
  for (int i = 0; i < 4; ++i) {
    roots[2 * i] = y[i];
    roots[2 * i + 1] = factoring[2 * i + 1];
  }
  return true;
}

// Two complex pairs: whether they stand clear of the real axis, as factoring_is_clear takes them
// (the factoring is then taken as it is).
[[gnu::always_inline]] inline bool complex_pairs_clear(const double factoring[8]) {
  const double near = factoring_near(factoring);
  return std::fabs(factoring[1]) > near && std::fabs(factoring[3]) > near && std::fabs(factoring[5]) > near &&
         std::fabs(factoring[7]) > near;
}

// The quartic by Ferrari's factoring into two quadratics. Fast, but its roots can be off by far
// more than rounding (cancellation in the factoring's radicands) and near a double root it can even
// give a real pair as complex; geom_solve_quartic uses it only for the complex roots of a quartic
// without real ones. Where the factoring's roots stand clear and their first polish settles them (the
// usual case) it returns them polished, with settled set.
int quartic_by_factoring(double bn, double cn, double dn, double en, double roots[8], bool& settled) {
  const double p = cn - 3.0 * bn * bn / 8.0;
  const double q = (bn * bn / 8.0 - cn / 2.0) * bn + dn;
  const double r = ((cn / 16.0 - 3.0 * bn * bn / 256.0) * bn - dn / 4.0) * bn + en;

  const double constant = (4.0 * p * r - q * q) / 8.0;
  double z = 0.0;
  double two_z_minus_p = -p;
  double z2_minus_r = -r;
  if (constant != 0.0) {
    z = cubic_first_root(-p / 2.0, -r, constant);
    two_z_minus_p = 2.0 * z - p;
    z2_minus_r = z * z - r;
    // For the resolvent's largest root (the cubic's first root) both radicands are >= 0 in exact
    // arithmetic (their product is q^2 / 4 and 2z >= p). Rounding can leave one a hair below 0,
    // which would turn every root complex by a tiny imaginary part and lose all real roots, e.g.
    // those of (x^2 - 1)(x^2 - 4); such a rounding remnant is taken as 0.
    constexpr double kRoundingRemnant = 1e-10;
    if (two_z_minus_p < 0.0 && -two_z_minus_p <= kRoundingRemnant * (std::fabs(2.0 * z) + std::fabs(p)))
      two_z_minus_p = 0.0;
    if (z2_minus_r < 0.0 && -z2_minus_r <= kRoundingRemnant * (z * z + std::fabs(r))) z2_minus_r = 0.0;
  }
  const double shift = bn / 4.0;
  if (two_z_minus_p >= 0.0 && two_z_minus_p <= kRealSqrtDirect && z2_minus_r >= 0.0 &&
      z2_minus_r <= kRealSqrtDirect) {
    // Both radicands real and not negative (the usual case): the steps below in real arithmetic,
    // with the same values, the imaginary parts' zero signs included, as the complex ones.
    const double alpha = std::sqrt(std::fabs(two_z_minus_p));
    const double omega = std::sqrt(std::fabs(z2_minus_r));
    const double a2 = alpha * alpha;
    const double x1 = a2 - (z + omega) * 4.0;
    const double x2 = a2 - (z - omega) * 4.0;
    if (std::fabs(x1) <= kRealSqrtDirect && std::fabs(x2) <= kRealSqrtDirect) {
      const Complex pr = c_sqrt({x1, -0.0});
      const Complex qr = c_sqrt({x2, -0.0});
      // The two factorings, for a and -a; a factoring's first real root is its first one when p is
      // real, else its third when q is (the same for both).
      const double first[8] = {(alpha + pr.re) * 0.5 - shift,  (-0.0 + pr.im) * 0.5,
                               (alpha - pr.re) * 0.5 - shift,  (-0.0 - pr.im) * 0.5,
                               (-alpha + qr.re) * 0.5 - shift, (0.0 + qr.im) * 0.5,
                               (-alpha - qr.re) * 0.5 - shift, (0.0 - qr.im) * 0.5};
      const double second[8] = {(-alpha + pr.re) * 0.5 - shift, (0.0 + pr.im) * 0.5,
                                (-alpha - pr.re) * 0.5 - shift, (0.0 - pr.im) * 0.5,
                                (alpha + qr.re) * 0.5 - shift,  (-0.0 + qr.im) * 0.5,
                                (alpha - qr.re) * 0.5 - shift,  (-0.0 - qr.im) * 0.5};
      const bool p_real = pr.im == 0.0;
      const bool q_real = qr.im == 0.0;
      const bool any_real = p_real || q_real;
      auto value_at = [&](double x) { return (((x + bn) * x + cn) * x + dn) * x + en; };
      auto residual = [&](double value) {
        const double size = std::fabs(value);
        return any_real && !std::isnan(size) ? size : std::numeric_limits<double>::infinity();
      };
      const int r = p_real ? 0 : 4;
      const double first_value = value_at(first[r]);
      const double second_value = value_at(second[r]);
      const double first_residual = residual(first_value);
      const double second_residual = residual(second_value);
      const bool take_second = !(first_residual <= kQuarticResidualAccept) &&
                               (second_residual <= kQuarticResidualAccept || second_residual < first_residual);
      const double* chosen = take_second ? second : first;
      const double chosen_value = take_second ? second_value : first_value;
      if (p_real != q_real ? lone_real_pair_settled(bn, cn, dn, en, chosen, r, chosen_value, roots)
          : any_real       ? four_real_settled(bn, cn, dn, en, chosen, chosen_value, roots)
                           : complex_pairs_clear(chosen)) {
        if (!any_real)
          for (int i = 0; i < 8; ++i) roots[i] = chosen[i];
        settled = true;
        return 4;
      }
      std::copy(chosen, chosen + 8, roots);
      return 4;
    }
  }
  const Complex a_root = c_sqrt({two_z_minus_p, 0.0});
  const Complex w = c_sqrt({z2_minus_r, 0.0});

  const Complex a2 = c_mul(a_root, a_root);
  const Complex zc = {z, 0.0};
  const Complex p_root = c_sqrt(c_sub(a2, c_scale(c_add(zc, w), 4.0)));
  const Complex q_root = c_sqrt(c_sub(a2, c_scale(c_sub(zc, w), 4.0)));

  Complex first[4];
  quartic_candidate(a_root, p_root, q_root, shift, first);
  const double first_residual = quartic_residual(first, bn, cn, dn, en);
  const Complex* chosen = first;
  Complex second[4];
  if (!(first_residual <= kQuarticResidualAccept)) {
    quartic_candidate(c_scale(a_root, -1.0), p_root, q_root, shift, second);
    const double second_residual = quartic_residual(second, bn, cn, dn, en);
    if (second_residual <= kQuarticResidualAccept || second_residual < first_residual) chosen = second;
  }
  for (int i = 0; i < 4; ++i) {
    roots[2 * i] = chosen[i].re;
    roots[2 * i + 1] = chosen[i].im;
  }
  return 4;
}

// x^4 + b x^3 + c x^2 + d x + e at x as if computed in twice the precision (compensated Horner: the
// rounding error of every product and sum is carried along exactly and added at the end). Near a
// double root the plain value is mostly rounding, and the roots there depend on its sign and size.
double quartic_value(double b, double c, double d, double e, double x) {
  const double coef[4] = {b, c, d, e};
  double s = 1.0, carry = 0.0;
  for (double k : coef) {
    const double product = s * x;
    const double product_error = std::fma(s, x, -product);
    const double sum = product + k;
    const double z = sum - product;
    const double sum_error = (product - (sum - z)) + (k - z);
    carry = carry * x + (product_error + sum_error);
    s = sum;
  }
  return s + carry;
}

double quartic_slope(double b, double c, double d, double x) {
  return ((4.0 * x + 3.0 * b) * x + 2.0 * c) * x + d;
}

double quartic_bend(double b, double c, double x) { return (12.0 * x + 6.0 * b) * x + 2.0 * c; }

// The root in [lo, hi], where the values f_lo and f_hi differ in sign and the polynomial is monotone,
// by Newton's method from start, falling back to halving whenever a step leaves the bracket.
double root_in_bracket(double b, double c, double d, double e, double lo, double hi, double f_lo, double start) {
  double x = start > lo && start < hi ? start : 0.5 * (lo + hi);
  const bool lo_negative = f_lo < 0.0;
  double last_step = hi - lo;
  for (int n = 0; n < 100; ++n) {
    const double value = quartic_value(b, c, d, e, x);
    if (value == 0.0) return x;
    if ((value < 0.0) == lo_negative)
      lo = x;
    else
      hi = x;
    const double slope = quartic_slope(b, c, d, x);
    double next = x - value / slope;
    // A Newton step that leaves the bracket, or does not at least halve the last one, gives way to
    // halving the bracket.
    if (!(next > lo && next < hi) || !(std::fabs(next - x) <= 0.5 * last_step)) next = 0.5 * (lo + hi);
    const double step = std::fabs(next - x);
    if (step <= 0x1p-51 * std::fabs(x) || !(next > lo && next < hi)) return step <= 0x1p-51 * std::fabs(x) ? next : x;
    last_step = step;
    x = next;
  }
  return x;
}

// The real roots of x^4 + b x^3 + c x^2 + d x + e, ascending, into out; returns their count (0, 2 or
// 4, a double root counted twice). Between two neighbouring critical points (the roots of the
// derivative) the polynomial is monotone, so each sign change of the values there brackets exactly
// one root; the values are taken with twice the precision, which decides touching and near-double
// roots as the coefficients say.
int quartic_real_roots(double b, double c, double d, double e, const double seeds[8], double out[4]) {
  double cubic[6];
  const int found = geom_solve_cubic(4.0, 3.0 * b, 2.0 * c, d, cubic);
  double critical[3];
  int nc = 0;
  for (int i = 0; i < found; ++i) {
    if (cubic[2 * i + 1] != 0.0 || !std::isfinite(cubic[2 * i])) continue;
    // The cubic's formulas lose accuracy near its own double roots: a few Newton steps.
    double x = cubic[2 * i];
    for (int n = 0; n < 3; ++n) {
      const double bend = quartic_bend(b, c, x);
      if (bend == 0.0) break;
      const double step = quartic_slope(b, c, d, x) / bend;
      if (!std::isfinite(step)) break;
      x -= step;
      if (std::fabs(step) <= 0x1p-52 * std::fabs(x)) break;
    }
    if (std::isfinite(x) && nc < 3) critical[nc++] = x;
  }
  for (int i = 1; i < nc; ++i)
    for (int j = i; j > 0 && critical[j] < critical[j - 1]; --j) std::swap(critical[j], critical[j - 1]);
  // Every root lies within this bound (Fujiwara's), where the value is positive.
  const double bound = 2.0 * std::max({std::fabs(b), std::sqrt(std::fabs(c)), std::cbrt(std::fabs(d)),
                                       std::sqrt(std::sqrt(std::fabs(e) * 0.5))}) +
                       1.0;
  if (!std::isfinite(bound)) return -1;
  double x[5], f[5];
  int n = 0;
  x[n] = -bound;
  f[n++] = 1.0;
  for (int i = 0; i < nc; ++i) {
    if (!(critical[i] > x[n - 1]) || !(critical[i] < bound)) continue;
    const double value = quartic_value(b, c, d, e, critical[i]);
    x[n] = critical[i];
    // A value of exactly 0 is a double root: counted on both sides (below at a minimum, above at a
    // maximum).
    f[n++] = value != 0.0 ? value : (quartic_bend(b, c, critical[i]) >= 0.0 ? -0.0 : 0.0);
  }
  x[n] = bound;
  f[n++] = 1.0;
  auto negative = [](double v) { return v < 0.0 || (v == 0.0 && std::signbit(v)); };
  int count = 0;
  for (int i = 0; i + 1 < n && count < 4; ++i) {
    if (negative(f[i]) == negative(f[i + 1])) continue;
    // Start near the end whose value is the smaller, from the parabola there.
    const bool from_lo = std::fabs(f[i]) <= std::fabs(f[i + 1]) ? i > 0 : i + 1 == n - 1;
    const int k = from_lo ? i : i + 1;
    double start = 0.5 * (x[i] + x[i + 1]);
    const double bend = quartic_bend(b, c, x[k]);
    if (k > 0 && k < n - 1 && bend != 0.0) {
      const double t = -2.0 * f[k] / bend;
      if (t >= 0.0) start = from_lo ? x[k] + std::sqrt(t) : x[k] - std::sqrt(t);
    }
    // A root of the factoring inside the bracket is the better start: one near a real one best.
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k) {
      const double seed = seeds[2 * k];
      if (seed > x[i] && seed < x[i + 1] && std::fabs(seeds[2 * k + 1]) < best) {
        best = std::fabs(seeds[2 * k + 1]);
        start = seed;
      }
    }
    if (f[i] == 0.0)
      out[count++] = x[i];
    else if (f[i + 1] == 0.0)
      out[count++] = x[i + 1];
    else
      out[count++] = root_in_bracket(b, c, d, e, x[i], x[i + 1], f[i], start);
  }
  return count;
}

// Whether the factoring's roots can be taken as they are, after a polish: no two real roots and no
// complex root near enough to the real axis that rounding could decide between a real pair and a
// complex one (or have paired the wrong real and imaginary parts). Roots count as near within a
// hundredth of the largest magnitude (at least 1), far above the factoring's errors.
bool factoring_is_clear(const double roots[8]) {
  double size = 1.0;
  for (int i = 0; i < 8; ++i) {
    if (!std::isfinite(roots[i])) return false;
    if (i % 2 == 0) size = std::max(size, std::fabs(roots[i]));
  }
  const double near = 1e-2 * size;
  for (int i = 0; i < 4; ++i) {
    const double im = roots[2 * i + 1];
    if (im != 0.0 && std::fabs(im) <= near) return false;
    if (im != 0.0) continue;
    for (int j = i + 1; j < 4; ++j)
      if (roots[2 * j + 1] == 0.0 && std::fabs(roots[2 * i] - roots[2 * j]) <= near) return false;
  }
  return true;
}

// Newton steps on each real root of a clear factoring (its roots stand apart, so the plain value
// serves; its complex roots stay as they are); a step is taken only while it shrinks and stays
// within half the distance to the nearest other root.
void polish_lone_roots(double b, double c, double d, double e, double roots[8]) {
  for (int i = 0; i < 4; ++i) {
    if (roots[2 * i + 1] != 0.0) continue;
    double x = roots[2 * i];
    double reach = -1.0;  // worked out when a step is not small
    for (int n = 0; n < 4; ++n) {
      const double value = (((x + b) * x + c) * x + d) * x + e;
      const double slope = quartic_slope(b, c, d, x);
      if (value == 0.0 || slope == 0.0) break;
      const double step = value / slope;
      // Newton's method doubles the correct digits: after a step this small the error is far below
      // rounding (the roots stand apart, so the curvature is moderate), and the step cannot reach
      // another root.
      if (std::fabs(step) <= 1e-9 * std::max(1.0, std::fabs(x))) {
        x -= step;
        break;
      }
      if (reach < 0.0) {
        reach = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 4; ++k)
          if (k != i)
            reach = std::min(reach, 0.5 * std::max(std::fabs(roots[2 * k] - roots[2 * i]), std::fabs(roots[2 * k + 1])));
      }
      if (!(std::fabs(step) <= reach)) break;
      x -= step;
      reach = 0.5 * std::fabs(step);
    }
    roots[2 * i] = x;
  }
}

// Two real roots r0, r1 and the complex pair the quartic leaves beside them, from the quadratic
// left after dividing them out: (x^2 - u x + w)(x^2 + s x + t), u and w their sum and product.
void with_complex_pair(double b, double c, double r0, double r1, double roots[8]) {
  const double u = r0 + r1, w = r0 * r1;
  const double s = b + u;
  const double t = c + u * s - w;
  const double half_width = 0.5 * std::sqrt(std::fabs(4.0 * t - s * s));
  // The real roots were all found: the pair is complex, however narrowly.
  const double im = half_width > 0.0 ? half_width : std::numeric_limits<double>::min();
  const double out[8] = {r0, 0.0, r1, 0.0, -0.5 * s, -im, -0.5 * s, im};
  std::copy(out, out + 8, roots);
}

}  // namespace

int geom_solve_quartic(double a, double b, double c, double d, double e, double roots[8]) {
  if (a == 0.0) return geom_solve_cubic(b, c, d, e, roots);
  // Dividing by 1 changes nothing: a monic quartic skips the divisions.
  const bool monic = a == 1.0;
  const double bn = monic ? b : b / a, cn = monic ? c : c / a, dn = monic ? d : d / a, en = monic ? e : e / a;
  bool settled = false;
  const int written = quartic_by_factoring(bn, cn, dn, en, roots, settled);
  if (settled) return written;
  if (factoring_is_clear(roots)) {
    polish_lone_roots(bn, cn, dn, en, roots);
    return written;
  }
  double seeds[8];
  std::copy(roots, roots + 8, seeds);
  double real[4];
  const int count = quartic_real_roots(bn, cn, dn, en, seeds, real);
  if (count == 4) {
    for (int i = 0; i < 4; ++i) {
      roots[2 * i] = real[i];
      roots[2 * i + 1] = 0.0;
    }
    return 4;
  }
  if (count == 2) {
    with_complex_pair(bn, cn, real[0], real[1], roots);
    return 4;
  }
  if (count == 0 && roots[1] != 0.0 && roots[5] != 0.0) {
    // Two complex pairs. Near a double root the factoring can give each pair the other's imaginary
    // part; the quartic the pairs multiply out to tells which way round they belong.
    auto mismatch = [&](double m1, double h1, double m2, double h2) {
      const double s1 = -2.0 * m1, t1 = m1 * m1 + h1 * h1, s2 = -2.0 * m2, t2 = m2 * m2 + h2 * h2;
      return std::fabs(t1 + t2 + s1 * s2 - cn) + std::fabs(s1 * t2 + s2 * t1 - dn) + std::fabs(t1 * t2 - en);
    };
    const double m1 = roots[0], h1 = std::fabs(roots[1]), m2 = roots[4], h2 = std::fabs(roots[5]);
    if (mismatch(m1, h2, m2, h1) < mismatch(m1, h1, m2, h2)) {
      roots[1] = std::copysign(h2, roots[1]);
      roots[3] = std::copysign(h2, roots[3]);
      roots[5] = std::copysign(h1, roots[5]);
      roots[7] = std::copysign(h1, roots[7]);
    }
  }
  if (count == 0) {
    // No real root: a factoring that still shows one shows two, as a pair of close values.
    for (int i = 0; i < 4; i += 2) {
      if (roots[2 * i + 1] != 0.0 && roots[2 * i + 3] != 0.0) continue;
      const double mid = 0.5 * (roots[2 * i] + roots[2 * i + 2]);
      const double half = std::max(0.5 * std::fabs(roots[2 * i] - roots[2 * i + 2]), std::numeric_limits<double>::min());
      roots[2 * i] = roots[2 * i + 2] = mid;
      roots[2 * i + 1] = -half;
      roots[2 * i + 3] = half;
    }
  }
  return written;
}

void geom_arc_extent_in_plane(int i, int j, int k, int direction, const double start[3], const double end[3],
                              const double centre[3], double radius, double sweep, double out_min[3],
                              double out_max[3]) {
  if (i < 0 || i > 2 || j < 0 || j > 2 || k < 0 || k > 2) return;
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
  lo[k] = std::min(start[k], end[k]);
  hi[k] = std::max(start[k], end[k]);
  if (!(sweep > 0.0)) {
    // A zero arc (start and end the same point given with R) moves nothing: its ends are its extent.
    lo[i] = std::min(start[i], end[i]);
    hi[i] = std::max(start[i], end[i]);
    lo[j] = std::min(start[j], end[j]);
    hi[j] = std::max(start[j], end[j]);
  } else if (std::fabs(2.0 * kPi - sweep) < 0.01) {
    lo[i] = centre[i] - radius;
    hi[i] = centre[i] + radius;
    lo[j] = centre[j] - radius;
    hi[j] = centre[j] + radius;
  } else {
    lo[i] = std::min(start[i], end[i]);
    hi[i] = std::max(start[i], end[i]);
    lo[j] = std::min(start[j], end[j]);
    hi[j] = std::max(start[j], end[j]);
    const double di = start[i] - centre[i];
    const double dj = start[j] - centre[j];
    const double rho = std::sqrt(di * di + dj * dj);
    if (rho >= 0.001) {
      double alpha = std::acos(clamp_unit(di / rho));
      if (dj < 0.0) alpha = 2.0 * kPi - alpha;
      double span_lo, span_hi;
      if (direction == 2) {
        span_lo = alpha - sweep;
        span_hi = alpha;
      } else {
        const double beta = alpha + sweep;
        if (beta >= 2.0 * kPi) {
          span_lo = alpha - 2.0 * kPi;
          span_hi = beta - 2.0 * kPi;
        } else {
          span_lo = alpha;
          span_hi = beta;
        }
      }
      constexpr double eps = 1e-5;
      auto in_span = [&](double phi) { return span_hi >= phi - eps && span_lo <= phi + eps; };
      if (in_span(0.0)) hi[i] = std::max(hi[i], centre[i] + radius);
      if (in_span(kPi / 2.0) || in_span(-3.0 * kPi / 2.0)) hi[j] = std::max(hi[j], centre[j] + radius);
      if (in_span(kPi) || in_span(-kPi)) lo[i] = std::min(lo[i], centre[i] - radius);
      if (in_span(3.0 * kPi / 2.0) || in_span(-kPi / 2.0)) lo[j] = std::min(lo[j], centre[j] - radius);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    out_min[axis] = lo[axis];
    out_max[axis] = hi[axis];
  }
}

int geom_classify_point_in_triangle_2d(const double tri[9], const double p[3], int i, int j) {
  const double pi = p[i], pj = p[j];
  const double v[3][2] = {{tri[i], tri[j]}, {tri[3 + i], tri[3 + j]}, {tri[6 + i], tri[6 + j]}};
  auto equals_p = [&](int n) { return v[n][0] == pi && v[n][1] == pj; };
  if (equals_p(0)) return equals_p(1) ? 0 : 1;
  if (equals_p(1)) return equals_p(2) ? 0 : 2;
  if (equals_p(2)) return equals_p(0) ? 0 : 3;

  double d[3][2], e[3][2];
  for (int n = 0; n < 3; ++n) {
    d[n][0] = v[n][0] - pi;
    d[n][1] = v[n][1] - pj;
    const double len = std::sqrt(d[n][0] * d[n][0] + d[n][1] * d[n][1]);
    e[n][0] = d[n][0] / len;
    e[n][1] = d[n][1] / len;
  }
  auto dot = [&](int s, int t) { return clamp_unit(e[s][0] * e[t][0] + e[s][1] * e[t][1]); };
  auto cross = [&](int s, int t) { return e[s][0] * e[t][1] - e[s][1] * e[t][0]; };
  // P lies on the edge between vertices s and t when the directions are opposite. Normalising
  // rounds, so the unit-vector dot product of a point exactly on an edge may miss -1; the
  // unnormalised differences (exactly collinear, pointing apart) catch those points too.
  auto on_edge = [&](int s, int t, double c) {
    if (c == -1.0) return true;
    const double cr = d[s][0] * d[t][1] - d[s][1] * d[t][0];
    const double dt = d[s][0] * d[t][0] + d[s][1] * d[t][1];
    return cr == 0.0 && dt < 0.0;
  };
  const double c12 = dot(0, 1), c23 = dot(1, 2), c13 = dot(0, 2);
  if (on_edge(0, 1, c12)) return 4;
  if (on_edge(1, 2, c23)) return 5;
  if (on_edge(2, 0, c13)) return 6;
  const double l = cross(0, 1);
  if (l == 0.0) return 0;
  const double t12 = std::acos(c12);
  double t23 = std::acos(c23);
  double t13 = std::acos(c13);
  if (cross(1, 2) * l < 0.0) t23 = -t23;
  if (cross(2, 0) * l < 0.0) t13 = -t13;
  return std::fabs(t12 + t23 + t13) > 6.0 ? 7 : 0;
}

void geom_cos_range(double alpha, double x0, double x1, double& lo, double& hi)
{
    constexpr double kTurn = 2.0 * std::numbers::pi;
    double a = x0 - alpha;
    a -= kTurn * std::floor(a / kTurn);
    const double b = a + (x1 - x0);
    const double ca = std::cos(a);
    const double cb = std::cos(b);
    hi = b >= kTurn ? 1.0 : std::fmax(ca, cb);
    lo = (a <= std::numbers::pi && b >= std::numbers::pi) || b >= 3.0 * std::numbers::pi ? -1.0 : std::fmin(ca, cb);
}
