// Progress of long work (a run, the data check, file reads) as a per-mille value, and the
// sub-program progress that the line fetch advances. The counters are advanced on the thread that
// does the work (the worker during a run) and are atomic; the per-mille value is computed when the
// UI thread's timer (or a long UI-thread operation) calls the update, and is published in the
// status display record (status_display.h), never set on a widget from here. Allocates nothing
// beyond the caption strings. Reset by sim_reset_state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

extern std::atomic<int64_t> progress_main_count;        // progress_value: steps done
extern std::atomic<int64_t> progress_subprogram_count;  // the sub-program counter
extern int64_t progress_total;           // at least 1
extern int32_t progress_shown;           // per-mille value last shown
extern int32_t progress_zero_shown;
extern std::string progress_caption;     // in the main title while no run is on
extern std::string progress_title_caption;
extern int64_t subprogram_progress_total;
extern int32_t subprogram_progress_shown;
// Nonzero while a reader plug-in without a block count is selected (updates do nothing then).
extern int32_t progress_uncounted;
// Title mode (title_progress_mode_active): the title is rewritten about every 700 ms. Updates
// between two rewrites are counted; the allowed count follows the rate of the calls. A jump of
// more than 200 per mille and the end (1000) are shown at once.
constexpr int64_t PROGRESS_TITLE_INTERVAL_MS = 700;
extern int32_t progress_title_calls;
extern int64_t progress_title_allowed;
extern int64_t progress_title_time_ms;
// Milliseconds of a steady clock; tests install their own.
extern int64_t (*progress_clock_ms)();

// Per mille of value against total: value * 1000 / total + 0.5, truncated (total below 2 is 1).
int32_t sim_progress_per_mille(int64_t value, int64_t total);

// Starts a progress of total steps (below 2 taken as 1) with its caption; returns the total.
int64_t sim_progress_begin(int64_t total, const char* caption_ja, const char* caption_en);
// Starts the progress of an NC program pass: its file size in bytes (the line fetch counts bytes).
int64_t sim_progress_begin_for_nc(const char* nc_path, const char* caption_ja, const char* caption_en);
void sim_progress_add(int32_t amount);
void sim_progress_step();
int32_t sim_progress_value();
// Publishes the per-mille text and bar position when the value grew (or with force).
void sim_progress_update(int32_t force);
void sim_progress_update_if_counted(int32_t force);
// Clears the progress parts and hides the bar.
void sim_progress_end();
void sim_progress_end_if_counted();

int64_t sim_subprogram_progress_begin(int64_t total);
void sim_subprogram_progress_add(int32_t amount);
void sim_subprogram_progress_update(int32_t force);
void sim_subprogram_progress_end();

void sim_reset_progress();
