#pragma once

#include <cstdint>

#include "view/kinematics_state.h"
#include "view/machinefile_state.h"
#include "view/settings_state.h"
#include "view/tools_state.h"
