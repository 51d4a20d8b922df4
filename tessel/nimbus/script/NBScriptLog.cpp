/*
 * Measures the message in a first formatting pass, writes it in a second, and sends the finished
 * line to both outputs.
 */
#include "nimbus/script/NBScriptLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tessel {

void logScriptNote(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    // The byte that held the terminator becomes the line feed: "abc" gives four bytes, the last
    // one the break.
    line.back() = '\n';
    std::fputs(line.c_str(), stderr);
    if (LogSink* console = getLogConsole()) {
        console->queueLogLine(line);
    }
}

} // namespace tessel
