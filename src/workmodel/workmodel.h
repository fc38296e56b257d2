// Public interface of src/workmodel/.
#pragma once

#include <cstdint>
