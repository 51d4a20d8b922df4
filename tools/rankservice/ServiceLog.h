// The service's log of refused requests, on standard error: one line each, at most kLinesPerSecond a
// second, so that a flood of bad requests cannot fill a disk through the log; the lines left out are
// counted in the next one shown. Any thread.
#pragma once

inline constexpr int kLogLinesPerSecond = 20;

/// Writes "rankservice: " and the formatted text as one line, unless this second's lines are spent.
void serviceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
