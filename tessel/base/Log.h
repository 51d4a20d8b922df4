// The engine's one log function: printf-style, one line per call, no prefix, level or timestamp.
#pragma once

#include <cstdarg>

namespace tessel {

class Console;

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
void setLogConsole(Console* console);

/// The console lines are handed to, or null.
Console* getLogConsole();

} // namespace tessel
