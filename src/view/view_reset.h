// The folder's one reset: the view transform, the display-list numbering with its id tables and
// flags, the colour tables, the axes and markers and the frame renderer's values back to their start-up state. For tests and a fresh start; UI thread
// only. Frees the id tables; deletes no GL object.
#pragma once

void view_reset_state();
