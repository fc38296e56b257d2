// The base shape read from an STL file onto the grid of the current work.
#include "workfiles/base_shape.h"

#include "workmodel/workmodel.h"

// Real body comes with the STL import into the grids.
int32_t stl_load_base_shape(WorkModel& target, const std::string& path, const WorkModel& work)
{
    (void)path;
    (void)work;
    target.nx = 0;
    return -20;
}
