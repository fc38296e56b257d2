// Arc geometry at the end of a block: the centre from I, J, K or R, the start and end unit vectors,
// the radii with the R tolerance check, the swept angle (stable for any radius) and the arc length (helices keep the rise
// along the plane normal), and the arc length of wire-taper arcs.
//
// Runs on the interpreter's thread; nothing allocates.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_words.h"
#include "nc/nc_errors.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "nc/frame_state.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The R word of the block as the scaling in force makes it: scaled by the larger factor of the
// plane's two axes (an arc stays an arc under unequal factors), as its end point is scaled.
double scaled_radius(double r, int32_t p, int32_t q)
{
    if (!scaling_active || block_command == 51) return r;
    double f = 1.0;
    bool scaled = false;
    for (int32_t a : {p, q}) {
        if (a < 0 || a > 2 || !scale_axis_flags[a]) continue;
        const double fa = std::fabs(scaling_uniform ? scale_factor_uniform : scale_factors[a]);
        f = scaled ? std::max(f, fa) : fa;
        scaled = true;
    }
    return r * f;
}

// An arc that sweeps nothing: its centre on the start point (in the plane p, q), no radius, no
// direction, no length, so nothing that reads the arc (the data check's extents, the display)
// reaches past its point.
void clear_arc_at_start(int32_t p, int32_t q)
{
    arc_center[p] = move_start[p];
    arc_center[q] = move_start[q];
    for (int32_t k = 0; k < 3; ++k) arc_start_unit[k] = arc_end_unit[k] = 0.0;
    arc_radius = arc_end_radius = 0.0;
    arc_length = 0.0;
    arc_sweep_angle = 0.0;
}

}  // namespace

void nc_compute_arc_geometry()
{
    const int32_t p = plane_axis_first, q = plane_axis_second, n = plane_normal_axis;
    const AxisPosition& s = move_start;
    AxisPosition& e = move_end;
    for (int32_t k = 0; k < 3; ++k) arc_plane_normal[k] = k == n ? 1.0 : 0.0;
    arc_helix_rise = e[n] - s[n];

    bool centre_word = false;
    const bool ends_apart = s[p] != e[p] || s[q] != e[q];
    // R, I, J and K are not modal: an arc to another point that gives none of them has no centre
    // (the controller refuses it), whatever the arc before it gave. A block whose own code moves
    // otherwise (a cycle's hole, G53, G27 to G30) or does not move (G92, or a work offset chosen
    // without an axis word, which moves the program's point but not the tool) is no arc, though
    // the arc mode stays.
    const bool moves_otherwise = canned_cycle_code != NC_NO_CYCLE || machine_coordinate_block ||
                                 reference_return_kind != 0 || block_command == 92 || !block_has_motion;
    if (nc_dialect_default() && !ijk_in_block && !arc_radius_in_block && ends_apart && !moves_otherwise) {
        arc_center[n] = s[n];
        clear_arc_at_start(p, q);
        if (nc_error_code <= 0) nc_error_code = NC_ERROR_ARC_RADII;
        return;
    }
    // An R given with I, J or K in one block wins, whichever came first (the controllers ignore the
    // centre words then).
    const int32_t form = nc_dialect_default() && arc_radius_in_block ? 2 : arc_centre_form;
    if (form == 1) {
        if (dialect_heidenhain) {
            centre_word = true;  // the centre came from CC or I, J (already in arc_center)
            arc_start_unit[p] = s[p] - arc_center[p];
            arc_start_unit[q] = s[q] - arc_center[q];
        } else if (ijk_in_block) {
            centre_word = true;
            const double* ijk = (wire_type && tcp_mode == 2) ? wire_ijk : block_ijk_values;
            arc_center[p] = s[p] + ijk[p];
            arc_center[q] = s[q] + ijk[q];
            arc_start_unit[p] = -ijk[p];
            arc_start_unit[q] = -ijk[q];
        }
    } else if (form == 2 && ends_apart) {
        if (arc_radius_in_block) arc_radius = scaled_radius(arc_radius, p, q);
        const double hp = (e[p] - s[p]) / 2.0, hq = (e[q] - s[q]) / 2.0;
        const double h2 = hp * hp + hq * hq;
        const double d2 = arc_radius * arc_radius - h2;
        const double d = d2 > 0.0 ? std::sqrt(d2) : 0.0;
        const double hl = std::sqrt(h2);
        // An R that does not reach from one end to the other: the arc is drawn about the chord's
        // middle, which is a guess the controllers do not share; the notes say so.
        if (arc_radius_in_block && !moves_otherwise && hl - std::fabs(arc_radius) >= double(r_tolerance)) {
            char reading[160];
            std::snprintf(reading, sizeof reading,
                          ui_english ? "shorter than half its chord (%.4f mm): read with the chord's middle as the centre"
                                     : "弦の半分 (%.4f mm) より短い: 弦の中点を中心として読む",
                          hl);
            nc_note_guess(programmed_motion_kind == 2 ? "G2 R" : "G3 R", reading);
        }
        double up = hq / hl, uq = -hp / hl;
        if ((programmed_motion_kind == 2 && arc_radius < 0.0) || (programmed_motion_kind == 3 && arc_radius > 0.0)) {
            up = -up;
            uq = -uq;
        }
        arc_center[p] = s[p] + hp + d * up;
        arc_center[q] = s[q] + hq + d * uq;
        arc_start_unit[p] = s[p] - arc_center[p];
        arc_start_unit[q] = s[q] - arc_center[q];
    }
    arc_center[n] = s[n];
    arc_start_unit[n] = 0.0;

    // A polar arc (HEIDENHAIN CP) ends where its radius and angle put it.
    const bool polar = dialect_heidenhain && polar_block;
    if (polar) {
        arc_end_unit[p] = polar_radius * std::cos(polar_angle * PI / 180.0);
        arc_end_unit[q] = polar_radius * std::sin(polar_angle * PI / 180.0);
        e[p] = arc_center[p] + arc_end_unit[p];
        e[q] = arc_center[q] + arc_end_unit[q];
        // Incremental words of the next blocks step on from the polar arc's end.
        block_program_position[p] = e[p];
        block_program_position[q] = e[q];
    }
    const bool same_point = s[p] == e[p] && s[q] == e[q];
    if (!arc_direction_given && !centre_word && same_point) {
        // A zero arc moves nothing.
        clear_arc_at_start(p, q);
        return;
    }

    if (!polar) {
        arc_end_unit[p] = e[p] - arc_center[p];
        arc_end_unit[q] = e[q] - arc_center[q];
    }
    arc_end_unit[n] = 0.0;
    arc_radius = std::hypot(arc_start_unit[p], arc_start_unit[q]);
    arc_end_radius = std::hypot(arc_end_unit[p], arc_end_unit[q]);

    // A centre on the start point has no radius: the arc cannot be drawn. Refuse it as an arc
    // fault instead of dividing by zero.
    if (!(arc_radius > 0.0)) {
        arc_start_unit[p] = arc_start_unit[q] = 0.0;
        arc_length = 0.0;
        arc_sweep_angle = 0.0;
        if (nc_error_code <= 0) nc_error_code = NC_ERROR_ARC_RADII;  // the block's own refusal stands
        return;
    }
    arc_start_unit[p] /= arc_radius;
    arc_start_unit[q] /= arc_radius;
    if (std::fabs(arc_radius - arc_end_radius) >= double(r_tolerance) && nc_error_code <= 0)
        nc_error_code = NC_ERROR_ARC_RADII;
    if (arc_end_radius > 0.0) {
        arc_end_unit[p] /= arc_end_radius;
        arc_end_unit[q] /= arc_end_radius;
    }

    if (same_point) {
        arc_sweep_angle = 2.0 * PI;
    } else {
        const double chord = std::hypot(e[p] - s[p], e[q] - s[q]);
        arc_sweep_angle = nc_arc_sweep(programmed_motion_kind, arc_start_unit[p], arc_start_unit[q], arc_end_unit[p],
                                       arc_end_unit[q], chord / arc_radius);
    }
    arc_length = (arc_radius + arc_end_radius) * arc_sweep_angle / 2.0;
    if (orientation_deferral > 0) nc_taper_arc_length(arc_length, arc_sweep_angle, arc_radius, arc_end_radius);
}

double nc_arc_sweep(int32_t kind, double sp, double sq, double ep, double eq, double chord_angle)
{
    // The angle between the unit vectors as atan2 of their cross and dot products: exact for the
    // smallest sweeps of the largest radii and near a half circle, where an arc cosine of the dot
    // product loses all but a few digits (an R999999999 arc over 20 mm would be stepped over
    // three quarters of its length and jump the rest).
    const double c = eq * sp - sq * ep;
    const double dot = sp * ep + sq * eq;
    double a = std::atan2(std::fabs(c), dot);
    if ((kind == 2 && c > 0.0) || (kind == 3 && c < 0.0)) a = 2.0 * PI - a;
    // Start and end differ but their directions from the centre agree to the last bit: the arc is
    // the short one of its chord, never a full circle of its radius.
    if (a == 0.0) a = chord_angle > 0.0 ? chord_angle : 2.0 * PI;
    return a;
}

void nc_taper_arc_length(double& length, double sweep, double r1, double r2)
{
    const double T = active_holder_offset;
    const bool clockwise = motion_kind == 2;
    const bool outward = (tool_base_point == 0 && clockwise) || (tool_base_point != 0 && !clockwise);
    const double sign = outward ? 1.0 : -1.0;
    const double rho1 = std::fabs(r1 + sign * std::sin(taper_angle_first) * T);
    const double rho2 = std::fabs(r2 + sign * std::sin(taper_angle_second) * T);
    if (rho1 > r1 || rho2 > r2) length = (std::max(r1, rho1) + std::max(r2, rho2)) * sweep / 2.0;
}
