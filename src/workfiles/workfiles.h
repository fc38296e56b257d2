// Public interface of src/workfiles/: work files, STL files and meshes, edit operations.
#pragma once

#include <cstdint>

#include "workfiles/base_shape.h"
#include "workfiles/difference_paint.h"
#include "workfiles/stl.h"
#include "workfiles/stl_export.h"
#include "workfiles/stl_import.h"
#include "workfiles/surface_extract.h"
#include "workfiles/workfile.h"
#include "workfiles/work_offset.h"
#include "workfiles/work_transform.h"
