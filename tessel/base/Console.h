// The debug console's log forwarding: a switch and the list of lines waiting for a console client.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace tessel {

class Console : public Ref {
public:
    Console();
    ~Console() override;

    /// Keeps a copy of a finished log line (line feed included) while forwarding is on; any thread.
    void queueLogLine(const std::string& line);

    /// Whether log lines are copied into the pending list; off after construction.
    bool isForwardingLog() const { return _forwardLog.load(std::memory_order_relaxed); }
    void setForwardingLog(bool on) { _forwardLog.store(on, std::memory_order_relaxed); }

    /// Moves the pending lines out, leaving the list empty; any thread.
    std::vector<std::string> takePendingLog();

private:
    // Read without the lock by every logging thread.
    std::atomic<bool> _forwardLog{false};
    std::mutex _pendingLogMutex;
    std::vector<std::string> _pendingLog;
};

} // namespace tessel
