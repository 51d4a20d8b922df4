#include "level/GameLayer.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "data/GameUtils.h"
#include "fight/FightLayer.h"
#include "ui/LoadingBar.h"
#include "ui/TextAtlas.h"
#include "ui/Widget.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxProgressTo.h"
#include "widgets/QxTextNumTo.h"
#include "widgets/ScreenAnchors.h"

namespace {

GameLayer* s_instance = nullptr;

constexpr float kOverlayWidth = 3840.0f;
constexpr uint8_t kOverlayOpacity = 180;
constexpr float kOverlayFadeSeconds = 0.3f;

constexpr const char* kItemSheet = "items/weak_items.plist";
constexpr const char* kHudSheet = "ui/fightUi.plist";
constexpr const char* kBottomLayerFile = "lyt/fightBottomLayer.lyt";
constexpr int kHudZOrder = 3;
constexpr int kFightZOrder = 2;
constexpr float kTallRatio = 1.8125f;
constexpr float kTallBase = 1160.0f;
constexpr float kLabelScale = 0.85f;
constexpr float kLabelRaise = 6.0f;
constexpr float kBarSeconds = 0.25f;
constexpr int kDungeonMode = 3;
constexpr const char* kBossBarBgFrame = "com_bosshpbar_bg.png";
constexpr const char* kBossBarFrame = "com_bosshpbar.png";
constexpr float kBossBarBgX = 320.0f;
constexpr float kBossBarBgDrop = 100.0f;
constexpr float kBossBarX = 348.0f;
constexpr float kBossBarDrop = 115.0f;
constexpr float kPulseSeconds = 0.2f;
constexpr float kPulseScale = 1.4f;
const tessel::ColorRGB kShieldOn{255, 255, 255};
const tessel::ColorRGB kShieldOff{166, 166, 166};

/// How far the HUD rises on a tall screen (visible top over visible right above 1.8125), else 0.
float tallRaise() {
    const float top = ScreenAnchors::top().y;
    const float right = ScreenAnchors::rightTop().x;
    return right > 0.0f && top / right > kTallRatio ? top - kTallBase : 0.0f;
}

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
    tessel::SpriteFrameCache* frames = tessel::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kItemSheet);
    frames->addSpriteFramesWithFile(kHudSheet);
    const float height = tessel::Director::getInstance()->getVisibleSize().height;
    _overlay = tessel::LayerColor::createWithColorSize(tessel::ColorRGBA(0, 0, 0, 255), kOverlayWidth,
                                                       2.0f * height);
    if (_overlay) {
        _overlay->setVisible(false);
        addChildWithZ(_overlay, 0);
    }
    initBottomLayer();
    // The fight field lives with the screen; the board comes and goes with each fight.
    _fightLayer = FightLayer::create();
    if (_fightLayer) {
        addChildWithZ(_fightLayer, kFightZOrder);
    } else {
        tessel::log("level: the fight field could not be made");
    }
    initBossBar();
    return true;
}

void GameLayer::initBossBar() {
    const float top = ScreenAnchors::top().y;
    _bossBarBg = tessel::Sprite::createWithSpriteFrameName(kBossBarBgFrame);
    if (_bossBarBg) {
        _bossBarBg->setPositionXY(kBossBarBgX, top - kBossBarBgDrop);
        _bossBarBg->setVisible(false);
        addChild(_bossBarBg);
    } else {
        tessel::log("level: no frame '%s'; the boss bar has no background", kBossBarBgFrame);
    }
    if (tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName(kBossBarFrame)) {
        _bossBar =
            tessel::ui::LoadingBar::create(kBossBarFrame, tessel::ui::Widget::TextureResType::PLIST, 50.0f);
    }
    if (_bossBar) {
        _bossBar->setPositionXY(kBossBarX, top - kBossBarDrop);
        _bossBar->setVisible(false);
        addChild(_bossBar);
    } else {
        tessel::log("level: no frame '%s'; the boss bar is left out", kBossBarFrame);
    }
}

void GameLayer::setBottomLayerVisible(bool visible) {
    if (_bottomLayer) {
        _bottomLayer->setVisible(visible);
    }
}

void GameLayer::initBottomLayer() {
    _bottomLayer = createLayoutNode(kBottomLayerFile);
    if (!_bottomLayer) {
        tessel::log("level: no bottom bar from '%s'; the party's bars are left out", kBottomLayerFile);
        return;
    }
    _bottomLayer->setPositionY(tallRaise());
    addChildWithZ(_bottomLayer, kHudZOrder);
    _defBar = findLayoutChild<tessel::ui::LoadingBar>(_bottomLayer, "bar_def");
    _hpBar = findLayoutChild<tessel::ui::LoadingBar>(_bottomLayer, "bar_hp");
    for (tessel::ui::LoadingBar* bar : {_defBar, _hpBar}) {
        if (bar) {
            bar->setPercent(100.0f);
        }
    }
    _hpLabel = findLayoutChild<tessel::ui::TextAtlas>(_bottomLayer, "lbl_hp");
    _defLabel = findLayoutChild<tessel::ui::TextAtlas>(_bottomLayer, "lbl_def");
    for (tessel::ui::TextAtlas* label : {_hpLabel, _defLabel}) {
        if (label) {
            label->setScale(kLabelScale);
            label->setPositionY(label->getPositionY() + kLabelRaise);
        }
    }
    _hpIcon = findLayoutNode(_bottomLayer, "bar_icon_hp_11");
    _defIcon = findLayoutNode(_bottomLayer, "bar_icon_def_12");
}

void GameLayer::showBar(tessel::ui::TextAtlas* label, tessel::ui::LoadingBar* bar, int from, int to,
                        float percent) {
    if (label) {
        label->stopAllActions();
        label->runAction(QxTextNumTo::create(from, to, "%d", 0, kBarSeconds));
    }
    if (bar) {
        bar->stopAllActions();
        bar->runAction(QxProgressTo::create(0, kBarSeconds, percent));
    }
}

GameLayer* GameLayer::getInstance() {
    return s_instance;
}

void GameLayer::setCurFightIndex(int, int, float) {}

void GameLayer::setBossHp(float hp, float percent) {
    if (getFightMode() == kDungeonMode || !_bossBar) {
        return;
    }
    if (hp == 0.0f) {
        _bossBar->setVisible(false);
        if (_bossBarBg) {
            _bossBarBg->setVisible(false);
        }
    } else if (percent == 100.0f) {
        _bossBar->setVisible(true);
        if (_bossBarBg) {
            _bossBarBg->setVisible(true);
        }
        _bossBar->setPercent(100.0f);
    }
    _bossBar->stopAllActions();
    _bossBar->runAction(QxProgressTo::create(0, kBarSeconds, percent));
}

void GameLayer::addCombo() {
    ++_combo;
}

void GameLayer::resetCombo() {
    _combo = 0;
}

void GameLayer::setDungeonTargets(const std::vector<int>&) {}

void GameLayer::setTargetNum(int) {}

void GameLayer::updateDungeonTarget(int, int, int) {}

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

int GameLayer::shownNumber(float value) {
    return value > 0.0f && value < 1.0f ? 1 : int(value);
}

void GameLayer::setHp(float hp, float percent) {
    const int shown = shownNumber(hp);
    // A full bar jumps to its number; otherwise the label counts on from what it shows.
    showBar(_hpLabel, _hpBar, percent == 100.0f ? shown : _shownHp, shown, percent);
    _shownHp = shown;
}

void GameLayer::setDef(float def, float percent, float) {
    const int shown = shownNumber(def);
    showBar(_defLabel, _defBar, percent == 100.0f ? shown : _shownDef, shown, percent);
    _shownDef = shown;
    if (_defIcon) {
        _defIcon->setColor(def != 0.0f ? kShieldOn : kShieldOff);
    }
}

void GameLayer::pulseBarIcon(int bar) {
    tessel::Node* icon = bar == 0 ? _hpIcon : bar == 1 ? _defIcon : nullptr;
    if (icon) {
        icon->runAction(tessel::Sequence::create(tessel::ScaleTo::create(kPulseSeconds, kPulseScale),
                                                 tessel::ScaleTo::create(kPulseSeconds, 1.0f)));
    }
}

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
