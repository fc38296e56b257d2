// Sub-program calls, returns, program ends and jumps of the block parser: M98, M198, M99, M2/M30
// from memory, GOTO, the HEIDENHAIN CALL PGM / END PGM / BEGIN PGM and the OSP CALL / RTS
// keywords. Calls push call levels (subprogram_levels.h) that the line fetch then reads.
//
// Called on the interpreter's thread. A file call opens the sub-program file (its stream belongs
// to the call level); the path is built in a fixed buffer. Nothing else allocates.
#pragma once

#include <cstdint>

enum {
    NC_SUBPROGRAM_NAME_SHOWN = 31,   // characters of a level name shown in reports and the panel
    NC_SUBPROGRAM_NAME_MAX = 255,    // longest sub-program file name accepted
    NC_SUBPROGRAM_PATH_MAX = 1280,   // folder plus name
};

// Path of the sub-program file called last.
extern char subprogram_path[NC_SUBPROGRAM_PATH_MAX];
// Start line of the level entered last.
extern int32_t subprogram_start_line;

// M word m at pos (after its number) of the sub-program family (M98, M198, M99, M2, M30).
// Returns 1 when it acted and the rest of the line is not to be scanned (pos is then at the end).
int32_t nc_subprogram_m_word(int32_t m, int32_t& pos, const char* line);
// GOTO at pos (on its G): 1 when handled (pos at the end of the block).
int32_t nc_parse_goto(int32_t& pos, const char* line);
// Opens file name in the program folder (exact case first, then any case) and enters it as a call
// level. Returns NC_OK; NC_ERR_NO_FILE when it cannot be opened, NC_ERR_LINE_TOO_LONG when the
// name or path does not fit (alarm), NC_ERR_NESTING at the depth limit.
int32_t nc_call_subprogram_file(const char* name, int32_t length);
