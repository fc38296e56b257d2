// Public interface of src/simulation/.
#pragma once

#include <cstdint>
#include "simulation/machinefile_plugins.h"
