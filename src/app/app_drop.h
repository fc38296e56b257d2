// Files dropped on the main window or the view: routed by their suffix, in seven passes, to the
// commands a user would choose, with the path preset so that no file dialog opens: the machine
// file, the controller file, the tool table, a colour file, a work (or with Ctrl an STL base shape),
// an NC program and a macro script, each pass taking the first matching file. While a run is on
// only a colour file is taken (the others would replace what the worker uses); a macro script is
// then ignored. Paths are taken whole: a path that does not fit where it goes is refused, never
// cut. UI thread only; allocates the path strings and, for a script, the macro thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// preset_file_pending and drop_loaded_work (set here around the commands) are the NC selection's:
// nc_select.h.

// What one drop did, pass by pass, in order ("MTL", "CTL", "TTL", "CTC", "WORK", "BASE", "NC",
// "MAC", and "REFUSED" / "LNK" for what was refused). For the caller and the tests.
extern std::vector<std::string> drop_actions;

// Routes the dropped files (local paths in drop order). ctrl_down: Ctrl held at the drop.
// Returns the number of files acted on.
int32_t app_drop_files(const std::vector<std::string>& paths, int32_t ctrl_down);

// 1 when the suffix (".MTL", ".DMEZ" ...) ends the path, compared without regard to case.
int32_t app_path_has_suffix(const std::string& path, const char* suffix);
