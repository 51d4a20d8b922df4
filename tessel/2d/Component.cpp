/*
 * A component with no behaviour of its own: it stores an enabled flag, a name and an owner, its
 * update and its enter, exit, add and remove hooks are empty, and init and serialize simply report
 * success.
 */
#include "2d/Component.h"

#include <new>

namespace tessel {

Component::Component() = default;

Component::~Component() = default;

Component* Component::create() {
    auto* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

bool Component::init() {
    return true;
}

void Component::setEnabled(bool enabled) {
    _enabled = enabled;
}

void Component::setName(const std::string& name) {
    _name = name;
}

void Component::setOwner(Node* owner) {
    _owner = owner;
}

void Component::update(float) {}

bool Component::serialize(void*) {
    return true;
}

void Component::onEnter() {}

void Component::onExit() {}

void Component::onAdd() {}

void Component::onRemove() {}

} // namespace tessel
