// The profile values of one tool as a drawing of its outline needs them: where the bottom, the corner
// arc and the flank begin and end, the neck, shank and LENGTH3 taper radii, the holder heights and
// the T-throw arcs. Computed from the tool's own records, so that any pocket of the magazine can be
// described without making its tool current. Any thread; reads the height-check settings; allocates
// nothing.
//
// Units: mm; radius from the tool axis, height from the tip upward; angles in radians.
#pragma once

#include <cstdint>

#include "definitions/tools.h"

struct ToolProfileValues {
    double tool_bottom_flat_radius = 0.0;    // flat centre of the tip (0 for none)
    double tool_bottom_slope = 0.0;          // height per unit radius along the bottom cone
    double tool_corner_start_radius = 0.0;   // the bottom ends, the corner (or oval) arc begins
    double tool_corner_end_radius = 0.0;     // the corner arc ends, the flank begins
    double tool_corner_radius = 0.0;         // >= 0
    double tool_corner_centre_radius = 0.0;  // the corner arc's centre
    double tool_corner_centre_height = 0.0;
    double tool_flank_top_radius = 0.0;      // top of the cutting flank
    double tool_flank_slope = 0.0;           // flank: height = slope x radius + offset
    double tool_flank_offset = 0.0;
    double tool_cutting_radius = 0.0;
    double tool_neck_radius = 0.0;           // differs from the cutting radius when the tool has a neck
    double tool_shank_radius = 0.0;
    double tool_taper_start_radius = 0.0;    // LENGTH3: radius at the end of the first taper
    double tool_taper_slope = 0.0;           // LENGTH3: height per unit radius of the second taper
    double tool_oval_end_height = 0.0;       // OVAL: height where the oval arc ends
    // Entry 0 the tool's length below the holder; entry i + 1 = entry i + the length of holder point i.
    double tool_holder_heights[HOLDER_POINT_MAX + 1] = {};
    double tool_max_diameter = 0.0;          // T_THROW: largest diameter
    double tool_profile_length = 0.0;        // total height of the profile, the holder included
    // T_THROW
    double lower_arc_end_angle = 0.0;        // swept by the lower corner arc from the bottom
    double upper_arc_angle = 0.0;            // swept by the upper corner arc up to the top
    double lower_arc_end[2] = {0.0, 0.0};    // (radius, height) where the lower arc meets the flank
    double flank_top[2] = {0.0, 0.0};        // (radius, height) where the flank meets the upper arc
    double flank_length = 0.0;               // > 0 when the tool has a flank
    double upper_arc_centre_radius = 0.0;
};

// The profile values of a tool with its length record and holder (copies; nothing is written back).
// An undefined tool gives all zeros.
void tool_profile_values(const ToolEntry& tool, const ToolLengthEntry& lengths, const HolderProfile& holder,
                         ToolProfileValues& out);
