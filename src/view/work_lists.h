// The work's display lists by drawing style (mesh_mode): styles 0 (shaded) and 1 (every triangle
// as a line loop) keep one list per display block, rebuilt for the blocks whose changed mark is
// set; styles 2 to 5 draw the dexel end points of the X, Y, Z or all three grids into the one
// point list (point_marker_list_id), starts and ends in their fixed colours (end_point_colours of
// view/axes_markers.h: grid g's start 2g, end 2g + 1). And list 33, the base
// shape, meshed whole in its own colour.
//
// Threads: UI thread only, inside the frame renderer with the view's context current.
// Allocates: the mesh tables for the length of one rebuild (view/surface/block_mesh.h).
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>


// Rebuilds the work's lists for the drawing style when the work is shown and the flag of its
// current undo level is raised (it is taken first). A hidden work (work_display_mode 0) keeps the
// flag and the blocks' changed marks, so it is rebuilt once, with every change, when shown again.
// When the mesh tables cannot be allocated the blocks stay marked and the flag is raised again
// (the view draws the lists that exist). Returns 1 when lists were rebuilt, 0 when nothing was
// due, or a negative code of view_rebuild_work_blocks.
int32_t view_build_work_lists(WorkModel& work, int32_t* list_ids, int32_t style);
// Emits the end points of one grid (0 X, 1 Y, 2 Z) of the work's current level as one GL_POINTS
// primitive, placed and divided by display_scale, into the list being compiled.
void view_draw_x_end_points(const WorkModel& work);
void view_draw_y_end_points(const WorkModel& work);
void view_draw_z_end_points(const WorkModel& work);
// Builds list 33 from base_shape_model (every line of every axis, shaded, faces of pen 0 in the
// base-shape colour; the work colour is untouched). Nothing when no ids are reserved.
void view_build_base_shape_list();
