// The open "interference.txt" (or "interference2.txt") of a run, null when none is open. The
// interference log opens and writes it; the interpreter's reset closes it.
#pragma once

#include <cstdio>

extern std::FILE* interference_file;
