// Derived sizes of plug-in tools (see plugin_tool_sizes.h).
#include "definitions/plugin_tool_sizes.h"

#include <algorithm>
#include <cmath>

#include "definitions/tool_table.h"

void plugin_complete_tool_dimensions(ToolEntry& t)
{
    constexpr double deg = 3.14159265358979323846 / 180.0;
    const float d = t.diameter;
    const float r = t.corner_radius;
    switch (t.type) {
    case BALL: t.corner_radius = t.corner_height = d / 2.0f; break;
    case BULL:
        t.corner_height = r;
        t.corner_offset = d / 2.0f - r;
        break;
    case TAPERBALL: {
        // The bracket equals 1/cos a - tan a: r 5 with 30 degrees gives a diameter of about 5.77,
        // and 0 degrees gives 2r.
        const double a = t.side_angle * deg;
        t.diameter = float(2.0 * r * (std::sin(a) * std::tan(a) - std::tan(a) + std::cos(a)));
        break;
    }
    case RADIUS: {
        const float h = t.corner_height;
        // With D 20, r 5 and h 2, c is sqrt(25 - 9) = 4 and the offset 1. The max keeps a negative
        // h from reaching the root.
        const double c = h >= r ? r : std::sqrt(std::max(0.0, double(r) * r - double(r - h) * (r - h)));
        t.corner_offset = float(d / 2.0 - r - c);
        break;
    }
    case DRILL:
        // A maximum diameter of 0 or less skips the limit.
        if (t.max_diameter > 0.0f) tool_taper_extent(d, r, t.bottom_angle, t.side_angle, t.length, t.max_diameter);
        break;
    default: break;
    }
}
