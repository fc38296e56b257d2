// Public interface of src/machine/.
#pragma once

#include <cstdint>
