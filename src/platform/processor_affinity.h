// The processors the calling thread may run on. A process started under a processor mask (taskset,
// a container's CPU set, a batch runner that pins each program) may use fewer processors than the
// machine has; threads it starts inherit the mask of the thread that starts them.
#pragma once

#include <cstdint>

// Number of processors in the calling thread's affinity mask (at least 1). Where the mask cannot
// be read, the machine's processor count (at least 1).
int32_t plat_usable_processors();

// Threads of the whole system ready to run at this moment (the kernel's count of runnable
// threads, the calling one among them), or -1 where it cannot be read.
int32_t plat_runnable_threads();
