// Reading NC program text line by line from a stream, for the line fetch and the program loader.
// A line ends at a line feed, at a carriage return and line feed, or at a carriage return alone
// (old Mac line ends); NUL bytes inside a line are dropped, so that one stray NUL neither cuts the
// line nor hides the rest of the file.
//
// Called on the interpreter's thread; nothing allocates.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads the next piece of at most max_chars characters into buffer (which holds max_chars + 1
// bytes) and terminates it. A piece ends after its line end, which is kept as read ("\n" or
// "\r\n"; a lone carriage return is stored as "\n"), or when max_chars characters are stored (the
// rest of the line is the next piece). Returns the characters stored (the line end included), or -1
// at the end of the file when nothing was read.
int32_t nc_read_text_piece(std::FILE* f, char* buffer, int32_t max_chars);

// The comment forms of a dialect, as the block parser reads them: a "(...)" comment ending at its
// first ")" (everywhere, or in SIEMENS only where "(" starts a word, after a blank or at the line
// start, since "(" there also groups an expression); ";" to the line end (outside "(...)" comments,
// or its first one anywhere in SIEMENS and HEIDENHAIN); "*" opening a HEIDENHAIN remark line.
struct NcCommentForms {
    int32_t parens = 1;
    int32_t parens_after_blank_only = 0;
    int32_t semicolon_in_parens = 0;
    int32_t star_remarks = 0;
};

// The comment forms of the controller dialect in use.
NcCommentForms nc_dialect_comment_forms();

// Reads the next whole line into buffer (which holds max_chars + 1 bytes), split as
// nc_read_text_piece splits lines. A line longer than max_chars whose excess is comment text is
// stored with that text shortened (the latest comment text first): every character outside
// comments, each comment's opening and closing character and the line end are kept, so the line
// reads as the whole one does. When the characters that must be kept do not fit, too_long is 1 and
// the buffer holds max_chars characters of the line; the rest of the line is passed over either
// way. taken counts the bytes consumed from the stream. Returns the characters stored, or -1 at the
// end of the file when nothing was read.
int32_t nc_read_text_line_fitted(std::FILE* f, char* buffer, int32_t max_chars, const NcCommentForms& forms,
                                 int32_t& taken, int32_t& too_long);
