// Public interface of src/simulation/.
#pragma once

#include <cstdint>

#include "simulation/run_state.h"
#include "simulation/kinematics_positions.h"
#include "simulation/machinefile_plugins.h"
#include "simulation/settings_run.h"
#include "simulation/tooltable_run.h"
#include "simulation/report_warning.h"
