// The path-display commands of the main window: 32777 (F6) shows or hides the whole program's
// tool path, 32778 (F7) the path drawn without rotary interpolation. UI thread only.
#pragma once

#include <cstdint>

// Command 32777 or 32778. With no run on, the display is toggled; switching it on asks for the
// path list to be built anew, leaving out rapid moves when shift_held is nonzero. During a run the
// path cannot be replayed (the replay shares the worker's interpreter): the display is toggled only
// when the list already exists and the NC file is unchanged since it was drawn. Returns 0.
int32_t app_path_display_command(int32_t id, int32_t shift_held);
