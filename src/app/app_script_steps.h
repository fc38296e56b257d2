// The work, definition-file and image commands that the automation and macro scripts send besides
// load, select, report, cut and save: move and rotate the work, paint it, strip its paint or pen
// colours, paint its difference to the basic model, read a tool table, controller or machine file
// named by the script, save the view as a PNG image, show a basic model named by the script and the
// check modes and pitches it set; the key presses of macro KEY and UNDO; and the repaint that shows
// what each line changed before the script goes on.
// UI thread (the automation host carries each command over). Allocates nothing beyond the image
// path string.
#pragma once


#include <cstdint>
#include <string>

// 1 for the ids app_script_step_command takes.
int32_t app_is_script_step_command(int32_t id);
// Carries out one of these commands with the values the automation stored (no dialog): 1 done,
// 0 nothing to do, negative on failure (automation_failure says why).
int32_t app_script_step_command(int32_t id, intptr_t param);
// A key press for macro KEY and UNDO: to the view window (to_view 1) or the main window.
void app_script_send_key(int32_t to_view, int32_t key);
// The settings a script line may change that open dialogs show (the pitches and their automatic
// flags, the check modes), as they stand.
struct ScriptShownSettings {
  double work_pitch = 0.0, move_pitch = 0.0;
  int32_t work_pitch_auto = 0, move_pitch_auto = 0;
  int32_t check_modes[4] = {};
  bool operator==(const ScriptShownSettings& o) const;
};
ScriptShownSettings app_script_shown_settings();
// What a script line changed is shown before the script goes on, whatever the line was: the title,
// the status cells as published, the panel's cells, the menus' check marks, the view and the tool
// display are drawn again from the state now, and a dialog open meanwhile that shows settings the
// line changed against `before` (a work loaded brings its pitch) shows them, so that its OK does not
// write the old ones back. The window calls it after every command and key the script carries
// over; nothing then waits for a mouse move, a resize, a later line or the end of the script. Does
// nothing without a window, in silent mode or while a run is on.
void app_show_script_line(const ScriptShownSettings& before);
// The PNG path of the image command: ".PNG" appended unless the name ends in it (any case).
std::string app_image_path_with_extension(const std::string& path);
