// The shell's part of the editor link: editors start detached through QProcess with an argument
// list (no shell), and a short timer hands the published editor line to the editor plug-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QObject;

// Starts program with the arguments, detached; 1 when it started. When it cannot be started (no such
// command), the status bar and a warning say so, naming the command; 0 then.
int32_t app_start_editor_process(const std::string& program, const std::vector<std::string>& arguments);
// Installs the editor link's starter and line hooks and its poll timer (100 ms) on owner.
void app_install_editor_link(QObject* owner);
