// Public interface of src/view/: the OpenGL view. The display state the core sets (rebuild flags,
// colour sets, view angles) lives in src/definitions/ (display_flags.h, colour_sets.h,
// view_settings.h) and is reached through "definitions/definitions.h".
#pragma once

#include "definitions/definitions.h"
