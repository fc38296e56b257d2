// Public interface of src/workfiles/.
#pragma once

#include <cstdint>
