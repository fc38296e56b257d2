// The XYZ cut: trims the work to a box given by its minimum and maximum X, Y, Z, or removes the
// material inside the box. The box is given in machine or workpiece coordinates (the workpiece
// frame is the table placement of the active work offset). When the box is axis-aligned in the
// work's grid it is cut on grid indices and line intervals; otherwise each face becomes a plane in
// grid coordinates and every line is clipped against the planes.
//
// Lines are read and written through per-line buffers of DEXEL_CELL_MAX entries. Only the remove
// mode can lengthen a line (by two ends at most); when any line would then hold more than
// DEXEL_CELL_MAX entries the cut is refused as a whole and the work is left unchanged, as the
// offset does. UI thread only, no message pumping; holds the long-edit guard. Allocates the line
// buffers for one cut.
#pragma once

#include <cstdint>

#include "workmodel/work_model.h"

// Inputs prepared by the command and its dialog.
extern double xyz_cut_min_corner[3];
extern double xyz_cut_max_corner[3];
// 1: the box is in workpiece coordinates; 0: machine coordinates.
extern int32_t xyz_cut_in_work_coordinates;
// 1: remove the material inside the box; 0: keep only the material inside it.
extern int32_t xyz_cut_remove_range;
// X min, X max, Y min, Y max, Z min, Z max: 1 when that bound lies strictly inside the work's
// extent in the chosen coordinates. The plane cut tests only axes with a bound inside.
extern int32_t xyz_cut_bound_inside[6];

// One face of the box in grid coordinates: n . p + c = 0; the normal points along the box's
// positive axis direction.
struct XyzCutPlane {
  double normal[3];
  double constant;
};

// 1 when the work's placement is not the identity orientation.
int32_t workedit_classify_placement(const WorkModel& work);
// 1 when the table placement is rotated: a table machine with either rotary axis of the placement
// position not zero, or a mixed machine with its second rotary axis not zero.
int32_t workedit_query_table_rotation();
// The six faces (X min, X max, Y min, Y max, Z min, Z max) of the box in the work's grid frame. In
// workpiece coordinates the corners are first carried through the table placement.
void workedit_box_planes(const WorkModel& work, const double minimum[3], const double maximum[3], XyzCutPlane out[6]);
// xyz_cut_bound_inside from the extent of the work in the chosen coordinates.
void workedit_set_bounds_inside(const double extent_min[3], const double extent_max[3], const double minimum[3],
                                const double maximum[3]);

// The whole cut with the inputs above (remove flag, coordinate choice, bounds inside). Marks every
// display block changed. Returns 1; WORKEDIT_NO_WORK without a work; WORKEDIT_BUSY while another
// long edit runs; WORKEDIT_LINE_TOO_LONG (with a message, nothing changed) when a line would
// exceed the line buffers; WORKEDIT_NO_MEMORY when the buffers or a line's storage could not be
// allocated (a line that could not be stored keeps its entries).
int32_t workedit_cut_xyz(WorkModel& work, const double minimum[3], const double maximum[3]);
