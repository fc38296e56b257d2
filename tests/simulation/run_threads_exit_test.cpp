// A process that ends by exit() while one of its background threads still runs (the display
// connection lost under a running macro script: the toolkit then calls exit) must end with its exit
// code; destroying the running thread's handle on the way out aborted it instead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "simulation/run_threads.h"

namespace run_threads_exit_test {

namespace {

void wait_for_abort()
{
    while (abort_requested.load(std::memory_order_acquire) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

TEST(RunThreadsExit, AProcessEndingWhileAThreadRunsEndsWithItsExitCode)
{
    // The child is a fresh run of this program (not a fork of a process with threads).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int32_t slot : {int32_t{THREAD_WORKER}, int32_t{THREAD_AUTOMATION}, int32_t{THREAD_MACRO}}) {
        SCOPED_TRACE(slot);
        EXPECT_EXIT(
            {
                abort_requested.store(0, std::memory_order_release);
                if (sim_start_thread(slot, wait_for_abort, 0) != 1) std::exit(2);
                // Started and running when the process ends.
                while (sim_thread_running(slot) == 0) std::this_thread::yield();
                std::exit(7);
            },
            testing::ExitedWithCode(7), "");
    }
}

}  // namespace run_threads_exit_test
