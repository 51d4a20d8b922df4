#include "base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace tessel {

namespace {

constexpr size_t kFirstBufferSize = 16 * 1024;
// Doubling past 1 GiB would overflow the formatter's signed count: the message is dropped instead.
constexpr size_t kLargestBufferSize = size_t(1) << 30;

// Guards the console pointer against a concurrent detach; the console keeps its own lock for its list.
std::mutex s_consoleMutex;
LogSink* s_console = nullptr;

} // namespace

void setLogConsole(LogSink* console) {
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    s_console = console;
}

LogSink* getLogConsole() {
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    return s_console;
}

void logv(const char* format, va_list args) {
    size_t bufferSize = kFirstBufferSize;
    char* buffer = nullptr;
    int length = 0;
    for (;;) {
        buffer = new (std::nothrow) char[bufferSize];
        if (!buffer) {
            return;
        }
        // Three bytes stay free: the line feed and the terminating zero fit after the longest text.
        const size_t limit = bufferSize - 3;
        va_list copy;
        va_copy(copy, args);
        length = std::vsnprintf(buffer, limit, format, copy);
        va_end(copy);
        if (length >= 0) {
            break;
        }
        delete[] buffer;
        buffer = nullptr;
        if (bufferSize >= kLargestBufferSize) {
            return;
        }
        bufferSize *= 2;
    }

    size_t textLength = static_cast<size_t>(length);
    if (textLength > bufferSize - 4) {
        textLength = bufferSize - 4; // cut by the formatter; not an error
    }
    buffer[textLength] = '\n';
    buffer[textLength + 1] = '\0';
    const size_t lineLength = textLength + 1;

    std::fwrite(buffer, 1, lineLength, stdout);
    std::fflush(stdout);

    {
        std::lock_guard<std::mutex> lock(s_consoleMutex);
        if (s_console) {
            s_console->queueLogLine(buffer);
        }
    }
    delete[] buffer;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

} // namespace tessel
