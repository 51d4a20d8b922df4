// Changes the picture of its sprite on enter: a sprite frame of that name, or else an image file.
#pragma once

#include <string>

#include "editor-support/timeline/Frame.h"

namespace tessel {
class Sprite;
}

namespace mosaic::timeline {

class TextureFrame : public Frame {
public:
    /// A new autoreleased frame without a texture name, or null when allocation fails.
    static TextureFrame* create();

    /// Also keeps the node as a sprite (null when it is none: the frame then does nothing).
    void setNode(tessel::Node* node) override;
    /// Keeps the sprite's blend function: changing the picture never changes the blending.
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setTextureName(const std::string& textureName) { _textureName = textureName; }
    const std::string& getTextureName() const { return _textureName; }

protected:
    TextureFrame() = default;

    tessel::Sprite* _sprite = nullptr; // the node seen as a sprite; not retained
    std::string _textureName;
};

} // namespace mosaic::timeline
