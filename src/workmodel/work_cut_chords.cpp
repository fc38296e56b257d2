// Chords of a vertical tool on the lines that cross its axis. When the tool axis runs exactly along
// one cross axis of a view (a vertical tool on the X and Y lines), every piece of the tool meets a
// line in a chord centred on the axis: the short forms give z -+ sqrt(R^2 - d^2) for cylinders,
// cones and tori, with R^2 fixed by the row (or column) alone, and z -+ sqrt(r^2 - (du^2 + dv^2))
// for a sphere. The hull and union of such concentric chords is the chord of the largest value
// under the root, so the pieces are worked out once per row: the largest R^2 of the pieces that
// reach the row, and the sphere per line. Every value is formed with the short forms' own
// expressions, so the chord is bit for bit the one the pieces give one by one. Rows where a torus's
// section is a ring too thin to tell from its outer circle are left to the pieces. Called from any
// thread; reads the step's tool values only.
#include "workmodel/workmodel.h"
#include "workmodel/work_cut_internal.h"

#include <cmath>

#include "definitions/definitions.h"

namespace {

bool finite3(const double p[3])
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

bool work_cut_chords_of(const GridView& v, int32_t k, CutChords& ch)
{
    ch = CutChords{};
    ch.k = k;
    const double* ax = v.view_axis;
    if (!finite3(ax) || ax[2] != 0.0) return false;
    if (k == 1) {
        if (!(ax[0] == 0.0 && ax[1] * ax[1] == 1.0)) return false;
    } else if (k == 0) {
        if (!(ax[1] == 0.0 && ax[0] * ax[0] == 1.0)) return false;
    } else {
        return false;
    }
    ch.ak = ax[k];
    const CutToolValues& t = cut_tool_values;
    if (!finite3(v.view_tip)) return false;
    ch.z = v.view_tip[2];
    ch.other = v.view_tip[1 - k];
    // A point every chord piece shares: the same line coordinate and the same other cross coordinate.
    auto place = [&](const double* p) {
        return finite3(p) && p[2] == ch.z && p[1 - k] == ch.other;
    };
    auto add = [&](int32_t kind, const double* at, double p1, double p2, double p3) {
        if (ch.count < 0) return;  // already refused
        if (ch.count >= CutChords::kPiecesMax || !place(at)) {
            ch.count = -1;
            return;
        }
        if (!std::isfinite(p1) || !std::isfinite(p2) || !std::isfinite(p3)) {
            ch.count = -1;
            return;
        }
        CutChords::Piece& pc = ch.piece[ch.count++];
        pc.kind = kind;
        pc.at = at[k];
        pc.p1 = p1;
        pc.p2 = p2;
        pc.p3 = p3;
    };
    auto add_sphere = [&](const double* centre, double radius) {
        if (ch.sphere || !finite3(centre) || centre[2] != ch.z || !std::isfinite(radius)) {
            ch.count = -1;
            return;
        }
        ch.sphere = true;
        ch.centre[0] = centre[0];
        ch.centre[1] = centre[1];
        ch.sphere_r2 = radius * radius;
    };
    // The body as the cut makes it: closed up to L2 or the edge, or open up the axis.
    auto add_body = [&](const double* point, double radius, double start_height, bool general) {
        if (tool_cut_radius > tool_shank_radius) {
            if (t.length2 > start_height) add(CutChords::CYLINDER, point, radius, t.length2 - start_height, 0.0);
        } else if (tool_cut_radius != tool_upper_radius) {
            if (t.edge_length > start_height)
                add(CutChords::CYLINDER, point, radius, t.edge_length - start_height, 0.0);
        } else {
            // The length only has to be finite (the open cylinder's short form asks it).
            add(CutChords::OPEN_CYLINDER, point, radius, general ? t.length1 - start_height : t.length1, 0.0);
        }
    };
    auto add_upper = [&]() {
        if (tool_has_upper_radius) add(CutChords::OPEN_CYLINDER, v.view_points[4], tool_upper_radius,
                                         tool_upper_end_height - t.edge_length, 0.0);
    };
    auto add_cone = [&](const double* at, double start, double slope, double length) {
        if (!(length > 0.0)) return;  // the cut leaves it out
        if (!(slope != 0.0)) {
            ch.count = -1;  // answered by the general routine
            return;
        }
        add(CutChords::CONE, at, start, slope, length);
    };
    auto add_torus = [&](const double* at, double major, double minor) {
        if (!(minor > 0.0)) return;  // the cut leaves it out
        if (!(major > 1e-9 * minor)) {
            ch.count = -1;  // the sphere case: the general routine
            return;
        }
        add(CutChords::TORUS, at, major, minor, 0.0);
    };
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        add_body(v.view_tip, 0.5 * t.diameter, 0.0, false);
        add_upper();
        break;
    case BALL:
        add_sphere(v.view_points[0], cut_piece_radius);
        add_body(v.view_points[0], cut_piece_radius, tool_centre_height, false);
        add_upper();
        break;
    case T_THROW:
    case RADIUS:
    case OVAL:
    case IMPORT:
        return false;
    default:
        if (!(t.corner_radius >= 0.0)) return false;
        if (tool_point_length > 0.0) {
            if (tool_point_slope != 0.0)
                add_cone(v.view_tip, tool_point_radius, 1.0 / tool_point_slope, tool_point_length);
        } else if (tool_corner_offset > 0.0) {
            if (tool_centre_height > 0.0)
                add(CutChords::CYLINDER, v.view_tip, tool_bottom_radius, tool_centre_height, 0.0);
        } else if (t.type == TAPERBALL) {
            add_sphere(v.view_points[0], tool_corner_radius);
        }
        if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius)
            add_torus(v.view_points[1], tool_bottom_radius, tool_corner_radius);
        if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0)
            add_cone(v.view_points[2], tool_taper_start_radius, 1.0 / tool_taper_slope,
                     tool_taper_end_height - tool_taper_start_height);
        add_body(v.view_points[3], cut_piece_radius, tool_taper_end_height, true);
        add_upper();
        break;
    }
    if (ch.count < 0) return false;
    // A cylinder of negative radius never meets a line, though its square would.
    for (int32_t n = 0; n < ch.count; ++n) {
        const CutChords::Piece& pc = ch.piece[n];
        if ((pc.kind == CutChords::CYLINDER || pc.kind == CutChords::OPEN_CYLINDER) && !(pc.p1 >= 0.0)) return false;
    }
    ch.usable = true;
    return true;
}

double work_cut_chords_square(const CutChords& ch, double line_k, bool& sure)
{
    sure = true;
    double q = -1.0;
    const double ak = ch.ak;
    for (int32_t n = 0; n < ch.count; ++n) {
        const CutChords::Piece& pc = ch.piece[n];
        double qn;
        switch (pc.kind) {
        case CutChords::CYLINDER: {
            const double tau0 = -(pc.at - line_k) / ak;
            if (tau0 < 0.0 || tau0 > pc.p2) continue;
            qn = pc.p1 * pc.p1;
            break;
        }
        case CutChords::OPEN_CYLINDER:
            if (ak > 0.0 ? line_k < pc.at : pc.at < line_k) continue;
            qn = pc.p1 * pc.p1;
            break;
        case CutChords::CONE: {
            const double tau0 = -(ak * (pc.at - line_k));
            if (tau0 > pc.p3 || tau0 < 0.0) continue;
            const double radius = pc.p1 + pc.p2 * tau0;
            if (radius < 0.0) continue;
            qn = radius * radius;
            break;
        }
        default: {  // TORUS
            const double a = pc.p1;
            const double b = pc.p2;
            const double tau0 = -(ak * (pc.at - line_k));
            if (tau0 <= 0.0 || tau0 >= 2.0 * b) continue;
            const double half_width = std::sqrt((2.0 * b - tau0) * tau0);
            // A ring whose inner and outer circles may round to one position on a line is left to
            // the pieces (they then keep only its lower part).
            if (a > half_width &&
                !(2.0 * a * half_width > 1e-6 * (std::fabs(ch.z) + a + b + 1.0) * (a + half_width))) {
                sure = false;
                return -1.0;
            }
            qn = (a + half_width) * (a + half_width);
            break;
        }
        }
        if (qn > q) q = qn;
    }
    return q;
}
