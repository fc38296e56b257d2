// Intersections of a dexel line with the simple solids of revolution that make up a tool.
//
// All routines work in a grid view's local frame: the line is the set of points (u, v, s), parallel
// to the third local axis, and s is the position along it. Common arguments:
//   t          the tool point T (where the solid starts on its axis), local frame;
//   axis       the unit tool axis A, pointing from T into the solid. Components are compared with 0
//              exactly, so the caller snaps near-zero components to 0 first (and renormalises);
//              components below 1e-12 in magnitude are taken as 0 here as well, so that no
//              division by a vanishing component can occur;
//   u, v       the line's cross coordinates;
//   positions  out: line positions where the line enters and leaves the solid (2 entries; the
//              torus 4);
//   parameters out: the axis parameter tau = (P - T) . A of each position (same size);
//   count      out (may be null): the number of hits, also the return value.
// A count of 2 is one interval [positions[0], positions[1]] with positions[0] <= positions[1]; other
// counts give no interval. The torus may return 4 (two intervals, ascending) or, rarely, 1 or 3: the
// caller forms intervals from consecutive pairs. Every reported position and parameter is finite:
// non-finite arguments, and computations that would not give finite values, report no hit. Output
// arrays may be written even when the count is 0.
#pragma once

#include <cstdint>

// Truncated cone r(tau) = a + b tau, 0 <= tau <= length, widening (b > 0). The parallel case
// follows the slope's sign, so a narrowing slope is also handled; b = 0 is the cylinder of radius a.
int32_t work_hit_line_cone(double a, double b, double length, const double t[3], const double axis[3], double u,
                           double v, double positions[2], double parameters[2], int32_t* count);

// The same truncated cone with b < 0 (narrowing); b > 0 and b = 0 are handled as above.
int32_t work_hit_line_cone_narrowing(double a, double b, double length, const double t[3], const double axis[3],
                                     double u, double v, double positions[2], double parameters[2],
                                     int32_t* count);

// Cylinder of radius a, 0 <= tau <= length.
int32_t work_hit_line_cylinder(double a, double length, const double t[3], const double axis[3], double u,
                               double v, double positions[2], double parameters[2], int32_t* count);

// Cylinder of radius a, tau >= 0, without a far end. The length is accepted so that both cylinders
// can be called alike; the open cylinder does not use it. When the line runs along the axis inside
// the cylinder, the far position is the fixed coordinate +1e7 (axis towards +s) or -1e7, with the
// parameter 1e7.
int32_t work_hit_line_cylinder_open(double a, double length, const double t[3], const double axis[3], double u,
                                    double v, double positions[2], double parameters[2], int32_t* count);

// Ellipsoid of revolution rho^2 = (a / b)^2 tau (2b - tau): equatorial radius a at tau = b, touching
// T at tau = 0, cut off at tau = c. A line leaving through the plane tau = c ends there.
int32_t work_hit_line_ellipsoid(double a, double b, double c, const double t[3], const double axis[3], double u,
                                double v, double positions[2], double parameters[2], int32_t* count);

// Torus (rho - a)^2 + (tau - b)^2 <= b^2: tube radius b, tube centre circle of radius a at tau = b,
// 0 <= tau <= 2b. Up to 4 hits (two intervals when the line passes through the hole). A major radius
// a < b (no hole) gives the full solid, a <= 0 the sphere of radius b centred at tau = b. A line that
// only touches the surface gives no interval.
int32_t work_hit_line_torus(double a, double b, const double t[3], const double axis[3], double u, double v,
                            double positions[4], double parameters[4], int32_t* count);

// The real roots of one quartic the torus routine solved, with the coefficients that give them
// (their bits: the solution depends on nothing else). A line whose place across the tool is the
// same as at an earlier step (a tool moved along the line) gives the same quartic again.
struct TorusQuarticMemo {
  double c, d, e;   // x^4 + c x^2 + d x + e
  double real[4];   // its real roots in the solver's order
  int32_t held;     // 1 + how many; 0 (as zero-initialised): the entry holds no quartic
};

// The torus routine with a remembered quartic: when memo holds the quartic this line gives, its
// roots are taken from there, else the quartic is solved and memo takes it. The same hits as
// work_hit_line_torus bit for bit.
int32_t work_hit_line_torus_remembered(double a, double b, const double t[3], const double axis[3], double u,
                                       double v, double positions[4], double parameters[4], int32_t* count,
                                       TorusQuarticMemo& memo);

// Short forms (positions only) for a tool axis along the line (its first two components 0) or
// across it (its third component 0; for the cylinder only along one cross axis). They give the
// hits of the routines above from the same formulas without the general set-up: 2 (the torus 2
// or 4) positions ascending, or 0; -1 when the axis is neither or a value is not finite, and the
// caller then uses the routine. The cylinder's open flag selects the open cylinder.
int32_t work_hit_line_cylinder_axial(double radius, double length, bool open, const double t[3],
                                     const double axis[3], double u, double v, double positions[2]);
int32_t work_hit_line_cone_axial(double a, double b, double length, const double t[3], const double axis[3],
                                 double u, double v, double positions[2]);
int32_t work_hit_line_torus_axial(double a, double b, const double t[3], const double axis[3], double u, double v,
                                  double positions[4]);
// The cylinder's short form that also says when its answer 0 holds for every u at this v (the axis
// along the second cross axis and v outside the cylinder's length): row_missed is then true.
int32_t work_hit_line_cylinder_axial_row(double radius, double length, bool open, const double t[3],
                                         const double axis[3], double u, double v, double positions[2],
                                         bool& row_missed);
// false when the axis is neither along the line nor across it (as the short forms snap it): every
// short form above then returns -1, so a caller may go to the routines straight away.
bool work_axis_takes_short_forms(const double axis[3]);

// Sphere of the given radius about centre, for any axis: the line's chord, 2 positions ascending,
// or 0. The same solid as the ellipsoid routine with a = b = radius, c = 2 radius, centred at
// tau = b.
int32_t work_hit_line_sphere(const double centre[3], double radius, double u, double v, double positions[2]);
