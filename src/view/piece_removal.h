// Removal of a separated piece of the work under the cursor (the Delete key): the piece found from
// the picked surface segment is removed, or with Shift kept while the rest goes.
//
// Threads: UI thread only, with no run in progress and no other long edit. The selection's buffers
// live for one call.
#pragma once

#include <cstdint>

// Removes (keep 0) or keeps (keep 1) the separated piece under the pixel (x, y). Returns 1 when the
// work changed (the caller repaints), 0 when nothing was done (no work, no pick, a refusal, the
// whole work reached, escape).
int32_t view_remove_separated_piece(int32_t x, int32_t y, int32_t keep);
