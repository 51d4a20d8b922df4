// The process-wide table of loaded skeletal clips by "<full path>#<clip name>": a clip is read once and
// shared by every action that plays it.
#pragma once

#include <string>
#include <unordered_map>

namespace tessel {

class Animation3D;

/// Main thread only; no lock.
class Animation3DCache {
public:
    /// The cache, made on first use.
    static Animation3DCache* getInstance();
    /// Releases every clip and the cache; the next getInstance makes an empty one. For shutdown and
    /// tests: while the engine runs, loaded clips stay.
    static void destroyInstance();

    Animation3DCache(const Animation3DCache&) = delete;
    Animation3DCache& operator=(const Animation3DCache&) = delete;

    /// The clip stored under the key, or null.
    Animation3D* getAnimation(const std::string& key) const;
    /// Stores and retains the clip when the key is free; an existing entry stays. Null is ignored.
    void addAnimation(const std::string& key, Animation3D* animation);

    size_t getAnimationCount() const { return _animations.size(); }

private:
    Animation3DCache() = default;
    /// Releases every clip.
    ~Animation3DCache();

    std::unordered_map<std::string, Animation3D*> _animations;
};

} // namespace tessel
