// The shell's part of the editor link: editors start detached and watched with an argument list
// (no shell), and a short timer hands the published editor line to the editor plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QObject;

// What a failed start says of the program: an editor start, or the desktop's opener.
enum { APP_LAUNCH_OPENER = 0, APP_LAUNCH_EDITOR = 1 };

// Starts program with the arguments, detached and watched; 1 when it started. When it cannot be
// started (no such command), or ends later with a non-zero code (the desktop's opener that finds
// no program for the file), the status bar and a warning say so, naming the command and the
// reason; 0 when it could not be started. An editor command of xdg-open opens the file (the last
// argument) with the desktop's program for plain text when the desktop names one.
int32_t app_start_editor_process(const std::string& program, const std::vector<std::string>& arguments);
// The status bar's and the warning's words for an editor that failed (UI thread).
// started: it ended badly after its start (else it could not be started).
void app_tell_editor_failed(const std::string& program, const std::string& file, const std::string& reason,
                            bool started);
// Installs the editor link's starter and line hooks and its poll timer (100 ms) on owner.
void app_install_editor_link(QObject* owner);
