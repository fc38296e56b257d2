/*
 * Asks the kernel how many processors this thread may use and how many threads are runnable now.
 * The first falls back to the hardware count and the second to -1, so both still return a value
 * off Linux.
 */
#include "platform/processor_affinity.h"

#include <thread>

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace {

int32_t machine_processors()
{
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int32_t>(n) : 1;
}

}  // namespace

int32_t plat_usable_processors()
{
#if defined(__linux__)
    // The fixed set covers 1024 processors; a larger machine needs the allocated form.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        return n > 0 ? n : 1;
    }
    // The kernel refuses a buffer smaller than its own mask, so the size doubles until one is
    // accepted.
    for (int bits = 2048; bits <= 65536; bits *= 2) {
        cpu_set_t* big = CPU_ALLOC(bits);
        if (big == nullptr) break;
        const size_t bytes = CPU_ALLOC_SIZE(bits);
        CPU_ZERO_S(bytes, big);
        const bool read = sched_getaffinity(0, bytes, big) == 0;
        const int n = read ? CPU_COUNT_S(bytes, big) : 0;
        CPU_FREE(big);
        if (read) return n > 0 ? n : 1;
    }
#endif
    return machine_processors();
}

int32_t plat_runnable_threads()
{
#if defined(__linux__)
    // /proc/loadavg: three load averages, then "runnable/total", then the last process id.
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    text[n] = 0;
    int fields = 0;
    for (ssize_t k = 0; k < n; ++k) {
        if (text[k] != ' ') continue;
        // The third space precedes the count: "0.10 0.20 0.30 2/345 6789" yields 2.
        if (++fields != 3) continue;
        int32_t value = 0;
        bool digits = false;
        // The bound on value stops after seven digits, well before int32_t could overflow.
        for (ssize_t j = k + 1; j < n && text[j] >= '0' && text[j] <= '9' && value < 1000000; ++j) {
            value = value * 10 + (text[j] - '0');
            digits = true;
        }
        return digits ? value : -1;
    }
#endif
    return -1;
}
