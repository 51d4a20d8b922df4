/*
 * Keeps sprite frames alive in step with the shared frame cache, using a map from plist path to
 * the frames retained for it. Adding a sheet fills the cache first and then looks each frame up
 * there by name; removing runs the cache removal and then drops the references held here. A path's
 * presence in the map is what marks a sheet as held, so repeated adds or removes do not unbalance
 * the reference counts.
 */
#include "editor-support/armature/SpriteFrameCacheHelper.h"

#include <new>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "platform/FileUtils.h"

namespace mosaic {

SpriteFrameCacheHelper* SpriteFrameCacheHelper::getInstance() {
    static SpriteFrameCacheHelper* s_instance = new (std::nothrow) SpriteFrameCacheHelper();
    return s_instance;
}

void SpriteFrameCacheHelper::addSheet(const std::string& plistPath, const std::string& imagePath) {
    // The cache has to be filled first: retainSheetFrames looks the frames up by name and would
    // otherwise record nulls for those not loaded yet.
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFileAndTexture(plistPath, imagePath);
    retainSheetFrames(plistPath);
}

void SpriteFrameCacheHelper::removeSheet(const std::string& plistPath) {
    tessel::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    releaseSheetFrames(plistPath);
}

void SpriteFrameCacheHelper::retainSheetFrames(const std::string& plistPath) {
    if (_usingSpriteFrames.count(plistPath)) {
        return;
    }
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    const tessel::ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<tessel::SpriteFrame*> frames;
    auto framesEntry = sheet.find("frames");
    if (framesEntry != sheet.end() && framesEntry->second.getType() == tessel::Value::Type::MAP) {
        tessel::SpriteFrameCache* cache = tessel::SpriteFrameCache::getInstance();
        for (const auto& frameEntry : framesEntry->second.asValueMap()) {
            tessel::SpriteFrame* frame = cache->getSpriteFrameByName(frameEntry.first);
            if (frame) {
                frame->retain();
            }
            frames.push_back(frame);
        }
    }
    // Stored even when the sheet has no "frames" map: the empty list still marks the path as held,
    // and later calls return early.
    _usingSpriteFrames.emplace(plistPath, std::move(frames));
}

void SpriteFrameCacheHelper::releaseSheetFrames(const std::string& plistPath) {
    auto it = _usingSpriteFrames.find(plistPath);
    if (it == _usingSpriteFrames.end()) {
        return;
    }
    // The list leaves the map before any release runs, so the map never shows frames that are
    // already let go.
    std::vector<tessel::SpriteFrame*> frames = std::move(it->second);
    _usingSpriteFrames.erase(it);
    for (tessel::SpriteFrame* frame : frames) {
        if (frame) {
            frame->release();
        }
    }
}

const std::vector<tessel::SpriteFrame*>*
SpriteFrameCacheHelper::getSheetFrames(const std::string& plistPath) const {
    auto it = _usingSpriteFrames.find(plistPath);
    // Points into the map's own storage: later additions leave it valid, releasing this sheet does
    // not.
    return it == _usingSpriteFrames.end() ? nullptr : &it->second;
}

} // namespace mosaic
