// Public interface of src/simulation/.
#pragma once

#include <cstdint>

#include "simulation/run_state.h"
#include "simulation/current_position.h"
#include "simulation/command_line_flags.h"
#include "simulation/plugin_exports.h"
#include "simulation/editor_link.h"
#include "simulation/movie_state.h"
#include "simulation/sim_reset.h"
