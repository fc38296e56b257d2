// Public interface of src/simulation/.
#pragma once

#include <cstdint>
