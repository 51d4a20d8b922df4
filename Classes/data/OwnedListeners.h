// Listeners of the game's managers, kept by the object that registered them. A registration lives as
// long as a handle its owner holds (or until it is removed by owner), so a destroyed page is never
// called back, and two pages that happen to share a name are two listeners. Main thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// One registration's shared state; handles and the list both point at it.
struct ListenerRegistration {
    const void* owner = nullptr;
    bool removed = false;
    virtual ~ListenerRegistration() = default;
};

/// Keeps a registration alive. The registration ends when the last handle of it is destroyed or reset,
/// or when the manager removes it; an owner keeps its handle as a member so both end together.
class ListenerHandle {
public:
    ListenerHandle() = default;
    explicit ListenerHandle(std::shared_ptr<ListenerRegistration> registration)
        : _registration(std::move(registration)) {}

    /// Drops this handle's hold on the registration.
    void reset() { _registration.reset(); }
    /// Whether the registration is still called.
    bool isActive() const { return _registration && !_registration->removed; }

private:
    std::shared_ptr<ListenerRegistration> _registration;
};

template <class... Args> class OwnedListeners {
public:
    using Function = std::function<void(Args...)>;

    /// Registers the function for the owner, called in the order of `orderKey` and, for equal keys, of
    /// registration. An owner that is still registered keeps its first function and gets a handle of
    /// that registration. An empty function registers nothing (an inactive handle).
    [[nodiscard]] ListenerHandle add(const void* owner, std::string orderKey, Function function) {
        prune();
        if (!function) {
            return ListenerHandle();
        }
        if (owner) {
            for (const std::weak_ptr<Entry>& weak : _entries) {
                std::shared_ptr<Entry> entry = weak.lock();
                if (entry && entry->owner == owner) {
                    return ListenerHandle(std::move(entry));
                }
            }
        }
        auto entry = std::make_shared<Entry>();
        entry->owner = owner;
        entry->orderKey = std::move(orderKey);
        entry->function = std::move(function);
        const auto place = std::upper_bound(_entries.begin(), _entries.end(), entry->orderKey,
                                            [](const std::string& key, const std::weak_ptr<Entry>& weak) {
                                                const std::shared_ptr<Entry> other = weak.lock();
                                                return other && key < other->orderKey;
                                            });
        _entries.insert(place, entry);
        return ListenerHandle(entry);
    }

    /// Ends every registration of the owner (also one being called right now).
    void remove(const void* owner) {
        for (const std::weak_ptr<Entry>& weak : _entries) {
            if (const std::shared_ptr<Entry> entry = weak.lock(); entry && entry->owner == owner) {
                entry->removed = true;
            }
        }
        prune();
    }

    /// Ends every registration.
    void clear() {
        for (const std::weak_ptr<Entry>& weak : _entries) {
            if (const std::shared_ptr<Entry> entry = weak.lock()) {
                entry->removed = true;
            }
        }
        _entries.clear();
    }

    /// Calls every live registration in order. One ended during the calls is not called afterwards;
    /// one added during the calls is first called by the next call.
    void call(Args... args) {
        const std::vector<std::weak_ptr<Entry>> snapshot = _entries;
        for (const std::weak_ptr<Entry>& weak : snapshot) {
            // Held for the call, so a listener that drops its own handle finishes safely.
            const std::shared_ptr<Entry> entry = weak.lock();
            if (entry && !entry->removed) {
                entry->function(args...);
            }
        }
        prune();
    }

    /// Live registrations.
    size_t size() const {
        return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [](const auto& weak) {
            const std::shared_ptr<Entry> entry = weak.lock();
            return entry && !entry->removed;
        }));
    }

private:
    struct Entry : ListenerRegistration {
        std::string orderKey;
        Function function;
    };

    void prune() {
        std::erase_if(_entries, [](const std::weak_ptr<Entry>& weak) {
            const std::shared_ptr<Entry> entry = weak.lock();
            return !entry || entry->removed;
        });
    }

    std::vector<std::weak_ptr<Entry>> _entries;
};
