// Public interface of src/nc/.
#pragma once

#include <cstdint>
