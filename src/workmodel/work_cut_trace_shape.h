// The shape the rapid check's record sweeps along a feed move: the meridian of the tool's cutting
// part (its outline in a plane through the axis, heights above the tip against distances from the
// axis), as the main cut gives it its pieces; holder, neck and shank apart. The record asks how far
// a point lies from that solid placed at a step (work_cut_trace.cpp). Not part of the folder's
// interface.
#pragma once

#include <cstdint>

// One convex part of the meridian, revolved about the axis:
//  a band: heights lo..hi, radius r0 at lo growing by slope per height (a cylinder or a cone);
//  a round: heights lo..hi within radius ring, and the disc of radius disc about height centre and
//  radius ring (a ball for ring 0, a corner torus with its hole filled otherwise).
struct TraceShapePart {
    int32_t round;
    double lo;
    double hi;
    double r0;
    double slope;
    double centre;
    double ring;
    double disc;
};

struct TraceShape {
    int32_t count;
    // Whether the parts are the tool's own shape; false: a tool whose shape is not followed here
    // (corner rounders, ovals, a T-slot cutter whose corners are wider than half its height,
    // negative corner radii, a DXF profile whose first arc is concave) is swept as the cylinder of
    // its reach.
    bool exact;
    TraceShapePart part[6];
};

// The shape of the current tool (cut_tool_values and the tool's derived sizes); reach_radius and
// reach_min: the step's reach (the cylinder of a tool whose shape is not followed).
TraceShape trace_shape_of_tool(double reach_radius, double reach_min);

// The radius of one part of a shape at height h above the tip (h within the part's heights).
double trace_part_radius(const TraceShapePart& p, double h);

// How far (mm) a point at height h above the tip and rho from the axis lies outside the shape
// (0 inside it).
double trace_shape_distance(const TraceShape& s, double h, double rho);
