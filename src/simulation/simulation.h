// Public interface of src/simulation/.
#pragma once

#include <cstdint>

#include "simulation/run_state.h"
#include "simulation/settings_run.h"
