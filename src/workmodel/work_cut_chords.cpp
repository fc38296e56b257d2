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
#include "workmodel/work_cut_internal.h"
#include "definitions/tools.h"
#include "workmodel/work_cut.h"

#include <cmath>


namespace {

bool finite3(const double p[3])
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// One piece of a vertical tool as the cut passes it (see cut_line): where it stands in the union
// (head, body, upper part), its kind, its place on the axis and its sizes.
enum PieceKind : int32_t { PIECE_CYLINDER = 0, PIECE_OPEN_CYLINDER, PIECE_CONE, PIECE_TORUS, PIECE_SPHERE };
struct ToolPiece {
    int32_t group;  // CutAxial::HEAD, BODY or UPPER
    int32_t kind;
    const double* at;
    double p1;  // radius (cylinders, sphere), start radius (cone), major radius (torus)
    double p2;  // length (cylinders), slope (cone), minor radius (torus)
    double p3;  // length (cone)
};
constexpr int32_t kPiecesMax = 8;

// The pieces the cut passes for the current tool on a view, in the cut's order; -1 when a piece
// is answered by the general routines there (a cone of no slope, a torus without a hole) or the
// tool type is not one of these pieces. Every size is finite or the list is refused.
int32_t tool_pieces(const GridView& v, ToolPiece out[kPiecesMax])
{
    const CutToolValues& t = cut_tool_values;
    int32_t n = 0;
    bool ok = true;
    auto add = [&](int32_t group, int32_t kind, const double* at, double p1, double p2, double p3) {
        if (!ok) return;
        if (n >= kPiecesMax || !finite3(at) || !std::isfinite(p1) || !std::isfinite(p2) || !std::isfinite(p3)) {
            ok = false;
            return;
        }
        out[n++] = ToolPiece{group, kind, at, p1, p2, p3};
    };
    // The body as the cut makes it: closed up to L2 or the edge, or open up the axis (its length
    // only has to be finite: the open cylinder's short form asks it).
    auto add_body = [&](const double* point, double radius, double start_height, bool general) {
        if (tool_cut_radius > tool_shank_radius) {
            if (t.length2 > start_height) add(CutAxial::BODY, PIECE_CYLINDER, point, radius, t.length2 - start_height, 0.0);
        } else if (tool_cut_radius != tool_upper_radius) {
            if (t.edge_length > start_height)
                add(CutAxial::BODY, PIECE_CYLINDER, point, radius, t.edge_length - start_height, 0.0);
        } else {
            add(CutAxial::BODY, PIECE_OPEN_CYLINDER, point, radius, general ? t.length1 - start_height : t.length1, 0.0);
        }
    };
    auto add_upper = [&]() {
        if (tool_has_upper_radius)
            add(CutAxial::UPPER, PIECE_OPEN_CYLINDER, v.view_points[4], tool_upper_radius,
                tool_upper_end_height - t.edge_length, 0.0);
    };
    auto add_cone = [&](const double* at, double start, double slope, double length) {
        if (!(length > 0.0)) return;  // the cut leaves it out
        if (!(slope != 0.0)) {
            ok = false;
            return;
        }
        add(CutAxial::HEAD, PIECE_CONE, at, start, slope, length);
    };
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        // The body stands first in the union.
        add_body(v.view_tip, 0.5 * t.diameter, 0.0, false);
        if (n == 1) out[0].group = CutAxial::HEAD;
        add_upper();
        break;
    case BALL:
    case SPHERE:
        add(CutAxial::HEAD, PIECE_SPHERE, v.view_points[0], cut_piece_radius, 0.0, 0.0);
        add_body(v.view_points[0], t.type == SPHERE ? tool_cut_radius : cut_piece_radius, tool_centre_height, false);
        add_upper();
        break;
    case T_THROW:
    case RADIUS:
    case OVAL:
    case IMPORT:
        return -1;
    default:
        if (!(t.corner_radius >= 0.0)) return -1;
        if (tool_point_length > 0.0) {
            if (tool_point_slope != 0.0) add_cone(v.view_tip, tool_point_radius, 1.0 / tool_point_slope, tool_point_length);
        } else if (tool_corner_offset > 0.0) {
            if (tool_centre_height > 0.0)
                add(CutAxial::HEAD, PIECE_CYLINDER, v.view_tip, tool_bottom_radius, tool_centre_height, 0.0);
        } else if (t.type == TAPERBALL) {
            add(CutAxial::HEAD, PIECE_SPHERE, v.view_points[0], tool_corner_radius, 0.0, 0.0);
        }
        if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius && tool_corner_radius > 0.0) {
            if (!(tool_bottom_radius > 1e-9 * tool_corner_radius)) return -1;  // the sphere case
            add(CutAxial::HEAD, PIECE_TORUS, v.view_points[1], tool_bottom_radius, tool_corner_radius, 0.0);
        }
        if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0)
            add_cone(v.view_points[2], tool_taper_start_radius, 1.0 / tool_taper_slope,
                     tool_taper_end_height - tool_taper_start_height);
        add_body(v.view_points[3], cut_piece_radius, tool_taper_end_height, true);
        add_upper();
        break;
    }
    return ok ? n : -1;
}

}  // namespace

bool work_cut_chords_of(const GridView& v, int32_t k, CutChords& ch)
{
    ch = CutChords{};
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
    if (!finite3(v.view_tip)) return false;
    ch.z = v.view_tip[2];
    ch.other = v.view_tip[1 - k];
    ToolPiece pieces[kPiecesMax];
    const int32_t n = tool_pieces(v, pieces);
    if (n < 0) return false;
    for (int32_t m = 0; m < n; ++m) {
        const ToolPiece& tp = pieces[m];
        // Every chord shares the line coordinate of its centre and the other cross coordinate.
        if (tp.at[2] != ch.z) return false;
        if (tp.kind == PIECE_SPHERE) {
            if (ch.sphere) return false;
            ch.sphere = true;
            ch.centre[0] = tp.at[0];
            ch.centre[1] = tp.at[1];
            ch.sphere_r2 = tp.p1 * tp.p1;
            continue;
        }
        if (tp.at[1 - k] != ch.other) return false;
        // A cylinder of negative radius never meets a line, though its square would.
        if ((tp.kind == PIECE_CYLINDER || tp.kind == PIECE_OPEN_CYLINDER) && !(tp.p1 >= 0.0)) return false;
        CutChords::Piece& pc = ch.piece[ch.count++];
        pc.kind = tp.kind == PIECE_CYLINDER ? CutChords::CYLINDER
                  : tp.kind == PIECE_OPEN_CYLINDER ? CutChords::OPEN_CYLINDER
                  : tp.kind == PIECE_CONE          ? CutChords::CONE
                                             : CutChords::TORUS;
        pc.at = tp.at[k];
        pc.p1 = tp.p1;
        pc.p2 = tp.p2;
        pc.p3 = tp.p3;
    }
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

// Along the lines: a vertical tool (axis exactly +Z) on its own lines. Each piece meets a line
// in one run along it that depends on the line's distance from the axis alone; the pieces are set
// up once per step and the union is formed with the cut's own hull and union, so the result is the
// one the pieces give one by one.
bool work_cut_axial_of(const GridView& v, CutAxial& ax)
{
    ax = CutAxial{};
    const double* axis = v.view_axis;
    if (!(axis[0] == 0.0 && axis[1] == 0.0 && axis[2] == 1.0)) return false;
    if (!finite3(v.view_tip)) return false;
    ax.x = v.view_tip[0];
    ax.y = v.view_tip[1];
    ToolPiece pieces[kPiecesMax];
    const int32_t n = tool_pieces(v, pieces);
    if (n < 0) return false;
    for (int32_t m = 0; m < n; ++m) {
        const ToolPiece& tp = pieces[m];
        // Every piece lies about the same axis.
        if (tp.at[0] != ax.x || tp.at[1] != ax.y) return false;
        CutAxial::Piece& pc = ax.piece[ax.count++];
        pc.group = tp.group;
        pc.kind = tp.kind == PIECE_CYLINDER ? CutAxial::CYLINDER
                  : tp.kind == PIECE_OPEN_CYLINDER ? CutAxial::OPEN_CYLINDER
                  : tp.kind == PIECE_CONE          ? CutAxial::CONE
                  : tp.kind == PIECE_TORUS         ? CutAxial::TORUS
                                             : CutAxial::SPHERE;
        pc.z = tp.at[2];
        pc.p1 = tp.p1;
        pc.p2 = tp.p2;
        pc.p3 = tp.p3;
    }
    ax.ball = ax.count == 2 && ax.piece[0].group == CutAxial::HEAD && ax.piece[0].kind == CutAxial::SPHERE &&
              ax.piece[1].group == CutAxial::BODY && ax.piece[1].kind == CutAxial::OPEN_CYLINDER;
    return true;
}

// Across the lines in a general direction: a tool axis with no component along the lines but
// parts along both cross axes (a tilted tool on the lines perpendicular to its tilt). Every piece
// still meets a line in a chord about the axis's line coordinate, each worked out with its own
// routine's or short form's expressions; the hull and union of the chords is the one with the
// largest value under the root.
bool work_cut_across_of(const GridView& v, CutAcross& ac)
{
    ac = CutAcross{};
    const double* axis = v.view_axis;
    if (!finite3(axis) || axis[2] != 0.0) return false;
    // Both cross components clear of the routines' snapping (else a short form answers).
    if (!(std::fabs(axis[0]) >= 1e-12 && std::fabs(axis[1]) >= 1e-12)) return false;
    if (!finite3(v.view_tip)) return false;
    ac.ax = axis[0];
    ac.ay = axis[1];
    ac.z = v.view_tip[2];
    ToolPiece pieces[kPiecesMax];
    const int32_t n = tool_pieces(v, pieces);
    if (n < 0) return false;
    for (int32_t m = 0; m < n; ++m) {
        const ToolPiece& tp = pieces[m];
        if (tp.at[2] != ac.z) return false;
        CutAcross::Piece& pc = ac.piece[ac.count++];
        pc.kind = tp.kind;
        pc.x = tp.at[0];
        pc.y = tp.at[1];
        pc.p1 = tp.p1;
        pc.p2 = tp.p2;
        pc.p3 = tp.p3;
    }
    return true;
}

int32_t work_cut_across_chord(const CutAcross& ac, double u, double v, double& half)
{
    const double ax = ac.ax;
    const double ay = ac.ay;
    double best = 0.0;
    bool hit = false;
    for (int32_t k = 0; k < ac.count; ++k) {
        const CutAcross::Piece& pc = ac.piece[k];
        const double dx = pc.x - u;
        const double dy = pc.y - v;
        double f;
        switch (pc.kind) {
        case PIECE_CYLINDER:
        case PIECE_OPEN_CYLINDER: {
            // The general routine across the line.
            const double tau0 = -(ay * dy + ax * dx);
            if (tau0 < 0.0 || (pc.kind == PIECE_CYLINDER && tau0 > pc.p2)) continue;
            const double ex = tau0 * ax + dx;
            const double ey = dy + tau0 * ay;
            f = pc.p1 * pc.p1 - ex * ex - ey * ey;
            break;
        }
        case PIECE_CONE: {
            const double tau0 = -(ax * dx + ay * dy);
            if (tau0 > pc.p3 || tau0 < 0.0) continue;
            const double ex = dx + tau0 * ax;
            const double ey = dy + tau0 * ay;
            const double radius = pc.p1 + pc.p2 * tau0;
            if (radius < 0.0) continue;
            f = radius * radius - (ex * ex + ey * ey);
            break;
        }
        case PIECE_TORUS: {
            const double a = pc.p1;
            const double b = pc.p2;
            const double tau0 = -(ax * dx + ay * dy);
            if (tau0 <= 0.0 || tau0 >= 2.0 * b) continue;
            const double half_width = std::sqrt((2.0 * b - tau0) * tau0);
            const double ex = dx + tau0 * ax;
            const double ey = dy + tau0 * ay;
            const double d2 = ex * ex + ey * ey;
            f = (a + half_width) * (a + half_width) - d2;
            if (f > 0.0 && a > half_width) {
                // A ring whose inner chord ends where the outer one does: the short form then
                // keeps a part of it that is not about the axis; the pieces decide.
                const double inner = (a - half_width) * (a - half_width) - d2;
                if (inner > 0.0 && ac.z + std::sqrt(inner) == ac.z + std::sqrt(f)) return -1;
            }
            break;
        }
        default: {  // PIECE_SPHERE
            f = pc.p1 * pc.p1 - (dx * dx + dy * dy);
            break;
        }
        }
        if (!(f > 0.0)) continue;
        if (!hit || f > best) best = f;
        hit = true;
    }
    if (!hit) return 0;
    half = std::sqrt(best);
    // A chord beyond the doubles' range is left to the pieces (they drop such hits).
    if (!std::isfinite(ac.z - half) || !std::isfinite(ac.z + half)) return -1;
    return 2;
}
