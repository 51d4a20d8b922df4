#include "ground/GameSingleton.h"

#include <algorithm>
#include <vector>

namespace {

// The destroy functions of the singletons that exist, in the order they were made.
std::vector<void (*)()>& destroyers() {
    static std::vector<void (*)()> s_destroyers;
    return s_destroyers;
}

} // namespace

void GameSingletons::remember(void (*destroy)()) {
    std::vector<void (*)()>& list = destroyers();
    std::erase(list, destroy);
    list.push_back(destroy);
}

void GameSingletons::forget(void (*destroy)()) {
    std::erase(destroyers(), destroy);
}

void GameSingletons::resetAll() {
    // Taken out first: a destructor that uses another singleton may make it again, and that one is
    // listed anew for the next reset.
    std::vector<void (*)()> list;
    list.swap(destroyers());
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)();
    }
}

int GameSingletons::liveCount() {
    return static_cast<int>(destroyers().size());
}
