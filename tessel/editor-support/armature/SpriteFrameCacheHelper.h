// Loads the sprite sheets that armature data files name into the sprite-frame cache, and holds one
// reference on each frame of such a sheet until the sheet is removed, so that a frame stays valid for
// the armatures showing it even when the cache drops it. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessel {
class SpriteFrame;
}

namespace mosaic {

class SpriteFrameCacheHelper {
public:
    /// The helper, made on first use; never destroyed.
    static SpriteFrameCacheHelper* getInstance();

    /// Adds the sheet's frames to the cache with the texture of the image file, then holds them.
    void addSheet(const std::string& plistPath, const std::string& imagePath);
    /// Removes the sheet's frames from the cache, then lets them go.
    void removeSheet(const std::string& plistPath);

    /// Holds every frame the sheet's "frames" lists, as the cache knows it now (a name it does not know
    /// stays a null entry). Nothing when the sheet is held already: each frame is held once.
    void retainSheetFrames(const std::string& plistPath);
    /// Releases the frames held for the sheet; nothing when none are held.
    void releaseSheetFrames(const std::string& plistPath);

    /// The frames held for the sheet (null entries included); null when the sheet is not held.
    const std::vector<tessel::SpriteFrame*>* getSheetFrames(const std::string& plistPath) const;

    SpriteFrameCacheHelper(const SpriteFrameCacheHelper&) = delete;
    SpriteFrameCacheHelper& operator=(const SpriteFrameCacheHelper&) = delete;

private:
    SpriteFrameCacheHelper() = default;

    std::map<std::string, std::vector<tessel::SpriteFrame*>> _usingSpriteFrames;
};

} // namespace mosaic
