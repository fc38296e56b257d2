// Starting a desktop program (an editor, a viewer, the desktop's opener) without waiting for it,
// while still hearing how it ended: a program that cannot be started, or that ends with a non-zero
// code or a signal (the opener that finds no program for a file exits with 3), is a failure with a
// reason, never a silent nothing. The program runs in a session of its own, so closing the
// caller leaves it running; its standard error goes to an unlinked scratch file whose first lines
// give the reason.
#pragma once

#include <string>
#include <vector>

// A program that could not do what it was started for: the command as typed and why.
struct PlatLaunchFailure {
    std::string command;  // the program word (argv[0])
    std::string target;   // the last argument (the file or address), for the message
    std::string reason;   // "not found", "ended with code 3: <its last line on standard error>", ...
    int tag = 0;          // the caller's tag of the start (what the program was started for)
};

// Receives the failures of programs that ended after a start (called on a helper thread, never
// while the caller of plat_launch_watched waits). nullptr restores the default, a line on stderr.
using PlatLaunchFailureHandler = void (*)(const PlatLaunchFailure& failure);
void plat_set_launch_failure_handler(PlatLaunchFailureHandler handler);

// Starts argv[0] (searched on PATH when it holds no "/") with the rest, detached. True when it
// started; false with *failure filled when it could not be started. A later non-zero end goes to
// the failure handler.
// tag comes back in the failure.
bool plat_launch_watched(const std::vector<std::string>& argv, int tag, PlatLaunchFailure* failure);

// True when name (without "/") is an executable file on PATH, or name (with "/") is executable.
bool plat_program_on_path(const std::string& name);

// The words of the Exec line of a desktop entry file ([Desktop Entry] group, quoting and escapes
// undone), path put for its file field code (%f, %F, %u, %U) or after the words when it has none;
// empty when the file has no Exec line or it holds no program.
std::vector<std::string> plat_desktop_entry_command(const std::string& entry_file, const std::string& path);

// The command that opens path in the desktop's text editor: the program the desktop names for
// plain text ("xdg-mime query default text/plain" and the Exec line of that desktop entry, found
// under XDG_DATA_HOME and XDG_DATA_DIRS), so that a file the desktop types otherwise (.nc as
// NetCDF, .ttl as Turtle) still opens as text. Empty when the desktop names none.
std::vector<std::string> plat_text_editor_command(const std::string& path);
