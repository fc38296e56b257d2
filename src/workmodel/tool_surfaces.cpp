// Line-solid intersections for the tool pieces. Each routine collects its hits in locals and hands
// them over through finish(), which drops any result that is not finite.

#include <cmath>
#include <cstring>
#include <limits>

#include "workmodel/geometry.h"
#include "workmodel/tool_surfaces.h"

namespace {

// Axis components smaller than this are taken as exactly 0 (the caller's snapping is far coarser).
constexpr double kAxisZero = 1e-12;
// Far end of an open cylinder that runs along the line.
constexpr double kOpenFar = 1e7;
// Below this the cone's quadratic is solved as linear.
constexpr double kConeLinear = 1e-14;
// Below this fraction of the tube radius, a torus's major radius is taken as 0 (a sphere).
constexpr double kTorusSphere = 1e-9;

// The line, the tool point and the axis with the quantities the general cases share.
struct Setup {
  double dx, dy;  // x - u, y - v
  double z;
  double ax, ay, az;
  double g;   // ax (x - u) + ay (y - v)
  double d0;  // (x - u)^2 + (y - v)^2
  double s;   // ax^2 + ay^2
};

double snap(double c) { return std::fabs(c) < kAxisZero ? 0.0 : c; }

// Tool point, axis, line and shape values must all be finite for any hit to be reported.
bool all_finite(const double t[3], const double axis[3], double u, double v, double p1, double p2, double p3) {
  return std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]) && std::isfinite(axis[0]) &&
         std::isfinite(axis[1]) && std::isfinite(axis[2]) && std::isfinite(u) && std::isfinite(v) &&
         std::isfinite(p1) && std::isfinite(p2) && std::isfinite(p3);
}

Setup make_setup(const double t[3], const double axis[3], double u, double v) {
  Setup st;
  st.dx = t[0] - u;
  st.dy = t[1] - v;
  st.z = t[2];
  st.ax = snap(axis[0]);
  st.ay = snap(axis[1]);
  st.az = snap(axis[2]);
  st.g = st.ax * st.dx + st.ay * st.dy;
  st.d0 = st.dx * st.dx + st.dy * st.dy;
  st.s = st.ax * st.ax + st.ay * st.ay;
  return st;
}

// Line position of the point with axis parameter tau (general case, az != 0).
double position_at(const Setup& st, double tau) { return st.z + (tau + st.g) / st.az; }

struct Hits {
  double pos[4];
  double par[4];
  int n = 0;
  void add(double parameter, double position) {
    par[n] = parameter;
    pos[n] = position;
    ++n;
  }
  void order_two() {
    if (pos[1] < pos[0]) {
      const double p = pos[0], q = par[0];
      pos[0] = pos[1];
      par[0] = par[1];
      pos[1] = p;
      par[1] = q;
    }
  }
};

int32_t finish(const Hits& h, int capacity, double positions[], double parameters[], int32_t* count) {
  int32_t n = h.n;
  for (int k = 0; k < n; ++k) {
    if (!std::isfinite(h.pos[k]) || !std::isfinite(h.par[k])) {
      n = 0;
      break;
    }
  }
  if (n > capacity) n = 0;
  for (int k = 0; k < n; ++k) {
    positions[k] = h.pos[k];
    parameters[k] = h.par[k];
  }
  if (count) *count = n;
  return n;
}

int32_t no_hit(int32_t* count) {
  if (count) *count = 0;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Cylinders

// Clips a chord of the infinite cylinder (parameters tau_lo at position p_lo, tau_hi at p_hi) to the
// slab 0 <= tau (<= length unless open) and reports it. Returns false when the chord misses it.
bool clip_chord(const Setup& st, double length, bool open, double tau1, double pos1, double tau2, double pos2,
                Hits& h) {
  const double tmin = tau1 < tau2 ? tau1 : tau2;
  const double tmax = tau1 < tau2 ? tau2 : tau1;
  if (tmax < 0.0) return false;
  if (!open && tmin > length) return false;
  auto clip = [&](double& tau, double& pos) {
    if (tau < 0.0) {
      tau = 0.0;
      pos = position_at(st, 0.0);
    } else if (!open && tau > length) {
      tau = length;
      pos = position_at(st, length);
    }
  };
  clip(tau1, pos1);
  clip(tau2, pos2);
  h.add(tau1, pos1);
  h.add(tau2, pos2);
  h.order_two();
  return true;
}

int32_t hit_cylinder(double a, double length, bool open, const double t[3], const double axis[3], double u, double v,
                     double positions[2], double parameters[2], int32_t* count) {
  if (!all_finite(t, axis, u, v, a, length, 0.0)) return no_hit(count);
  const Setup st = make_setup(t, axis, u, v);
  Hits h;
  if (st.ax == 0.0 && st.ay == 0.0) {
    // Axis along the line.
    if (!(st.d0 < a * a)) return no_hit(count);
    if (st.az == 0.0) return no_hit(count);  // a zero axis describes no solid
    if (open) {
      if (st.az > 0.0) {
        h.add(0.0, st.z);
        h.add(kOpenFar, kOpenFar);
      } else {
        h.add(kOpenFar, -kOpenFar);
        h.add(0.0, st.z);
      }
    } else {
      h.add(0.0, st.z);
      h.add(length, st.z + length * st.az);
      h.order_two();
    }
    return finish(h, 2, positions, parameters, count);
  }
  if (st.az == 0.0) {
    // Axis perpendicular to the line: every point of the line has the same parameter.
    if (st.ax == 0.0) {
      // Along the second local axis.
      double tau0;
      if (open) {
        if (st.ay > 0.0) {
          if (v < t[1]) return no_hit(count);
          tau0 = v - t[1];
        } else {
          if (t[1] < v) return no_hit(count);
          tau0 = t[1] - v;
        }
      } else {
        tau0 = -st.dy / st.ay;
        if (tau0 < 0.0 || tau0 > length) return no_hit(count);
      }
      if (!(a > std::fabs(st.dx))) return no_hit(count);
      const double half = std::sqrt(a * a - st.dx * st.dx);
      h.add(tau0, st.z - half);
      h.add(tau0, st.z + half);
      return finish(h, 2, positions, parameters, count);
    }
    if (st.ay == 0.0) {
      // Along the first local axis.
      double tau0;
      if (open) {
        if (st.ax <= 0.0) {
          if (t[0] < u) return no_hit(count);
          tau0 = t[0] - u;
        } else {
          if (u < t[0]) return no_hit(count);
          tau0 = u - t[0];
        }
      } else {
        tau0 = -st.dx / st.ax;
        if (tau0 < 0.0 || tau0 > length) return no_hit(count);
      }
      if (!(a > std::fabs(st.dy))) return no_hit(count);
      const double half = std::sqrt(a * a - st.dy * st.dy);
      h.add(tau0, st.z - half);
      h.add(tau0, st.z + half);
      return finish(h, 2, positions, parameters, count);
    }
    const double tau0 = -(st.ay * st.dy + st.ax * st.dx);
    if (tau0 < 0.0 || (!open && tau0 > length)) return no_hit(count);
    const double ex = tau0 * st.ax + st.dx, ey = st.dy + tau0 * st.ay;
    const double f = a * a - ex * ex - ey * ey;
    if (!(f > 0.0)) return no_hit(count);
    const double half = std::sqrt(f);
    h.add(tau0, st.z - half);
    h.add(tau0, st.z + half);
    return finish(h, 2, positions, parameters, count);
  }
  if (std::fabs(st.az) < 0.1) {
    // Axis nearly perpendicular to the line: work from the closest approach of line and axis.
    const double root_s = std::sqrt(st.s);
    const double w = std::fabs(st.ay * st.dx - st.ax * st.dy) / root_s;
    if (!(a > w)) return no_hit(count);
    const double tau_c = -st.g / st.s;
    const double delta = std::sqrt((a * a - w * w) / st.s);
    const double sc = st.z + tau_c * st.az;
    if (!clip_chord(st, length, open, tau_c - delta * st.az, sc - delta, tau_c + delta * st.az, sc + delta, h))
      return no_hit(count);
    return finish(h, 2, positions, parameters, count);
  }
  const double az2 = st.az * st.az;
  const double m = st.s / az2;
  const double nn = st.g / az2;
  const double hh = st.d0 + st.g * st.g / az2 - a * a;
  const double disc = nn * nn - hh * m;
  if (!(disc > 0.0)) return no_hit(count);
  const double root = std::sqrt(disc);
  if (open && root < nn) return no_hit(count);
  const double tau_max = (root - nn) / m;
  const double tau_min = (-nn - root) / m;
  if (tau_max < 0.0) return no_hit(count);
  if (!open && tau_min > length) return no_hit(count);
  // clip_chord's clipping, with the position of an end taken only where it is not clipped.
  auto end_at = [&](double tau) {
    if (tau < 0.0) {
      h.add(0.0, position_at(st, 0.0));
    } else if (!open && tau > length) {
      h.add(length, position_at(st, length));
    } else {
      h.add(tau, position_at(st, tau));
    }
  };
  end_at(tau_min);
  end_at(tau_max);
  h.order_two();
  return finish(h, 2, positions, parameters, count);
}

// ---------------------------------------------------------------------------------------------
// Cones

int32_t hit_cone(double a, double b, double length, const double t[3], const double axis[3], double u, double v,
                 double positions[2], double parameters[2], int32_t* count) {
  // A cone with slope 0 is a cylinder; its parallel case would divide by the slope.
  if (!all_finite(t, axis, u, v, a, b, length)) return no_hit(count);
  if (b == 0.0) return hit_cylinder(a, length, false, t, axis, u, v, positions, parameters, count);
  const Setup st = make_setup(t, axis, u, v);
  Hits h;
  if (st.az == 0.0) {
    if (st.s == 0.0) return no_hit(count);
    const double tau0 = -(st.ax * st.dx + st.ay * st.dy);
    if (tau0 > length || tau0 < 0.0) return no_hit(count);
    const double ex = st.dx + tau0 * st.ax, ey = st.dy + tau0 * st.ay;
    const double radius = a + b * tau0;
    if (radius < 0.0) return no_hit(count);
    const double f = radius * radius - (ex * ex + ey * ey);
    if (!(f > 0.0)) return no_hit(count);
    const double half = std::sqrt(f);
    h.add(tau0, st.z - half);
    h.add(tau0, st.z + half);
    return finish(h, 2, positions, parameters, count);
  }
  if (st.ax == 0.0 && st.ay == 0.0) {
    const double rho = std::sqrt(st.d0);
    const double tau1 = (rho - a) / b;  // where the cone's radius reaches rho
    if (b > 0.0) {
      if (tau1 > length) return no_hit(count);
      if (tau1 > 0.0)
        h.add(tau1, st.z + tau1 * st.az);
      else
        h.add(0.0, st.z);
      h.add(length, st.z + length * st.az);
    } else {
      if (tau1 <= 0.0) return no_hit(count);
      h.add(0.0, st.z);
      if (tau1 < length)
        h.add(tau1, st.z + tau1 * st.az);
      else
        h.add(length, st.z + length * st.az);
    }
    h.order_two();
    return finish(h, 2, positions, parameters, count);
  }
  // General direction. The solid is the slab 0 <= tau <= length intersected with the cone's nappe
  // (rho <= a + b tau, a + b tau >= 0), both convex, and the line's position grows monotonically
  // with tau; so the line's piece is the intersection of three tau ranges. Collecting crossings of
  // the discs and of the surface one by one instead miscounts a line through a rim, where the disc
  // test and the surface root both fall a rounding error either side of the edge.
  const double az2 = st.az * st.az;
  const double inf = std::numeric_limits<double>::infinity();
  double lo = 0.0, hi = length;
  // The nappe: a + b tau >= 0.
  const double apex = -a / b;
  if (b > 0.0)
    lo = std::fmax(lo, apex);
  else
    hi = std::fmin(hi, apex);
  // rho^2 - (a + b tau)^2 = M tau^2 + 2 N tau + H <= 0.
  const double m = st.s / az2 - b * b;
  const double nn = st.g / az2 - a * b;
  const double hh = st.d0 + st.g * st.g / az2 - a * a;
  double q_lo = -inf, q_hi = inf;
  if (std::fabs(m) < kConeLinear) {
    // Line at the cone's own slope: solved as linear.
    if (nn > 0.0)
      q_hi = -hh / (2.0 * nn);
    else if (nn < 0.0)
      q_lo = -hh / (2.0 * nn);
    else if (hh > 0.0)
      return no_hit(count);
  } else {
    const double disc = nn * nn - hh * m;
    if (m > 0.0) {
      // Steeper than the cone against the line: one bounded piece between the roots.
      if (!(disc > 0.0)) return no_hit(count);
      const double root = std::sqrt(disc);
      q_lo = (-nn - root) / m;
      q_hi = (-nn + root) / m;
    } else if (disc > 0.0) {
      // The line runs within the cone's opening: inside beyond either root; the apex lies between
      // them, so the nappe keeps the ray on its own side.
      const double root = std::sqrt(disc);
      const double r1 = (-nn + root) / m, r2 = (-nn - root) / m;  // r1 <= r2 as m < 0
      if (b > 0.0)
        q_lo = r2;
      else
        q_hi = r1;
    }
  }
  lo = std::fmax(lo, q_lo);
  hi = std::fmin(hi, q_hi);
  if (!(lo < hi)) return no_hit(count);
  h.add(lo, position_at(st, lo));
  h.add(hi, position_at(st, hi));
  h.order_two();
  return finish(h, 2, positions, parameters, count);
}

}  // namespace

int32_t work_hit_line_cone(double a, double b, double length, const double t[3], const double axis[3], double u,
                           double v, double positions[2], double parameters[2], int32_t* count) {
  return hit_cone(a, b, length, t, axis, u, v, positions, parameters, count);
}

int32_t work_hit_line_cone_narrowing(double a, double b, double length, const double t[3], const double axis[3],
                                     double u, double v, double positions[2], double parameters[2],
                                     int32_t* count) {
  return hit_cone(a, b, length, t, axis, u, v, positions, parameters, count);
}

int32_t work_hit_line_cylinder(double a, double length, const double t[3], const double axis[3], double u,
                               double v, double positions[2], double parameters[2], int32_t* count) {
  return hit_cylinder(a, length, false, t, axis, u, v, positions, parameters, count);
}

int32_t work_hit_line_cylinder_open(double a, double /*length*/, const double t[3], const double axis[3], double u,
                                    double v, double positions[2], double parameters[2], int32_t* count) {
  return hit_cylinder(a, 0.0, true, t, axis, u, v, positions, parameters, count);
}

int32_t work_hit_line_ellipsoid(double a, double b, double c, const double t[3], const double axis[3], double u,
                                double v, double positions[2], double parameters[2], int32_t* count) {
  if (!all_finite(t, axis, u, v, a, b, c)) return no_hit(count);
  if (!(b > 0.0) || a == 0.0) return no_hit(count);
  const double k = (a / b) * (a / b);
  const Setup st = make_setup(t, axis, u, v);
  Hits h;
  if (st.az == 0.0) {
    if (st.s == 0.0) return no_hit(count);
    const double tau0 = -(st.ax * st.dx + st.ay * st.dy);
    if (tau0 > c) return no_hit(count);
    const double ex = st.dx + tau0 * st.ax, ey = st.dy + tau0 * st.ay;
    const double f = (2.0 * b - tau0) * k * tau0 - (ex * ex + ey * ey);
    if (!(f > 0.0)) return no_hit(count);
    const double half = std::sqrt(f);
    h.add(tau0, st.z - half);
    h.add(tau0, st.z + half);
    return finish(h, 2, positions, parameters, count);
  }
  const bool parallel = st.ax == 0.0 && st.ay == 0.0;
  double tau1, tau2;
  if (parallel) {
    const double q = -k * b;
    const double disc = q * q - st.d0 * k;
    if (!(disc > 0.0)) return no_hit(count);
    const double root = std::sqrt(disc);
    tau1 = (-q - root) / k;
    tau2 = (-q + root) / k;
  } else {
    const double az2 = st.az * st.az;
    const double m = st.s / az2 + k;
    const double nn = st.g / az2 - k * b;
    const double hh = st.d0 + st.g * st.g / az2;
    const double disc = nn * nn - hh * m;
    if (!(disc > 0.0)) return no_hit(count);
    const double root = std::sqrt(disc);
    tau1 = (-nn - root) / m;
    tau2 = (-nn + root) / m;
  }
  if ((tau1 > c && tau2 > c) || (tau1 < 0.0 && tau2 < 0.0)) return no_hit(count);
  auto pos_of = [&](double tau) { return parallel ? st.z + tau / st.az : position_at(st, tau); };
  h.add(tau1, pos_of(tau1));
  h.add(tau2, pos_of(tau2));
  h.order_two();
  // The solid ends at the plane tau = c: a hit beyond it is replaced by the line's crossing of that
  // plane, which lies inside the ellipsoid's section there.
  for (int k2 = 0; k2 < 2; ++k2) {
    if (h.par[k2] > c) {
      h.par[k2] = c;
      h.pos[k2] = pos_of(c);
    }
  }
  return finish(h, 2, positions, parameters, count);
}

namespace {

// Whether the line certainly passes the torus (axis not along the line nor across it), without the
// quartic. Seen along the line the torus is its core circle, an ellipse with half-axes a (across the
// axis's tilt) and a |az| (along it), widened by b, so the line misses it when it passes that ellipse
// at more than b. e and f are the line's squared distance from the torus centre and the axis's
// part of that offset, both across the line. With phi the line's place in the ellipse's own scale
// (1 on the ellipse, phi^2 = (e + f^2 / az^2) / a^2) the distance lies between |phi - 1| a |az| and
// |phi - 1| a; outside the ellipse the bound along its normal there, phi (phi - 1) / |grad phi|,
// is the closer one. The bounds are kept a millionth of b clear of touching, where the quartic
// decides.
bool line_passes_torus(double a, double b, double e, double f, const Setup& st) {
  const double az2 = st.az * st.az;
  const double g_az2 = e * az2 + f * f;  // (phi a az)^2
  const double lo = a > b ? (a - b) * (a - b) : 0.0;
  // Within b of the ellipse by the upper bound: the line hits (the usual case).
  if (g_az2 >= lo * az2 && g_az2 <= (a + b) * (a + b) * az2) return false;
  const double clear = b * (1.0 + 1e-6);
  const double g = e + f * f / az2;  // (phi a)^2
  const double phi_a = std::sqrt(g);
  if (phi_a < a) return (a - phi_a) * std::fabs(st.az) > clear;
  // |grad phi| a^2 = sqrt(w^2 + h^2 / az^4), w and h the offset's parts across and along the tilt.
  const double h2 = f * f / st.s;
  const double w2 = e > h2 ? e - h2 : 0.0;
  return g - a * phi_a > clear * std::sqrt(w2 + h2 / (az2 * az2));
}

}  // namespace

namespace {

// Whether two doubles have the same bits (0 and -0 differ, as they may in the solver).
bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// The real roots of x^4 + c x^2 + d x + e in the solver's order (an imaginary part of exactly 0),
// from memo when it holds this quartic.
int real_quartic_roots(double c, double d, double e, double real[4], TorusQuarticMemo* memo) {
  if (memo != nullptr && memo->held > 0 && same_bits(memo->c, c) && same_bits(memo->d, d) &&
      same_bits(memo->e, e)) {
    const int n_real = memo->held - 1;
    for (int n = 0; n < n_real; ++n) real[n] = memo->real[n];
    return n_real;
  }
  double roots[8];
  const int found = geom_solve_quartic(1.0, 0.0, c, d, e, roots);
  int n_real = 0;
  for (int n = 0; n < found && n_real < 4; ++n)
    if (roots[2 * n + 1] == 0.0) real[n_real++] = roots[2 * n];
  if (memo != nullptr) {
    memo->c = c;
    memo->d = d;
    memo->e = e;
    for (int n = 0; n < n_real; ++n) memo->real[n] = real[n];
    memo->held = n_real + 1;
  }
  return n_real;
}

int32_t hit_torus(double a, double b, const double t[3], const double axis[3], double u, double v,
                  double positions[4], double parameters[4], int32_t* count, TorusQuarticMemo* memo) {
  if (!all_finite(t, axis, u, v, a, b, 0.0)) return no_hit(count);
  if (!(b > 0.0)) return no_hit(count);
  // Without a major radius the torus is the sphere of radius b around tau = b; the quartic below
  // would divide by a.
  if (!(a > kTorusSphere * b))
    return work_hit_line_ellipsoid(b, b, 2.0 * b, t, axis, u, v, positions, parameters, count);
  const Setup st = make_setup(t, axis, u, v);
  Hits h;
  if (st.az == 0.0) {
    if (st.s == 0.0) return no_hit(count);
    const double tau0 = -(st.ax * st.dx + st.ay * st.dy);
    if (tau0 <= 0.0 || tau0 >= 2.0 * b) return no_hit(count);
    const double half_width = std::sqrt((2.0 * b - tau0) * tau0);
    const double ex = st.dx + tau0 * st.ax, ey = st.dy + tau0 * st.ay;
    const double d2 = ex * ex + ey * ey;
    const double outer = (a + half_width) * (a + half_width) - d2;
    if (!(outer > 0.0)) return no_hit(count);
    const double root_outer = std::sqrt(outer);
    h.add(tau0, st.z - root_outer);
    h.add(tau0, st.z + root_outer);
    // At this height the section is a ring only while the tube does not reach the axis.
    if (a > half_width) {
      const double inner = (a - half_width) * (a - half_width) - d2;
      if (inner > 0.0) {
        const double root_inner = std::sqrt(inner);
        h.add(tau0, st.z - root_inner);
        h.add(tau0, st.z + root_inner);
      }
    }
  } else if (st.ax == 0.0 && st.ay == 0.0) {
    const double rho = std::sqrt(st.d0);
    const double f = b * b - (a - rho) * (a - rho);
    if (!(f > 0.0)) return no_hit(count);
    const double root = std::sqrt(f);
    h.add(b - root, st.z + (b - root) * st.az);
    h.add(b + root, st.z + (b + root) * st.az);
  } else {
    // The quartic is set up in the line position relative to the torus centre C = T + b A rather
    // than in the axis parameter: with the axis nearly across the line the parameter changes only
    // by az per unit of line, all roots crowd together and the quartic in tau loses them. With q the
    // vector from C to the line point at s' = s - C.z, the torus is (|q|^2 + a^2 - b^2)^2 =
    // 4 a^2 rho^2, where |q|^2 = s'^2 + e and q . A = f + s' az.
    const double px = u - (t[0] + b * st.ax);
    const double py = v - (t[1] + b * st.ay);
    const double cz = st.z + b * st.az;
    const double e = px * px + py * py;
    // The torus lies inside the sphere of radius a + b around C: a line that passes it at that
    // distance or more can at most touch it.
    if (e >= (a + b) * (a + b)) return no_hit(count);
    const double f = px * st.ax + py * st.ay;
    if (line_passes_torus(a, b, e, f, st)) return no_hit(count);
    const double k = e + a * a - b * b;
    const double four_a2 = 4.0 * a * a;
    double real[4];
    const int found = real_quartic_roots(2.0 * k - four_a2 * st.s, 2.0 * four_a2 * f * st.az,
                                         k * k - four_a2 * (e - f * f), real, memo);
    for (int n = 0; n < found && h.n < 4; ++n) {
      const double sp = real[n];
      // Squaring also admits the mirrored tube (rho = -(|q|^2 + a^2 - b^2) / 2a); on the torus that
      // quantity is 2 a rho >= 0.
      if (sp * sp + k < -1e-9 * (a + b) * (a + b)) continue;
      const double tau = b + f + sp * st.az;
      if (!(tau >= 0.0 && tau <= 2.0 * b)) continue;
      h.add(tau, cz + sp);
    }
  }
  // Ascending by position; the earlier of equal positions first.
  for (int i = 0; i + 1 < h.n; ++i) {
    int best = i;
    for (int j = i + 1; j < h.n; ++j)
      if (h.pos[j] < h.pos[best]) best = j;
    if (best != i) {
      const double p = h.pos[i], q = h.par[i];
      h.pos[i] = h.pos[best];
      h.par[i] = h.par[best];
      h.pos[best] = p;
      h.par[best] = q;
    }
  }
  if (h.n == 4 && h.pos[2] == h.pos[3]) h.n = 2;
  if (h.n == 2 && h.pos[0] == h.pos[1]) h.n = 0;
  return finish(h, 4, positions, parameters, count);
}

}  // namespace

int32_t work_hit_line_torus(double a, double b, const double t[3], const double axis[3], double u, double v,
                            double positions[4], double parameters[4], int32_t* count) {
  return hit_torus(a, b, t, axis, u, v, positions, parameters, count, nullptr);
}

int32_t work_hit_line_torus_remembered(double a, double b, const double t[3], const double axis[3], double u,
                                       double v, double positions[4], double parameters[4], int32_t* count,
                                       TorusQuarticMemo& memo) {
  return hit_torus(a, b, t, axis, u, v, positions, parameters, count, &memo);
}
