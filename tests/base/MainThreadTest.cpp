/*
 * Checks that isMainThread tells the test's own thread from a worker, and that
 * Director::getInstance called on a worker ends the process.
 */
#include "base/MainThread.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/Director.h"

namespace tessel {
namespace {

TEST(MainThread, IsTheThreadThatStartedTheProcessAndNoOther) {
    EXPECT_TRUE(isMainThread());
    bool onWorker = true;
    std::thread worker([&onWorker] { onWorker = isMainThread(); });
    // The join makes the worker's write to onWorker visible below; starting from true, the flag
    // passes only if that write happened.
    worker.join();
    EXPECT_FALSE(onWorker);
}

#if !defined(TESSEL_NO_ASSERTS)
TEST(MainThreadDeathTest, AMainThreadEntryPointCalledFromAnotherThreadAborts) {
    // This style runs the test binary afresh for the death test instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread worker([] { Director::getInstance(); });
            worker.join();
        },
        "getInstance called off the main thread");
}
#endif

} // namespace
} // namespace tessel
