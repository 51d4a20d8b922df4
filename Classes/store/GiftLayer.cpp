/*
 * Shows the gift packs as buttons of one list and sells them through an immediate PurchaseLayer.
 * init() finds the layout's buttons, keeps its own reference to each and calls updateList(), which
 * lists the packs that isOffered() lets through. A tap opens a purchase with this layer as its
 * opener, and a successful purchase calls updateList() again. The button array therefore outlasts
 * the list's contents, and a pack number is the index into both the buttons and kGoods.
 */
#include "store/GiftLayer.h"

#include <new>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "fight/Role.h"
#include "figures/GameArmtr.h"
#include "store/PurchaseLayer.h"
#include "ui/Button.h"
#include "ui/ListView.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;
using tessel::ui::Button;
using tessel::ui::Widget;

namespace {

// Characters count from 0, so the fifth is 4.
constexpr int kFifthCharacter = 4;

} // namespace

GiftLayer* GiftLayer::create() {
    auto* layer = new (std::nothrow) GiftLayer();
    if (!layer) {
        return nullptr;
    }
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Gives back the references taken in init(); a pack whose button the layout lacked is null and is
// skipped.
GiftLayer::~GiftLayer() {
    for (Button* button : _buttons) {
        if (button) {
            button->release();
        }
    }
}

Button* GiftLayer::packButton(int pack) const {
    return pack >= 0 && pack < kPacks ? _buttons[static_cast<size_t>(pack)] : nullptr;
}

bool GiftLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/storeui.plist");
    swallowTouches(this);

    _root = createLayoutNode(kLayout);
    if (!_root) {
        log("gift packs: the layout '%s' is missing", kLayout);
        return false;
    }
    addChild(_root);
    const float top = ScreenAnchors::top().y;
    // The page starts low and slides up to 0 in 0.3 seconds: with a top of 960 it starts at -860.
    _root->setPositionY(100.0f - top);
    _root->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(0, 0))));
    if (Node* back = findLayoutNode(_root, "mainbg")) {
        back->setContentSize(Size(640.0f, top - 80.0f));
    }
    for (const char* name : {"titlebg", "title", "btn_cancle", "ListView_1"}) {
        if (Node* node = _root->getChildByName(name)) {
            // Positions are for a view 960 high, so a top of 1136 moves each node up by 176.
            node->setPositionY(node->getPositionY() + top - 960.0f);
        } else if (std::string(name) != "title") {
            log("gift packs: no '%s' in '%s'", name, kLayout);
        }
    }
    if (auto* cancel = findLayoutChild<Button>(_root, "btn_cancle")) {
        cancel->addTouchEventListener([this](Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::ENDED) {
                removeFromParent();
            }
        });
    }
    _list = findLayoutChild<ui::ListView>(_root, "ListView_1");
    // Without the list the page still opens and can be cancelled; updateList() then does nothing.
    if (!_list) {
        return true;
    }
    for (int pack = 0; pack < kPacks; ++pack) {
        Button* button = findLayoutChild<Button>(_list, tessel::joinText("btn_", pack));
        if (!button) {
            continue;
        }
        // Must come before the first updateList(), which takes the buttons out of the list that
        // otherwise owns them.
        button->retain();
        _buttons[static_cast<size_t>(pack)] = button;
        button->setTag(pack);
        button->addTouchEventListener([this, pack](Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::ENDED) {
                onGiftClicked(pack);
            }
        });
    }
    if (Button* hero = _buttons[3]) {
        const RoleRes* record = ParamMgr::getInstance()->getRoleRes(kFifthCharacter);
        // A character without a record simply leaves the button without a figure.
        if (GameArmtr* figure = record ? GameArmtr::createWithRes(*record) : nullptr) {
            figure->playAnimation(ANI_STAND);
            if (const EquipParam* weapon = WeaponMgr::getInstance()->getEquippedWeapon(kFifthCharacter)) {
                changeWeaponSkin(figure, kFifthCharacter, weapon->id);
            }
            figure->setPositionXY(95.0f, 8.0f);
            hero->addChild(figure);
        }
    }
    updateList();
    return true;
}

// The pack must be 0 to 3, as it indexes kGoods before the switch. Pack 1 also waits until
// isPassBoss at position 32 is 1; pack 2 is listed whatever was bought.
bool GiftLayer::isOffered(int pack) {
    UserData* data = UserData::getInstance();
    const bool bought = data->getItemCount(kGoods[static_cast<size_t>(pack)], true) != 0;
    switch (pack) {
    case 0:
    case 3:
        return !bought;
    case 1:
        return !bought && data->current().isPassBoss[kSecondGiftPosition] == 1;
    default:
        return true;
    }
}

// Empties the list, then lists the offered packs afresh in a fixed order, so it can be called at
// any time. With pack 0 bought and the boss of pack 1 passed, the result is 1, 3, 2.
void GiftLayer::updateList() {
    if (!_list) {
        return;
    }
    // Through the list, so that it forgets the item too; no clean-up, which would stop the figure.
    for (Button* button : _buttons) {
        if (button && button->getParent()) {
            _list->removeChild(button, false);
        }
    }
    for (int pack : {0, 1, 3, 2}) {
        Button* button = _buttons[static_cast<size_t>(pack)];
        if (button && isOffered(pack)) {
            _list->pushBackCustomItem(button);
        }
    }
}

void GiftLayer::onGiftClicked(int pack) {
    if (pack < 0 || pack >= kPacks) {
        return;
    }
    // Null while another purchase is open, so a second tap adds nothing.
    if (PurchaseLayer* purchase = PurchaseLayer::create(kGoods[static_cast<size_t>(pack)], "", this, true)) {
        addChild(purchase);
    }
}
