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
// Any thread, on a work nobody changes meanwhile. Works in two node layers of the grid's XY size
// that the caller provides; nothing grows with the number of facets.
#pragma once

#include <cstdint>

#include "workfiles/stl_export.h"
#include "workmodel/work_model.h"

struct WorkModel;

// Hands every triangle of the work's closed surface, placed, to the triangulation's sink; layers are
// two scratch arrays of nx * ny bytes each. A sink error is left in export_state.error.
void view_export_closed_surface(const WorkModel& work, uint8_t* const layers[2], ExportTriangulation& export_state);
