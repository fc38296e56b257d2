#pragma once

#include <cstdint>
#include "view/tools_state.h"
