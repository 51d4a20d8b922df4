#include "base/MainThread.h"

#include <thread>

namespace tessel {

namespace {

// Static initialisers run on the thread that starts the process, before main() and before any thread
// of ours exists.
const std::thread::id s_mainThreadId = std::this_thread::get_id();

} // namespace

bool isMainThread() {
    return std::this_thread::get_id() == s_mainThreadId;
}

} // namespace tessel
