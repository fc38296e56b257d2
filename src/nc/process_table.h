// Process table: the stretches between tool changes that the data check times and the run saves
// the work after, with each process's tool number and time, and the per-process save switch and
// file-name base that the program directive sets.
//
// Written by the thread that drives the interpreter (the worker during a run, the UI for the data
// check); read by the panel and the verification report while no run or check is active.
// Fixed tables, nothing allocates. Reset by nc_reset_process_table (data check start and the
// interpreter reset for the save switch).
#pragma once

#include <cstdint>

#include "run/run_state.h"  // PROCESS_MAX, process_cut_flags

enum { NC_PROCESS_SAVE_BASE_SIZE = 256 };

extern int32_t process_count;                 // processes counted so far
extern int32_t process_tools[PROCESS_MAX];    // tool number of each process
extern double process_times[PROCESS_MAX];     // machining time of each process, seconds
extern int32_t process_save_enabled;          // 1 after the save directive
extern char process_save_base[NC_PROCESS_SAVE_BASE_SIZE];  // NC file path without its extension

// Index of the current process clamped into the table (the last entry takes every process beyond
// the table's size).
int32_t nc_process_slot();
// Starts the table again with tool as the tool of the first process; count 0 (directive) or 1.
void nc_start_process_table(int32_t count, int32_t tool);
// Builds the save base from path: the text before the extension's "." of the last path element,
// or before the last "\" or "/" when the name has no extension; cut to fit the table.
void nc_set_process_save_base(const char* path);
// Clears the save switch and the base (interpreter reset).
void nc_reset_process_save();
