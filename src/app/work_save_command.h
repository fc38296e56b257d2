// Command 32786: the current work written to a file — a DME dexel dump, a compressed DME (DMEZ) or
// an STL mesh (text, binary little-endian, binary big-endian), or a saver plug-in's own format.
// Interactively the format is the filter chosen in the save dialog, unless the typed name ends with
// the extension of another known format, which then chooses it; the filter's extension is appended
// to a name without one. In automation (macro SAVE_WORK, the command line's save after a run) a
// name without a folder is saved in the DME folder, and a format code picks the format: 1 by the
// path's extension, 2 STL text, 3 STL binary little-endian, 4 STL binary big-endian, 5-7 saver
// plug-ins 0-2 (their PARAMETER export is handed the save record with the path).
// Every failure is reported: no work, a target no writer takes (".DMF"), a write error, no saver
// plug-in for the format, a saver that did not save. The command line's export override holds for
// one save.
// UI thread only (the worker's own per-process save is workfile_save_process_work).
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t APP_CMD_SAVE_WORK = 32786;

// STL kind of workfile_save for a save format (1-4): 1 DME (and any other extension) 0, 2 text 0,
// 3 binary little-endian 1, 4 binary big-endian 2.
int32_t app_save_stl_kind(int32_t format);
// The filter a save dialog answer is written with: a typed name ending in ".STL" under the DME
// filter gives the STL text filter (2), one ending in ".DME" or ".DMEZ" under an STL filter gives
// DME (1); otherwise the chosen filter (1-4) stands.
int32_t app_save_filter_for_name(const std::string& path, int32_t filter);
// The path a save dialog answer is written to: path with the extension of the chosen filter
// appended unless it already ends with it (filter 1 also takes ".DMEZ").
std::string app_save_target_path(const std::string& path, int32_t filter);
// Saves the current work to path in format (1-4; 5 and above: a saver plug-in's format, refused).
// Shows a message for every failure. Returns 1 or a negative code (WORKFILE_... of the writer, or
// -1 when no work is defined or the format is not supported).
int32_t app_save_work(int32_t format, const std::string& path);
// The path an automated save writes to: a name without a folder goes into the DME folder
// (Target_DMEdir as the settings gave it), any other path stands. Empty when the joined path is too
// long (said in a message).
std::string app_automated_save_path(const std::string& path);
// The menu command: lparam 0 the save dialog; lparam > 0 the automation's format code with the
// path in the command line's save path (app_automated_save_path). Returns 0.
int32_t app_save_work_command(intptr_t lparam);
