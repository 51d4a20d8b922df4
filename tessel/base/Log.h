// The engine's one log function: printf-style, one line per call, no prefix, level or timestamp.
#pragma once

#include <cstdarg>
#include <string>

namespace tessel {

/// Where finished log lines go besides standard output (the debug console, the tests' capture).
class LogSink {
public:
    /// One finished line, line feed included; called from any thread that logs.
    virtual void queueLogLine(const std::string& line) = 0;

protected:
    ~LogSink() = default;
};

#if defined(__GNUC__)
#define TS_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define TS_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

/// Formats the message, appends one line feed, writes it to standard output with one write, then hands
/// the line to the log console when one is set. Callers put their own subsystem prefix in the format.
/// Any thread may call it.
void log(const char* format, ...) TS_PRINTF_FORMAT(1, 2);

/// The same as `log` with an already started argument list.
void logv(const char* format, va_list args) TS_PRINTF_FORMAT(1, 0);

/// Sets the console that receives every finished line (the director sets its own; null detaches).
/// The console must stay alive until it is detached again.
void setLogConsole(LogSink* console);

/// The console lines are handed to, or null.
LogSink* getLogConsole();

} // namespace tessel
