#include "level/GameLayer.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"
#include "data/GameUtils.h"
#include "ui/Widget.h"

namespace {

GameLayer* s_instance = nullptr;

constexpr float kOverlayWidth = 3840.0f;
constexpr uint8_t kOverlayOpacity = 180;
constexpr float kOverlayFadeSeconds = 0.3f;

} // namespace

GameLayer::GameLayer() {
    s_instance = this;
}

GameLayer::~GameLayer() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

GameLayer* GameLayer::create() {
    auto* layer = new (std::nothrow) GameLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GameLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const float height = tessel::Director::getInstance()->getVisibleSize().height;
    _overlay = tessel::LayerColor::createWithColorSize(tessel::ColorRGBA(0, 0, 0, 255), kOverlayWidth,
                                                       2.0f * height);
    if (_overlay) {
        _overlay->setVisible(false);
        addChildWithZ(_overlay, 0);
    }
    return true;
}

GameLayer* GameLayer::getInstance() {
    return s_instance;
}

void GameLayer::setCurFightIndex(int, int, float) {}

void GameLayer::setBossHp(float, float) {}

void GameLayer::addCombo() {
    ++_combo;
}

void GameLayer::resetCombo() {
    _combo = 0;
}

void GameLayer::setDungeonTargets(const std::vector<int>&) {}

void GameLayer::setTargetNum(int) {}

void GameLayer::updateDungeonTarget(int, int, int) {}

void GameLayer::startTurnTimer() {
    _turnTimerRunning = true;
}

void GameLayer::stopTurnTimer() {
    _turnTimerRunning = false;
}

void GameLayer::setItemButtonsEnabled(bool enabled) {
    for (tessel::ui::Widget* button : _itemButtons) {
        if (button) {
            button->setEnabled(enabled);
        }
    }
}

tessel::ui::Widget* GameLayer::getItemButton(int slot) const {
    return slot >= 0 && slot < int(_itemButtons.size()) ? _itemButtons[size_t(slot)] : nullptr;
}

void GameLayer::setItemButton(int slot, tessel::ui::Widget* button) {
    if (slot >= 0 && slot < int(_itemButtons.size())) {
        _itemButtons[size_t(slot)] = button;
    }
}

void GameLayer::onStoryPartDone(int) {}

void GameLayer::offerReborn() {}

int GameLayer::shownNumber(float value) {
    return value > 0.0f && value < 1.0f ? 1 : int(value);
}

void GameLayer::setHp(float hp, float) {
    _shownHp = shownNumber(hp);
}

void GameLayer::setDef(float def, float, float) {
    _shownDef = shownNumber(def);
}

void GameLayer::pulseBarIcon(int) {}

void GameLayer::setOverlay(int mode) {
    if (!_overlay) {
        return;
    }
    if (mode == 0) {
        _overlay->setVisible(true);
        if (_overlayCount != 0) {
            ++_overlayCount;
            return;
        }
        _overlay->setOpacity(0);
        _overlay->stopAllActions();
        _overlay->runAction(tessel::FadeTo::create(kOverlayFadeSeconds, kOverlayOpacity));
        _overlayCount = 1;
        return;
    }
    if (_overlayCount <= 0) {
        return; // an unmatched return: the overlay is already down
    }
    if (--_overlayCount == 0) {
        _overlay->stopAllActions();
        _overlay->runAction(
            tessel::Sequence::create(tessel::FadeOut::create(kOverlayFadeSeconds), tessel::Hide::create()));
    }
}

void GameLayer::onSkillTextureLoaded(const _LoadResInfo&, int, int) {}

void GameLayer::pauseGame() {
    pauseNodeTree(this);
}
