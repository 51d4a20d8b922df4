/*
 * Sizes a nine-slice plate to a node and hangs the node inside it. Without the picture or the
 * plate, create returns the bare node, so a caller adds whatever comes back and treats it as one
 * node.
 */
#include "widgets/CountPlate.h"

#include <algorithm>

#include "2d/Node.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "ui/Scale9Sprite.h"

using namespace tessel;

namespace {

// What the plate reaches past its text at the top and at the bottom, points.
constexpr float kRim = 3.0f;

} // namespace

Node* CountPlate::create(Node* text, const Size& room) {
    if (text == nullptr) {
        return nullptr;
    }
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(kFrame) == nullptr) {
        log("count plate: no sprite frame '%s'; the number stands without its plate", kFrame);
        return text;
    }
    ui::Scale9Sprite* plate = ui::Scale9Sprite::createWithSpriteFrameName(kFrame);
    if (plate == nullptr) {
        log("count plate: the plate '%s' could not be made; the number stands without it", kFrame);
        return text;
    }
    // Content size leaves out the node's own scale, so it is multiplied in. A 40 by 20 text at
    // scale 0.5 counts as 20 by 10, which gives a 36 by 16 plate when room is no larger.
    const Size drawn(text->getContentSize().width * text->getScaleX(),
                     text->getContentSize().height * text->getScaleY());
    const Size size(std::max(room.width, drawn.width) + 2.0f * kMargin,
                    std::max(room.height, drawn.height) + 2.0f * kRim);
    plate->setContentSize(size);
    text->setAnchorPoint(Vec2(0.5f, 0.5f));
    text->setPositionXY(size.width / 2.0f, size.height / 2.0f);
    plate->addChild(text);
    return plate;
}
