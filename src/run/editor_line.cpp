/*
 * Records the line last sent to the editor, then passes it on through the matching hook, if one is
 * set.
 */
#include "run/editor_line.h"

int32_t editor_kind = 0;
intptr_t editor_window = 0;
int32_t editor_line_jumps = 0;
int32_t editor_last_line = 0;

void (*editor_jump_hook)(int32_t kind, int32_t line, int32_t extra) = nullptr;
void (*editor_follow_hook)(int32_t kind, int32_t line) = nullptr;

void editor_jump_to_line(int32_t kind, int32_t line, int32_t extra)
{
    // Stored before the call, so the hook already sees the new line.
    editor_last_line = line;
    if (editor_jump_hook) editor_jump_hook(kind, line, extra);
}

void editor_follow_current_line(int32_t kind, int32_t line)
{
    editor_last_line = line;
    if (editor_follow_hook) editor_follow_hook(kind, line);
}
