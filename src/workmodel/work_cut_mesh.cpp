// The cut of an IMPORT tool given as a triangle mesh (tool-dexel lists subtracted from the work).
#include "workmodel/workmodel.h"

void work_cut_mesh_tool()
{
    // Not built yet: a mesh tool removes nothing, so the step's grid volumes stay 0.
}
