#include "platform/memory_reuse.h"

#include <malloc.h>

namespace {

// Room kept at the top of the heap when it grows and when freed memory is handed back.
constexpr int kTopPadBytes = 64 << 20;
// Free memory at the top of the heap is handed back only beyond this.
constexpr int kTrimThresholdBytes = 256 << 20;

}  // namespace

void plat_keep_freed_memory() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, kTopPadBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
#endif
}
