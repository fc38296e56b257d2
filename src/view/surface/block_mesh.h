// Block meshing for display: one display list per display block of the work, from the surface of
// the block's cells, and the tables that one rebuild pass over many blocks shares.
//
// Threads: UI thread only, inside the frame renderer with the view's context current.
// Allocates: the shared tables between view_prepare_mesh_tables and view_free_mesh_tables.
#pragma once

#include <cstdint>

#include "workmodel/workmodel.h"

// Prepares the tables that the block meshings of one work share.
void view_prepare_mesh_tables(const WorkModel& work);
// Meshes the cells i in [i0, i1), j in [j0, j1), k in [k0, k1) into display list list_id; style 0
// shaded triangles, 1 line loops. Returns the block's primitive count, or -1 when the block has no
// surface.
int32_t view_build_block_mesh(const WorkModel& work, int32_t style, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                              int32_t k0, int32_t k1, uint32_t list_id);
// Releases the shared tables.
void view_free_mesh_tables();

// What the placeholder mesher returns for every block (tests set it).
extern int32_t block_mesh_stub_result;
