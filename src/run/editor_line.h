// The line the external editor shows: which editor follows the NC program, whether it takes line
// jumps, and the last line it was told. The settings reader and the editor link set the values on
// the UI thread between runs; the line fetch moves the line on the interpreter's thread, and the
// editor link, when one is running, follows through the two hooks. Allocates nothing. Reset by
// sim_reset_state.
#pragma once

#include <cstdint>

// External editor kind: 99 is the editor plug-in.
extern int32_t editor_kind;
constexpr int32_t EDITOR_KIND_PLUGIN = 99;
// Nonzero while an editor shows the NC file; 1 when it accepts line jumps.
extern intptr_t editor_window;
extern int32_t editor_line_jumps;
// Last line the editor was told.
extern int32_t editor_last_line;

// Set by the editor link when it can move an editor; null leaves only editor_last_line.
extern void (*editor_jump_hook)(int32_t kind, int32_t line, int32_t extra);
extern void (*editor_follow_hook)(int32_t kind, int32_t line);

// Moves the linked editor to the line. extra is what the editor plug-in's offset entry (JUMP2)
// takes: the byte offset of the line in the NC file for a pick in the view, 0 from the run.
void editor_jump_to_line(int32_t kind, int32_t line, int32_t extra);
// Keeps the linked editor on the current line.
void editor_follow_current_line(int32_t kind, int32_t line);
