#include "2d/ComponentContainer.h"

#include <utility>
#include <vector>

#include "2d/Component.h"
#include "2d/Node.h"

namespace tessel {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {
    _components.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer() {
    // The node normally empties the container first; whatever is left is dropped without callbacks.
    for (auto& entry : _components) {
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
}

Component* ComponentContainer::get(const std::string& name) const {
    auto found = _components.find(name);
    return found == _components.end() ? nullptr : found->second;
}

bool ComponentContainer::add(Component* component) {
    if (!component) {
        return false;
    }
    auto [slot, inserted] = _components.emplace(component->getName(), component);
    if (!inserted) {
        return false;
    }
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto found = _components.find(name);
    if (found == _components.end()) {
        return false;
    }
    Component* component = found->second;
    _components.erase(found);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    return component && remove(component->getName());
}

void ComponentContainer::removeAll() {
    if (_components.empty()) {
        return;
    }
    // Taken out of the map first: an onRemove that adds or removes components must not change the map
    // under this loop.
    std::unordered_map<std::string, Component*> removed;
    removed.swap(_components);
    for (auto& entry : removed) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    _owner->unscheduleUpdate();
}

template <class Call> void ComponentContainer::forEachComponent(Call call) {
    // A component may add or remove components (itself included) from its callback, which would break
    // an iteration of the map; walk a retained copy and skip the ones no longer filed meanwhile. The copy
    // is of pointers, on the stack for the usual few: this runs every frame for every node with one.
    constexpr size_t kOnStack = 4;
    Component* onStack[kOnStack];
    std::vector<Component*> onHeap;
    Component** components = onStack;
    if (_components.size() > kOnStack) {
        onHeap.resize(_components.size());
        components = onHeap.data();
    }
    size_t count = 0;
    for (auto& entry : _components) {
        entry.second->retain();
        components[count++] = entry.second;
    }
    for (size_t i = 0; i < count; ++i) {
        if (isFiled(components[i])) {
            call(components[i]);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        components[i]->release();
    }
}

bool ComponentContainer::isFiled(const Component* component) const {
    for (const auto& entry : _components) {
        if (entry.second == component) {
            return true;
        }
    }
    return false;
}

void ComponentContainer::update(float dt) {
    if (_components.empty()) {
        return;
    }
    // A component may take its owner out of the scene; the owner must outlive the pass.
    Node* owner = _owner;
    owner->retain();
    forEachComponent([dt](Component* component) { component->update(dt); });
    owner->release();
}

void ComponentContainer::onEnter() {
    forEachComponent([](Component* component) { component->onEnter(); });
}

void ComponentContainer::onExit() {
    forEachComponent([](Component* component) { component->onExit(); });
}

} // namespace tessel
