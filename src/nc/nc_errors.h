// Errors and alarms of the NC interpreter in one place: the error codes that end a pass (the
// worker turns code n into run result 100 + n), the result codes of the interpreter's own
// functions, the message texts of the codes this folder raises, and the interpreter's alarm list.
//
// Called from whichever thread runs the interpreter (the worker, or the UI thread for the data
// check and the path preview; never two at once). The alarm list is a bounded heap vector. Reset by
// nc_reset_state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Values of nc_error_code. 0 means all is well; above 0 ends the pass.
enum NcErrorCode : int32_t {
    NC_ERROR_NONE = 0,
    NC_ERROR_ARC_RADII = 1,          // start and end radius of an arc differ by the R tolerance or more
    NC_ERROR_ZERO_FEED = 2,          // a feed move with F0 under CHECK F0
    NC_ERROR_NO_START_CODE = 3,      // the program start line never came
    NC_ERROR_INVALID_CHARACTER = 4,  // a character outside CHECK CHAR (column in error_column)
    NC_ERROR_DOUBLE_POINT = 5,       // two decimal points in one word (column in error_column)
    NC_ERROR_COMPENSATION = 6,       // cutter radius compensation failed
    NC_ERROR_LINE_TOO_LONG = 10,     // a line does not fit the line buffer (as read or after replacement)
    NC_ERROR_NUMBER_RANGE = 11,      // a number that no word holds (letter and column as for 4)
    NC_ERROR_GOTO_TARGET = 12,       // the program ended before the target of a jump came
};
extern int32_t nc_error_code;
// 1 when NC_ERROR_LINE_TOO_LONG was raised for a line longer than the line buffer as read, 0 when
// for a line the replacement rules made too long (the message says which).
extern int32_t nc_line_too_long_as_read;

// Result codes of the interpreter's functions that can fail.
enum NcResult : int32_t {
    NC_OK = 1,
    NC_ERR_LINE_TOO_LONG = -1,    // the text would not fit its buffer; nothing was changed
    NC_ERR_NO_FILE = -2,          // the program file cannot be opened
    NC_ERR_NO_MEMORY = -3,        // the program text could not be allocated
    NC_ERR_INDEX_FULL = -4,       // more sub-programs than the index holds (the rest were not indexed)
    NC_ERR_NESTING = -5,          // a call level beyond the nesting limit
    NC_ERR_QUEUE_FULL = -6,       // a queue of points is full (nothing was added)
    NC_ERR_NURBS = -7,            // a NURBS block exceeds its arrays or has an order outside 1-16
};

// The message of an error code that this folder raises (English or Japanese by ui_english);
// "" for codes whose message belongs to the run.
// english: 1 English, 0 Japanese, -1 (the default) by ui_english.
std::string nc_error_message(int32_t code, int32_t english = -1);

// Alarms of the interpreter that do not end the pass (an inch program, a value outside its
// table). Each is kept as one line "line n: text" in the user's
// language; at most NC_ALARM_MAX lines are kept per pass, later ones only counted.
enum { NC_ALARM_MAX = 200 };
extern std::vector<std::string> nc_alarm_lines;
extern int32_t nc_alarm_count;
// Records an alarm for the current line: one more in nc_alarm_count, and its line in
// nc_alarm_lines while there is room. The interpreter goes on as the text says.
void nc_alarm(const char* text_en, const char* text_ja);

// Blocks that selected inch input (G20) in this pass, and the line of the first one (counted, read
// by nothing else). The system keeps millimetres: such a program is not converted.
extern int32_t inch_blocks_seen;
extern int32_t inch_first_line;

// Clears the error code, the alarms and the inch count (start of a pass).
void nc_reset_errors();
