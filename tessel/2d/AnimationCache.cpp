/*
 * Keeps one table from names to animations, made on first use, and owns one reference to each
 * stored animation. addAnimation takes that reference, a replacement or the destructor gives it
 * back, and getAnimation lends the pointer without retaining it.
 */
#include "2d/AnimationCache.h"

#include "2d/Animation.h"
#include "base/Macros.h"

namespace tessel {

namespace {
AnimationCache* s_sharedAnimationCache = nullptr;
} // namespace

AnimationCache* AnimationCache::getInstance() {
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new AnimationCache();
    }
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() {
    TS_SAFE_RELEASE_NULL(s_sharedAnimationCache);
}

AnimationCache::AnimationCache() {
    _animations.max_load_factor(1.0f);
}

AnimationCache::~AnimationCache() {
    for (auto& entry : _animations) {
        entry.second->release();
    }
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) {
        return;
    }
    // Retain first: the animation may be the one already stored under the name.
    animation->retain();
    // try_emplace leaves an existing entry untouched and returns its place, so one lookup serves
    // both insertion and replacement.
    auto [it, inserted] = _animations.try_emplace(name, animation);
    if (!inserted) {
        it->second->release();
        it->second = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

} // namespace tessel
