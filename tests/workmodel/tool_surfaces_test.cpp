#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut_internal.h"

namespace tool_surfaces_test {


namespace {

enum SolidKind { CONE, CONE_NARROWING, CYLINDER, CYLINDER_OPEN, ELLIPSOID, TORUS };

const char* kind_name(SolidKind kind) {
  switch (kind) {
    case CONE: return "cone";
    case CONE_NARROWING: return "narrowing cone";
    case CYLINDER: return "cylinder";
    case CYLINDER_OPEN: return "open cylinder";
    case ELLIPSOID: return "ellipsoid";
    case TORUS: return "torus";
  }
  return "?";
}

struct Solid {
  SolidKind kind;
  double p1, p2, p3;  // cone a, b, L; cylinder a, L; ellipsoid a, b, c; torus a, b
};

struct Result {
  int count;
  double pos[4];
  double par[4];
};

Result hit(const Solid& solid, const double t[3], const double axis[3], double u, double v) {
  Result r{};
  for (int k = 0; k < 4; ++k) r.pos[k] = r.par[k] = -12345.0;
  int32_t count = -7;
  int32_t ret = 0;
  switch (solid.kind) {
    case CONE: ret = work_hit_line_cone(solid.p1, solid.p2, solid.p3, t, axis, u, v, r.pos, r.par, &count); break;
    case CONE_NARROWING:
      ret = work_hit_line_cone_narrowing(solid.p1, solid.p2, solid.p3, t, axis, u, v, r.pos, r.par, &count);
      break;
    case CYLINDER: ret = work_hit_line_cylinder(solid.p1, solid.p2, t, axis, u, v, r.pos, r.par, &count); break;
    case CYLINDER_OPEN:
      ret = work_hit_line_cylinder_open(solid.p1, solid.p2, t, axis, u, v, r.pos, r.par, &count);
      break;
    case ELLIPSOID:
      ret = work_hit_line_ellipsoid(solid.p1, solid.p2, solid.p3, t, axis, u, v, r.pos, r.par, &count);
      break;
    case TORUS: ret = work_hit_line_torus(solid.p1, solid.p2, t, axis, u, v, r.pos, r.par, &count); break;
  }
  EXPECT_EQ(ret, count);
  r.count = count;
  return r;
}

// Signed distance-like measure of a point from the solid's surface, negative inside, worked out
// from the solid's definition (not from the intersection formulas): the axial parameter and the
// distance from the axis of the point, then the solid's own inequalities.
double solid_measure(const Solid& solid, const double t[3], const double axis[3], const double p[3]) {
  const double d[3] = {p[0] - t[0], p[1] - t[1], p[2] - t[2]};
  const double tau = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
  const double radial[3] = {d[0] - tau * axis[0], d[1] - tau * axis[1], d[2] - tau * axis[2]};
  const double rho = std::sqrt(radial[0] * radial[0] + radial[1] * radial[1] + radial[2] * radial[2]);
  switch (solid.kind) {
    case CONE:
    case CONE_NARROWING: {
      const double a = solid.p1, b = solid.p2, len = solid.p3;
      const double side = (rho - (a + b * tau)) / std::sqrt(1.0 + b * b);
      return std::max({-tau, tau - len, side});
    }
    case CYLINDER: return std::max({-tau, tau - solid.p2, rho - solid.p1});
    case CYLINDER_OPEN: return std::max(-tau, rho - solid.p1);
    case ELLIPSOID: {
      const double a = solid.p1, b = solid.p2, c = solid.p3, k = (a / b) * (a / b);
      const double g = rho * rho + k * (tau - b) * (tau - b) - k * b * b;
      const double grad = 2.0 * std::hypot(rho, k * (tau - b));
      const double shell = grad > 0.0 ? g / grad : -1.0;
      return std::max({-tau, tau - c, shell});
    }
    case TORUS: return std::hypot(rho - solid.p1, tau - solid.p2) - solid.p2;
  }
  return 1.0;
}

// Compares a routine's intervals with membership of sample points along the line. Returns an empty
// string when they agree, else a description of the first disagreement.
std::string compare_with_samples(const Solid& solid, const double t[3], const double axis[3], double u, double v,
                                 double s_lo, double s_hi, int samples, double margin) {
  const Result r = hit(solid, t, axis, u, v);
  std::vector<std::pair<double, double>> intervals;
  if (solid.kind == TORUS) {
    if (r.count < 0 || r.count > 4) return "torus count out of range";
    for (int k = 0; k + 1 < r.count; k += 2) intervals.emplace_back(r.pos[k], r.pos[k + 1]);
  } else {
    if (r.count < 0 || r.count > 2) return "count out of range";
    if (r.count == 2) intervals.emplace_back(r.pos[0], r.pos[1]);
  }
  for (int k = 0; k < r.count; ++k)
    if (!std::isfinite(r.pos[k]) || !std::isfinite(r.par[k])) return "non-finite output";
  for (size_t k = 0; k < intervals.size(); ++k) {
    if (intervals[k].first > intervals[k].second) return "interval not ascending";
    if (k > 0 && intervals[k].first < intervals[k - 1].second) return "intervals overlap or out of order";
  }
  // Each reported parameter must be the axial parameter of its position.
  for (int k = 0; k < r.count; ++k) {
    const double p[3] = {u, v, r.pos[k]};
    const double tau = (p[0] - t[0]) * axis[0] + (p[1] - t[1]) * axis[1] + (p[2] - t[2]) * axis[2];
    if (std::fabs(r.pos[k]) < 1e6 && std::fabs(tau - r.par[k]) > 1e-6 * (1.0 + std::fabs(tau)))
      return "parameter " + std::to_string(r.par[k]) + " does not match position (tau " + std::to_string(tau) + ")";
  }
  for (int n = 0; n <= samples; ++n) {
    const double s = s_lo + (s_hi - s_lo) * n / samples;
    const double p[3] = {u, v, s};
    const double measure = solid_measure(solid, t, axis, p);
    bool covered = false;
    for (const auto& iv : intervals)
      if (s >= iv.first && s <= iv.second) covered = true;
    if (measure < -margin && !covered) return "inside point s=" + std::to_string(s) + " not covered";
    if (measure > margin && covered) return "outside point s=" + std::to_string(s) + " covered";
  }
  return "";
}

struct Tool {
  double t[3];
  double axis[3];
};

// Random tool positions with axes of every kind the cut meets.
Tool random_tool(std::mt19937& rng, int axis_kind) {
  std::uniform_real_distribution<double> pos(-10.0, 10.0), unit(-1.0, 1.0), d01(0.0, 1.0);
  Tool tool{{pos(rng), pos(rng), pos(rng)}, {0, 0, 0}};
  const double sign = unit(rng) < 0 ? -1.0 : 1.0;
  switch (axis_kind) {
    case 0: tool.axis[2] = sign; break;                        // along the line
    case 1: tool.axis[unit(rng) < 0 ? 0 : 1] = sign; break;    // along a cross axis
    case 2: {                                                  // perpendicular to the line
      const double angle = 3.14159265358979 * unit(rng);
      tool.axis[0] = std::cos(angle);
      tool.axis[1] = std::sin(angle);
      break;
    }
    case 3: {  // nearly perpendicular: the component along the line just above the snapping threshold
      const double angle = 3.14159265358979 * unit(rng);
      const double az = sign * std::pow(10.0, -3.6 + 2.6 * std::fabs(unit(rng)));  // 2.5e-4 .. 0.1
      const double r = std::sqrt(1.0 - az * az);
      tool.axis[0] = r * std::cos(angle);
      tool.axis[1] = r * std::sin(angle);
      tool.axis[2] = az;
      break;
    }
    case 4: {  // one cross component zero
      const double angle = 3.14159265358979 * unit(rng);
      tool.axis[unit(rng) < 0 ? 0 : 1] = std::cos(angle);
      tool.axis[2] = std::sin(angle);
      if (tool.axis[2] == 0.0) tool.axis[2] = 1.0;
      break;
    }
    case 5: {  // nearly parallel to the line
      const double angle = 3.14159265358979 * unit(rng);
      const double tilt = std::pow(10.0, -3.5 + 2.5 * std::fabs(unit(rng)));
      tool.axis[0] = std::sin(tilt) * std::cos(angle);
      tool.axis[1] = std::sin(tilt) * std::sin(angle);
      tool.axis[2] = sign * std::cos(tilt);
      break;
    }
    case 6: {  // in a grid plane at 45 degrees or another exact angle
      const double c = std::sqrt(0.5);
      const int plane = static_cast<int>(3 * d01(rng));
      if (plane == 0) {
        tool.axis[0] = c;
        tool.axis[2] = sign * c;
      } else if (plane == 1) {
        tool.axis[1] = -c;
        tool.axis[2] = sign * c;
      } else {
        tool.axis[0] = 0.6;
        tool.axis[1] = sign * 0.8;
      }
      break;
    }
    default: {  // any direction
      double x, y, z, len;
      do {
        x = unit(rng);
        y = unit(rng);
        z = unit(rng);
        len = std::sqrt(x * x + y * y + z * z);
      } while (len < 0.1 || len > 1.0);
      tool.axis[0] = x / len;
      tool.axis[1] = y / len;
      tool.axis[2] = z / len;
      break;
    }
  }
  return tool;
}

Solid random_solid(std::mt19937& rng, SolidKind kind) {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  switch (kind) {
    case CONE: return {kind, 0.2 + 4.0 * d(rng), 0.05 + 1.5 * d(rng), 0.5 + 10.0 * d(rng)};
    case CONE_NARROWING: {
      const double a = 1.0 + 5.0 * d(rng);
      const double b = -(0.05 + 1.0 * d(rng));
      // Length up to the apex at most.
      return {kind, a, b, std::min(0.5 + 10.0 * d(rng), a / -b)};
    }
    case CYLINDER: return {kind, 0.5 + 5.0 * d(rng), 0.5 + 15.0 * d(rng), 0};
    case CYLINDER_OPEN: return {kind, 0.5 + 5.0 * d(rng), 3.0, 0};
    case ELLIPSOID: {
      const double b = 0.5 + 5.0 * d(rng);
      return {kind, 0.5 + 5.0 * d(rng), b, 2.0 * b * (0.3 + 0.8 * d(rng))};  // c below and above 2b
    }
    case TORUS: {
      const double b = 0.3 + 3.0 * d(rng);
      const double a = d(rng) < 0.2 ? b * d(rng) : b * (1.0 + 3.0 * d(rng));  // spindle and ring tori
      return {kind, a, b, 0};
    }
  }
  return {kind, 1, 1, 1};
}

// Axial extent and largest radius of a solid, for placing lines and the sampling window.
void solid_extent(const Solid& solid, double& length, double& radius) {
  switch (solid.kind) {
    case CONE:
    case CONE_NARROWING:
      length = solid.p3;
      radius = std::max(solid.p1, solid.p1 + solid.p2 * solid.p3);
      break;
    case CYLINDER:
      length = solid.p2;
      radius = solid.p1;
      break;
    case CYLINDER_OPEN:
      length = 100.0;
      radius = solid.p1;
      break;
    case ELLIPSOID:
      length = std::min(2.0 * solid.p2, solid.p3);
      radius = solid.p1;
      break;
    case TORUS:
      length = 2.0 * solid.p2;
      radius = solid.p1 + solid.p2;
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Worked examples

TEST(ToolSurfaces, FiniteCylinderAlongTheLine) {
  const double t[3] = {0, 0, 0};
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  double pos[2], par[2];
  int32_t n = 0;
  ASSERT_EQ(work_hit_line_cylinder(5, 20, t, up, 3, 0, pos, par, &n), 2);
  EXPECT_EQ(pos[0], 0);
  EXPECT_EQ(par[0], 0);
  EXPECT_EQ(pos[1], 20);
  EXPECT_EQ(par[1], 20);
  EXPECT_EQ(work_hit_line_cylinder(5, 20, t, up, 5, 0, pos, par, &n), 0);  // strict: touching is no hit
  EXPECT_EQ(n, 0);
  ASSERT_EQ(work_hit_line_cylinder(5, 20, t, down, 3, 0, pos, par, &n), 2);
  EXPECT_EQ(pos[0], -20);
  EXPECT_EQ(par[0], 20);
  EXPECT_EQ(pos[1], 0);
  EXPECT_EQ(par[1], 0);
}

TEST(ToolSurfaces, FiniteCylinderAcrossTheLine) {
  const double t[3] = {0, 0, 7};
  const double x_axis[3] = {1, 0, 0}, minus_y[3] = {0, -1, 0};
  double pos[2], par[2];
  int32_t n = 0;
  ASSERT_EQ(work_hit_line_cylinder(5, 20, t, x_axis, 10, 3, pos, par, &n), 2);
  EXPECT_DOUBLE_EQ(pos[0], 3);
  EXPECT_DOUBLE_EQ(pos[1], 11);
  EXPECT_EQ(par[0], 10);
  EXPECT_EQ(par[1], 10);
  EXPECT_EQ(work_hit_line_cylinder(5, 20, t, x_axis, 25, 3, pos, par, &n), 0);
  EXPECT_EQ(work_hit_line_cylinder(5, 20, t, x_axis, -1, 3, pos, par, &n), 0);
  // Along -Y: the line at v = -12 is 12 up the axis; 4 off the axis gives half chord 3.
  ASSERT_EQ(work_hit_line_cylinder(5, 20, t, minus_y, 4, -12, pos, par, &n), 2);
  EXPECT_DOUBLE_EQ(pos[0], 4);
  EXPECT_DOUBLE_EQ(pos[1], 10);
  EXPECT_EQ(par[0], 12);
}

TEST(ToolSurfaces, OpenCylinderFarEndIsFixed) {
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  const double zs[] = {-50.0, 0.0, 123.0};
  for (double z : zs) {
    const double t[3] = {1, 1, z};
    double pos[2], par[2];
    int32_t n = 0;
    ASSERT_EQ(work_hit_line_cylinder_open(2, 5, t, up, 2, 2, pos, par, &n), 2);
    EXPECT_EQ(pos[0], z);
    EXPECT_EQ(pos[1], 1e7);
    EXPECT_EQ(par[1], 1e7);
    ASSERT_EQ(work_hit_line_cylinder_open(2, 5, t, down, 2, 2, pos, par, &n), 2);
    EXPECT_EQ(pos[0], -1e7);
    EXPECT_EQ(pos[1], z);
  }
  // Across the line the open cylinder has no far end: far from T it still cuts.
  const double t[3] = {0, 0, 0};
  const double x_axis[3] = {1, 0, 0}, minus_x[3] = {-1, 0, 0};
  double pos[2], par[2];
  ASSERT_EQ(work_hit_line_cylinder_open(5, 20, t, x_axis, 500, 3, pos, par, nullptr), 2);
  EXPECT_EQ(par[0], 500);
  EXPECT_DOUBLE_EQ(pos[0], -4);
  EXPECT_EQ(work_hit_line_cylinder_open(5, 20, t, x_axis, -1, 3, pos, par, nullptr), 0);
  ASSERT_EQ(work_hit_line_cylinder_open(5, 20, t, minus_x, -500, 3, pos, par, nullptr), 2);
  EXPECT_EQ(par[0], 500);
}

TEST(ToolSurfaces, ConeAlongTheLine) {
  const double t[3] = {0, 0, 10};
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  double pos[2], par[2];
  int32_t n = 0;
  // Radius 1 + 0.5 tau: a line at distance 2 enters where tau = 2 and leaves at the top.
  ASSERT_EQ(work_hit_line_cone(1, 0.5, 4, t, up, 2, 0, pos, par, &n), 2);
  EXPECT_DOUBLE_EQ(pos[0], 12);
  EXPECT_DOUBLE_EQ(par[0], 2);
  EXPECT_DOUBLE_EQ(pos[1], 14);
  EXPECT_DOUBLE_EQ(par[1], 4);
  ASSERT_EQ(work_hit_line_cone(1, 0.5, 4, t, up, 0.5, 0, pos, par, &n), 2);
  EXPECT_DOUBLE_EQ(pos[0], 10);
  EXPECT_DOUBLE_EQ(pos[1], 14);
  EXPECT_EQ(work_hit_line_cone(1, 0.5, 4, t, up, 3.5, 0, pos, par, &n), 0);
  ASSERT_EQ(work_hit_line_cone(1, 0.5, 4, t, down, 0, 2, pos, par, &n), 2);  // ordered by position
  EXPECT_DOUBLE_EQ(pos[0], 6);
  EXPECT_DOUBLE_EQ(par[0], 4);
  EXPECT_DOUBLE_EQ(pos[1], 8);
  EXPECT_DOUBLE_EQ(par[1], 2);
  // Narrowing 3 - 0.5 tau: a line at distance 2 runs from the base to tau = 2.
  ASSERT_EQ(work_hit_line_cone_narrowing(3, -0.5, 4, t, up, 2, 0, pos, par, &n), 2);
  EXPECT_DOUBLE_EQ(pos[0], 10);
  EXPECT_DOUBLE_EQ(pos[1], 12);
  EXPECT_DOUBLE_EQ(par[1], 2);
  ASSERT_EQ(work_hit_line_cone_narrowing(3, -0.5, 4, t, up, 0.5, 0, pos, par, &n), 2);
  EXPECT_DOUBLE_EQ(pos[1], 14);
  EXPECT_EQ(work_hit_line_cone_narrowing(3, -0.5, 4, t, up, 3, 0, pos, par, &n), 0);
}

TEST(ToolSurfaces, ConeAcrossTheLine) {
  // Axis along +X from (0, 0, 0): at u = 2 the radius is 1 + 0.5 * 2 = 2; the line at v = 0 is on the
  // axis, so the chord is z -2 .. 2.
  const double t[3] = {0, 0, 0};
  const double x_axis[3] = {1, 0, 0};
  double pos[2], par[2];
  ASSERT_EQ(work_hit_line_cone(1, 0.5, 4, t, x_axis, 2, 0, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], -2);
  EXPECT_DOUBLE_EQ(pos[1], 2);
  EXPECT_DOUBLE_EQ(par[0], 2);
  EXPECT_EQ(work_hit_line_cone(1, 0.5, 4, t, x_axis, 4.5, 0, pos, par, nullptr), 0);
  EXPECT_EQ(work_hit_line_cone(1, 0.5, 4, t, x_axis, -0.5, 0, pos, par, nullptr), 0);
}

TEST(ToolSurfaces, EllipsoidCutOff) {
  const double t[3] = {0, 0, 0};
  const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
  double pos[2], par[2];
  // Sphere of radius 5 centred at tau = 5, whole (c = 10).
  ASSERT_EQ(work_hit_line_ellipsoid(5, 5, 10, t, up, 0, 0, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], 0);
  EXPECT_DOUBLE_EQ(pos[1], 10);
  // Cut off at its equator: the line along the axis runs from the tip to the cut plane.
  ASSERT_EQ(work_hit_line_ellipsoid(5, 5, 5, t, up, 0, 0, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], 0);
  EXPECT_DOUBLE_EQ(par[0], 0);
  EXPECT_DOUBLE_EQ(pos[1], 5);
  EXPECT_DOUBLE_EQ(par[1], 5);
  ASSERT_EQ(work_hit_line_ellipsoid(5, 5, 5, t, down, 3, 0, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], -5);
  EXPECT_DOUBLE_EQ(pos[1], -1);  // 3 off the axis: the sphere starts at tau = 1
  // Prolate: equator radius 2 at tau = 4; 2 off the axis only touches, 1 off gives tau 4 -+ sqrt(12).
  EXPECT_EQ(work_hit_line_ellipsoid(2, 4, 8, t, up, 2, 0, pos, par, nullptr), 0);
  ASSERT_EQ(work_hit_line_ellipsoid(2, 4, 8, t, up, 1, 0, pos, par, nullptr), 2);
  EXPECT_NEAR(pos[0], 4 - std::sqrt(12.0), 1e-12);
  EXPECT_NEAR(pos[1], 4 + std::sqrt(12.0), 1e-12);
  // Across the line (axis +Y): at v = 4 the section is the circle of radius 2.
  const double y_axis[3] = {0, 1, 0};
  ASSERT_EQ(work_hit_line_ellipsoid(2, 4, 8, t, y_axis, 0, 4, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], -2);
  EXPECT_DOUBLE_EQ(pos[1], 2);
  EXPECT_EQ(work_hit_line_ellipsoid(2, 4, 3, t, y_axis, 0, 4, pos, par, nullptr), 0);  // beyond the cut
}

TEST(ToolSurfaces, TorusAlongTheLine) {
  const double t[3] = {0, 0, 1};
  const double up[3] = {0, 0, 1};
  double pos[4], par[4];
  int32_t n = -1;
  ASSERT_EQ(work_hit_line_torus(3, 1, t, up, 3, 0, pos, par, &n), 2);
  EXPECT_DOUBLE_EQ(par[0], 0);
  EXPECT_DOUBLE_EQ(par[1], 2);
  EXPECT_DOUBLE_EQ(pos[0], 1);
  EXPECT_DOUBLE_EQ(pos[1], 3);
  EXPECT_EQ(work_hit_line_torus(3, 1, t, up, 4, 0, pos, par, &n), 0);  // tangent
  EXPECT_EQ(n, 0);
  EXPECT_EQ(work_hit_line_torus(3, 1, t, up, 0, 1, pos, par, &n), 0);  // through the hole
}

TEST(ToolSurfaces, TorusAcrossTheLineGivesTwoIntervals) {
  // Axis along +X; at height tau = 1 the tube is widest: the section is the ring 2 .. 4 around the axis.
  const double t[3] = {0, 0, 0};
  const double x_axis[3] = {1, 0, 0};
  double pos[4], par[4];
  ASSERT_EQ(work_hit_line_torus(3, 1, t, x_axis, 1, 0, pos, par, nullptr), 4);
  EXPECT_DOUBLE_EQ(pos[0], -4);
  EXPECT_DOUBLE_EQ(pos[1], -2);
  EXPECT_DOUBLE_EQ(pos[2], 2);
  EXPECT_DOUBLE_EQ(pos[3], 4);
  for (double p : par) EXPECT_EQ(p, 1);
  // 3 off the axis the line only passes the outer part: one chord.
  ASSERT_EQ(work_hit_line_torus(3, 1, t, x_axis, 1, 3, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], -std::sqrt(7.0));
  EXPECT_DOUBLE_EQ(pos[1], std::sqrt(7.0));
  // Tilted axis in the plane of the line: axis (1, 0, 1)/sqrt2 with T + b A at the origin, so the line
  // x = y = 0 passes the centre of the tube centre circle at 45 degrees. A point at s has
  // tau = b + s h and rho = |s| h; with w = |s| h the torus a = 3, b = 2.5 gives
  // (w - 3)^2 + w^2 = 6.25, w = (6 -+ sqrt 14) / 4: four crossings, two intervals.
  const double h = std::sqrt(0.5);
  const double tilted[3] = {h, 0, h};
  const double t2[3] = {-2.5 * h, 0, -2.5 * h};
  ASSERT_EQ(work_hit_line_torus(3, 2.5, t2, tilted, 0, 0, pos, par, nullptr), 4);
  const double w_out = (6 + std::sqrt(14.0)) / 4 / h, w_in = (6 - std::sqrt(14.0)) / 4 / h;
  EXPECT_NEAR(pos[0], -w_out, 1e-9);
  EXPECT_NEAR(pos[1], -w_in, 1e-9);
  EXPECT_NEAR(pos[2], w_in, 1e-9);
  EXPECT_NEAR(pos[3], w_out, 1e-9);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(par[k], 2.5 + pos[k] * h, 1e-9);  // parameters follow positions
}

// The remembered quartic gives the routine's hits bit for bit: on its first use (solved), on the same
// line again (taken from the memo), and after another line or another torus took the memo over.
TEST(ToolSurfaces, RememberedTorusQuarticGivesTheSameHits) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto same = [](const double* x, const double* y, int n) { return std::memcmp(x, y, sizeof(double) * n) == 0; };
  TorusQuarticMemo memo{};
  int remembered = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    double axis[3] = {unit(rng), unit(rng), unit(rng)};
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (!(len > 1e-3)) continue;
    for (double& c : axis) c /= len;
    const double a = trial % 5 == 0 ? 0.5 : 3.0, b = trial % 3 == 0 ? 0.5 : 2.0;
    const double t[3] = {3.0 * unit(rng), 3.0 * unit(rng), 3.0 * unit(rng)};
    const double u = 6.0 * unit(rng), v = 6.0 * unit(rng);
    double pos[4], par[4];
    int32_t n = -1;
    const int32_t ret = work_hit_line_torus(a, b, t, axis, u, v, pos, par, &n);
    // The same line twice, then the tool moved along the line (the same quartic, another place).
    for (int use = 0; use < 3; ++use) {
      double tm[3] = {t[0], t[1], t[2] + (use == 2 ? 0.37 : 0.0)};
      double mpos[4], mpar[4];
      int32_t mn = -1;
      const int32_t mret = work_hit_line_torus_remembered(a, b, tm, axis, u, v, mpos, mpar, &mn, memo);
      double want_pos[4], want_par[4];
      int32_t wn = -1;
      const int32_t wret = use == 2 ? work_hit_line_torus(a, b, tm, axis, u, v, want_pos, want_par, &wn) : ret;
      if (use != 2) {
        std::copy(pos, pos + 4, want_pos);
        std::copy(par, par + 4, want_par);
        wn = n;
      }
      ASSERT_EQ(mret, wret) << "trial " << trial << " use " << use;
      ASSERT_EQ(mn, wn);
      EXPECT_TRUE(same(mpos, want_pos, mn)) << "trial " << trial << " use " << use;
      EXPECT_TRUE(same(mpar, want_par, mn)) << "trial " << trial << " use " << use;
    }
    if (memo.held > 0) ++remembered;
  }
  EXPECT_GT(remembered, 100);  // the general case was reached and kept
}

// ---------------------------------------------------------------------------------------------
// Mended faults: no NaN or division by zero may reach a cut.

TEST(ToolSurfaces, ConeWithSlopeZeroIsACylinder) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 400; ++trial) {
    const Tool tool = random_tool(rng, trial % 7);
    std::uniform_real_distribution<double> off(-6.0, 6.0);
    const double u = tool.t[0] + off(rng), v = tool.t[1] + off(rng);
    double cp[2], cq[2], yp[2], yq[2];
    const int32_t cone = work_hit_line_cone(4, 0, 8, tool.t, tool.axis, u, v, cp, cq, nullptr);
    const int32_t narrowing = work_hit_line_cone_narrowing(4, 0, 8, tool.t, tool.axis, u, v, cp, cq, nullptr);
    const int32_t cyl = work_hit_line_cylinder(4, 8, tool.t, tool.axis, u, v, yp, yq, nullptr);
    ASSERT_EQ(cone, cyl);
    ASSERT_EQ(narrowing, cyl);
    for (int k = 0; k < cyl; ++k) {
      EXPECT_EQ(cp[k], yp[k]);
      EXPECT_TRUE(std::isfinite(cp[k]));
    }
  }
  // The parallel case that divided by the slope.
  const double t[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  double pos[2], par[2];
  ASSERT_EQ(work_hit_line_cone(2, 0, 5, t, up, 1, 0, pos, par, nullptr), 2);
  EXPECT_EQ(pos[0], 0);
  EXPECT_EQ(pos[1], 5);
  EXPECT_EQ(work_hit_line_cone(2, 0, 5, t, up, 3, 0, pos, par, nullptr), 0);
}

TEST(ToolSurfaces, DegenerateInputsGiveNoNaN) {
  const double t[3] = {0.3, -0.2, 1.0};
  const double tiny[][3] = {
      {1e-300, 0, 1}, {0, 1e-200, -1}, {1, 0, 1e-300}, {0.6, 0.8, 1e-310}, {1e-13, 1e-13, 1}, {0, 0, 0},
      {1e-320, 1e-320, 1e-320},
  };
  const Solid solids[] = {
      {CONE, 1, 0.5, 4},      {CONE_NARROWING, 3, -0.5, 4}, {CYLINDER, 2, 5, 0}, {CYLINDER_OPEN, 2, 5, 0},
      {ELLIPSOID, 2, 3, 4},   {ELLIPSOID, 0, 3, 4},         {ELLIPSOID, 2, 0, 4}, {TORUS, 3, 1, 0},
      {TORUS, 0, 1, 0},       {TORUS, 1e-300, 1, 0},        {TORUS, 2, 0, 0},    {CONE, 0, 1e-300, 4},
  };
  const double lines[][2] = {{0.3, -0.2}, {1.0, 0.5}, {3.5, -0.2}, {0.3, 2.7}};
  for (const auto& axis : tiny)
    for (const Solid& solid : solids)
      for (const auto& line : lines) {
        const Result r = hit(solid, t, axis, line[0], line[1]);
        ASSERT_GE(r.count, 0);
        for (int k = 0; k < r.count; ++k) {
          EXPECT_TRUE(std::isfinite(r.pos[k])) << kind_name(solid.kind);
          EXPECT_TRUE(std::isfinite(r.par[k])) << kind_name(solid.kind);
        }
      }
  // Undefined coordinates give no hit rather than undefined positions.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double bad_t[3] = {nan, 0, 0}, good_t[3] = {0, 0, 0};
  const double up[3] = {0, 0, 1}, tilted[3] = {0.6, 0, 0.8}, bad_axis[3] = {0, nan, 1};
  for (const Solid& solid : solids) {
    EXPECT_EQ(hit(solid, bad_t, up, 0.5, 0).count, 0) << kind_name(solid.kind);
    EXPECT_EQ(hit(solid, bad_t, tilted, 0.5, 0).count, 0) << kind_name(solid.kind);
    EXPECT_EQ(hit(solid, good_t, tilted, nan, 0).count, 0) << kind_name(solid.kind);
    EXPECT_EQ(hit(solid, good_t, bad_axis, 0.5, 0).count, 0) << kind_name(solid.kind);
  }
}

TEST(ToolSurfaces, TorusWithoutMajorRadiusIsASphere) {
  const double t[3] = {0, 0, 0};
  const double up[3] = {0, 0, 1};
  const double h = std::sqrt(0.5);
  const double tilted[3] = {h, 0, h};
  double pos[4], par[4];
  ASSERT_EQ(work_hit_line_torus(0, 2, t, up, 0, 0, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], 0);
  EXPECT_DOUBLE_EQ(pos[1], 4);
  // Tilted axis: the sphere's centre is at (sqrt2, 0, sqrt2); the line x = sqrt2 - 1 is 1 from it.
  ASSERT_EQ(work_hit_line_torus(0, 2, t, tilted, std::sqrt(2.0) - 1, 0, pos, par, nullptr), 2);
  EXPECT_NEAR(pos[0], std::sqrt(2.0) - std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(pos[1], std::sqrt(2.0) + std::sqrt(3.0), 1e-12);
}

TEST(ToolSurfaces, TorusWithoutHoleIsFilled) {
  // Major radius 0.5 under tube radius 2: at the widest height the section is the full disc of
  // radius 2.5, with no hole around the axis.
  const double t[3] = {0, 0, 0};
  const double x_axis[3] = {1, 0, 0};
  double pos[4], par[4];
  ASSERT_EQ(work_hit_line_torus(0.5, 2, t, x_axis, 2, 0, pos, par, nullptr), 2);
  EXPECT_DOUBLE_EQ(pos[0], -2.5);
  EXPECT_DOUBLE_EQ(pos[1], 2.5);
  // Tilted, through the centre: one chord from one side of the surface to the other.
  const double h = std::sqrt(0.5);
  const double tilted[3] = {h, 0, h};
  const double t2[3] = {-2 * h, 0, -2 * h};  // T + 2 A = origin
  int32_t n = 0;
  work_hit_line_torus(0.5, 2, t2, tilted, 0, 0, pos, par, &n);
  ASSERT_EQ(n, 2);
  // Points at s: tau = 2 + s h, rho = |s| h; (|s| h - 0.5)^2 + (s h)^2 = 4 -> |s| h = (0.5 + sqrt(7.75)) / 2.
  const double s = (0.5 + std::sqrt(7.75)) / 2 / h;
  EXPECT_NEAR(pos[0], -s, 1e-9);
  EXPECT_NEAR(pos[1], s, 1e-9);
}

TEST(ToolSurfaces, TiltedTorusShadowEdgeAndHole) {
  // Seen along the lines a tilted torus is the ellipse its centre circle casts, widened by the tube
  // radius. Lines a ten-thousandth of the tube radius inside that edge hit, lines as far outside
  // miss, whether the edge lies near the ellipse's long or short half-axis, and lines through the
  // shadow's hole miss only while the hole is there (short half-axis a |az| above b).
  struct Case {
    double a, b, tilt_deg, turn_deg;
  } cases[] = {{3, 2, 30, 20}, {3, 1, 10, 200}, {3, 1, 60, 75}, {5, 0.5, 45, -30}, {0.5, 2, 40, 10}, {3, 2, 85, 0}};
  const double kPi = 3.14159265358979323846;
  for (const Case& c : cases) {
    const double tilt = c.tilt_deg * kPi / 180, turn = c.turn_deg * kPi / 180;
    const double axis[3] = {std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
    const double t[3] = {0.3, -0.2, 5.0};
    const double centre[2] = {t[0] + c.b * axis[0], t[1] + c.b * axis[1]};
    // The centre circle's directions: across the tilt (horizontal) and the one left in its plane.
    const double across[3] = {-std::sin(turn), std::cos(turn), 0.0};
    const double in_plane[3] = {axis[1] * across[2] - axis[2] * across[1], axis[2] * across[0] - axis[0] * across[2],
                                axis[0] * across[1] - axis[1] * across[0]};
    for (int k = 0; k < 24; ++k) {
      const double th = (k + 0.25) * kPi / 12;
      const double on[2] = {centre[0] + c.a * (std::cos(th) * across[0] + std::sin(th) * in_plane[0]),
                            centre[1] + c.a * (std::cos(th) * across[1] + std::sin(th) * in_plane[1])};
      const double dx = -std::sin(th) * across[0] + std::cos(th) * in_plane[0];
      const double dy = -std::sin(th) * across[1] + std::cos(th) * in_plane[1];
      const double len = std::hypot(dx, dy);
      double normal[2] = {dy / len, -dx / len};  // away from the ellipse's centre
      if (normal[0] * (on[0] - centre[0]) + normal[1] * (on[1] - centre[1]) < 0) {
        normal[0] = -normal[0];
        normal[1] = -normal[1];
      }
      SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b << " tilt " << c.tilt_deg << " angle " << th);
      double pos[4], par[4];
      int32_t n = -1;
      for (double side : {1.0, -1.0}) {
        const double reach = c.b * (1 - 1e-4);
        work_hit_line_torus(c.a, c.b, t, axis, on[0] + side * reach * normal[0], on[1] + side * reach * normal[1], pos,
                            par, &n);
        EXPECT_GE(n, 2) << "inside the edge, side " << side;
      }
      const double out = c.b * (1 + 1e-4);
      work_hit_line_torus(c.a, c.b, t, axis, on[0] + out * normal[0], on[1] + out * normal[1], pos, par, &n);
      EXPECT_EQ(n, 0) << "outside the edge";
    }
    double pos[4], par[4];
    int32_t n = -1;
    work_hit_line_torus(c.a, c.b, t, axis, centre[0], centre[1], pos, par, &n);
    const bool hole = c.a * std::cos(tilt) > c.b;
    EXPECT_EQ(n == 0, hole) << "through the centre, a " << c.a << " b " << c.b << " tilt " << c.tilt_deg;
  }
}

TEST(ToolSurfaces, ConeLineThroughTheRimIsOneCrossing) {
  // Lines through points of the base and top rims of a tilted cone: the rim crossing must count once,
  // so the interval runs on to the other side instead of ending where it started.
  const double h = std::sqrt(0.5);
  const double axes[][3] = {{h, 0, h}, {0, -h, h}, {0.48, 0.6, 0.64}, {h, 0, -h}};
  const Solid cones[] = {{CONE, 1, 0.5, 4}, {CONE_NARROWING, 3, -0.5, 4}};
  const double t[3] = {0.25, -0.5, 2};
  int checked = 0;
  for (const auto& axis : axes) {
    // Two unit vectors across the axis.
    double e1[3] = {axis[1], -axis[0], 0};
    if (std::fabs(axis[2]) > 0.9 || std::hypot(e1[0], e1[1]) < 1e-9) e1[0] = 1, e1[1] = 0, e1[2] = 0;
    const double dot = e1[0] * axis[0] + e1[1] * axis[1] + e1[2] * axis[2];
    for (int k = 0; k < 3; ++k) e1[k] -= dot * axis[k];
    const double len = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (double& c : e1) c /= len;
    const double e2[3] = {axis[1] * e1[2] - axis[2] * e1[1], axis[2] * e1[0] - axis[0] * e1[2],
                          axis[0] * e1[1] - axis[1] * e1[0]};
    for (const Solid& cone : cones) {
      for (int rim = 0; rim < 2; ++rim) {
        const double tau = rim == 0 ? 0.0 : cone.p3;
        const double r = cone.p1 + cone.p2 * tau;
        for (int step = 0; step < 72; ++step) {
          const double phi = step * 5.0 * 3.14159265358979 / 180.0;
          const double u = t[0] + tau * axis[0] + r * (std::cos(phi) * e1[0] + std::sin(phi) * e2[0]);
          const double v = t[1] + tau * axis[1] + r * (std::cos(phi) * e1[1] + std::sin(phi) * e2[1]);
          const std::string problem = compare_with_samples(cone, t, axis, u, v, -20, 20, 4000, 1e-7);
          EXPECT_EQ(problem, "") << kind_name(cone.kind) << " rim " << rim << " phi step " << step;
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 4 * 2 * 2 * 72);
}

// ---------------------------------------------------------------------------------------------
// Against an independent method: membership of sample points along the line, over random tools.

TEST(ToolSurfaces, AgreeWithSampledMembership) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  const SolidKind kinds[] = {CONE, CONE_NARROWING, CYLINDER, CYLINDER_OPEN, ELLIPSOID, TORUS};
  int hits_seen[6] = {0, 0, 0, 0, 0, 0};
  int misses_seen[6] = {0, 0, 0, 0, 0, 0};
  int failures = 0;
  for (SolidKind kind : kinds) {
    for (int trial = 0; trial < 1400; ++trial) {
      const Solid solid = random_solid(rng, kind);
      const Tool tool = random_tool(rng, trial % 8);
      double length = 0.0, radius = 0.0;
      solid_extent(solid, length, radius);
      // A line through a point near the solid: up the axis, off it by up to 1.3 radii.
      // Every tenth line passes the middle of the solid on its axis (for the torus its centre).
      const double tau = trial % 10 == 0 ? 0.5 * length : length * (d(rng) * 1.2 - 0.1);
      double perp[3];
      {
        double w[3] = {d(rng) - 0.5, d(rng) - 0.5, d(rng) - 0.5};
        const double dot = w[0] * tool.axis[0] + w[1] * tool.axis[1] + w[2] * tool.axis[2];
        for (int k = 0; k < 3; ++k) w[k] -= dot * tool.axis[k];
        const double len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        for (int k = 0; k < 3; ++k) perp[k] = len > 0 ? w[k] / len : 0.0;
      }
      // Every fifth line crosses the axis itself: the symmetric case where roots come in pairs.
      const double off = trial % 5 == 0 ? 0.0 : radius * 1.3 * d(rng);
      const double u = tool.t[0] + tau * tool.axis[0] + off * perp[0];
      const double v = tool.t[1] + tau * tool.axis[1] + off * perp[1];
      // Window: the part of the line within the solid's bounding sphere, and some.
      const double half = 0.5 * length;
      const double centre[3] = {tool.t[0] + half * tool.axis[0], tool.t[1] + half * tool.axis[1],
                                tool.t[2] + half * tool.axis[2]};
      const double bound = std::sqrt(half * half + radius * radius) + 1.0;
      const double cross2 = (u - centre[0]) * (u - centre[0]) + (v - centre[1]) * (v - centre[1]);
      const double chord = cross2 < bound * bound ? std::sqrt(bound * bound - cross2) : 1.0;
      const std::string problem = compare_with_samples(solid, tool.t, tool.axis, u, v, centre[2] - chord - 1.0,
                                                       centre[2] + chord + 1.0, 3000, 1e-7);
      const Result r = hit(solid, tool.t, tool.axis, u, v);
      (r.count >= 2 ? hits_seen : misses_seen)[kind]++;
      if (!problem.empty()) {
        ++failures;
        if (failures <= 12)
          ADD_FAILURE() << kind_name(kind) << " (" << solid.p1 << ", " << solid.p2 << ", " << solid.p3 << ") T ("
                        << tool.t[0] << ", " << tool.t[1] << ", " << tool.t[2] << ") A (" << tool.axis[0] << ", "
                        << tool.axis[1] << ", " << tool.axis[2] << ") line (" << u << ", " << v << "): " << problem;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  // The table must exercise both outcomes for every solid.
  for (int k = 0; k < 6; ++k) {
    EXPECT_GT(hits_seen[k], 300) << kind_name(kinds[k]);
    EXPECT_GT(misses_seen[k], 100) << kind_name(kinds[k]);
  }
}

}  // namespace tool_surfaces_test
