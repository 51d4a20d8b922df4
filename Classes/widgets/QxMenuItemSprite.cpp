#include "widgets/QxMenuItemSprite.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "widgets/SoundsMgr.h"

using tessel::Action;

namespace qxui {

namespace {

const char* const kClickSound = "anniu.ogg";
constexpr float kPressSeconds = 0.05f;
constexpr float kPressedScale = 1.05f;

} // namespace

QxMenuItemSprite* QxMenuItemSprite::create(tessel::Node* normalSprite, const Callback& callback) {
    auto* item = new (std::nothrow) QxMenuItemSprite();
    if (item == nullptr || !item->initWithSprite(normalSprite, callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

QxMenuItemSprite::~QxMenuItemSprite() {
    if (_pressAction != nullptr) {
        _pressAction->release();
    }
}

bool QxMenuItemSprite::initWithSprite(tessel::Node* normalSprite, const Callback& callback) {
    if (!initWithNormalSprite(normalSprite, nullptr, nullptr, callback)) {
        return false;
    }
    // Scaled about its centre.
    normalSprite->setAnchorPoint(tessel::Vec2(0.5f, 0.5f));
    normalSprite->setPositionXY(getContentSize().width / 2.0f, getContentSize().height / 2.0f);
    return true;
}

void QxMenuItemSprite::selected() {
    MenuItemSprite::selected();
    tessel::Node* sprite = getNormalImage();
    if (sprite == nullptr) {
        return;
    }
    if (_pressAction != nullptr) {
        // Stopping one that already finished does nothing: the manager no longer holds it.
        sprite->stopAction(_pressAction);
        _pressAction->release();
        _pressAction = nullptr;
    }
    Action* press = tessel::ScaleTo::create(kPressSeconds, kPressedScale);
    if (press != nullptr) {
        press->retain();
        _pressAction = press;
        sprite->runAction(press);
    }
}

void QxMenuItemSprite::unselected() {
    MenuItemSprite::unselected();
    if (tessel::Node* sprite = getNormalImage()) {
        sprite->runAction(tessel::ScaleTo::create(kPressSeconds, 1.0f));
    }
}

void QxMenuItemSprite::activate() {
    if (_busy) {
        return;
    }
    playEffectFile(kClickSound, false);
    _busy = true;
    retain(); // the callback may remove the item
    MenuItemSprite::activate();
    if (!isRunning()) {
        // Removed by its own callback: an action started on its sprite now would wait, paused, forever
        // and hold the sprite; nothing can tap the item again anyway.
        _busy = false;
    } else if (tessel::Node* sprite = getNormalImage()) {
        // Found through the sprite's parent when it runs: the sprite may outlive a removed item.
        sprite->runAction(tessel::Sequence::create(tessel::DelayTime::create(_activationDelaySeconds),
                                                   tessel::CallFuncN::create([](tessel::Node* node) {
                                                       if (auto* item = dynamic_cast<QxMenuItemSprite*>(
                                                               node->getParent())) {
                                                           item->_busy = false;
                                                       }
                                                   })));
    }
    release();
}

} // namespace qxui
