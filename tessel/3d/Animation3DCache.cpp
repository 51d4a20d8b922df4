/*
 * Keeps one reference to each stored clip, from its insertion until the cache is destroyed.
 * Lookups lend the pointer without retaining it.
 */
#include "3d/Animation3DCache.h"

#include "3d/Animation3D.h"

namespace tessel {

namespace {
Animation3DCache* s_instance = nullptr;
} // namespace

Animation3DCache* Animation3DCache::getInstance() {
    if (!s_instance) {
        s_instance = new Animation3DCache();
    }
    return s_instance;
}

void Animation3DCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

Animation3DCache::~Animation3DCache() {
    for (auto& entry : _animations) {
        // Drops only the cache's own reference; a clip retained elsewhere lives on.
        entry.second->release();
    }
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const {
    auto it = _animations.find(key);
    return it == _animations.end() ? nullptr : it->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation) {
    // The first clip under a key wins, and a later one is not retained.
    if (!animation || _animations.count(key) != 0) {
        return;
    }
    animation->retain();
    _animations.emplace(key, animation);
}

} // namespace tessel
