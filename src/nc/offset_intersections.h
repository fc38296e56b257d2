// Plane geometry of the cutter compensation: intersections of two offset paths (line/line,
// line/arc, arc/arc) and the corner points that bridge an outside corner.
//
// Pure functions of their arguments except nc_compute_arc_corner_points, which appends to the
// pending-point queue. Called on the interpreter's thread. Nothing allocates.
#pragma once

#include <cstdint>

// One offset path: a line (kind 0 or 1) or an arc (2 clockwise, 3 counter-clockwise).
struct OffsetPath {
    int32_t kind;
    double start[3];
    double end[3];
    double centre[3];
    double radius;
};

// Result of an intersection. error: 0 none, -1 outside the paths, -2 no intersection.
struct PathIntersections {
    int32_t count;
    int32_t error;
    double t_held[2];
    double t_new[2];
    double point_held[2][3];  // with the held path's normal value at t_held
    double point_new[2][3];   // the same plane point with the new path's normal value at t_new
};

// Angle of point p on the arc (centre c, radius r, start s) from its start in its direction, in
// (0, 2 pi]; the arc's swept angle is the angle of its end point.
double nc_arc_point_angle(int32_t kind, const double s[3], const double p[3], const double c[3], double r,
                          int32_t a, int32_t b);

// Intersects the held path and the new path in the plane of axes a and b.
void nc_intersect_offset_paths(const OffsetPath& held, const OffsetPath& next, int32_t a, int32_t b,
                               PathIntersections& out);
void nc_intersect_line_line(const OffsetPath& held, const OffsetPath& next, int32_t a, int32_t b,
                            PathIntersections& out);
// Line first, arc second; the outputs name the line "held" and the arc "new".
void nc_intersect_line_arc(const OffsetPath& line, const OffsetPath& arc, int32_t a, int32_t b, PathIntersections& out);
void nc_intersect_arc_arc(const OffsetPath& held, const OffsetPath& next, int32_t a, int32_t b, PathIntersections& out);

// Appends the corner points from the held offset end p1 to the new offset start p2 about the
// programmed corner c (offset radius r, turning kind 2 or 3) to the pending-point queue, each of
// kind 1. error: 0, or NC_ERR_QUEUE_FULL when the queue had no room.
void nc_compute_arc_corner_points(int32_t kind, const double p1[3], const double p2[3], const double c[3], double r,
                                  int32_t a, int32_t b, int32_t& error);
