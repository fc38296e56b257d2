#pragma once

#include <cstdint>

#include "view/settings_state.h"
