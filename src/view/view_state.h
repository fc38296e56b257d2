#pragma once

#include <cstdint>
#include "view/kinematics_state.h"
