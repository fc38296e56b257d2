// The shape the rapid check's record sweeps along a feed move: the meridian of the tool's cutting
// part (its outline in a plane through the axis, heights above the tip against distances from the
// axis), as the main cut gives it its pieces; holder, neck and shank apart. The record asks how far
// a point lies from that solid placed at a step (work_cut_trace.cpp). Not part of the folder's
// interface.
#pragma once

#include <cstdint>

// The kinds of part (TraceShapePart::round; every kind but a band is non-zero).
enum : int32_t {
    // Heights lo..hi, radius r0 at lo growing by slope per height (a cylinder or a cone).
    TRACE_PART_BAND = 0,
    // Heights lo..hi within radius ring, and the disc of radius disc about height centre and radius
    // ring (a ball for ring 0, a corner torus with its hole filled otherwise).
    TRACE_PART_ROUND = 1,
    // Heights lo..hi out to an arc of the ellipse about height centre and radius ring, semi-axes
    // disc across the axis and r0 along it (a circle when they are equal): its outer side (the
    // radius ring + disc sqrt(1 - ((h - centre) / r0)^2), a barrel's side, convex)...
    TRACE_PART_ARC_OUT = 2,
    // ... or its inner side (ring - disc sqrt(...), a groove turned into the side, concave).
    TRACE_PART_ARC_IN = 3,
};

// One part of the meridian, revolved about the axis and filled to it (see the kinds above). Every
// part but an inner arc is convex in the meridian plane. For every kind ring + disc (a round's or
// an arc's) or the larger of r0 and r0 + slope (hi - lo) (a band's) bounds its radius.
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

// The most parts a shape holds (an imported mesh's hull is cut down to fit).
constexpr int32_t kTraceShapeParts = 16;

struct TraceShape {
    int32_t count;
    // Whether the parts are the tool's own shape; false: a tool whose shape is not followed here
    // (a T-slot cutter whose corners are wider than half its height, a corner rounder's centre
    // search, sizes the cut takes no shape from) is swept as the cylinder of its reach.
    bool exact;
    TraceShapePart part[kTraceShapeParts];
};

// The shape of the current tool (cut_tool_values, the tool's derived sizes and, of a mesh tool, its
// triangles); reach_radius and reach_min: the step's reach (the cylinder of a tool whose shape is
// not followed).
TraceShape trace_shape_of_tool(double reach_radius, double reach_min);

// The radius of one part of a shape at height h above the tip (h within the part's heights).
double trace_part_radius(const TraceShapePart& p, double h);

// How far (mm) a point at height h above the tip and rho from the axis lies outside the shape
// (0 inside it).
double trace_shape_distance(const TraceShape& s, double h, double rho);
