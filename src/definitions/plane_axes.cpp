/*
 * Turns the programmed plane code into a signed machine plane and its three axis indices, all
 * written to shared state.
 */
#include "definitions/plane_axes.h"

#include "definitions/controller.h"
#include "run/modal_state.h"

void nc_select_plane_axes()
{
    const int32_t p = active_plane < 0 ? -active_plane : active_plane;
    if (plane_code_xy == p || plane_code_xy == -p) {
        active_plane = plane_code_xy == p ? 17 : -17;
        plane_axis_first = 0;
        plane_axis_second = 1;
        plane_normal_axis = 2;
    } else if (plane_code_zx == p || plane_code_zx == -p) {
        active_plane = plane_code_zx == p ? 18 : -18;
        plane_axis_first = 2;
        plane_axis_second = 0;
        plane_normal_axis = 1;
    } else {
        // A code matching neither XY nor ZX ends here; anything but a positive YZ match gives -19.
        plane_axis_first = 1;
        plane_axis_second = 2;
        plane_normal_axis = 0;
        active_plane = plane_code_yz == p ? 19 : -19;
    }
}
