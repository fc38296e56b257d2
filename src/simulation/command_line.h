// The command-line parser: classifies bare files by their endings and reads the options after "-"
// or "/" into the command-line record (command_line_flags.h) and the automation values; it opens no
// window and reads no definition file (it only tests whether a named file exists). Runs once on the
// UI thread at start-up, before the settings file is read. Allocates only the record's strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Result codes of the parser.
enum CommandLineResult : int32_t {
  CMDLINE_OK = 1,
  CMDLINE_ERR_UNKNOWN_OPTION = -1,
  CMDLINE_ERR_SYNTAX = -2,       // unclosed quote, missing parenthesis, comma or number
  CMDLINE_ERR_TOO_LONG = -3,     // a name longer than a path may be
  CMDLINE_ERR_BAD_VALUE = -4,    // a pitch that is not finite and above 0, ...
  CMDLINE_ERR_SHORTCUT = -5,     // .lnk files are not supported here
};

// Longest path the command line takes (the path buffers hold 256 bytes with the terminator).
constexpr size_t CMDLINE_PATH_MAX = 255;
// Longest basic-model title.
constexpr size_t CMDLINE_TITLE_MAX = 64;

// The arguments as the shell split them (without the program name): each argument is one token; an
// argument that names an existing file is a file; otherwise "-" and "/" open options. Fills the
// command-line record and applies the final rules. CMDLINE_OK, or a negative code with
// command_line_error set to a message naming the argument.
int32_t macro_parse_arguments(const std::vector<std::string>& args);
// The raw command line as one text (quotes kept): split at blanks and tabs outside double quotes
// (the quotes are taken off), then parsed as above. An unclosed quote is CMDLINE_ERR_SYNTAX.
int32_t macro_parse_command_line(const char* text);
// Difference argument ([+|-]margin, then past the first h or n: nothing, P or a pen number, K, and
// ",range"); shared with the macro command DIFF. 1 when text follows it, 0 when not, negative with
// command_line_error on malformed input.
int32_t macro_parse_difference_argument(const char* text);
// Message of the last failed parse ("" after a good one).
extern std::string command_line_error;
