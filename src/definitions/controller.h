#pragma once

#include <cstdint>

// Controller units per millimetre (1000, 100 or 10000), from the controller definition.
extern int32_t length_unit_divisor;
