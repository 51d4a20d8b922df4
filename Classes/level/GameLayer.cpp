#include "level/GameLayer.h"

#include "data/GameUtils.h"
#include "ui/Widget.h"

namespace {

GameLayer* s_instance = nullptr;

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

void GameLayer::setHp(float, float) {}

void GameLayer::setDef(float, float, float) {}

void GameLayer::pulseBarIcon(int) {}

void GameLayer::setOverlay(int) {}

void GameLayer::onSkillTextureLoaded(const _LoadResInfo&, int, int) {}

void GameLayer::pauseGame() {
    pauseNodeTree(this);
}
