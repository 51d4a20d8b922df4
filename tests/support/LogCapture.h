// Captures the engine's log lines for a test through a console of its own.
#pragma once

#include <string>
#include <vector>

#include "base/Console.h"

namespace tessel::test {

class LogCapture {
public:
    /// Attaches a forwarding console to the log for the life of this object.
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line logged since the last call (line feeds included), in order.
    std::vector<std::string> takeLines();

    /// Whether any line logged since the last call contains the text; consumes the lines.
    bool sawLineContaining(const std::string& text);

private:
    Console* _console;
    LogSink* _previous;
};

} // namespace tessel::test
