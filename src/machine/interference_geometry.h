// Geometry primitives of the interference tests: triangle bounds and planes.
#pragma once

#include <cstdint>

#include "machine/stub_controller.h"
