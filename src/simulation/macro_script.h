// Macro scripts (.MAC): one command per line that drives the program as a user would (load files,
// select the NC program, set pitches and checks, cut, verify, save, start other programs, exit).
// Every command becomes a menu command or key sent through automation_host. macro_run_script runs
// on the automation thread (or a thread the window starts for a dropped script); one script at a
// time. Allocates the line and path strings only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int32_t MACRO_LINE_BYTES = 512;         // line limit of the reader
constexpr int32_t MACRO_VARIABLE_NAME_MAX = 15;   // $(name)

extern char macro_line[MACRO_LINE_BYTES + 1];  // the trimmed current line (the status bar shows it)
extern int32_t macro_running;
extern int32_t macro_state;      // 0 normal; 1 a run was aborted, 2 a run ended with a result to evaluate
extern int32_t macro_completed;  // the script ended while macro_state was 0
extern int32_t path_preset;      // the next file command uses the stored path
extern std::string image_file_path;
// Message of the last line the interpreter refused ("" when none).
extern std::string macro_error;

// Thread entry: runs command_line_flags.macro_file_path.
void macro_run_script();
// Reads the next line of a script into buffer (MACRO_LINE_BYTES + 1 bytes) with its trailing
// blanks, tabs and line end removed: 1 a line, 0 the end of the file, -1 a line of more than
// MACRO_LINE_BYTES characters before its trailing blanks (its rest is read past, so it never runs
// as a line of its own; buffer holds its beginning).
int32_t macro_read_script_line(std::FILE* f, char* buffer);
// Executes one trimmed line: 1 go on, 0 the script ends here (EXIT), negative when the line was
// refused (macro_error says why; the script goes on).
int32_t macro_execute_line(const char* line);
// Reads one argument at column col of line into out with its path variables expanded: the position
// behind the argument, or -1 when there is none or it is malformed (macro_error says why).
int32_t macro_next_file_argument(const char* line, int32_t col, std::string& out);
// Copies source into out, replacing $(ncdir) and $(workdir) by the folders. 1, or negative for a
// "$(" without ")" or a name longer than 15 characters (nothing is written then).
int32_t macro_expand_path_variables(const char* source, std::string& out);
// Sets the four cutting-check modes from four letters.
void macro_set_check_modes(const char* letters);
// Starts program [argument] (no shell) and waits for it. The exit status, or -1 when it did not start.
int32_t macro_exec_program(const std::string& program, const std::string& argument);

void sim_reset_macro_script();
