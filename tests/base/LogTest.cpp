/*
 * Checks the text that log() puts on standard output and the lines it hands to a capture or a
 * console. The single-threaded cases run the call inside stdoutOf and compare the returned text
 * exactly, line feed included. The console case swaps the current log console for its own and puts
 * the previous one back at the end. The threaded case judges the lines that LogCapture collected
 * and throws away what went to standard output.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>
#include <vector>

#include "base/Console.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

// Captures what one call writes to standard output.
template <typename Fn> std::string stdoutOf(Fn&& fn) {
    // Googletest allows one capture of standard output at a time, so calls to this helper must not
    // nest or overlap another capture.
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

TEST(Log, WritesTheFormattedTextAndOneLineFeed) {
    EXPECT_EQ(stdoutOf([] { log("texture: '%s' is %dx%d", "a.png", 4, 2); }), "texture: 'a.png' is 4x2\n");
}

TEST(Log, AnEmptyFormatWritesASingleLineFeed) {
    EXPECT_EQ(stdoutOf([] { log("%s", ""); }), "\n");
}

TEST(Log, CutsTextAt16380Characters) {
    // 16380 characters pass whole and 16381 lose one. The line feed is added after the cut, so the
    // longest output is 16381 characters.
    const struct {
        size_t length;
        size_t written;
    } rows[] = {{16380, 16380}, {16381, 16380}, {40000, 16380}, {100, 100}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        const std::string text(row.length, 'x');
        const std::string out = stdoutOf([&] { log("%s", text.c_str()); });
        EXPECT_EQ(out, std::string(row.written, 'x') + "\n");
    }
}

TEST(Log, AFormatTheFormatterRejectsIsDroppedWithoutOutput) {
    // In the C locale a wide character outside ASCII cannot be converted: vsnprintf fails at every
    // buffer size, so the message is retried up to 1 GiB and then dropped.
    std::setlocale(LC_ALL, "C");
    test::LogCapture capture;
    const wchar_t wide[] = {0x00E9, 0};
    EXPECT_EQ(stdoutOf([&] { log("%ls", wide); }), "");
    EXPECT_TRUE(capture.takeLines().empty());
}

TEST(Log, ForwardsLinesToTheConsoleOnlyWhileForwardingIsOn) {
    Console* console = new Console();
    LogSink* previous = getLogConsole();
    setLogConsole(console);

    EXPECT_FALSE(console->isForwardingLog());
    stdoutOf([] { log("quiet %d", 1); });
    EXPECT_TRUE(console->takePendingLog().empty());

    console->setForwardingLog(true);
    const std::string out = stdoutOf([] { log("loud %d", 2); });
    EXPECT_EQ(console->takePendingLog(), std::vector<std::string>{out});
    EXPECT_EQ(out, "loud 2\n");

    // Restored before the release, so that the log is not left pointing at a console this test has
    // let go.
    setLogConsole(previous);
    console->release();
}

TEST(Log, ManyThreadsLogWholeLinesAtOnce) {
    test::LogCapture capture;
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                log("thread %d line %d", t, i);
            }
        });
    }
    // The writers must be done before the capture ends, or late lines would reach the real
    // standard output and be missing from the count.
    for (auto& thread : threads) {
        thread.join();
    }
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> lines = capture.takeLines();
    // 8 threads of 200 lines make 1600. A line torn in two or run into another would change the
    // count or fail the checks on its start and end.
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    for (const std::string& line : lines) {
        ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
        ASSERT_EQ(line.back(), '\n');
    }
}

} // namespace
} // namespace tessel
