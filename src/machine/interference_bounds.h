// Box tests shared by the machine-part and holder-ring checks (folder-internal).
#pragma once

// Boxes that only touch are not disjoint. The order of the tests puts the usual rejection (the
// part above the target) first.
inline bool intf_boxes_disjoint(const double a_min[3], const double a_max[3], const double b_min[3],
                                const double b_max[3])
{
    return a_min[2] > b_max[2] || a_max[0] < b_min[0] || a_max[1] < b_min[1] || a_min[0] > b_max[0] ||
           a_min[1] > b_max[1] || a_max[2] < b_min[2];
}

// The box lies strictly inside the free box on all three axes.
inline bool intf_box_strictly_inside(const double box_min[3], const double box_max[3], const double free_min[3],
                                     const double free_max[3])
{
    return box_max[2] < free_max[2] && box_min[2] > free_min[2] && box_max[0] < free_max[0] &&
           box_min[0] > free_min[0] && box_max[1] < free_max[1] && box_min[1] > free_min[1];
}

// Folds a point into a box that starts at the sentinels (+1e12 / -1e12).
inline void intf_fold_point(const double p[3], double box_min[3], double box_max[3])
{
    for (int k = 0; k < 3; ++k) {
        if (p[k] < box_min[k]) box_min[k] = p[k];
        if (p[k] > box_max[k]) box_max[k] = p[k];
    }
}

inline void intf_start_box(double box_min[3], double box_max[3])
{
    for (int k = 0; k < 3; ++k) {
        box_min[k] = 1e12;
        box_max[k] = -1e12;
    }
}
