// Public interface of src/workfiles/: work files, STL files and meshes, edit operations.
#pragma once

#include <cstdint>

#include "workfiles/stl.h"
#include "workfiles/workfile.h"
