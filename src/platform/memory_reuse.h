// How the process keeps memory it frees. The work model's long lines live in small heap blocks
// that come and go with every cut; a run frees whole works and undo levels and builds new ones.
// Handing freed memory back to the system at once means taking it again, page by page, on the
// next cut. Called once at start-up, before the first work is made.
#pragma once

// Keeps freed heap memory for reuse (up to a few tens of MiB above what is in use) and takes new
// memory from the system in large steps.
void plat_keep_freed_memory();
