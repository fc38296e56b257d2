// Public interface of src/machine/: kinematics, rotary angles, stroke ranges, interference tests.
#pragma once

#include <cstdint>

#include "machine/kinematics.h"
#include "machine/interference_geometry.h"
#include "machine/interference_checks.h"
