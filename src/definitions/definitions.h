// Public interface of src/definitions/.
#pragma once

#include <cstdint>
