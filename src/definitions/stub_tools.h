// The STL triangle record comes from the STL routines.
#pragma once

#include "workfiles/stl.h"
