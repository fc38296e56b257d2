// The XYZ cut dialog (template 216): the box the XYZ cut command trims the work to, given by its
// minimum and maximum X, Y and Z in machine or workpiece coordinates, and whether the box's contents
// are removed or kept. It opens with the current work's extent rounded outward to the shown
// precision, so the user edits only the bounds that should cut. On OK it stores the box
// (xyz_cut_min_corner, xyz_cut_max_corner), which of its six bounds lie strictly inside the extent
// (xyz_cut_bound_inside), the coordinate choice (input_in_work_coordinates, and the cut's
// xyz_cut_in_work_coordinates) and the remove choice (xyz_cut_remove_range).
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"
#include "workmodel/work_model.h"

enum XyzCutId : int32_t {
  XYZ_ID_COORDINATES = 1423,  // 0 machine ("Machine Coordinate"), 1 workpiece (1424)
  XYZ_ID_MIN_X = 1015,
  XYZ_ID_MAX_X = 1016,
  XYZ_ID_MIN_Y = 1017,
  XYZ_ID_MAX_Y = 1018,
  XYZ_ID_MAX_Z = 1019,
  XYZ_ID_MIN_Z = 1020,
  XYZ_ID_REMOVE = 1524,  // check box "Remove specified range"
};

// The field ids of the minimum and maximum of axis k (0 X, 1 Y, 2 Z).
int32_t dlg_xyz_min_id(int32_t k);
int32_t dlg_xyz_max_id(int32_t k);

struct XyzCutDialog {
  DialogModel model;
  // The work's extent as last computed (machine or workpiece coordinates, as chosen).
  double extent_min[3] = {0, 0, 0};
  double extent_max[3] = {0, 0, 0};
};

// The extent of the work in workpiece coordinates (the application gives the information panel's
// routine). Null: the machine extent's corners carried into the work system.
extern void (*dlg_work_extent_in_workpiece)(const WorkModel& work, double minimum[3], double maximum[3]);

// Binds the model to the current work (work_models[current_work_index]) and the cut settings.
void dlg_setup_xyz_cut(XyzCutDialog& dialog);
