// Public interface of src/nc/.
#pragma once

#include <cstdint>
#include "nc/kinematics_move_state.h"
#include "nc/controller_interp.h"
#include "nc/tooltable_nc.h"
#include "nc/tilted_plane.h"
#include "nc/program_file.h"
