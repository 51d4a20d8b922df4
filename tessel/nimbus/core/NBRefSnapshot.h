// A retained copy of a list of components, for walks whose calls may change the list or release its
// members: every member of the copy stays alive, and is visited once, until the walk ends.
#pragma once

#include <cstddef>
#include <vector>

#include "base/SmallVector.h"

namespace tessel {

template <typename Component> class NBRefSnapshot {
public:
    explicit NBRefSnapshot(const std::vector<Component*>& components) {
        for (Component* component : components) {
            component->retain();
            _components.push_back(component);
        }
    }
    ~NBRefSnapshot() {
        for (Component* component : _components) {
            component->release();
        }
    }

    NBRefSnapshot(const NBRefSnapshot&) = delete;
    NBRefSnapshot& operator=(const NBRefSnapshot&) = delete;

    Component* const* begin() const { return _components.begin(); }
    Component* const* end() const { return _components.end(); }
    size_t size() const { return _components.size(); }
    bool empty() const { return _components.empty(); }

private:
    // A technique has a handful of each component: the copy stays inside the object.
    SmallVector<Component*, 8> _components;
};

} // namespace tessel
