// Public interface of src/nc/.
#pragma once

#include <cstdint>
#include "nc/controller_interp.h"
