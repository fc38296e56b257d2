// The NC program being read and its current line: the path, the stream of the main program, the
// delivered line with its length and counters, the program state, the jump-target search and the
// results of the character check. The interpreter writes them on the thread that runs it (the
// worker during a run, the UI thread for the data check and the path preview); reports of the run
// read them on the same thread to name the block they refer to. Nothing here allocates; the stream
// is opened by the run after loading and closed by it. Reset by nc_reset_state.
#pragma once

#include <cstdint>
#include <cstdio>

enum {
    NC_FILE_PATH_SIZE = 1024,
    NC_LINE_BUFFER_SIZE = 1024,
    // Text characters a delivered line may hold: room stays for the line feed and the NUL that
    // the fetch appends. Lines are read in pieces of at most this length.
    NC_LINE_TEXT_MAX = NC_LINE_BUFFER_SIZE - 2,
};

// Path of the NC program (terminated; empty when none is selected).
extern char nc_file_path[NC_FILE_PATH_SIZE];
// Stream the fetch reads the main program from (nullptr when closed).
extern FILE* nc_file_stream;
// Number of the current NC line in the main program (or the record number of the reader plug-in).
extern int32_t nc_line_number;
// The current NC line, terminated, ending in one line feed once delivered.
extern char nc_line_buffer[NC_LINE_BUFFER_SIZE];
// Bytes of the line as fetched (after replacement); the appended line feed is not counted.
extern int32_t nc_line_length;
// Line number of the block being executed; advanced by the fetch while comp_state is 0.
extern int32_t executed_line_number;
// Line counter of the current in-memory sub-program level, copied after each in-memory line.
extern int32_t subprogram_line_number;
// Lines read inside sub-program levels in this pass. A sub-program that calls itself k times a
// level reads about k^4 lines within the nesting limit (thousands of calls would never end), so
// the reading stops at nc_subprogram_lines_max: an alarm, and the rest of the program is left out.
// Real jobs (a hole-pattern sub-program called per hole, a part program called per fixture) read
// some millions of lines through their calls; the limit is far above them, and a self-calling
// program that meets it ends within minutes at worst (a run reads 1 to 30 million such lines a
// second), not days. Tests lower it.
enum : int64_t { NC_SUBPROGRAM_LINES_MAX = 100000000 };
extern int64_t subprogram_lines_read;
extern int64_t nc_subprogram_lines_max;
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
// The line of the jump being searched for and its target as written ("N100", "NLP1"), for the
// error when the program ends before the target comes.
extern int32_t goto_line_number;
extern char goto_target_label[16];
// The text of that jump's line as fetched (terminated, the line feed kept), for the refusal that
// names the line: the fetch has moved past it by the time the program ends.
extern char goto_line_text[NC_LINE_BUFFER_SIZE];

// Restores the line values above to their start-up state; the path and the stream are kept (the
// run sets them before the interpreter reset).
void nc_reset_program_file();
