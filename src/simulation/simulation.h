// Public interface of src/simulation/.
#pragma once

#include <cstdint>
#include "simulation/tools_run.h"
