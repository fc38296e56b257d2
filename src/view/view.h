// Public interface of src/view/. The view state that the core sets (rebuild flags, colour sets)
// lives in view_state.h and builds without GL.
#pragma once

#include <cstdint>

#include "view/view_state.h"
