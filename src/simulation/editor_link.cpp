#include "simulation/editor_link.h"

int32_t editor_kind = 0;
intptr_t editor_window = 0;
int32_t editor_line_jumps = 0;
int32_t editor_last_line = 0;

// Real body comes with the external-editor link.
void editor_jump_to_line(int32_t, int32_t line, int32_t) { editor_last_line = line; }
// Real body comes with the external-editor link.
void editor_follow_current_line(int32_t, int32_t line) { editor_last_line = line; }
