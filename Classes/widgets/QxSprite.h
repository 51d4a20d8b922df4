// A sprite for large maps of many sprites: it tests whether it is on screen only when its transform or
// the default camera changed, keeps the answer in the sprite's inside-bounds flag for the other frames,
// and queues nothing while off screen.
#pragma once

#include <string>

#include "2d/Sprite.h"

namespace qxui {

class QxSprite : public tessel::Sprite {
public:
    /// The sprite of the named frame (isFrame) or image file. A frame or file that cannot be found is
    /// logged and gives an empty sprite, never null (except when allocation fails).
    static QxSprite* create(const std::string& name, bool isFrame);
    /// An empty, initialised sprite for the layout reader; null when init fails.
    static QxSprite* createForReader();

    /// Queues the sprite as a plain sprite does when it is visible; see isInVisibleArea.
    void draw(tessel::Renderer* renderer, const tessel::Mat4& transform, uint32_t flags) override;

    /// Whether a node of `size` (points) under `transform` shows on screen: its projected centre lies in
    /// the visible rectangle grown by half its projected size on each side (edges included). True when
    /// no scene runs or the camera being visited is not the running scene's default camera.
    static bool isInVisibleArea(const tessel::Mat4& transform, const tessel::Size& size);

protected:
    QxSprite() = default;
};

} // namespace qxui
