// The closed surface of a cut work for export: a cell-by-cell contouring of the node lattice that
// yields a closed, consistently wound 2-manifold whatever the dexel ends look like (walls on grid
// planes, cuts flush with a stock side, thin sheets the three grids disagree about).
//
// A node is solid when all three dexel lines through it hold it (closed segments); nodes outside the
// grid are empty, so the grid's sides close the surface. Every lattice edge between a solid and an
// empty node carries one surface vertex: the end of its own dexel line that lies on the edge, kept
// within the edge, or the solid node itself on an edge that leaves the grid. Each cell joins its
// vertices into loops face by face (on a face with two diagonal solid corners the corners are cut
// off separately, as the cell on the other side of the face does too), and every loop is fanned
// into triangles wound outward. Triangles whose vertices coincide are left to the writer, which
// skips them; the rest still pair up edge for edge.
//
// The lattice is taken in blocks of cells; a block whose lines show that all its nodes are solid,
// or all empty, carries no surface and its cells are not visited (lines that hold their whole axis
// are counted beforehand, so most blocks are judged without reading them). Slabs of blocks (one
// block high) are cut into bands of block rows, and the bands are contoured side by side on the
// cut's helper threads in waves of a few slabs, each band into its own output with its cell layers
// marked; while a wave is contoured, one task hands the outputs of the wave before to the sink
// slab by slab, cell layer by cell layer, band by band, so the facets and their order are those of
// a pass over every cell, whatever the threads. A formatting sink (stl_export.h) gets its facets
// formatted by the bands and handed over in large stretches; any other sink gets them one by one.
// The sink is called by one thread at a time, not always the caller's.
//
// Any thread, on a work nobody changes meanwhile. Works in node layers that the caller provides;
// holds the output of at most two waves of slabs at a time, in chunks of 2 MB.
#pragma once

#include <cstdint>

#include "workfiles/stl_export.h"
#include "workmodel/work_model.h"

struct WorkModel;

// How the pass runs (tests and benchmarks); the facets are the same whatever it is set to.
struct ClosedSurfacePass {
  int32_t block_edge = 8;     // cells along each side of a block
  int32_t skip_uniform = 1;   // 0: every cell is visited
  int32_t side_by_side = 1;   // 0: every slab on the calling thread
  int32_t bands = 4;          // bands of block rows a slab is shared out in
  int32_t wave_slabs = 3;     // slabs contoured side by side while the slabs before are handed over
};
extern ClosedSurfacePass closed_surface_pass;

// Hands every triangle of the work's closed surface, placed, to the triangulation's sink; layers are
// two scratch arrays of CUT_PARTICIPANTS_MAX * nx * ny bytes each. A sink error, or
// STL_EXPORT_NO_MEMORY when a slab's triangles find no memory, is left in export_state.error.
void view_export_closed_surface(const WorkModel& work, uint8_t* const layers[2], ExportTriangulation& export_state);
