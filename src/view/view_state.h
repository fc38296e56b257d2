#pragma once

#include <cstdint>

#include "view/settings_state.h"
#include "view/tools_state.h"
