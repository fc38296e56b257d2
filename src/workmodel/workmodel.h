// Public interface of src/workmodel/: the tri-dexel work model, interval kernel, geometry routines,
// tool-surface intersections and cutting.
#pragma once

#include <cstdint>

#include "workmodel/geometry.h"
#include "workmodel/work_model.h"
#include "workmodel/work_entry_marks.h"
#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_cut_checks.h"
#include "workmodel/work_cut_mesh.h"
