/*
 * Builds a dialog from a layout with two pages, one for the stones and one for the gate, and wires
 * their buttons. Touching a stone changes the tip and moves the selection frame, while the confirm
 * button swaps the pages once all the stones are owned. Ownership comes from the stone drop object
 * and the tips from the string table. Missing layout parts are logged or skipped, so the rest of
 * the dialog keeps working.
 */
#include "scenes/NewWorldInfo.h"

#include <new>
#include <string>

#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "scenes/NewWorldStoneDrop.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

using TouchType = ui::Widget::TouchEventType;

// Part 0 is the title and part 1 the text, so stone 3's text has the key "newmap_tip_3_1".
std::string tipKey(int stone, int part) {
    return tessel::joinText("newmap_tip_", stone, "_", part);
}

std::string tipString(int stone, int part) {
    ResMgr* strings = ResMgr::getInstance();
    return strings ? strings->text(tipKey(stone, part)) : std::string();
}

// Acts on the touch-ended event of the layout's button; a missing button is logged.
template <class F> void onRelease(Node* page, const char* name, F action) {
    auto* button = page ? findLayoutChild<ui::Button>(page, name) : nullptr;
    if (!button) {
        log("new world: the layout has no button '%s'", name);
        return;
    }
    // The handler keeps its own copy of the action, so whatever the action captures must outlive
    // the button.
    button->addTouchEventListener([action](Ref*, TouchType type) {
        if (type == TouchType::ENDED) {
            action();
        }
    });
}

} // namespace

// The layer is handed to autorelease only after init succeeds; a failed one is deleted here, so
// the caller gets null and owns nothing.
NewWorldInfo* NewWorldInfo::create() {
    auto* layer = new (std::nothrow) NewWorldInfo();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool NewWorldInfo::init() {
    const float top = ScreenAnchors::top().y;
    if (!LayerColor::initWithColorSize(ColorRGBA{0, 0, 0, kDimOpacity}, 640.0f, top)) {
        return false;
    }
    swallowTouches(this);

    _root = createLayoutNode(kLayout);
    if (!_root) {
        log("new world: no layout '%s'", kLayout);
        return true; // the dark layer still shows and takes touches; nothing else to offer
    }
    _root->setPositionXY(320.0f, top / 2);
    addChild(_root);
    _tipTitle = findLayoutChild<ui::Text>(_root, "info_1");
    _tipText = findLayoutChild<ui::Text>(_root, "info_2");
    if (_tipTitle) {
        // Until a stone is touched, the tip is that of stone 0.
        _tipTitle->setString(tipString(0, 0));
    }
    if (_tipText) {
        _tipText->setString(tipString(0, 1));
    }
    Node* stonePage = findLayoutNode(_root, "node_0");
    Node* gatePage = findLayoutNode(_root, "node_1");
    _selectFrame = Sprite::createWithSpriteFrameName(kSelectFrame);
    if (_selectFrame && stonePage) {
        _selectFrame->setPositionXY(-220.0f, 38.0f);
        stonePage->addChild(_selectFrame);
    } else {
        log("new world: no selection frame '%s' or no stone page", kSelectFrame);
        // A frame that was not added to the page is forgotten, so selectStone never moves a sprite
        // this dialog does not hold in its tree.
        _selectFrame = nullptr;
    }
    initStones(stonePage);
    initPageButtons(stonePage, gatePage);

    UserData* save = UserData::getInstance();
    // The flag is set and saved even when the introduction could not be shown, so it is tried once
    // per save. The early return for a missing layout comes before this and leaves the flag alone.
    if (save && save->current().firstOpenNewMap == 0) {
        showIntroduction(top);
        save->current().firstOpenNewMap = 1;
        save->saveAll(true);
    }
    return true;
}

void NewWorldInfo::initStones(Node* stonePage) {
    NewWorldStoneDrop* drops = NewWorldStoneDrop::getInstance();
    for (int stone = 0; stone < NewWorldStoneDrop::kEvents; ++stone) {
        const std::string name = tessel::joinText("btn_", stone);
        auto* button = stonePage ? findLayoutChild<ui::Button>(stonePage, name) : nullptr;
        if (!button) {
            log("new world: the layout has no stone '%s'", name.c_str());
            continue;
        }
        // Without the drop object every stone counts as not owned and turns grey.
        if (!drops || !drops->isStoneOwned(stone)) {
            button->loadTextures(kGreyStone, "", "", ui::Widget::TextureResType::PLIST);
        }
        // Any touch on a stone, pressed, moved, released or cancelled, selects it.
        button->addTouchEventListener([this, stone, button](Ref*, TouchType) { selectStone(stone, button); });
    }
}

void NewWorldInfo::initPageButtons(Node* stonePage, Node* gatePage) {
    onRelease(stonePage, "btn_exit", [this] { removeFromParentAndCleanup(true); });
    onRelease(stonePage, "btn_ok", [stonePage, gatePage] {
        NewWorldStoneDrop* drops = NewWorldStoneDrop::getInstance();
        // Only the gate page needs a null check: this handler exists only if its button was found
        // on the stone page.
        if (!drops || drops->ownedCount() < NewWorldStoneDrop::kEvents || !gatePage) {
            showMessageBox("no_enough_color_stone");
            return;
        }
        gatePage->setVisible(true);
        stonePage->setVisible(false);
    });
    const auto back = [stonePage, gatePage] {
        gatePage->setVisible(false);
        stonePage->setVisible(true);
    };
    // The return action uses both pages. A missing gate page is caught by onRelease, which then
    // attaches nothing, so only the stone page is tested here.
    if (stonePage) {
        onRelease(gatePage, "btn_exit", back);
        onRelease(gatePage, "btn_ok", back);
    }
}

// Needs the main layout to be in place already, as it hides that layout until the introduction is
// confirmed.
void NewWorldInfo::showIntroduction(float top) {
    Node* intro = createLayoutNode(kIntroLayout);
    if (!intro) {
        log("new world: no layout '%s'; the dialog shows at once", kIntroLayout);
        return;
    }
    intro->setName(kIntroName);
    intro->setPositionXY(320.0f, top / 2);
    addChild(intro);
    _root->setVisible(false);
    // A local copy lets the handler capture the node itself instead of the whole dialog.
    Node* root = _root;
    auto* ok = findLayoutChild<ui::Button>(intro, "btn_ok");
    if (!ok) {
        // Without its button the introduction would hide the dialog for good.
        log("new world: the introduction has no button 'btn_ok'; the dialog shows at once");
        intro->removeFromParentAndCleanup(true);
        root->setVisible(true);
        return;
    }
    ok->addTouchEventListener([intro, root](Ref*, TouchType type) {
        if (type == TouchType::ENDED) {
            // The dialog is shown first, because removing the introduction may free the button
            // that holds this handler and its captures.
            root->setVisible(true);
            intro->removeFromParentAndCleanup(true);
        }
    });
}

void NewWorldInfo::selectStone(int stone, ui::Button* button) {
    if (_tipTitle) {
        _tipTitle->setString(tipString(stone, 0));
    }
    if (_tipText) {
        _tipText->setString(tipString(stone, 1));
    }
    if (_selectFrame) {
        // The frame and the stones share the stone page, so the position of a button directly
        // under it can be used unchanged.
        _selectFrame->setPositionVec(button->getPosition());
    }
}
