// Public interface of src/workmodel/.
#pragma once

#include <cstdint>
#include "workmodel/geometry.h"
