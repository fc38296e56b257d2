#include "definitions/definitions.h"

int32_t length_unit_divisor = 1000;
