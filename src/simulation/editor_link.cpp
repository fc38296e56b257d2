#include "simulation/editor_link.h"

int32_t editor_kind = 0;
