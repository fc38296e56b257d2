// The active three-dimensional rotations and the programmable mirror image applied to the control
// points of the last NURBS block, so that what is measured of the curve (its extents in the data
// check) lies where the finished positions of its points lie.
//
// Called on the interpreter's thread after the block position of a NURBS block is finished. The
// walk of the curve by the worker and the path display finishes every curve point instead and
// must not see transformed control points.
#pragma once

void nc_transform_nurbs_points();
