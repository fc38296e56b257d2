// Opening files and web addresses with the desktop's own programs: the help page, the home page,
// the images and reports the system hands to the shell. While the main window lives it takes every
// shell-open request (from any thread) to the UI thread, opens it with the desktop's opener
// (xdg-open, watched; QDesktopServices without it) and, when the file is missing, no program could
// be started for it or the opener ends with a failure, says so in the status bar (and, for a
// failure after the start, in a warning naming the command and the reason).
#pragma once

#include <string>

class QUrl;

// Opens a URL with the desktop's browser or viewer; true when one was started. Tests install
// their own; nullptr restores the desktop's opener.
using AppUrlOpener = bool (*)(const QUrl& url);
AppUrlOpener app_set_url_opener(AppUrlOpener opener);

// Opens path (a file, relative to the current folder, or an http/https/file address) and reports a
// failure in status cell 0. UI thread only.
void app_open_with_desktop(const std::string& path);
// Makes app_open_with_desktop the shell-open handler (requests from other threads are queued to
// the UI thread); the removal puts back the handler that was there before, unless another has
// taken its place since.
void app_install_desktop_opener();
void app_remove_desktop_opener();
