/*
 * Keeps one mute and one enabled state for a list of retained targets and forwards changes to
 * them. Because the group is itself a target, groups can be nested.
 */
#include "audio/RSAudioInterruptTargetGroup.h"

#include <algorithm>

namespace Resonar {

namespace {
constexpr size_t kInitialTargetCapacity = 32;
}

RSAudioInterruptTargetGroup* RSAudioInterruptTargetGroup::create() {
    auto* group = new RSAudioInterruptTargetGroup();
    group->autorelease();
    return group;
}

RSAudioInterruptTargetGroup::RSAudioInterruptTargetGroup() {
    _children.reserve(kInitialTargetCapacity);
}

RSAudioInterruptTargetGroup::~RSAudioInterruptTargetGroup() {
    for (RSAudioInterruptTarget* child : _children) {
        child->release();
    }
}

void RSAudioInterruptTargetGroup::addAudioInterruptTarget(RSAudioInterruptTarget* target) {
    if (target == nullptr) {
        return;
    }
    target->setMute(_mute);
    target->setEnabled(_enabled);
    // Each entry owns one reference. Duplicates are not filtered: a target added twice is retained
    // twice, gets each change twice and needs two removals.
    target->retain();
    _children.push_back(target);
}

void RSAudioInterruptTargetGroup::removeAudioInterruptTarget(RSAudioInterruptTarget* target) {
    auto found = std::find(_children.begin(), _children.end(), target);
    if (found == _children.end()) {
        return;
    }
    // Erased first, since the release may destroy the target and the list must not keep a dangling
    // pointer.
    _children.erase(found);
    target->release();
}

void RSAudioInterruptTargetGroup::setMute(bool mute) {
    // A child changed directly keeps its own value until the group's value changes.
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    for (RSAudioInterruptTarget* child : _children) {
        child->setMute(mute);
    }
}

void RSAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    for (RSAudioInterruptTarget* child : _children) {
        child->setEnabled(enabled);
    }
}

} // namespace Resonar
