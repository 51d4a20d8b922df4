// The process-wide table of named frame animations, filled in code and kept for the whole run.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"

namespace tessel {

class Animation;

/// Main thread only.
class AnimationCache : public Ref {
public:
    /// The cache, made on first use.
    static AnimationCache* getInstance();
    /// Releases the cache and every animation it holds; the next getInstance makes a new one.
    static void destroyInstance();

    /// Releases every animation.
    ~AnimationCache() override;

    /// Stores the animation (retained) under the name; one already stored there is released. Nothing
    /// for a null animation.
    void addAnimation(Animation* animation, const std::string& name);

    /// The animation stored under the name, or null.
    Animation* getAnimation(const std::string& name) const;

protected:
    AnimationCache();

    std::unordered_map<std::string, Animation*> _animations;
};

} // namespace tessel
