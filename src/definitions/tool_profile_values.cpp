// The profile values of one tool (see tool_profile_values.h).
#include "definitions/tool_profile_values.h"
#include "definitions/tools.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns one tool's records into the radii, slopes, arcs and heights that describe its outline from
// the tip upward. The shape derivation runs first and fills a local set of values, which are
// copied out in their general meaning. The OVAL and T_THROW cases then overwrite the corner and
// flank entries that come from other values for them, so they have to follow the general copy. The
// holder heights are summed last, because they can start from the derived tool length.
constexpr double kDeg = M_PI / 180.0;

}  // namespace

void tool_profile_values(const ToolEntry& tool, const ToolLengthEntry& lengths, const HolderProfile& holder,
                         ToolProfileValues& out) {
    out = ToolProfileValues{};
    if (!tool.defined) return;
    // The derivation works on this copy, so the caller's record stays as it is; the kind tested
    // further down is read from the copy too.
    ToolLengthEntry len = lengths;
    ToolShapeValues g;
    double needed = 0.0;
    tool_derive_shape_values(tool, len, holder, g, needed);
    // The larger value wins: a length of 50 with 62 needed by the shape gives 62.
    const double tool_length = std::max<double>(tool.length, needed);
    const double R = tool.diameter / 2.0;

    out.tool_bottom_flat_radius = g.tool_point_radius;
    out.tool_bottom_slope = g.tool_point_slope;
    out.tool_corner_start_radius = g.tool_bottom_radius;
    out.tool_corner_end_radius = g.tool_taper_start_radius;
    out.tool_corner_radius = g.tool_corner_radius;
    out.tool_corner_centre_radius = g.tool_corner_offset;
    out.tool_corner_centre_height = g.tool_centre_height;
    out.tool_flank_top_radius = g.tool_bound_radius;
    out.tool_flank_slope = g.tool_taper_slope;
    out.tool_flank_offset = g.tool_taper_offset;
    out.tool_cutting_radius = g.tool_cut_radius;
    out.tool_neck_radius = g.tool_upper_radius;
    out.tool_shank_radius = g.tool_shank_radius;
    if (len.kind == TOOL_LENGTH_3 || len.kind == TOOL_LENGTH_3A) {
        out.tool_taper_start_radius = g.tool_neck_radius;
        out.tool_taper_slope = g.tool_neck_taper_factor;
    }

    if (tool.type == OVAL) {
        // The oval arc meets the corner arc at the tangent radius, and the corner arc's centre lies
        // one corner radius inside the tool's radius.
        const bool oval_r = R < tool.corner_offset;
        out.tool_corner_start_radius = oval_r ? g.tool_corner_offset : R;
        out.tool_corner_centre_radius = g.tool_bottom_radius;
        out.tool_corner_end_radius = R;
        out.tool_oval_end_height = g.tool_oval_offset;
    } else if (tool.type == T_THROW) {
        out.tool_corner_start_radius = g.tool_bottom_radius;
        out.tool_corner_centre_radius = g.tool_bottom_radius;
        // With a corner radius of 0 the arc ends at the radius where it starts and so has no
        // width.
        out.tool_corner_end_radius = tool.corner_radius > 0.0f ? g.t_throw_cone_low_radius : g.tool_bottom_radius;
        out.tool_max_diameter = g.t_throw_width;
        out.tool_flank_top_radius = g.t_throw_width / 2.0;
        out.lower_arc_end_angle = g.t_throw_r_arc_angle * kDeg;
        out.upper_arc_angle = g.t_throw_r2_arc_angle * kDeg;
        out.lower_arc_end[0] = g.t_throw_cone_low_radius;
        out.lower_arc_end[1] = g.t_throw_cone_low_height;
        out.flank_top[0] = g.t_throw_cone_high_radius;
        out.flank_top[1] = g.t_throw_cone_high_height;
        out.flank_length = g.t_throw_neck_height;
        out.upper_arc_centre_radius = g.t_throw_upper_corner_radius;
    }

    out.tool_holder_heights[0] = len.values[0] != 0.0f ? len.values[0] : tool_length;
    // The clamp keeps index i + 1 inside the HOLDER_POINT_MAX + 1 heights. A length of 80 with
    // points 30 and 40 long gives 80, 110 and 150.
    const int32_t points = holder.defined ? std::clamp(holder.point_count, 0, HOLDER_POINT_MAX) : 0;
    for (int32_t i = 0; i < points; ++i)
        out.tool_holder_heights[i + 1] = out.tool_holder_heights[i] + holder.lengths[i];

    double top = out.tool_holder_heights[points];
    // With no holder points the top may not lie below the tool itself: a length value of 40 on a
    // tool 60 long gives 60.
    if (points == 0) {
        if (tool.type == IMPORT_TOOL && len.kind == TOOL_LENGTH_NONE) top = tool.profile_extent[1];
        else top = std::max(top, tool_length);
    }
    out.tool_profile_length = top;
}
