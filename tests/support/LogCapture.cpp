/*
 * Puts a forwarding console in as the log's sink and restores the earlier sink at the end, so
 * nested captures must end in reverse order.
 */
#include "support/LogCapture.h"

#include "base/Log.h"

namespace tessel::test {

LogCapture::LogCapture() : _console(new Console()), _previous(getLogConsole()) {
    _console->setForwardingLog(true);
    setLogConsole(_console);
}

LogCapture::~LogCapture() {
    // Restored before the release, so the log never points at a released console.
    setLogConsole(_previous);
    _console->release();
}

std::vector<std::string> LogCapture::takeLines() {
    return _console->takePendingLog();
}

bool LogCapture::sawLineContaining(const std::string& text) {
    for (const std::string& line : takeLines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace tessel::test
