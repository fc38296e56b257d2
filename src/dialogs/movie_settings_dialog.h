// The movie settings dialog (template 284): when a frame is added to the movie of a run (tool
// change, tool axis change, every NC block, every redraw), whether the movie file is named after the
// NC program, and whether the floating windows stay in the frames. Recording is on when at least one
// timing is chosen: OK stores the six values and movie_recording, the sum of the four timings.
//
// "Update" (every redraw) greys the other three timings and "1 Block" greys "Tool Change"; greyed
// timings keep their values, which still count in the sum. Turning "Update" off enables all three
// again, "Tool Change" included while "1 Block" is on.
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values and the file name text.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/dialog_model.h"

enum MovieSettingsId : int32_t {
  MOVIE_ID_TOOL_CHANGE = 1404,  // "Tool Change"
  MOVIE_ID_AXIS_CHANGE = 1405,  // "Axis Change"
  MOVIE_ID_ONE_BLOCK = 1406,    // "1 Block"
  MOVIE_ID_UPDATE = 1408,       // "Update"
  MOVIE_ID_FILE_NAME = 1410,    // the movie file name (a static text)
  MOVIE_ID_AUTO_NAME = 1411,    // "Auto Name"
  MOVIE_ID_KEEP_DIALOG = 1412,  // "Keep Dialog"
};

// The check box id of frame trigger k (0 tool change, 1 axis change, 2 one block, 3 update).
int32_t dlg_movie_trigger_id(int32_t k);

struct MovieSettingsDialog {
  DialogModel model;
  // The text of the file name control: the name the movie would get with the working auto flag.
  std::string file_name;
};

// Binds the model to movie_frame_triggers, movie_auto_name and movie_keep_dialogs; OK also sets
// movie_recording. The dialog must stay where it is while the model is used.
void dlg_setup_movie_settings(MovieSettingsDialog& dialog);
