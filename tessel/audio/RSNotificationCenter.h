// The audio module's notification centre: named notifications with no payload, delivered synchronously
// to every observer of the name in the order the observers were added.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Resonar {

class RSNotificationCenter {
public:
    using Callback = std::function<void()>;

    /// The process-wide centre; never destroyed.
    static RSNotificationCenter* getDefaultCenter();

    /// Adds an observer's callback for a name. An observer may observe several names, and the same name
    /// more than once (each adds one call). Any thread.
    void addObserver(const void* observer, const std::string& name, Callback callback);

    /// Removes every callback of the observer, or only those for one name. Any thread. A post already
    /// running on another thread may still make one last call.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);

    /// Calls every callback of the name on the calling thread. Callbacks may add and remove observers;
    /// those changes apply to the next post.
    void postNotification(const std::string& name);

    /// How many callbacks are registered for the name.
    int observerCount(const std::string& name) const;

private:
    struct Entry {
        const void* observer;
        std::string name;
        Callback callback;
    };

    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

} // namespace Resonar
