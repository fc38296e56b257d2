// Public interface of src/simulation/.
#pragma once

#include <cstdint>

#include "simulation/settings_run.h"
#include "simulation/tools_run.h"
