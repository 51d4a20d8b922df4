/*
 * Puts a named image, either a file or a cached sprite frame, into a renderer that the caller
 * already owns, and reports success as a bool. Plain sprites and nine-slices take separate paths;
 * `widgetKind` only labels the log messages.
 */
#include "ui/WidgetImage.h"

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/ResourceMisses.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/Scale9Sprite.h"

namespace tessel::ui {

// Both lookups finish before the sprite is touched, so on false it still shows its previous image.
bool loadSpriteImage(Sprite* sprite, const std::string& name, Widget::TextureResType type,
                     const char* widgetKind) {
    if (type == Widget::TextureResType::LOCAL) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        // A missing cache becomes a null texture, so the one check below covers both cases.
        Texture2D* texture = cache != nullptr ? cache->addImage(name) : nullptr;
        TS_FAIL_IF(texture == nullptr, false, "%s: cannot load the image '%s'", widgetKind, name.c_str());
        sprite->setTexture(texture);
        // Spans the whole texture, so a rect left from an earlier frame cannot crop the new image.
        sprite->setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
        return true;
    }
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) {
        log("%s: no sprite frame '%s'", widgetKind, name.c_str());
        ResourceMisses::note(ResourceKind::SpriteFrame, name);
        return false;
    }
    sprite->setSpriteFrame(frame);
    return true;
}

// The lookup happens inside the renderer's own init, so unlike `loadSpriteImage` this does not
// promise an unchanged renderer on false.
bool loadScale9Image(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type,
                     const char* widgetKind) {
    if (type == Widget::TextureResType::LOCAL) {
        return renderer->initWithFile(name); // logs its own failure
    }
    TS_FAIL_IF(!renderer->initWithSpriteFrameName(name), false, "%s: no sprite frame '%s'", widgetKind,
               name.c_str());
    return true;
}

} // namespace tessel::ui
