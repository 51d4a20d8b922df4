/*
 * Swaps the picture of the sprite that setNode found, trying the sprite frame cache before
 * treating the name as a texture, and does nothing for other nodes.
 */
#include "editor-support/timeline/TextureFrame.h"

#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"

namespace mosaic::timeline {

TextureFrame* TextureFrame::create() {
    return autoreleased(new (std::nothrow) TextureFrame());
}

void TextureFrame::setNode(tessel::Node* node) {
    Frame::setNode(node);
    _sprite = dynamic_cast<tessel::Sprite*>(node);
}

void TextureFrame::onEnter(Frame*, int) {
    if (!_sprite) {
        return;
    }
    // Read before the swap, since either way of changing the picture may also change the blend
    // function; it is written back only when it differs.
    const tessel::BlendFunc blendFunc = _sprite->getBlendFunc();
    if (tessel::SpriteFrame* spriteFrame =
            tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName)) {
        _sprite->setSpriteFrame(spriteFrame);
    } else {
        _sprite->setTexture(_textureName);
    }
    if (!(_sprite->getBlendFunc() == blendFunc)) {
        _sprite->setBlendFunc(blendFunc);
    }
}

Frame* TextureFrame::clone() {
    TextureFrame* frame = create();
    if (frame) {
        frame->setTextureName(_textureName);
        frame->cloneProperty(this);
    }
    return frame;
}

} // namespace mosaic::timeline
