// Public interface of src/nc/.
#pragma once

#include <cstdint>
#include "nc/modal_state.h"
#include "nc/move_state.h"
#include "nc/program_index.h"
#include "nc/program_file.h"
#include "nc/tool_offsets.h"
#include "nc/cycle800.h"
#include "nc/nc_reset.h"
