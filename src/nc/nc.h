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
#include "nc/nc_errors.h"
#include "nc/word_readers.h"
#include "nc/program_load.h"
#include "nc/replace_rules.h"
#include "nc/line_fetch.h"
#include "nc/subprogram_levels.h"
#include "nc/reader_plugin_records.h"
#include "nc/position_routines.h"
#include "nc/block_parser.h"
#include "nc/tool_change_route.h"
