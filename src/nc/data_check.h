// Data check: runs the interpreter over the whole NC program without cutting and collects the
// machining time (machining_time.h), per-process times, tools and D and H codes used, the feed and
// spindle-speed extremes and the coordinate extents.
//
// Called on the UI thread while no run is active (data_check_running tells the shared interpreter
// routines). The results stay in the tables below until the next check; the moves that bound a
// fitted stock go to nc_stock_fit_moves (stock_clearance.h), whose rapid list and record of the
// straight cuts are the only things that allocate.
#pragma once

#include <cstdint>

enum {
    NC_CHECK_DATA = 1,     // "Check Data": times, usage, extremes and extents
    NC_CHECK_MIN_MAX = 2,  // "Check Min-Max": extents of the cutting moves only
    NC_CODE_FLAGS = 1000,  // D and H codes marked
};

// Extents by machine axis (X, Y, Z).
struct NcCheckStatistics {
    double all_program_max[3], all_program_min[3];
    double all_work_max[3], all_work_min[3];
    double cut_program_max[3], cut_program_min[3];
    double cut_work_max[3], cut_work_min[3];
};
extern NcCheckStatistics nc_check_statistics;

extern int32_t checked_line_count;
extern uint8_t d_codes_used[NC_CODE_FLAGS];
extern uint8_t h_codes_used[NC_CODE_FLAGS];
extern double max_feed, max_cutting_feed, min_feed;
extern double max_spindle_speed;

// Runs the check in data_check_mode (1 or 2) over the current NC program (nc_file_path).
void nc_run_data_check();
