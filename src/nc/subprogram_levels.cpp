// Call levels of sub-programs (see subprogram_levels.h).
#include "nc/subprogram_levels.h"

#include <cstring>

#include "nc/block_parser.h"
#include "run/move_state.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/nc_errors.h"
#include "run/progress.h"

int32_t nc_push_subprogram_file(FILE* stream, const char* name)
{
    if (subprogram_depth < 0 || subprogram_depth >= NC_NESTING_LEVELS) {
        if (stream) std::fclose(stream);
        return NC_ERR_NESTING;
    }
    // The slot index is the depth before the push: at depth 2, slot 2 is filled and the depth
    // becomes 3, so the innermost level is at depth - 1.
    const int32_t k = subprogram_depth;
    subprogram_level_stream[k] = stream;
    nesting_in_memory[k] = 0;
    // 0 is a valid index entry, so a file level is marked with -1.
    nesting_entries[k] = -1;
    nesting_delivered_offsets[k] = 0;
    nesting_line_counters[k] = 0;
    std::snprintf(nesting_names[k], sizeof nesting_names[k], "%s", name ? name : "");
    ++subprogram_depth;
    return NC_OK;
}

int32_t nc_push_subprogram_memory(int32_t entry)
{
    if (subprogram_depth < 0 || subprogram_depth >= NC_NESTING_LEVELS) return NC_ERR_NESTING;
    // Checked before a slot is written, so a refused call leaves the levels as they were.
    if (!nc_program_text || !subprogram_index.offsets || entry < 0 || entry >= subprogram_index.count ||
        entry >= NC_SUBPROGRAM_MAX)
        return NC_ERR_NO_FILE;
    const int32_t k = subprogram_depth;
    subprogram_level_stream[k] = nullptr;
    nesting_in_memory[k] = 1;
    nesting_entries[k] = entry;
    nesting_delivered_offsets[k] = 0;
    // Counts on from the entry's line in the index, where a file level starts at 0.
    nesting_line_counters[k] = subprogram_index.lines[entry];
    // Names lie 5 bytes apart: entry 3 starts at byte 15. An empty one falls back to the number,
    // such as O1000.
    if (subprogram_index.osp_names && subprogram_index.osp_names[entry * 5])
        std::snprintf(nesting_names[k], sizeof nesting_names[k], "O%.4s", subprogram_index.osp_names + entry * 5);
    else
        std::snprintf(nesting_names[k], sizeof nesting_names[k], "O%d",
                      subprogram_index.numbers ? subprogram_index.numbers[entry] : 0);
    ++subprogram_depth;
    return NC_OK;
}

void nc_pop_subprogram_level()
{
    if (subprogram_depth <= 0) return;
    const int32_t k = --subprogram_depth;
    // A memory level holds no stream.
    if (subprogram_level_stream[k]) std::fclose(subprogram_level_stream[k]);
    subprogram_level_stream[k] = nullptr;
    nesting_in_memory[k] = 0;
    if (subprogram_depth == 0) sim_subprogram_progress_end();
}

