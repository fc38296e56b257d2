#pragma once

#include <cstdint>
#include "view/controller_state.h"
