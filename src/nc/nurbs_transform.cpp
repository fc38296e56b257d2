// NURBS control-point transform (see nurbs_transform.h).
#include "nc/nurbs_transform.h"

#include <cstdint>

#include "definitions/controller.h"
#include "nc/frame_state.h"
#include "nc/nurbs_blocks.h"
#include "nc/position_routines.h"
#include "run/modal_state.h"

// Applies the stored three-dimensional rotations and then the mirror image to the NURBS control
// points, overwriting them in place. Each point is gathered into machine-axis order, changed, and
// scattered back through the same plane-axis mapping, so both steps can index by axis. A second
// call on the same points would transform them again. Without allocated arrays or points nothing
// happens.
void nc_transform_nurbs_points()
{
    if (!nurbs_allocated || nurbs_point_count <= 0) return;
    // The arrays hold the program's X, Y and Z; the rotations and the mirror work on machine axes.
    const int32_t ax = xy_plane_first_axis, ay = xy_plane_second_axis, az = xy_plane_normal_axis;
    auto load = [&](int32_t i, double p[3]) {
        p[ax] = nurbs_control_x[i];
        p[ay] = nurbs_control_y[i];
        p[az] = nurbs_control_z[i];
    };
    auto store = [&](int32_t i, const double p[3]) {
        nurbs_control_x[i] = p[ax];
        nurbs_control_y[i] = p[ay];
        nurbs_control_z[i] = p[az];
    };
    if (tilted_plane_active == 2) {
        const int32_t saved_mode = rotation_centre_mode;
        // The rotation stored last acts on the points first. The order matters because turns about
        // different axes do not commute.
        for (int32_t r = rotation3d_count - 1; r >= 0; --r) {
            const int32_t* t = rotation3d_axes[r];
            const double in[3] = {rotation3d_centres[r][t[0]], rotation3d_centres[r][t[1]], rotation3d_centres[r][t[2]]};
            double centre[3];
            nc_scale_plane_point(t, in, centre);
            // nc_rotate_point picks its formula from this global, so each rotation's own mode goes
            // in here and the previous value comes back after the loop.
            rotation_centre_mode = rotation3d_modes[r];
            for (int32_t i = 0; i < nurbs_point_count; ++i) {
                double p[3];
                load(i, p);
                nc_rotate_point(p, t, rotation3d_cos[r], rotation3d_sin[r], centre);
                store(i, p);
            }
        }
        rotation_centre_mode = saved_mode;
    }
    if (mirror_active) {
        for (int32_t i = 0; i < nurbs_point_count; ++i) {
            double p[3];
            load(i, p);
            for (int32_t k = 0; k < 3; ++k)
                if (mirror_axes[k]) p[k] = 2.0 * mirror_centre[k] - p[k];
            store(i, p);
        }
    }
}
