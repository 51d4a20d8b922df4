#include "base/Console.h"

#include <utility>

namespace tessel {

Console::Console() = default;

Console::~Console() = default;

void Console::queueLogLine(const std::string& line) {
    if (!_forwardLog.load(std::memory_order_relaxed)) {
        return;
    }
    std::lock_guard<std::mutex> lock(_pendingLogMutex);
    _pendingLog.push_back(line);
}

std::vector<std::string> Console::takePendingLog() {
    std::lock_guard<std::mutex> lock(_pendingLogMutex);
    return std::exchange(_pendingLog, {});
}

} // namespace tessel
