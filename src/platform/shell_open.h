// Opening a file with the desktop's default application (reports the system wrote, the alarm
// log). Any thread may call it; it starts the desktop's opener, watched (see watched_launch.h).
#pragma once

#include <string>

// Receives every shell-open request; tests and unattended runs install their own.
using PlatShellOpenHandler = void (*)(const std::string& path);

// Opens path with xdg-open when a display and xdg-open are present; otherwise a logged no-op.
void plat_shell_open(const std::string& path);
// Installs the handler (nullptr restores the default); returns the previous one.
PlatShellOpenHandler plat_set_shell_open_handler(PlatShellOpenHandler handler);
