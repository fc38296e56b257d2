// Revolved profile of the current tool: profile points (radius, height) from the tip to the top of
// the holder, each turned into a ring of 36 points about the tool axis, with the boxes of the tool,
// neck and holder rings and the gauge length.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "definitions/tools.h"
#include "platform/platform.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "run/run_state.h"

// Builds the outline of the current tool as radius and height pairs and revolves it into 3D rings.
// tool_build_profile picks the source of the head points by tool type, lets add_common_points
// append neck, shank and holder, then clips the counts, makes the rings and measures them. The
// builders share one list through add_point, so the order of their calls is the order of the
// outline. tool_alloc_rings must have run first, and the globals of tool_geometry.cpp must already
// match the current tool.
double tool_ring_radii[TOOL_PROFILE_POINT_MAX];
double tool_ring_heights[TOOL_PROFILE_POINT_MAX];
// Three point sets of equal size, owned by tool_alloc_rings and tool_free_profile; make_rings
// writes the same points into sets 0 and 1.
double* tool_ring_points[3] = {nullptr, nullptr, nullptr};
int32_t tool_ring_count = 0;
// Index of the first holder ring; equal to tool_ring_count when there is no holder.
int32_t tool_cut_ring_count = 0;
int32_t tool_profile_ring_count = 0;
int32_t tool_neck_ring_index = 0;
int32_t tool_ring_point_count = TOOL_RING_POINTS;
int32_t tool_profile_truncated = 0;
ToolBox tool_box;
ToolBox neck_box;
ToolBox holder_box;
double tool_gauge_length = 0.0;
double tool_assembly_height = 0.0;
double holder_length = 0.0;

namespace {

constexpr size_t kRingArrayDoubles = static_cast<size_t>(TOOL_PROFILE_POINT_MAX) * TOOL_RING_POINTS * 3;

// Point list being built; points past the capacity are counted but not stored.
int32_t point_count = 0;
// A value above point_count after a build means points were dropped, which sets
// tool_profile_truncated.
int32_t points_wanted = 0;

// Counts the request before checking the capacity, so an overflow is noticed without writing past
// the arrays.
void add_point(double radius, double height) {
    ++points_wanted;
    if (point_count >= TOOL_PROFILE_POINT_MAX) return;
    tool_ring_radii[point_count] = radius;
    tool_ring_heights[point_count] = height;
    ++point_count;
}

double last_radius() { return point_count > 0 ? tool_ring_radii[point_count - 1] : 0.0; }
double last_height() { return point_count > 0 ? tool_ring_heights[point_count - 1] : 0.0; }

// int(length / pitch) limited to lo..hi; the largest count when the pitch gives no finite value.
int32_t step_count(double length, double pitch, int32_t lo, int32_t hi) {
    // Written as a negation so that a NaN pitch also takes the largest count.
    if (!(pitch > 0.0)) return hi;
    const double q = length / pitch;
    // Comparing as doubles before the cast keeps huge quotients out of the integer conversion.
    // With limits 5 and 10, a length of 7.9 at pitch 1 gives 7 steps and a length of 2 gives 5.
    if (!std::isfinite(q) || q >= hi) return hi;
    if (q <= lo) return lo;
    return std::clamp(static_cast<int32_t>(q), lo, hi);
}

// Rounding can push a value that should be 0 slightly below it; this returns 0 where sqrt would
// return NaN.
double root0(double v) { return std::sqrt(std::max(0.0, v)); }

// Starts with the ends crossed, so the first point sets both and box_finish can recognise a box
// without points.
void box_begin(ToolBox& b) {
    for (int a = 0; a < 3; ++a) {
        b.min[a] = 1e300;
        b.max[a] = -1e300;
    }
}

// Reads set 0, so make_rings has to run first; the box then follows the tool as turned by the
// angle head.
void box_add_ring(ToolBox& b, int ring) {
    for (int j = 0; j < TOOL_RING_POINTS; ++j) {
        const double* p = tool_ring_point(0, ring, j);
        for (int a = 0; a < 3; ++a) {
            b.min[a] = std::min(b.min[a], p[a]);
            b.max[a] = std::max(b.max[a], p[a]);
        }
    }
}

// Turns an empty box into zeros and otherwise lists the eight corners, with bits 0, 1 and 2 of the
// index choosing the maximum in x, y and z. Corner 5 is max x, min y, max z.
void box_finish(ToolBox& b) {
    if (b.min[0] > b.max[0]) {
        std::memset(&b, 0, sizeof b);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        b.corners[i * 3 + 0] = (i & 1) ? b.max[0] : b.min[0];
        b.corners[i * 3 + 1] = (i & 2) ? b.max[1] : b.min[1];
        b.corners[i * 3 + 2] = (i & 4) ? b.max[2] : b.min[2];
    }
}

// Walks the segments and notes, per group, the point count after that group's last segment. An arc
// gets nine points between its ends plus the segment's end point.
void add_import_points() {
    const ToolEntry& t = current_tool;
    int32_t used = t.used_segment_count > 0 ? t.used_segment_count : t.segment_count;
    // A missing segment array forces the count to 0, and a used count above the stored one is cut
    // back.
    used = std::clamp(used, 0, t.segments != nullptr ? t.segment_count : 0);
    int32_t after_edge = -1, after_neck = -1, after_holder = -1;
    add_point(0.0, 0.0);
    for (int32_t i = 0; i < used; ++i) {
        const ToolProfileSegment& s = t.segments[i];
        if (s.kind != SEGMENT_LINE) {
            double sweep = s.end_angle - s.start_angle;
            // Brings the sweep into the arc's own direction: 350 to 10 degrees is -340, which
            // becomes +20, while a reversed arc from 10 to 350 becomes -20.
            if (s.kind == SEGMENT_ARC && sweep < 0.0) sweep += 360.0;
            if (s.kind == SEGMENT_ARC_REVERSED && s.end_angle > s.start_angle) sweep -= 360.0;
            for (int k = 1; k <= 9; ++k) {
                double c, sn;
                tool_angle_cos_sin(s.start_angle + sweep * k / 10.0, c, sn);
                add_point(s.centre[0] + s.radius * c, s.centre[1] + s.radius * sn);
            }
        }
        add_point(s.end[0], s.end[1]);
        if (s.group == SEGMENT_GROUP_NECK) after_neck = point_count;
        else if (s.group == SEGMENT_GROUP_HOLDER) after_holder = point_count;
        else after_edge = point_count;
    }
    // Without an edge segment the tip alone is the head. The maxima keep the counts in order when
    // a group is absent and its marker is still -1.
    tool_profile_ring_count = after_edge < 0 ? 1 : after_edge;
    tool_cut_ring_count = std::max(tool_profile_ring_count, after_neck);
    tool_ring_count = std::max(tool_cut_ring_count, after_holder);
}

// Adds the head's points outward from the tip: the bottom first, then the corner or arc, then the
// side.
void add_head_points() {
    const ToolEntry& t = current_tool;
    const double R = t.diameter / 2.0;
    const double r = t.corner_radius, f = t.corner_height, e = t.corner_offset;
    const double h = t.length, s = t.shank_diameter, a = t.t_throw_height;
    const double pitch = work_pitch;
    const double xc = tool_corner_offset, xb = tool_bottom_radius, yc = tool_centre_height;
    const double xs = tool_taper_start_radius, rt = tool_bound_radius, rc = tool_corner_radius;
    const double t0 = tool_point_radius;
    const int32_t kind = tool_current_lengths.kind;

    add_point(0.0, 0.0);
    if (t.type == VERTICAL) {
        add_point(xc - t.vertical_value, 0.0);
    } else if (t.type == RADIUS) {
        // The tip is the whole list at this moment, so its height can be changed in place: this
        // bottom is flat at height f out to radius e.
        tool_ring_heights[0] = f;
        add_point(e, f);
        if (r < f) add_point(e, r);
    } else if (t.type != OVAL && xc > 0.0) {
        // The oval has no point cone: its bottom is the oval itself.
        if (t0 > 0.0) {
            add_point(t0, 0.0);
            add_point(xc, tool_point_slope * xc + tool_point_offset);
        } else if (t.type == T_THROW) {
            add_point(xb, 0.0);
        } else {
            add_point(xc, tool_point_slope * xc);
        }
    }

    if (t.type == OVAL) {
        // The loop starts at 1 because the tip is already there, and its last step uses xc itself
        // so that rounding leaves no gap to the corner.
        const int32_t k = step_count(xc, pitch, 4, 6);
        for (int32_t i = 1; i <= k; ++i) {
            const double x = i == k ? xc : i * xc / k;
            // Past the oval's half-width the bottom is flat at f. Inside, a half-width of 10 and a
            // height of 4 give 0.8 at radius 6.
            add_point(x, x < e ? (1.0 - root0(1.0 - x * x / (e * e))) * f : f);
        }
        if (e > R) {
            const int32_t m = step_count(R - xc, pitch, 2, 4);
            for (int32_t i = 1; i <= m; ++i) {
                if (i == m) {
                    add_point(xs, yc);
                } else {
                    const double x = xc + i * (R - xc) / m;
                    add_point(x, yc - root0(r * r - (x - xb) * (x - xb)));
                }
            }
        }
    } else if (t.type == RADIUS) {
        for (int k = 0; k <= 10; ++k) {
            // Eleven steps run across the half circle from R - 2r to R, and those at or inside
            // radius e are skipped because that part is already drawn. With R 10 and r 2, k = 5 is
            // the lowest point, at radius 8 and height 0.
            const double x = R - 2.0 * r + k * r / 5.0;
            if (x <= e) continue;
            const double u = 1.0 - k / 5.0;
            add_point(x, (k == 0 || k == 10) ? yc : yc * (1.0 - root0(1.0 - u * u)));
        }
    } else if (t.type == T_THROW) {
        const double r2 = t.upper_corner_radius;
        if (r > 0.0) {
            // Starts straight below the centre at 90 degrees and turns outward; a square corner
            // ends level with the centre, at radius xb + r.
            for (int i = 0; i <= 10; ++i) {
                double c, sn;
                tool_angle_cos_sin(90.0 - i * t_throw_r_arc_angle / 10.0, c, sn);
                add_point(xb + r * c, yc - r * sn);
            }
        }
        // This is also where the upper arc begins, which is why the loop below starts at 9 and not
        // 10.
        if (t_throw_neck_height > 0.0) add_point(t_throw_cone_high_radius, t_throw_cone_high_height);
        if (r2 > 0.0) {
            for (int i = 9; i >= 0; --i) {
                double c, sn;
                tool_angle_cos_sin(90.0 - i * t_throw_r2_arc_angle / 10.0, c, sn);
                add_point(t_throw_upper_corner_radius + r2 * c, t_throw_upper_corner_height + r2 * sn);
            }
        }
        const double D = t.diameter, dmax = t.max_diameter;
        const double w2 = s - (D - 2.0 * r2);
        double m = 0.0;
        // On a straight cutter whose shank reaches into the rounded rim, the shank starts on the
        // arc, below the top. With D 20, r2 4 and shank 16, w is 2 and the drop is 4 - sqrt(12),
        // about 0.54.
        if ((dmax == 0.0 || dmax == D) && r2 > 0.0 && w2 > 0.0 && D > s) {
            const double w = w2 / 2.0;
            m = r2 - root0(r2 * r2 - w * w);
        }
        add_point(s / 2.0, a - m);
    } else if (xc < xs) {
        const int32_t k = step_count(xs - xc, pitch, 5, 10);
        // A negative corner radius makes a step in height at xc, so it needs the point at i = 0;
        // the others continue from the last point of the bottom.
        for (int32_t i = r < 0.0 ? 0 : 1; i <= k; ++i) {
            const double x = i == k ? xs : xc + i * (xs - xc) / k;
            double y;
            // Three curves: an arc around a centre off the axis, a concave arc that rises from yc
            // - rc to yc, and a ball centred on the axis.
            if (xb != 0.0 && r > 0.0) {
                const double xp = x - xb;
                y = rc > xp ? yc - root0(rc * rc - xp * xp) : yc;
            } else if (xb != 0.0) {
                const double o = rc - x + xb;
                y = rc > o ? root0(rc * rc - o * o) + yc - rc : yc - rc;
            } else {
                y = rc > x ? yc - root0(rc * rc - x * x) : yc;
            }
            add_point(x, y);
        }
    }

    // A lollipop's ball goes on over its equator up to where the neck leaves it.
    double body = rt;
    if (t.type == SPHERE) {
        body = tool_sphere_neck_radius(t);
        if (body < rc) {
            // Height at which the ball has narrowed to the neck: radius 10 with its centre at 10
            // and a neck of 6 gives 18. The steps go by height because the outline is nearly
            // vertical at the equator.
            const double top = yc + root0(rc * rc - body * body);
            const int32_t k = step_count(top - yc, pitch, 5, 10);
            for (int32_t i = 1; i <= k; ++i) {
                const double y = i == k ? top : yc + i * (top - yc) / k;
                add_point(i == k ? body : root0(rc * rc - (y - yc) * (y - yc)), y);
            }
        }
    }

    if (t.type != RADIUS) {
        if (rt > xs) add_point(rt, tool_taper_slope * rt + tool_taper_offset);
        if (t.type != T_THROW && last_height() < h) {
            const bool necked = kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_3 || kind == TOOL_LENGTH_2A ||
                                kind == TOOL_LENGTH_3A;
            // A necked tool stops at the neck's start, since add_common_points continues from
            // there, or at its own length if that is lower.
            add_point(body, necked ? std::min(h, static_cast<double>(tool_current_lengths.values[1])) : h);
        }
    }
}

// Appends what sits on top of the head. The head's points must already be in the list, because the
// step to the upper radius and the holder's first point take their height or radius from the last
// one.
void add_common_points() {
    const ToolEntry& t = current_tool;
    const ToolLengthEntry& len = tool_current_lengths;
    const int32_t kind = len.kind;
    const double h = t.length;
    const double l1 = len.values[0], l2 = len.values[1], l3 = len.values[2], r6 = len.values[5] / 2.0;
    tool_profile_ring_count = point_count;

    if (tool_cut_radius != tool_upper_radius && tool_upper_radius > 0.0) {
        const double y = last_height();
        add_point(tool_upper_radius, y);
        add_point(tool_upper_radius, tool_upper_end_height);
    }
    if (kind > TOOL_LENGTH_1) {
        // Taken before the point is added, so it names the ring at the neck's lower end.
        tool_neck_ring_index = point_count;
        add_point(tool_cut_radius, l2);
        if (kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_2A) {
            add_point(r6, l2 + l3);
            if (kind == TOOL_LENGTH_2A && h > l2 + l3) add_point(r6, h);
        } else if (kind == TOOL_LENGTH_3 || kind == TOOL_LENGTH_3A) {
            add_point(tool_neck_radius, l2 + l3);
            // The same climb as in tool_neck_taper_length: from neck radius 4 to 8 with factor 1
            // it ends 4 above l2 + l3.
            add_point(r6, (r6 - tool_neck_radius) * tool_neck_taper_factor + l2 + l3);
            if (kind == TOOL_LENGTH_3A && h > l2 + tool_neck_taper_length) add_point(r6, h);
        }
        // The A kinds count neck and shank as part of the tool's own profile.
        if (kind == TOOL_LENGTH_2A || kind == TOOL_LENGTH_3A) tool_profile_ring_count = point_count;
    }

    const HolderProfile& hp = current_holder;
    const double base_radius = last_radius();
    if (hp.defined) {
        add_point(base_radius, holder_ring_heights[0]);
        // Taken after the shank's last point, so that point still belongs to the tool and the
        // holder starts with the next.
        tool_cut_ring_count = point_count;
        const int32_t n = std::clamp(hp.point_count, 0, HOLDER_POINT_MAX);
        const double* rr = holder_ring_radii;
        const double* hh = holder_ring_heights;
        if (hp.kind == HOLDER_ARBOR3) {
            add_point(rr[1], hh[0]);
            for (int32_t i = 0; i < n; ++i) {
                // A step value of 0 gives a cylinder followed by a change of radius at the same
                // height; other values go straight to the next radius as a cone. Reading i + 2 is
                // why an ARBOR3 has an extra ring.
                if (hp.steps[i] == 0) add_point(rr[i + 1], hh[i + 1]);
                add_point(rr[i + 2], hh[i + 1]);
            }
        } else if (hp.kind == HOLDER_ARBOR) {
            for (int32_t i = 0; i < n; ++i) {
                if (rr[i + 1] <= 0.0) continue;
                // Two points at one radius make a separate cylinder for the ring.
                add_point(rr[i + 1], hh[i]);
                add_point(rr[i + 1], hh[i + 1]);
            }
        } else {
            for (int32_t i = 0; i < n; ++i)
                if (rr[i + 1] > 0.0) add_point(rr[i + 1], hh[i + 1]);
        }
        tool_ring_count = point_count;
    } else {
        if (kind != TOOL_LENGTH_NONE) add_point(base_radius, l1);
        else if (t.type != IMPORT) {
            // A shank six radii long, but never below the tool's own top (a tall tool such as a
            // SPHERE would otherwise fold its profile back down).
            add_point(base_radius, std::max(6.0 * base_radius, last_height()));
        }
        tool_cut_ring_count = tool_ring_count = point_count;
    }
}

// Turns each outline point into a ring at 10 degree steps, without repeating the first point at
// 360. With an active angle head the ring is tilted about x by A, or about y by B when A is 0.
void make_rings() {
    const bool head = angle_head_active != 0;
    const double A = angle_head_angles[0], B = angle_head_angles[1], C = angle_head_angles[2];
    for (int32_t ring = 0; ring < tool_ring_count; ++ring) {
        for (int i = 0; i < TOOL_RING_POINTS; ++i) {
            double c, s;
            tool_angle_cos_sin(10.0 * i, c, s);
            double p[3] = {tool_ring_radii[ring] * c, tool_ring_radii[ring] * s, tool_ring_heights[ring]};
            if (head && (A != 0.0 || B != 0.0)) {
                if (A != 0.0) tool_rotate_point_2d(A, p[1], p[2], p[1], p[2]);
                else tool_rotate_point_2d(B, p[2], p[0], p[2], p[0]);
                // C follows the tilt. On its own it would spin the rings about their own axis and
                // leave the shape unchanged, so it is skipped without A or B.
                if (C != 0.0) tool_rotate_point_2d(C, p[0], p[1], p[0], p[1]);
            }
            std::memcpy(tool_ring_point(0, ring, i), p, sizeof p);
            std::memcpy(tool_ring_point(1, ring, i), p, sizeof p);
        }
    }
}

}  // namespace

// Turns (x, y) counterclockwise. The inputs are copies, so the outputs may be the same variables,
// as in make_rings. Plus and minus 90 are exact swaps because the computed cosine of 90 degrees is
// not quite 0.
void tool_rotate_point_2d(double angle, double x, double y, double& out_x, double& out_y) {
    if (angle == 90.0) {
        out_x = -y;
        out_y = x;
        return;
    }
    if (angle == -90.0) {
        out_x = y;
        out_y = -x;
        return;
    }
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    out_x = c * x - s * y;
    out_y = s * x + c * y;
}

// Allocates whichever sets are missing, zero-filled, so a second call changes nothing. If an
// allocation fails, sets held from before are released too.
int tool_alloc_rings() {
    for (double*& a : tool_ring_points) {
        if (a != nullptr) continue;
        a = new (std::nothrow) double[kRingArrayDoubles]();
        if (a == nullptr) {
            tool_free_profile();
            return TOOL_ERR_NO_MEMORY;
        }
    }
    return TOOL_OK;
}

// Clears the counts along with the arrays, so loops over the rings find none.
void tool_free_profile() {
    for (double*& a : tool_ring_points) {
        delete[] a;
        a = nullptr;
    }
    tool_ring_count = tool_cut_ring_count = tool_profile_ring_count = tool_neck_ring_index = 0;
}

// Fills the outline and its counts without making rings or boxes, so it needs no allocated sets.
// It overwrites the list that tool_build_profile uses.
int tool_build_import_profile() {
    point_count = 0;
    points_wanted = 0;
    add_import_points();
    return point_count;
}

// Rebuilds outline, rings, boxes and lengths in that order, since later steps read the earlier
// ones. An undefined tool returns success with a gauge length of 0 and leaves the previous rings
// and boxes as they were.
int tool_build_profile() {
    if (!current_tool.defined) {
        tool_gauge_length = 0.0;
        return TOOL_OK;
    }
    if (tool_ring_points[0] == nullptr || tool_ring_points[1] == nullptr) return TOOL_ERR_NOT_ALLOCATED;

    point_count = 0;
    points_wanted = 0;
    tool_neck_ring_index = 0;
    const int32_t kind = tool_current_lengths.kind;
    const int32_t type = current_tool.type;
    bool common = true;
    if (type == IMPORT_TOOL) {
        add_import_points();
        // Segments carry their own neck and holder groups, so nothing is added without a length
        // kind; with one, add_common_points sets the counts anew.
        common = kind != TOOL_LENGTH_NONE;
    } else if (type == IMPORT) {
        const double s = current_tool.shank_diameter;
        add_point(s > 0.0 ? s / 2.0 : current_tool.diameter / 2.0, current_tool.length);
    } else {
        add_head_points();
    }
    if (common) add_common_points();

    tool_profile_truncated = points_wanted > point_count ? 1 : 0;
    // Keeps head <= tool <= total, the order the box loop uses to sort the rings.
    tool_ring_count = std::min(tool_ring_count, point_count);
    tool_cut_ring_count = std::min(tool_cut_ring_count, tool_ring_count);
    tool_profile_ring_count = std::min(tool_profile_ring_count, tool_cut_ring_count);
    tool_neck_ring_index = std::min(tool_neck_ring_index, tool_cut_ring_count);

    make_rings();

    box_begin(tool_box);
    box_begin(neck_box);
    box_begin(holder_box);
    // Under these run settings the neck gets its own box; otherwise its rings count toward
    // tool_box and neck_box comes out as zeros.
    const bool neck = run_mode > 0 && output_length_check_mode != 0 && holder_check_mode == 1 &&
                      (kind == TOOL_LENGTH_2 || kind == TOOL_LENGTH_3);
    for (int32_t ring = 0; ring < tool_ring_count; ++ring) {
        if (ring >= tool_cut_ring_count) {
            box_add_ring(holder_box, ring);
        } else if (neck && ring >= tool_neck_ring_index) {
            box_add_ring(neck_box, ring);
            // The neck's first ring goes into both boxes, so they meet without a gap.
            if (ring == tool_neck_ring_index) box_add_ring(tool_box, ring);
        } else {
            box_add_ring(tool_box, ring);
        }
    }
    box_finish(tool_box);
    box_finish(neck_box);
    box_finish(holder_box);

    // Height along the tool's axis, before the angle head's tilt.
    const double top = tool_ring_count > 0 ? tool_ring_heights[tool_ring_count - 1] : 0.0;
    tool_gauge_length = tool_holder_offset + top;
    tool_assembly_height = top;
    holder_length = current_holder.defined ? tool_gauge_length - tool_current_lengths.values[0] : 0.0;
    // Set before the truncation test, because a truncated outline has replaced the rings too.
    tool_list_dirty_flags[LIST_DIRTY_TOOL] = 1;
    tool_list_dirty_flags[LIST_DIRTY_HOLDER] = 1;
    tool_list_dirty_flags[LIST_DIRTY_HEAD_ROTARY] = 1;

    if (tool_profile_truncated) {
        plat_show_message(PLAT_MESSAGE_WARNING, "Tool profile", "工具形状",
                          "The tool with its neck and holder needs more than 49 profile points; the points "
                          "above the 49th are left out of the drawing and the holder check.",
                          "工具・ネック・ホルダの形状点が49点を超えています。49点目より上の形状は表示と"
                          "ホルダ干渉チェックから除かれます。");
        // The shortened profile stays in place, with boxes and lengths measured from the kept
        // points.
        return TOOL_ERR_PROFILE_FULL;
    }
    return TOOL_OK;
}
