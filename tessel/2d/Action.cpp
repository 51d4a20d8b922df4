/*
 * Gives the root action its neutral defaults: already done, changing nothing when stepped, with no
 * copy and no opposite, so derived classes override what they need.
 */
#include "2d/Action.h"

#include <cstdio>

namespace tessel {

Action::Action() = default;

Action::~Action() = default;

std::string Action::description() const {
    char text[48];
    // The longest int has 11 characters, so 28 bytes suffice.
    std::snprintf(text, sizeof(text), "<Action | Tag = %d", _tag);
    return text;
}

Action* Action::clone() const {
    return nullptr;
}

Action* Action::reverse() const {
    return nullptr;
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _ownerNode = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

} // namespace tessel
