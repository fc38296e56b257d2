// Public interface of src/simulation/.
#pragma once

#include <cstdint>

#include "simulation/run_state.h"
#include "simulation/current_position.h"
#include "simulation/command_line_flags.h"
#include "simulation/plugin_exports.h"
#include "simulation/editor_link.h"
#include "simulation/movie_state.h"
#include "simulation/movie_writer.h"
#include "simulation/progress.h"
#include "simulation/report_warning.h"
#include "simulation/sim_reset.h"
#include "simulation/run_threads.h"
#include "simulation/plugin_slots.h"
#include "simulation/turning_spin.h"
#include "simulation/worker_state.h"
#include "simulation/position_update.h"
#include "simulation/check_policy.h"
#include "simulation/move_source.h"
#include "simulation/auto_pitch.h"
#include "simulation/cut_at_position.h"
#include "simulation/move_stepping.h"
#include "simulation/sim_worker.h"
