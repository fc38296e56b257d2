// Cut measurements: how high above the tip the tool removed material (height check) and how far
// towards the axis a VERTICAL tool cut (chip-width check). The cut of a grid view gathers them in a
// record of its own and merges it into the run's values after the step's views are done: the
// largest values and the flags, whatever the order of the views.

#include <cmath>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"


void work_measure_axial_depth_into(CutMeasures& m, int32_t line_axis, double cell_constant, const double* removed,
                                   int32_t count)
{
    const CutToolPlane& pl = cut_tool_plane;
    const double n = pl.normal[line_axis];
    if (length_check_mode == 1) {
        if (!(pl.normal_length > 0.0)) return;
        if (!std::isfinite(pl.normal_length)) {
            for (int32_t k = 0; k < count; ++k) {
                const double height = std::fabs(n * removed[k] + cell_constant) / pl.normal_length;
                if (height > m.height) m.height = height;
            }
            return;
        }
        // The division by a positive length keeps the order (rounded or not), so the largest
        // distance gives the largest height: one division per line, the same value.
        // A NaN distance is passed over, as its height would fail the comparison.
        double largest = -1.0;
        for (int32_t k = 0; k < count; ++k) {
            const double d = std::fabs(n * removed[k] + cell_constant);
            if (d > largest) largest = d;
        }
        if (largest >= 0.0) {
            const double height = largest / pl.normal_length;
            if (height > m.height) m.height = height;
        }
    } else if (length_check_mode == 2 || length_check_mode == 3) {
        for (int32_t k = 0; k < count; ++k) {
            if (std::fabs(n * removed[k] + cell_constant) > pl.edge_tolerance) {
                m.length_hit = 1;
                return;
            }
        }
    }
}

void work_measure_radial_depth_into(CutMeasures& m, const int32_t axes[3], const double cross[2],
                                    const double* removed, int32_t count)
{
    for (int32_t k = 0; k < count; ++k) {
        const double d2 = work_cut_squared_distance_from_axis(axes, cross, removed[k]);
        if (bottom_check_mode == 1) {
            const double width = tool_bound_radius - std::sqrt(d2 > 0.0 ? d2 : 0.0);
            if (width > m.tip_width) m.tip_width = width;
        } else if (bottom_check_mode == 2 || bottom_check_mode == 3) {
            if (d2 < tool_vertical_inner_radius_squared) m.bottom_hit = 1;
        }
    }
}

void work_start_measures(CutMeasures& m)
{
    // The flags start clear: a merge only ever sets them (the centre-height search of a corner
    // rounder clears bottom_cut_hit itself).
    m.height = measured_height;
    m.length_hit = 0;
    m.tip_width = measured_tip_width;
    m.bottom_hit = 0;
}

void work_merge_measures(const CutMeasures& m)
{
    if (m.height > measured_height) measured_height = m.height;
    if (m.length_hit) length_exceeded_hit = 1;
    if (m.tip_width > measured_tip_width) measured_tip_width = m.tip_width;
    if (m.bottom_hit) bottom_cut_hit = 1;
}

void work_measure_axial_depth(int32_t line_axis, double cell_constant, const double* removed, int32_t count)
{
    CutMeasures m;
    work_start_measures(m);
    work_measure_axial_depth_into(m, line_axis, cell_constant, removed, count);
    work_merge_measures(m);
}

void work_measure_radial_depth(const int32_t axes[3], const double cross[2], const double* removed, int32_t count)
{
    CutMeasures m;
    work_start_measures(m);
    work_measure_radial_depth_into(m, axes, cross, removed, count);
    work_merge_measures(m);
}
