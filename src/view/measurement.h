// Measurement from picked points: the taken points with their marks and count, the results the
// information panel shows (deltas, distance, circle radii through the last three points), and the
// radius of the circle through three points in space or in a coordinate plane.
//
// Threads: UI thread only. Allocates: the point buffers are allocated once at start-up by the shell
// (MEASURE_POINT_MAX points); without them nothing is stored.
#pragma once

#include <cstdint>
#include <vector>

// Points of three doubles in taking order, and one mark byte per slot (1 once a point is stored).
constexpr int32_t MEASURE_POINT_MAX = 10000;
extern std::vector<double> measure_points;
extern std::vector<uint8_t> measure_point_marks;
// Number of counted points; reset to 0 by a new pick mode without Ctrl.
extern int32_t measure_point_count;
// Delta X, Y, Z, distance, R(2D-X), R(2D-Y), R(2D-Z), R(3D) (and one spare slot).
extern double measure_results[9];
// Radius given for three points on a line (the panel shows "*LINE*" from 10000 on).
constexpr double MEASURE_LINE_RADIUS = 100000.0;

// Radius of the circle through P1, P2 and Q: k = -1 in space, k = 0, 1, 2 with the X, Y or Z
// coordinate dropped. Points on a line give MEASURE_LINE_RADIUS.
double view_circle_radius(int32_t k, const double p1[3], const double p2[3], const double q[3]);

// Adds picked_point to the measurement after a successful pick in mouse mode 1 (counted, with
// deltas, distance and radii) or 5 (stored after the last counted point, not counted). Nothing
// when neither a work nor a vice mesh exists. Returns 1 when a point was stored, 0 when not.
int32_t view_measure_point(int32_t mode);

// Restores the count and the results (the buffers stay; part of view_reset_state).
void view_reset_measurement();
