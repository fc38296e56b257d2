#pragma once

#include <cstdint>
#include "view/machinefile_state.h"
