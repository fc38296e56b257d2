// The controller's REPLACE rules applied to an NC line: mode 1 replaces every match in one left to
// right scan (the character after a match never starts another), mode 2 (REPLACE TYPE 2) replaces
// the first occurrence of each rule in file order. Patterns compare without regard to case.
//
// Called by the line fetch and the program loader on the interpreter's thread. The line never
// grows past NC_LINE_TEXT_MAX characters: a replacement that would make it longer is refused and
// the line is left as it was. Uses fixed scratch storage, no allocation per line.
#pragma once

#include <cstdint>

// Applies the rules to line (length characters, NUL-terminated, in a buffer of at least
// NC_LINE_BUFFER_SIZE bytes); length takes the change. Calls the mode 2 form when replace_type
// is set. Returns NC_OK, or NC_ERR_LINE_TOO_LONG (line and length unchanged).
int32_t nc_apply_replace_rules(int32_t& length, char* line);
int32_t nc_apply_replace_rules_first(int32_t& length, char* line);
