// Shared geometry routines: 3-vectors, 3x3 and 3x4 transforms in the placement layout, polynomial
// root solvers up to degree four, the box of a circular arc, point-in-triangle classification and
// the rounding of a length to controller units. Pure functions except geom_length_to_units.
//
// Layouts: a vector is double[3]; a 3x3 matrix is double[9] in columns (0-2 the image of X,
// 3-5 of Y, 6-8 of Z); a 3x4 matrix adds the translation as entries 9-11. A complex number is a
// (real, imaginary) pair of doubles; the root solvers write roots as consecutive pairs and a real
// root has an imaginary part of exactly 0. Every routine is correct when an output aliases an input.
#pragma once

#include <cstdint>

double geom_vec3_length(const double v[3]);
void geom_vec3_add(const double a[3], const double b[3], double out[3]);
void geom_vec3_sub(const double a[3], const double b[3], double out[3]);
void geom_vec3_cross(const double a[3], const double b[3], double out[3]);
double geom_vec3_dot(const double a[3], const double b[3]);
// The least and the most of cos(x - alpha) for x from x0 to x1 (x1 - x0 no more than a full turn).
void geom_cos_range(double alpha, double x0, double x1, double& lo, double& hi);

// out = M v (3x3 part).
void geom_mat3_apply(const double m[9], const double v[3], double out[3]);
// out = M p + translation (3x4).
void geom_mat34_apply(const double m[12], const double p[3], double out[3]);
// out = M^-1 of the 3x3 part. Returns 1, or GEOM_SINGULAR (out untouched) when the matrix is
// singular or not finite.
int geom_mat3_inverse(const double m[9], double out[9]);
// out = B A: applying out equals applying A, then B.
void geom_mat3_multiply(const double a[9], const double b[9], double out[9]);

// Length in millimetres as a whole count of controller units (length_unit_divisor per mm),
// rounded half away from zero.
int32_t geom_length_to_units(double length);

enum { GEOM_SINGULAR = -1 };

// w = square root of z (complex); the root of a negative real has a negative imaginary part.
void geom_complex_sqrt(const double z[2], double w[2]);
// Roots of a x^2 + b x + c into roots[0..3]; returns the number of roots written (2, or 1 when a = 0).
int geom_solve_quadratic(double a, double b, double c, double roots[4]);
// Roots of a x^3 + b x^2 + c x + d into roots[0..5]; returns the number written (fewer when the
// leading coefficients are 0).
int geom_solve_cubic(double a, double b, double c, double d, double roots[6]);
// Roots of a x^4 + ... + e into roots[0..7]; returns the number written (fewer when the leading
// coefficients are 0).
int geom_solve_quartic(double a, double b, double c, double d, double e, double roots[8]);

// Axis-aligned box of a circular arc in the plane of axes i and j moving along k; direction 2 is
// clockwise, any other value counter-clockwise; sweep in radians (positive).
void geom_arc_extent_in_plane(int i, int j, int k, int direction, const double start[3], const double end[3],
                              const double centre[3], double radius, double sweep, double out_min[3],
                              double out_max[3]);

// Where point p lies against the triangle of vertices tri[0..2], tri[3..5], tri[6..8] projected
// onto axes i and j: 0 outside, 1-3 on vertex 1-3, 4-6 on edge V1V2, V2V3, V3V1, 7 inside.
int geom_classify_point_in_triangle_2d(const double tri[9], const double p[3], int i, int j);
