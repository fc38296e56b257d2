// Link to an external text editor that shows the NC program at the current line. Set by the editor
// link on the UI thread between runs; the line fetch calls the jumps on the interpreter's thread.
#pragma once

#include <cstdint>

// Nonzero while an editor shows the NC file; 1 when it accepts line jumps.
extern intptr_t editor_window;
extern int32_t editor_line_jumps;
// Last line the editor was told (for the status bar and tests).
extern int32_t editor_last_line;

// Moves the linked editor to the line.
void editor_jump_to_line(int32_t kind, int32_t line, int32_t unused);
// Keeps the linked editor on the current line.
void editor_follow_current_line(int32_t kind, int32_t line);
