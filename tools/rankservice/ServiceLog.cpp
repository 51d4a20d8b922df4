/*
 * Counts lines per second of the steady clock under one mutex, which also keeps the threads' lines
 * and counters apart. With 25 calls in one second, 20 are printed and 5 counted; the next printed
 * line reports those 5.
 */
#include "ServiceLog.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex s_mutex;
long long s_second = -1;
int s_linesThisSecond = 0;
long long s_leftOut = 0;

} // namespace

void serviceLog(const char* format, ...) {
    const long long second =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::lock_guard<std::mutex> lock(s_mutex);
    if (second != s_second) {
        s_second = second;
        s_linesThisSecond = 0;
    }
    if (s_linesThisSecond >= kLogLinesPerSecond) {
        ++s_leftOut;
        return;
    }
    ++s_linesThisSecond;
    // A longer text is cut to 511 characters, so a line's size is bounded as well.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (s_leftOut > 0) {
        std::fprintf(stderr, "rankservice: %s (and %lld lines left out before)\n", text, s_leftOut);
        s_leftOut = 0;
    } else {
        std::fprintf(stderr, "rankservice: %s\n", text);
    }
}
