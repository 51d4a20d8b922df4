/*
 * Holds a flat list of observer, name and callback entries behind one mutex and posts by name.
 * Posting copies the matching callbacks under the lock and runs them after releasing it, on the
 * posting thread. The mutex is not recursive, so a callback run under it would deadlock on calling
 * back into the centre.
 */
#include "audio/RSNotificationCenter.h"

#include <algorithm>

namespace Resonar {

RSNotificationCenter* RSNotificationCenter::getDefaultCenter() {
    static RSNotificationCenter s_defaultCenter;
    return &s_defaultCenter;
}

void RSNotificationCenter::addObserver(const void* observer, const std::string& name, Callback callback) {
    // An empty std::function would throw when a later post called it.
    if (!callback) {
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.push_back(Entry{observer, name, std::move(callback)});
}

void RSNotificationCenter::removeObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The observer pointer serves as a key: it is compared, not dereferenced.
    std::erase_if(_entries, [observer](const Entry& entry) { return entry.observer == observer; });
}

void RSNotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_entries,
                  [&](const Entry& entry) { return entry.observer == observer && entry.name == name; });
}

void RSNotificationCenter::postNotification(const std::string& name) {
    // Call outside the lock: a callback may observe, remove or post again.
    std::vector<Callback> callbacks;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const Entry& entry : _entries) {
            if (entry.name == name) {
                // The copy keeps the callback's captures alive even if its entry is erased
                // meanwhile. It also means that a callback removed by an earlier one in the same
                // post still runs.
                callbacks.push_back(entry.callback);
            }
        }
    }
    for (const Callback& callback : callbacks) {
        callback();
    }
}

int RSNotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [&](const Entry& entry) { return entry.name == name; }));
}

} // namespace Resonar
