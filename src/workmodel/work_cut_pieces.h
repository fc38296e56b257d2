// The tool's pieces on one dexel line (work_cut_pieces.cpp): called by the row loop
// (work_cut_tool.cpp) for every line that takes the pieces, on whichever thread cuts the chunk.
#pragma once

#include "workmodel/work_cut_tool_internal.h"
#include "workmodel/work_cut.h"

namespace work_cut_tool {

// The points of a T_THROW tool's pieces in the view's order, set once per chunk.
void set_extras(const GridView& v, ViewExtras& extras);

// Whether the current tool's pieces lie within its corner radius of the cylinder of its corner's
// centre circle, set once per chunk.
void set_corner_hull(CutContext& ctx);

// Builds and cuts the tool's pieces on one line.
void cut_line(CellCut& c, Line& ln);

}  // namespace work_cut_tool
