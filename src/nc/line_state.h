// The NC line and its counters: the current line delivered by the line fetch, the line numbers,
// the program state, the main program stream, the call-level streams that sub-program files add,
// the jump-target search, and the character-check results.
//
// Written by the line fetch and the block parser on whichever thread runs the interpreter (never
// two at once). Nothing here allocates; the streams are opened by the run (main program) and by the
// sub-program calls (call levels), and closed by the fetch at their end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "nc/controller_interp.h"

enum {
    NC_LINE_BUFFER_SIZE = 1024,  // the line buffer
    // Text characters a delivered line may hold: room stays for the line feed and the NUL that
    // the fetch appends. Lines are read in pieces of at most this length.
    NC_LINE_TEXT_MAX = NC_LINE_BUFFER_SIZE - 2,
};

// The current line, NUL-terminated, ending in one line feed once delivered.
extern char nc_line_buffer[NC_LINE_BUFFER_SIZE];
// Bytes of the line as fetched (after replacement); the appended line feed is not counted.
extern int32_t nc_line_length;
// Lines read from the main file (or the record number of the reader plug-in).
extern int32_t nc_line_number;
// Line number of the block being executed; advanced by the fetch while comp_state is 0.
extern int32_t executed_line_number;
// Line counter of the current in-memory sub-program level, copied after each in-memory line.
extern int32_t subprogram_line_number;
// Line number delivered with a reader plug-in record (0: the fetch counts).
extern int32_t plugin_line_number;
// Set by the worker after it fetched a line for its stop test: the next fetch returns it again.
extern int32_t pause_held_block;
// 0 running, 1 program text exhausted (points still pending), 2 finished.
extern int32_t program_state;

// The character that failed the code check and its 1-based column.
extern char invalid_character;
extern int32_t error_column;

// Jump target searched for after a jump: sequence number (-1 none) and OSP label (4 characters).
extern int32_t goto_target_number;
extern char goto_target_name[5];

// The NC program: its path and the stream the fetch reads the main program from (opened by the
// run after loading; nullptr when closed).
extern std::string nc_file_path;
extern FILE* nc_file_stream;
// Open sub-program file of each call level (nullptr for in-memory levels and unused slots).
extern FILE* subprogram_level_stream[NC_NESTING_LEVELS];

// Cutter radius compensation state: 0 off. The look-ahead owns it; the fetch counts executed
// lines only while it is 0.
extern int32_t comp_state;

// Restores the values above to their start-up state (streams are closed first).
void nc_reset_line_state();
