/*
 * Builds a dimmed offer and wires its two buttons, both of which take the layer off its parent.
 * The watch action travels from create() through initWithAction() into the "bt_get" handler, which
 * is its only owner. A failure on the way ends in null, with no half-built layer left behind.
 */
#include "store/FreeCrystalsLayer.h"

#include <new>
#include <utility>

#include "base/Log.h"
#include "ui/Button.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

// The dim of the game's other dialogs over the menu.
constexpr ColorRGBA kDimColour{0, 0, 0, 188};

} // namespace

FreeCrystalsLayer* FreeCrystalsLayer::create(std::function<void()> onWatch) {
    auto* layer = new (std::nothrow) FreeCrystalsLayer();
    if (layer && layer->initWithAction(std::move(onWatch))) {
        layer->autorelease();
        return layer;
    }
    // Not yet autoreleased here, so a failed layer is deleted directly; delete on null does
    // nothing.
    delete layer;
    return nullptr;
}

bool FreeCrystalsLayer::initWithAction(std::function<void()> onWatch) {
    const float top = ScreenAnchors::top().y;
    if (!LayerColor::initWithColorSize(kDimColour, 640.0f, top)) {
        return false;
    }
    _offer = createLayoutNode(kLayout);
    if (!_offer) {
        log("free crystals: the layout '%s' is missing", kLayout);
        return false;
    }
    swallowTouches(this);
    // With a visible top of 960 the panel sits at y 0, with 1136 at 88.
    _offer->setPositionXY(0.0f, top / 2.0f - 480.0f);
    addChild(_offer);
    onButtonReleased(findLayoutChild<ui::Button>(_offer, "bt_close"), [this] { removeFromParent(); });
    onButtonReleased(findLayoutChild<ui::Button>(_offer, "bt_get"), [this, onWatch = std::move(onWatch)] {
        // The action may outlive the offer: a copy runs after the offer has gone.
        const std::function<void()> watch = onWatch;
        removeFromParent();
        if (watch) {
            watch();
        }
    });
    return true;
}
