// Public interface of src/simulation/.
#pragma once

#include <cstdint>

#include "simulation/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/plugin_slots.h"
#include "simulation/kinematics_positions.h"
#include "simulation/machinefile_plugins.h"
#include "simulation/settings_run.h"
#include "simulation/tooltable_run.h"
