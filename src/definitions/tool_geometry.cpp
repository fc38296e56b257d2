// Derived shape values of the current tool: point cone, corner torus, side cone, upper part, neck
// and shank of the length line, holder rings.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "definitions/tools.h"
#include "run/core_hooks.h"
#include "definitions/settings.h"

// Works out the radii, heights, slopes and offsets that describe the current tool's outline,
// measured from its axis and tip. tool_derive_current_geometry copies the globals into a
// ToolShapeValues, lets tool_derive_shape_values rewrite what applies to the tool type, length
// kind and holder, and copies the result back. T_THROW cutters also pass through
// tool_derive_taper_values, which tool_derive_taper_geometry can run alone. The derivation writes
// through its arguments, including the length record it is given. Values that a tool type skips
// keep what the previous tool left there.
double tool_corner_radius = 0.0;
double tool_corner_radius_squared = 0.0;
double tool_point_radius = 0.0;
double tool_point_slope = 0.0;
double tool_point_offset = 0.0;
// Height gained per unit of radius along the side cone; 0 stands for a vertical side, in which
// case tool_taper_offset is a plain height.
double tool_taper_slope = 0.0;
double tool_taper_offset = 0.0;
double tool_corner_offset = 0.0;
double tool_bottom_radius = 0.0;
double tool_centre_height = 0.0;
double tool_taper_start_radius = 0.0;
double tool_bound_radius = 0.0;
double tool_point_length = 0.0;
double tool_taper_start_height = 0.0;
double tool_taper_end_height = 0.0;
double tool_oval_radius = 0.0;
double tool_oval_radius_squared = 0.0;
double tool_oval_height = 0.0;
double tool_oval_offset = 0.0;
double tool_upper_radius = 0.0;
int32_t tool_has_upper_radius = 0;
// Body radius saved before the length line may replace tool_shank_radius with the shank's own; the
// profile starts its neck from this one.
double tool_cut_radius = 0.0;
double tool_shank_radius = 0.0;
double tool_vertical_inner_radius_squared = 0.0;
double tool_upper_end_height = 0.0;
double tool_neck_radius = 0.0;
double tool_neck_taper_factor = 0.0;
// Height per unit of radius on the first neck taper; DBL_MAX marks an angle of 0, a neck that does
// not widen.
double tool_lt_slope = 0.0;
double tool_neck_taper_length = 0.0;
// With a holder, entry 0 is the tool's shank where the holder begins, so holder point i is stored
// at i + 1.
double holder_ring_radii[HOLDER_RING_MAX];
double holder_ring_heights[HOLDER_RING_MAX];

double t_throw_neck_height = 0.0;
double t_throw_upper_corner_radius = 0.0;
double t_throw_upper_corner_height = 0.0;
double t_throw_width = 0.0;
double t_throw_cone_low_height = 0.0;
double t_throw_cone_high_height = 0.0;
double t_throw_cone_low_radius = 0.0;
double t_throw_cone_high_radius = 0.0;
double t_throw_r_arc_angle = 0.0;
double t_throw_r2_arc_angle = 0.0;

namespace {

constexpr double kDeg = M_PI / 180.0;

double sin_deg(double a) { return std::sin(a * kDeg); }
double cos_deg(double a) { return std::cos(a * kDeg); }

// a / b, or fallback when b is zero or the quotient is not finite.
double safe_div(double a, double b, double fallback) {
    // A zero divisor, an overflow and a NaN end in the fallback, so a corner at a degenerate angle
    // gets no setback instead of spreading infinities through later sums.
    if (b == 0.0) return fallback;
    const double q = a / b;
    return std::isfinite(q) ? q : fallback;
}

}  // namespace

double tool_tan_deg(double angle) {
    // The tangent of a rounded 45 degrees can miss 1 by a rounding error; the exact value keeps
    // square corners free of it.
    if (angle == 45.0) return 1.0;
    return std::tan(angle * kDeg);
}

// An angle of 0 gives infinity here, so the calls in this file test for 0 first.
double tool_cot_deg(double angle) {
    if (angle == 45.0) return 1.0;
    return 1.0 / std::tan(angle * kDeg);
}

// Inner radius at height z of a round edge of radius r whose centre lies r inside the outer
// radius. From height r up it stays at its innermost point. With diameter 20 and r 3, z 0 gives 7,
// z 1 gives about 4.76, and z 3 or more gives 4.
double tool_corner_inner_radius(double diameter, double r, double z) {
    if (z >= r) return diameter / 2.0 - 2.0 * r;
    return diameter / 2.0 - r - std::sqrt(std::max(0.0, r * r - (r - z) * (r - z)));
}

// Finds the radius at which a corner arc of radius rc, centred rc inside the outer wall, touches
// an oval of half-width e and height f. The tangency condition is a quartic in that radius, or a
// quadratic when the oval is a circle. With diameter 20, rc 2 and e = f = 20, the roots are about
// 7.27 and 8.89, and the range 8 to 10 selects 8.89. A result of 0 means no root fitted.
double tool_derive_oval_corner(double e, double f, double rc, double diameter) {
    const double R = diameter / 2.0;
    const double q = R - rc;
    double roots[8];
    int n;
    if (e != f) {
        const double d = e * e - f * f;
        const double k = e * e * e * e / d;
        n = solve_quartic_hook(1.0, -2.0 * q, q * q - k + f * f * rc * rc / d, 2.0 * k * q, -k * q * q, roots);
    } else {
        if (e == 0.0) return 0.0;
        const double fe = f / e, re = rc / e;
        n = solve_quadratic_hook(fe * fe * re * re - 1.0, 2.0 * q, -q * q, roots);
    }
    // q exceeds R when rc is negative, so the ends are sorted before the range test.
    const double lo = std::min(q, R), hi = std::max(q, R);
    for (int i = 0; i < n; ++i) {
        const double x = roots[2 * i];
        if (std::isfinite(x) && x > lo && x < hi) return x;
    }
    return 0.0;
}

// Neck radius of a lollipop: the shank's, provided it is thinner than the ball. A shank of 0 or
// one at least as wide as the ball yields the ball's radius, and add_head_points then draws
// nothing above the equator.
double tool_sphere_neck_radius(const ToolEntry& tool) {
    const double R = tool.diameter / 2.0;
    const double s = tool.shank_diameter;
    return (s > 0.0 && s < tool.diameter) ? s / 2.0 : R;
}

// Rounds the two corners of a T_THROW cutter and records where the straight flank between them
// begins and ends. The setback from a sharp corner to its arc is the corner radius divided by the
// tangent of half the angle inside that corner. With diameters 20 and 30, height 5 and corner
// radius 1, the flank rises at 45 degrees, the lower half angle is 67.5, and the flank starts at
// radius 10.29 and height 0.29.
void tool_derive_taper_values(const ToolEntry& tool, ToolShapeValues& g) {
    const double D = tool.diameter;
    const double D2 = tool.max_diameter;
    const double a = tool.t_throw_height;
    const double r = tool.corner_radius;
    const double r2 = tool.upper_corner_radius;

    // Direction of the flank between the bottom diameter and the upper diameter. A cutter without
    // height has no flank to slope: it is treated as straight so no angle divides by zero.
    int b = 0;
    if (D2 != 0.0 && D2 != D && a > 0.0) b = D2 > D ? 1 : -1;

    g.tool_bottom_radius = D / 2.0;
    const double u = D2 > 0.0 ? D2 / 2.0 : D / 2.0;
    g.t_throw_upper_corner_radius = u;

    // The defaults describe a vertical flank, with both corners square and so halved to 45.
    double phi = 90.0, g_angle = 45.0, k = 45.0;
    if (b != 0) {
        phi = std::atan(a / (std::fabs(D - D2) / 2.0)) / kDeg;
        const double half = phi / 2.0, other = (180.0 - phi) / 2.0;
        // The two corner angles add up to 180 degrees and the corner at the wider end is the
        // sharper one, so the direction decides which gets the smaller half.
        g_angle = b > 0 ? other : half;
        k = b > 0 ? half : other;
    }

    double m = 0.0, n = a;
    g.tool_centre_height = 0.0;
    if (r > 0.0) {
        g.tool_centre_height = r;
        m = sin_deg(phi) * r / tool_tan_deg(g_angle);
        g.tool_bottom_radius = D / 2.0 - r / tool_tan_deg(g_angle);
    }
    g.t_throw_upper_corner_height = a;
    if (r2 > 0.0) {
        g.t_throw_upper_corner_height = a - r2;
        n = a - sin_deg(phi) * r2 / tool_tan_deg(k);
        g.t_throw_upper_corner_radius = u - r2 / tool_tan_deg(k);
    }
    g.t_throw_cone_low_height = m;
    g.t_throw_cone_high_height = n;
    if (b != 0) {
        // Radius on the straight line from D / 2 at height 0 to D2 / 2 at height a; b is nonzero
        // only for a positive a, so a is not zero here.
        g.t_throw_cone_low_radius = ((D2 - D) * m / a + D) / 2.0;
        g.t_throw_cone_high_radius = ((D2 - D) * n / a + D) / 2.0;
    } else {
        g.t_throw_cone_low_radius = g.t_throw_cone_high_radius = D / 2.0;
    }
    // A rounded rim does not reach the sharp corner, so its widest point is the arc centre plus
    // the radius. Diameters 20 and 30, height 5 and an upper radius of 1 give about 27.17 instead
    // of 30.
    if (b > 0 && r2 > 0.0) g.t_throw_width = 2.0 * (g.t_throw_upper_corner_radius + r2);
    else if (b < 0 && r > 0.0) g.t_throw_width = 2.0 * (g.tool_bottom_radius + r);
    else g.t_throw_width = std::max(D, D2);
    g.t_throw_neck_height = n - m;
    // An arc turns by 180 degrees less its corner angle: 90 at a square corner, 45 below and 135
    // above on a 45 degree flank that widens upward.
    g.t_throw_r_arc_angle = 180.0 - 2.0 * g_angle;
    g.t_throw_r2_arc_angle = 180.0 - 2.0 * k;
}

// Fills g in the order head, upper body, length line, holder rings; later parts read or replace
// radii set earlier, so the order matters. raised_length stays 0 unless an A kind needs a certain
// length, and the caller has to apply it because the tool is const here. g must arrive filled,
// since branches leave some fields untouched.
void tool_derive_shape_values(const ToolEntry& t, ToolLengthEntry& len, const HolderProfile& hp, ToolShapeValues& g,
                              double& raised_length) {
    raised_length = 0.0;
    double tool_length = t.length;
    const double D = t.diameter, R = D / 2.0;
    const double r = t.corner_radius;
    const double e = t.corner_offset, f = t.corner_height;
    const double alpha = t.bottom_angle, a2 = t.bottom_angle_extra;
    const double dmax = t.max_diameter, v = t.vertical_value, s = t.shank_diameter;
    const double h = t.length;
    const double tan_a = tool_tan_deg(alpha);
    double rc, xc, xb, yc, xs, rt, c;

    if (t.type == OVAL) {
        g.tool_oval_radius = e;
        g.tool_oval_radius_squared = e * e;
        g.tool_oval_height = f;
        // An oval exactly as wide as the cutter meets the side without a corner to round.
        rc = (e == R) ? 0.0 : r;
        g.tool_point_radius = 0.0;
        g.tool_point_slope = -1.0;
        g.tool_point_offset = 0.0;
        xc = rc != 0.0 ? tool_derive_oval_corner(e, f, rc, D) : R;
        // An oval wider than the cutter is cut short by the side, and the corner arc sits on it at
        // xc. Otherwise the oval reaches its full height f by radius R.
        if (R < e) {
            xb = R - rc;
            g.tool_oval_offset = f - f * std::sqrt(std::max(0.0, 1.0 - xc * xc / (e * e)));
            const double dx = xc - R + rc;
            yc = g.tool_oval_offset + std::sqrt(std::max(0.0, rc * rc - dx * dx));
        } else {
            xb = R;
            g.tool_oval_offset = f;
            yc = f;
        }
        xs = rt = R;
        g.tool_taper_slope = 0.0;
        c = yc;
    } else {
        const double beta = t.side_angle > 0.0f ? static_cast<double>(t.side_angle) : 0.0;
        // A SPHERE (lollipop) cutter is a ball of its diameter on a neck: its head is the ball.
        rc = t.type == SPHERE ? R : std::fabs(r);
        // Half the angle inside the corner between bottom cone and side: 45 for a square corner,
        // larger as either one leans.
        const double gamma = 45.0 + (alpha + beta) / 2.0;
        const double tan_g = tool_tan_deg(gamma);
        const double t0 = (t.type == DRILL && alpha > 0.0 && a2 > 0.0) ? a2 / 2.0 : 0.0;
        g.tool_point_radius = t0;
        g.tool_point_slope = tan_a;
        // Shifts the cone line so that its height is 0 at radius t0, where a drill's cone starts.
        g.tool_point_offset = -tan_a * t0;
        c = 0.0;
        if (beta > 0.0) {
            g.tool_taper_slope = tool_cot_deg(beta);
            // Makes the side line pass through the sharp corner, where the bottom cone reaches
            // radius R. With a flat bottom, a side angle of 45 and R 5, the slope is 1 and the
            // offset -5, so the height at radius 5 is 0.
            c = (tan_a - g.tool_taper_slope) * R - tan_a * t0;
        }
        if (t.type == BALL || t.type == TAPERBALL || t.type == SPHERE) xc = 0.0;
        else if (alpha == 0.0 && beta == 0.0) xc = R - rc;
        else xc = R - safe_div(cos_deg(alpha) * rc, tan_g, 0.0);
        // xc is where the arc leaves the bottom cone and xb is the arc's centre; they coincide on
        // a flat bottom.
        xb = xc - sin_deg(alpha) * rc;
        // A corner within 0.001 of the full radius counts as a ball. The values must be exactly 0
        // because add_head_points compares them with 0 to choose the curve.
        if (alpha == 0.0 && beta == 0.0 && std::fabs(R - rc) < 0.001) xb = xc = 0.0;
        yc = r < 0.0 ? f : cos_deg(alpha) * rc + (xc - t0) * tan_a;
        if (beta == 0.0) {
            g.tool_taper_slope = 0.0;
            xs = R;
            c = yc;
            rt = R;
        } else {
            xs = R + safe_div(sin_deg(beta) * rc, tan_g, 0.0);
            // Without an upper diameter the side is followed up to the tool's length: length 30, a
            // flat bottom, side angle 45 and R 5 give radius 35, which the side line places at
            // height 30 again.
            rt = dmax > 0.0 ? dmax / 2.0 : (h - tan_a * R) * tool_tan_deg(beta) + R;
        }
        g.tool_corner_offset = xc;
        g.tool_bottom_radius = xb;
        g.tool_centre_height = yc;
        if (t.type == T_THROW) {
            tool_derive_taper_values(t, g);
            // The taper step has replaced both values in g; without reading them back, the writes
            // below would restore the general ones.
            xb = g.tool_bottom_radius;
            yc = g.tool_centre_height;
        }
    }
    g.tool_corner_radius = rc;
    g.tool_corner_radius_squared = rc * rc;
    g.tool_taper_offset = c;
    g.tool_corner_offset = xc;
    g.tool_bottom_radius = xb;
    g.tool_centre_height = yc;
    g.tool_taper_start_radius = xs;
    g.tool_bound_radius = rt;

    g.tool_point_length = xc * tan_a + g.tool_point_offset;
    g.tool_taper_start_height = xs * g.tool_taper_slope + c;
    g.tool_taper_end_height = rt * g.tool_taper_slope + c;

    // Radii of the part above the cutting edge.
    const int32_t kind = len.kind;
    const double l6 = len.values[5];
    if (t.type == T_THROW) {
        g.tool_upper_radius = g.tool_shank_radius = s / 2.0;
        g.tool_vertical_inner_radius_squared = 0.0;
    } else if (t.type == IMPORT) {
        const double rr = s > 0.0 ? s / 2.0 : R;
        g.tool_corner_offset = g.tool_taper_start_radius = g.tool_bound_radius = rr;
        g.tool_upper_radius = g.tool_shank_radius = rr;
        g.tool_vertical_inner_radius_squared = 0.0;
    } else {
        // The body above the head: the cutting part's own radius, or a lollipop's neck.
        const double body = t.type == SPHERE ? tool_sphere_neck_radius(t) : rt;
        g.tool_upper_radius = body;
        // The overrides apply while the body is no wider than the length line's shank. A
        // semicolon_value of 0 or more is a diameter and wins; otherwise the height check setting
        // widens the radius or sets it to 0, which also clears tool_has_upper_radius.
        if (body <= l6 / 2.0) {
            if (len.semicolon_value >= 0.0f) g.tool_upper_radius = len.semicolon_value / 2.0;
            else if (kind < 11 && height_check_type == 1) g.tool_upper_radius = body + height_check_offset;
            else if (kind < 11 && height_check_type == 2) g.tool_upper_radius = 0.0;
        }
        g.tool_shank_radius = body;
        g.tool_vertical_inner_radius_squared = t.type == VERTICAL ? (R - v) * (R - v) : 0.0;
    }
    const double plain_upper = t.type == SPHERE ? g.tool_shank_radius : g.tool_bound_radius;
    g.tool_has_upper_radius = (g.tool_upper_radius != plain_upper && g.tool_upper_radius > 0.0) ? 1 : 0;

    // Length line.
    g.tool_cut_radius = g.tool_shank_radius;
    const double l1 = len.values[0], l2 = len.values[1], l3 = len.values[2];
    const double l4 = len.values[3], l5 = len.values[4];
    const double r6 = l6 / 2.0;
    // The A kinds raise the tool's length to the length their shank needs.
    auto raise_length = [&](double needed) {
        raised_length = needed;
        // Changes the local length, which the holder rings may start from; the rounding to float
        // matches what tool_derive_current_geometry stores.
        if (needed > tool_length) tool_length = static_cast<float>(needed);
    };
    if (kind == TOOL_LENGTH_NONE) {
        g.tool_upper_end_height = 6.0 * g.tool_shank_radius;
        // Written back into the length record so that the holder rings below start at this assumed
        // height: a shank radius of 5 gives 30.
        len.values[0] = static_cast<float>(g.tool_upper_end_height);
    } else if (kind == TOOL_LENGTH_1) {
        g.tool_upper_end_height = l1;
        g.tool_neck_taper_length = 0.0;
    } else if (kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_2A) {
        g.tool_upper_end_height = l2;
        g.tool_neck_taper_length = l3;
        // Height per unit of radius, taken before tool_shank_radius is replaced: a length of 10
        // from radius 4 to 8 gives 2.5.
        g.tool_neck_taper_factor = r6 > g.tool_shank_radius ? l3 / (r6 - g.tool_shank_radius) : 0.0;
        g.tool_shank_radius = r6;
        if (kind == TOOL_LENGTH_2A) raise_length(l2 + l3);
    } else if (kind == TOOL_LENGTH_3 || kind == TOOL_LENGTH_3A) {
        g.tool_upper_end_height = l2;
        // With no wider shank to climb to, the neck stays at the body's radius and its taper
        // length comes down to l3.
        if (r6 <= g.tool_shank_radius) {
            g.tool_neck_taper_factor = 0.0;
            g.tool_lt_slope = 0.0;
            g.tool_neck_radius = g.tool_shank_radius;
        } else {
            // A second taper angle of 0 gives a plain step to the shank (no finite taper length).
            g.tool_neck_taper_factor = l5 == 0.0 ? 0.0 : tool_cot_deg(l5);
            if (!std::isfinite(g.tool_neck_taper_factor)) g.tool_neck_taper_factor = 0.0;
            g.tool_lt_slope = l4 == 0.0 ? DBL_MAX : tool_cot_deg(l4);
            g.tool_neck_radius = g.tool_shank_radius + (l4 == 0.0 ? 0.0 : l3 * tool_tan_deg(l4));
            g.tool_shank_radius = r6;
        }
        // The first taper's l3 plus the climb of the second to the shank. From radius 4 with
        // angles 0 and 45, l3 10 and a shank radius of 8, that is 10 + 4 = 14; with l2 20, a 3A
        // tool needs a length of 34.
        g.tool_neck_taper_length = (g.tool_shank_radius - g.tool_neck_radius) * g.tool_neck_taper_factor + l3;
        if (kind == TOOL_LENGTH_3A) raise_length(l2 + g.tool_neck_taper_length);
    }

    // Holder rings.
    for (int i = 0; i < HOLDER_RING_MAX; ++i) g.holder_ring_radii[i] = g.holder_ring_heights[i] = 0.0;
    // The rings were cleared first because g came in with the previous tool's; without a holder
    // they stay 0.
    if (hp.defined) {
        const int32_t n = std::clamp(hp.point_count, 0, HOLDER_POINT_MAX);
        g.holder_ring_radii[0] = g.tool_shank_radius;
        g.holder_ring_heights[0] = len.values[0] != 0.0f ? len.values[0] : tool_length;
        for (int32_t i = 0; i < n; ++i) {
            g.holder_ring_heights[i + 1] = g.holder_ring_heights[i] + hp.lengths[i];
            // Radii do not shrink on the way up: a shank of radius 8 with holder diameters 30 and
            // 20 gives 8, 15, 15.
            g.holder_ring_radii[i + 1] = std::max(hp.diameters[i] / 2.0, g.holder_ring_radii[i]);
        }
        if (hp.kind == HOLDER_ARBOR3) {
            // One more ring at the same height closes the last step, using the diameter after the
            // counted points. At the full point count this reaches index HOLDER_POINT_MAX + 1 in g
            // and HOLDER_POINT_MAX in hp.diameters, so the arrays must extend that far.
            g.holder_ring_radii[n + 1] = std::max(hp.diameters[n] / 2.0, g.holder_ring_radii[n]);
            g.holder_ring_heights[n + 1] = g.holder_ring_heights[n];
        }
    }
}

namespace {

// The shape values of the current tool as they stand: a derivation starts from them, so that values
// a tool type leaves alone keep what they held.
void load_current_values(ToolShapeValues& g) {
    // A field added to ToolShapeValues has to be listed here and in store_current_values; one left
    // out here would be stored back without the value it held.
    g.tool_corner_radius = tool_corner_radius;
    g.tool_corner_radius_squared = tool_corner_radius_squared;
    g.tool_point_radius = tool_point_radius;
    g.tool_point_slope = tool_point_slope;
    g.tool_point_offset = tool_point_offset;
    g.tool_taper_slope = tool_taper_slope;
    g.tool_taper_offset = tool_taper_offset;
    g.tool_corner_offset = tool_corner_offset;
    g.tool_bottom_radius = tool_bottom_radius;
    g.tool_centre_height = tool_centre_height;
    g.tool_taper_start_radius = tool_taper_start_radius;
    g.tool_bound_radius = tool_bound_radius;
    g.tool_point_length = tool_point_length;
    g.tool_taper_start_height = tool_taper_start_height;
    g.tool_taper_end_height = tool_taper_end_height;
    g.tool_oval_radius = tool_oval_radius;
    g.tool_oval_radius_squared = tool_oval_radius_squared;
    g.tool_oval_height = tool_oval_height;
    g.tool_oval_offset = tool_oval_offset;
    g.tool_upper_radius = tool_upper_radius;
    g.tool_has_upper_radius = tool_has_upper_radius;
    g.tool_cut_radius = tool_cut_radius;
    g.tool_shank_radius = tool_shank_radius;
    g.tool_vertical_inner_radius_squared = tool_vertical_inner_radius_squared;
    g.tool_upper_end_height = tool_upper_end_height;
    g.tool_neck_radius = tool_neck_radius;
    g.tool_neck_taper_factor = tool_neck_taper_factor;
    g.tool_lt_slope = tool_lt_slope;
    g.tool_neck_taper_length = tool_neck_taper_length;
    g.t_throw_neck_height = t_throw_neck_height;
    g.t_throw_upper_corner_radius = t_throw_upper_corner_radius;
    g.t_throw_upper_corner_height = t_throw_upper_corner_height;
    g.t_throw_width = t_throw_width;
    g.t_throw_cone_low_height = t_throw_cone_low_height;
    g.t_throw_cone_high_height = t_throw_cone_high_height;
    g.t_throw_cone_low_radius = t_throw_cone_low_radius;
    g.t_throw_cone_high_radius = t_throw_cone_high_radius;
    g.t_throw_r_arc_angle = t_throw_r_arc_angle;
    g.t_throw_r2_arc_angle = t_throw_r2_arc_angle;
    for (int i = 0; i < HOLDER_RING_MAX; ++i) {
        g.holder_ring_radii[i] = holder_ring_radii[i];
        g.holder_ring_heights[i] = holder_ring_heights[i];
    }
}

// Runs after a derivation has finished, so the globals keep their earlier values until then.
void store_current_values(const ToolShapeValues& g) {
    tool_corner_radius = g.tool_corner_radius;
    tool_corner_radius_squared = g.tool_corner_radius_squared;
    tool_point_radius = g.tool_point_radius;
    tool_point_slope = g.tool_point_slope;
    tool_point_offset = g.tool_point_offset;
    tool_taper_slope = g.tool_taper_slope;
    tool_taper_offset = g.tool_taper_offset;
    tool_corner_offset = g.tool_corner_offset;
    tool_bottom_radius = g.tool_bottom_radius;
    tool_centre_height = g.tool_centre_height;
    tool_taper_start_radius = g.tool_taper_start_radius;
    tool_bound_radius = g.tool_bound_radius;
    tool_point_length = g.tool_point_length;
    tool_taper_start_height = g.tool_taper_start_height;
    tool_taper_end_height = g.tool_taper_end_height;
    tool_oval_radius = g.tool_oval_radius;
    tool_oval_radius_squared = g.tool_oval_radius_squared;
    tool_oval_height = g.tool_oval_height;
    tool_oval_offset = g.tool_oval_offset;
    tool_upper_radius = g.tool_upper_radius;
    tool_has_upper_radius = g.tool_has_upper_radius;
    tool_cut_radius = g.tool_cut_radius;
    tool_shank_radius = g.tool_shank_radius;
    tool_vertical_inner_radius_squared = g.tool_vertical_inner_radius_squared;
    tool_upper_end_height = g.tool_upper_end_height;
    tool_neck_radius = g.tool_neck_radius;
    tool_neck_taper_factor = g.tool_neck_taper_factor;
    tool_lt_slope = g.tool_lt_slope;
    tool_neck_taper_length = g.tool_neck_taper_length;
    t_throw_neck_height = g.t_throw_neck_height;
    t_throw_upper_corner_radius = g.t_throw_upper_corner_radius;
    t_throw_upper_corner_height = g.t_throw_upper_corner_height;
    t_throw_width = g.t_throw_width;
    t_throw_cone_low_height = g.t_throw_cone_low_height;
    t_throw_cone_high_height = g.t_throw_cone_high_height;
    t_throw_cone_low_radius = g.t_throw_cone_low_radius;
    t_throw_cone_high_radius = g.t_throw_cone_high_radius;
    t_throw_r_arc_angle = g.t_throw_r_arc_angle;
    t_throw_r2_arc_angle = g.t_throw_r2_arc_angle;
    for (int i = 0; i < HOLDER_RING_MAX; ++i) {
        holder_ring_radii[i] = g.holder_ring_radii[i];
        holder_ring_heights[i] = g.holder_ring_heights[i];
    }
}

}  // namespace

// Refreshes the T_THROW values for the tool passed in, whatever its type; of the general values,
// bottom radius and centre height change too.
void tool_derive_taper_geometry(const ToolEntry& tool) {
    ToolShapeValues g;
    load_current_values(g);
    tool_derive_taper_values(tool, g);
    store_current_values(g);
}

// Derives the current tool's values, then lengthens the tool where an A kind asks for it. It has
// to run before tool_build_profile, which reads these globals.
void tool_derive_current_geometry(int32_t magazine) {
    ToolShapeValues g;
    load_current_values(g);
    double needed = 0.0;
    tool_derive_shape_values(current_tool, tool_current_lengths, current_holder, g, needed);
    store_current_values(g);
    // needed is 0 unless the kind is 2A or 3A, so other tools keep their length.
    if (needed > current_tool.length) current_tool.length = static_cast<float>(needed);
    // The magazine entry is compared separately because its length may differ from the current
    // tool's; the range test comes first because it guards the index.
    if (tool_magazine_in_range(magazine) && needed > tool_entries[magazine].length)
        tool_entries[magazine].length = static_cast<float>(needed);
}
