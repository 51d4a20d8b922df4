/*
 * Runs the fight screen: it hosts the fight field and draws the HUD around it, with the party's
 * bars, the item buttons, the wave title, the boss and turn bars, a dimming overlay and the story
 * list. init builds these in a fixed order, because later parts are placed by earlier ones or hung
 * under them. Values then arrive through setters: those for bars start short actions on a label
 * and its bar, those for the fight write into the shared _fight record and hand it to the field
 * again. A HUD part whose picture or layout is missing stays null, and the setters check for that,
 * so the screen still opens without it.
 */
#include "level/GameLayer.h"

#include <utility>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "board/CrushLayer.h"
#include "data/BagMgr.h"
#include "data/GameUtils.h"
#include "data/LoadResInfo.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/TextUtils.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "fight/FightLayer.h"
#include "fight/FightMode.h"
#include "fight/Player.h"
#include "ground/ScreenLayout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/Widget.h"
#include "widgets/GameButton.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxProgressTo.h"
#include "widgets/QxSlidBar.h"
#include "widgets/QxTextNumTo.h"
#include "widgets/ScreenAnchors.h"

namespace {

// The screen constructed last. It is a plain pointer that owns nothing: the constructor sets it
// and the destructor clears it, so a caller of getInstance must expect null between two screens.
GameLayer* s_instance = nullptr;

constexpr float kOverlayWidth = 3840.0f;
constexpr uint8_t kOverlayOpacity = 180;
constexpr float kOverlayFadeSeconds = 0.3f;

constexpr const char* kItemSheet = "items/weak_items.plist";
constexpr const char* kHudSheet = "ui/fightUi.plist";
constexpr const char* kBottomLayerFile = "lyt/fightBottomLayer.lyt";
constexpr int kHudZOrder = 3;
constexpr int kFightZOrder = 2;
// Ratio and base belong together: 1160 / 640 is 1.8125, so on a view 640 wide the raise starts
// from zero at the threshold instead of jumping.
constexpr float kTallRatio = 1.8125f;
constexpr float kTallBase = 1160.0f;
constexpr float kLabelScale = 0.85f;
// Raised to the bar's middle, the cell's top on the bar's top edge.
constexpr float kLabelRaise = 3.0f;
constexpr float kBarSeconds = 0.25f;
constexpr const char* kLevelUpFile = "effect/lv_up/lv_up.ExportJson";
constexpr const char* kShieldFile = "effect/huduntiao/huduntiao.ExportJson";
constexpr const char* kTitleMarkerFile = "effect/jindutiao.ExportJson";
// The bottom bar enters from this far left of its resting place and the item holder from as far
// right.
constexpr float kSlideDistance = 200.0f;
constexpr float kSlideSeconds = 0.5f;
constexpr const char* kTurnBarBgFrame = "mainui_fightbar_bg.png";
constexpr const char* kTurnBarFrame = "mainui_fightbar.png";
constexpr float kTurnBarX = 320.0f;
constexpr int kTitleZOrder = 10;
constexpr float kTitleX = 490.0f;
constexpr float kTitleDrop = 40.0f;
constexpr const char* kItemShadowFrame = "com_hp_shadow.png";
// Four item buttons between the bars' right end (x 300) and the view's: drawn at 68 points, a gap
// between each, and low enough that a monster's countdown hanging under it stays clear of them.
constexpr float kItemX = 360.0f;
constexpr float kItemStep = 78.0f;
constexpr float kItemY = 614.0f;
constexpr float kItemScale = 0.85f;
constexpr float kItemShadowY = 586.0f;
constexpr const char* kBossBarBgFrame = "com_bosshpbar_bg.png";
constexpr const char* kBossBarFrame = "com_bosshpbar.png";
constexpr float kBossBarBgX = 320.0f;
constexpr float kBossBarBgDrop = 100.0f;
// The bar at its frame's middle: at 348 and 15 points lower it hung past the frame's right end and bottom.
constexpr float kBossBarX = 320.0f;
constexpr float kBossBarDrop = 100.0f;
// One direction of the pulse; growing and shrinking back take 0.4 seconds together.
constexpr float kPulseSeconds = 0.2f;
constexpr float kPulseScale = 1.4f;
const tessel::ColorRGB kShieldOn{255, 255, 255};
const tessel::ColorRGB kShieldOff{166, 166, 166};

/// How far the HUD rises on a tall screen (visible top over visible right above 1.8125), else 0.
float tallRaise() {
    const float top = ScreenAnchors::top().y;
    const float right = ScreenAnchors::rightTop().x;
    // The width is tested first so that an empty view doesn't divide by zero. A view 640 wide and
    // 1280 high has the ratio 2.0 and rises by 1280 - 1160 = 120; one 960 high has 1.5 and stays
    // at 0.
    return right > 0.0f && top / right > kTallRatio ? top - kTallBase : 0.0f;
}

} // namespace

// The pointer is set before init runs, so code called while the HUD is being built already gets
// this screen from getInstance.
GameLayer::GameLayer() {
    s_instance = this;
}

GameLayer::~GameLayer() {
    // When one screen replaces another, the new one may be constructed before the old one is
    // destroyed. The pointer then belongs to the new screen and must be left alone.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // A board or a field that outlives the screen tells nobody.
    if (CrushLayer* board = CrushLayer::getInstance(); board && &board->getListener() == this) {
        board->setListener(nullptr);
    }
    // The listener is taken back only if it is still this screen, so that one set by somebody else
    // in the meantime survives.
    if (_fightLayer && _fightLayer->getListener() == this) {
        _fightLayer->setListener(nullptr);
    }
    // A fight left before its result (quit from the pause screen) keeps what its end held, as the
    // settlement would have.
    if (UserData* save = UserData::existingInstance()) {
        save->commitHeldSaves();
    }
    // This gives back one reference, so whoever sets _guideOverlay has to have retained it for the
    // screen.
    if (_guideOverlay) {
        _guideOverlay->release();
    }
}

// The screen is returned autoreleased: the caller must add it to a parent or retain it to keep it.
// If init fails the object is deleted here, which also runs the destructor on a partly built
// screen, hence the null checks there.
GameLayer* GameLayer::create() {
    auto* layer = new (std::nothrow) GameLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Fails only when the base layer does; a missing HUD part doesn't stop the fight. The sheets are
// loaded first because the sprites below look their frames up by name. The bottom bar precedes the
// item holder, which copies its position, and the shield armature, which becomes its child. The
// holder must exist before updateItemButtons fills it.
bool GameLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    seedRandom();
    tessel::SpriteFrameCache* frames = tessel::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kItemSheet);
    frames->addSpriteFramesWithFile(kHudSheet);
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kLevelUpFile);
    initComboNode();
    initBottomLayer();
    _itemHolder = tessel::Node::create();
    // The buttons stand in a node of their own, not in the bar, so that the two can slide in from
    // opposite sides. Copying the position gives both the same raise on a tall screen.
    if (_bottomLayer) {
        _itemHolder->setPositionVec(_bottomLayer->getPosition());
    }
    addChildWithZ(_itemHolder, kHudZOrder);
    initShieldArmature();
    const float height = tessel::Director::getInstance()->getVisibleSize().height;
    // Made opaque and hidden: setOverlay drives the opacity from 0 to 180 and back. At z 0 it lies
    // beneath the fight field (2) and the HUD's bars (3).
    _overlay = tessel::LayerColor::createWithColorSize(tessel::ColorRGBA(0, 0, 0, 255), kOverlayWidth,
                                                       2.0f * height);
    if (_overlay) {
        _overlay->setVisible(false);
        addChildWithZ(_overlay, 0);
    }
    // The fight field lives with the screen; the board comes and goes with each fight.
    _fightLayer = FightLayer::create(this, _fight);
    if (_fightLayer) {
        addChildWithZ(_fightLayer, kFightZOrder);
    } else {
        tessel::log("level: the fight field could not be made");
    }
    initBossBar();
    initTurnBar();
    initStageTitle();
    updateItemButtons();
    initStoryList();
    initTargetNode();
    // Without this, update is not called each frame and the experience bars are not followed.
    scheduleUpdate();
    return true;
}

void GameLayer::onEnter() {
    Layer::onEnter();
    // On a tall screen the bar ends where init raised it, not at the bottom edge.
    const tessel::Vec2 rest{0.0f, tallRaise()};
    // The second value is the side a node starts from: -1 puts the bar at x -200, 1 puts the
    // holder at x 200. Both end at the same resting point in half a second, and entering the
    // screen again starts the slide anew.
    for (auto [node, side] : {std::pair{_bottomLayer, -1.0f}, std::pair{_itemHolder, 1.0f}}) {
        if (!node) {
            continue;
        }
        node->setPositionVec(rest + tessel::Vec2{side * kSlideDistance, 0.0f});
        node->runAction(tessel::EaseSineOut::create(tessel::MoveTo::create(kSlideSeconds, rest)));
    }
}

void GameLayer::update(float) {
    // Both flags are needed: there is nothing to follow before the panels are shown or once the
    // animation is over.
    if (_expAnimating && _expPanelsShown) {
        followExpBars();
    }
}

// Needs initBottomLayer to have run, since the armature hangs under the bottom bar and takes its
// place from the shield bar. It is left hidden with its animation already playing, so showing it
// later takes no more than setVisible on what getShieldArmature returns.
void GameLayer::initShieldArmature() {
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kShieldFile);
    _shieldArmature = mosaic::Armature::create("huduntiao");
    if (!_shieldArmature || !_bottomLayer) {
        tessel::log("level: no armature 'huduntiao' from '%s'; the full shield is not shown", kShieldFile);
        // The armature may have been made while the bar is missing. It then has no parent to hold
        // it, so the pointer is dropped and getShieldArmature answers null.
        _shieldArmature = nullptr;
        return;
    }
    if (_defBar) {
        _shieldArmature->setPositionVec(_defBar->getPosition());
    }
    _bottomLayer->addChild(_shieldArmature);
    _shieldArmature->getAnimation()->play("fuyu");
    _shieldArmature->setVisible(false);
}

tessel::Node* GameLayer::getShieldArmature() const {
    return _shieldArmature;
}

void GameLayer::initTurnBar() {
    // The turn bar lies on the upper edge of the board's area, so its height follows the current
    // screen layout and not a constant.
    const float y = ScreenLayout::current().boardAreaHeight;
    _turnBarBg = tessel::Sprite::createWithSpriteFrameName(kTurnBarBgFrame);
    if (_turnBarBg) {
        _turnBarBg->setPositionXY(kTurnBarX, y);
        _turnBarBg->setVisible(false);
        addChildWithZ(_turnBarBg, kHudZOrder);
    } else {
        tessel::log("level: no frame '%s'; the turn bar has no background", kTurnBarBgFrame);
    }
    // The frame is looked up before the bar is made, so that a missing picture leaves _turnBar
    // null instead of giving a bar with nothing to draw.
    if (tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName(kTurnBarFrame)) {
        _turnBar =
            tessel::ui::LoadingBar::create(kTurnBarFrame, tessel::ui::Widget::TextureResType::PLIST, 100.0f);
    }
    if (_turnBar) {
        _turnBar->setPositionXY(kTurnBarX, y);
        _turnBar->setVisible(false);
        addChildWithZ(_turnBar, kHudZOrder);
    } else {
        tessel::log("level: no frame '%s'; the turn bar is left out", kTurnBarFrame);
    }
}

// Builds the title once; a second call returns at the guard. The parts are named because
// setCurFightIndex finds "glbar" and "barbg" again by name, so a name changed here must be changed
// there too. The node stays hidden until showFightInfo shows it.
void GameLayer::initStageTitle() {
    if (_titleNode) {
        return;
    }
    _titleNode = tessel::Node::create();
    _titleNode->setPositionXY(kTitleX, ScreenAnchors::top().y - kTitleDrop);
    addChildWithZ(_titleNode, kTitleZOrder);
    if (tessel::ui::Text* text = tessel::ui::Text::create("", "", 24.0f)) {
        text->setName("text");
        // Anchored at its right end, so a longer text grows to the left. The end stands at 490 -
        // 250 = 240 across the screen.
        text->setAnchorPoint({1.0f, 0.5f});
        text->setPositionX(-250.0f);
        _titleNode->addChild(text);
    }
    _titleLabel = tessel::Label::createWithSystemFont("", "fonts/Marker Felt.ttf", 24.0f);
    if (_titleLabel) {
        _titleNode->addChild(_titleLabel);
        _titleLabel->setVisible(false);
    }
    if (tessel::Sprite* back = tessel::Sprite::createWithSpriteFrameName("com_guaiqia_bg.png")) {
        back->setName("barbg");
        back->setPositionXY(-32.0f, 5.0f);
        _titleNode->addChild(back);
    } else {
        tessel::log("level: no frame 'com_guaiqia_bg.png'; the title has no background");
    }
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kTitleMarkerFile);
    mosaic::Armature* marker = mosaic::Armature::create("jindutiao");
    if (marker) {
        // "jindutiao2" is played while the marker stands still; setCurFightIndex changes to
        // "jindutiao1" for the move and comes back to this one at its end.
        marker->getAnimation()->play("jindutiao2");
    } else {
        tessel::log("level: no armature 'jindutiao' from '%s'; the wave bar has no marker", kTitleMarkerFile);
    }
    qxui::QxSlidBar* bar = nullptr;
    if (tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName("com_guanqia.png")) {
        bar = qxui::QxSlidBar::create("com_guanqia.png", marker, 1);
    }
    if (bar) {
        bar->setName("glbar");
        bar->setPositionX(-40.0f);
        bar->setPercent(50.0f);
        if (tessel::Node* shown = bar->getMarker()) {
            shown->setPositionY(shown->getPositionY() + 8.0f);
        }
        _titleNode->addChild(bar);
    } else {
        tessel::log("level: no frame 'com_guanqia.png'; the wave bar is left out");
    }
    _titleNode->setVisible(false);
}

void GameLayer::initStoryList() {
    _storyList = tessel::ui::ListView::create();
    if (!_storyList) {
        return;
    }
    _storyList->setItemsMargin(20.0f);
    _storyList->setContentSize({600.0f, 550.0f});
    _storyList->setClippingEnabled(false);
    // Both cases keep the list 10 points above the raised bottom edge: with the top at 1280 the
    // raise is 120 and the list stands at 1280 - 1150 = 130.
    _storyList->setPositionVec(tallRaise() > 0.0f ? tessel::Vec2{20.0f, ScreenAnchors::top().y - 1150.0f}
                                                  : tessel::Vec2{20.0f, 10.0f});
    _storyList->setVisible(false);
    _storyList->setScrollBarEnabled(false);
    addChild(_storyList);
}

// Brings the buttons in line with the bag and can be called again at any time after init. Each
// slot ends in one of three ways: cleared when it is empty or its item has no shop record, without
// a button when the picture is missing, or with a button that is either updated or newly made.
void GameLayer::updateItemButtons() {
    BagMgr* bag = BagMgr::getInstance();
    ParamMgr* params = ParamMgr::getInstance();
    for (int slot = 0; slot < BagMgr::kEquipSlots; ++slot) {
        const int itemId = bag ? bag->getItem(BagMgr::kFirstEquipSlot + slot, 0) : BagMgr::kEmpty;
        const ShopItemParam* record =
            itemId == BagMgr::kEmpty || !params ? nullptr : params->getShopItem(itemId);
        if (!record) {
            if (itemId != BagMgr::kEmpty) {
                tessel::log("level: the equipped item %d has no shop record; slot %d shows no button", itemId,
                            slot);
            }
            removeItemSlot(slot);
            continue;
        }
        // Slots 0 to 3 stand at 360, 438, 516 and 594.
        const float x = kItemX + kItemStep * float(slot);
        // A shadow looks the same for any item, so one made by an earlier call is kept.
        if (!_itemShadows[size_t(slot)]) {
            if (tessel::Sprite* shadow = tessel::Sprite::createWithSpriteFrameName(kItemShadowFrame)) {
                shadow->setPositionXY(x, kItemShadowY);
                _itemHolder->addChildWithZ(shadow, 1);
                _itemShadows[size_t(slot)] = shadow;
            } else {
                tessel::log("level: no frame '%s'; the item has no shadow", kItemShadowFrame);
            }
        }
        if (!tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName(record->picName)) {
            tessel::log("level: no frame '%s' for the item %d; slot %d shows no button",
                        record->picName.c_str(), itemId, slot);
            if (_itemButtons[size_t(slot)]) {
                _itemButtons[size_t(slot)]->removeFromParent();
                _itemButtons[size_t(slot)] = nullptr;
            }
            continue;
        }
        // A button already in the slot just gets the new picture, which keeps its place, tag and
        // listener and avoids adding a second one. The slots hold plain widgets, hence the cast.
        if (auto* button = dynamic_cast<tessel::ui::Button*>(_itemButtons[size_t(slot)])) {
            button->loadTextures(record->picName, "", "", tessel::ui::Widget::TextureResType::PLIST);
            continue;
        }
        GameButton* button = GameButton::create(record->picName, "", "", 1);
        if (!button) {
            continue;
        }
        button->setPositionXY(x, kItemY);
        button->setScale(kItemScale);
        // The tag carries the slot number, so that a handler given the sender can tell which
        // button was touched.
        button->setTag(slot);
        // The listener holds a bare pointer to the screen, so a button must not be kept alive
        // beyond it.
        button->addTouchEventListener([this](tessel::Ref* sender, tessel::ui::Widget::TouchEventType type) {
            onItemButton(sender, type);
        });
        _itemHolder->addChildWithZ(button, 2);
        _itemButtons[size_t(slot)] = button;
    }
}

// Clears the slot's button and shadow; a slot out of range or already empty is ignored. The
// entries are set to null at once, because removing a node from its parent may destroy it.
void GameLayer::removeItemSlot(int slot) {
    if (slot < 0 || slot >= int(_itemButtons.size())) {
        return;
    }
    if (_itemButtons[size_t(slot)]) {
        _itemButtons[size_t(slot)]->removeFromParent();
        _itemButtons[size_t(slot)] = nullptr;
    }
    if (_itemShadows[size_t(slot)]) {
        _itemShadows[size_t(slot)]->removeFromParent();
        _itemShadows[size_t(slot)] = nullptr;
    }
}

tessel::Sprite* GameLayer::getItemShadow(int slot) const {
    return slot >= 0 && slot < int(_itemShadows.size()) ? _itemShadows[size_t(slot)] : nullptr;
}

void GameLayer::refreshPartyStats() {
    if (Player* party = Player::getInstance()) {
        party->refreshStats();
    }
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
        // The starting 50 percent is not seen: the bar is hidden here, and setBossHp sets it to
        // 100 in the same step that shows it.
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
    // The item buttons stand on the bar's right end: they go with it (a result's panels, a story, once
    // had them peek out from under their panels).
    if (_itemHolder) {
        _itemHolder->setVisible(visible);
    }
}

// Shows or hides the title as a whole. Which of its parts can be seen inside it, floor label or
// wave bar, is decided by setCurFightIndex.
void GameLayer::showFightInfo(bool shown) {
    if (_titleNode) {
        _titleNode->setVisible(shown);
    }
}

void GameLayer::showDungeonInfo(bool shown) {
    if (_targetNode) {
        _targetNode->setVisible(shown);
    }
}

// Loads the bar's layout and picks its parts out by name. A part that is not found, or is of
// another type, stays null and is logged at the end; the code that uses these pointers later tests
// them.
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
    const std::pair<const char*, const tessel::Node*> named[] = {
        {"bar_hp", _hpBar},     {"bar_def", _defBar},        {"lbl_hp", _hpLabel},
        {"lbl_def", _defLabel}, {"bar_icon_hp_11", _hpIcon}, {"bar_icon_def_12", _defIcon}};
    for (const auto& [name, node] : named) {
        if (!node) {
            tessel::log("level: '%s' has no usable '%s'; the bar shows without it", kBottomLayerFile, name);
        }
    }
}

// Counts the label from one number to the other and moves the bar to the percentage, both in a
// quarter of a second. Running actions are stopped first: during quick hits two of them would
// otherwise write to the same node and make it flicker between two values.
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

// Hands the whole record over after each single change. The setters may therefore be called in any
// order, but between two of them the field has been given a mix of new and old values.
void GameLayer::handFightLevel() {
    if (_fightLayer) {
        _fightLayer->setLevel(_fight);
    }
}

void GameLayer::setFightMode(int mode) {
    _fight.mode = mode;
    handFightLevel();
}

void GameLayer::setStageId(int stageId) {
    _fight.stageId = stageId;
    handFightLevel();
}

void GameLayer::setBonusMonster(bool present) {
    _fight.bonusMonster = present;
    handFightLevel();
}

void GameLayer::setExpRate(int rate) {
    _fight.expRate = rate;
    handFightLevel();
}

// Endless mode shows the floor number as text and hides the wave bar; other modes do the reverse.
// Both branches set the visibility of both sides, so a change of mode leaves nothing over from the
// one before.
void GameLayer::setCurFightIndex(int index, int total, float seconds) {
    if (!_titleNode) {
        return;
    }
    auto* bar = dynamic_cast<qxui::QxSlidBar*>(_titleNode->getChildByName("glbar"));
    tessel::Node* back = _titleNode->getChildByName("barbg");
    if (getFightMode() == kEndlessMode) {
        if (_titleLabel) {
            std::string title = ResMgr::getInstance()->text("floor_title");
            // The letter N in the text marks the place of the number: for index 12 it becomes 12.
            _titleLabel->setString(replaceAll(title, "N", std::to_string(index)));
            _titleLabel->setVisible(true);
        }
        // The cast gives both entries the same type, without which the list's type can't be
        // deduced.
        for (tessel::Node* node : {static_cast<tessel::Node*>(bar), back}) {
            if (node) {
                node->setVisible(false);
            }
        }
        return;
    }
    if (_titleLabel) {
        _titleLabel->setVisible(false);
    }
    for (tessel::Node* node : {static_cast<tessel::Node*>(bar), back}) {
        if (node) {
            node->setVisible(true);
        }
    }
    if (!bar) {
        return;
    }
    auto* marker = dynamic_cast<mosaic::Armature*>(bar->getMarker());
    if (marker) {
        marker->getAnimation()->play("jindutiao1");
    }
    // Stops an earlier move along with its closing callback, which would otherwise put the marker
    // back to its resting animation in the middle of the new move.
    bar->stopAllActions();
    if (index == 0) {
        bar->setPercent(0.0f);
        return;
    }
    // A stage of no waves has nothing to fill: the bar stays empty.
    const float percent = total > 0 ? float(index) / float(total) * 100.0f : 0.0f;
    // Wave 2 of 5 moves the bar to 40 percent over the given seconds, and the marker returns to
    // its resting animation afterwards. The action runs on the bar, which holds the marker, so the
    // captured pointer is used only while the bar is there.
    bar->runAction(tessel::Sequence::create(QxProgressTo::create(1, seconds, percent),
                                            tessel::CallFunc::create([marker] {
                                                if (marker) {
                                                    marker->getAnimation()->play("jindutiao2");
                                                }
                                            })));
}

// Health 0 hides the bar and exactly 100 percent shows it full; values between leave its
// visibility alone. A new boss must therefore be reported once at exactly 100, for one first
// reported at 99.5 would stay hidden. In dungeon mode the call does nothing.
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

// Changes the entry only: the widget is not added to the item holder, and the one it replaces is
// not taken out of it. The caller sees to both.
void GameLayer::setItemButton(int slot, tessel::ui::Widget* button) {
    if (slot >= 0 && slot < int(_itemButtons.size())) {
        _itemButtons[size_t(slot)] = button;
    }
}

// Cuts off the fraction but keeps a small remainder visible: 12.9 shows 12 and 0.4 shows 1, so
// that a party still alive isn't shown at 0. Exactly 0 stays 0.
int GameLayer::shownNumber(float value) {
    return value > 0.0f && value < 1.0f ? 1 : int(value);
}

void GameLayer::setHp(float hp, float percent) {
    const int shown = shownNumber(hp);
    // A full bar jumps to its number; otherwise the label counts on from what it shows.
    showBar(_hpLabel, _hpBar, percent == 100.0f ? shown : _shownHp, shown, percent);
    // Kept as the start of the next count. After 80, a call with 55.6 counts from 80 down to 55,
    // and the next one starts at 55.
    _shownHp = shown;
}

void GameLayer::setDef(float def, float percent, float) {
    const int shown = shownNumber(def);
    showBar(_defLabel, _defBar, percent == 100.0f ? shown : _shownDef, shown, percent);
    _shownDef = shown;
    if (_defIcon) {
        // Tested on the exact value and not on the shown number; the icon turns grey only when the
        // shield is wholly gone.
        _defIcon->setColor(def != 0.0f ? kShieldOn : kShieldOff);
    }
}

// Bar 0 is health and 1 is the shield; other numbers do nothing. The pulse ends at a scale of
// exactly 1, not at the one it began with, so the icons have to stand at scale 1 in the layout.
void GameLayer::pulseBarIcon(int bar) {
    tessel::Node* icon = bar == 0 ? _hpIcon : bar == 1 ? _defIcon : nullptr;
    if (icon) {
        icon->runAction(tessel::Sequence::create(tessel::ScaleTo::create(kPulseSeconds, kPulseScale),
                                                 tessel::ScaleTo::create(kPulseSeconds, 1.0f)));
    }
}

// Mode 0 asks for the overlay and any other mode gives it back. Requests are counted, so several
// users can overlap: two requests and one return leave the count at 1 and the screen dark, and the
// second return fades it out.
void GameLayer::setOverlay(int mode) {
    if (!_overlay) {
        return;
    }
    if (mode == 0) {
        _overlay->setVisible(true);
        // It is already dark or on its way there; restarting the fade would make it flash.
        if (_overlayCount != 0) {
            ++_overlayCount;
            return;
        }
        _overlay->setOpacity(0);
        // A fade-out may still be running. Its closing Hide would make the overlay vanish again
        // just after this request.
        _overlay->stopAllActions();
        _overlay->runAction(tessel::FadeTo::create(kOverlayFadeSeconds, kOverlayOpacity));
        _overlayCount = 1;
        return;
    }
    if (_overlayCount <= 0) {
        return; // an unmatched return: the overlay is already down
    }
    if (--_overlayCount == 0) {
        // Ends a fade-in that is still under way, so that the two don't work against each other on
        // the opacity.
        _overlay->stopAllActions();
        _overlay->runAction(
            tessel::Sequence::create(tessel::FadeOut::create(kOverlayFadeSeconds), tessel::Hide::create()));
    }
}

// Adds the frames of a skill sheet once its texture has been loaded. Kind 0 is checked first,
// because the equipment may no longer hold the skill by the time the load is done; other kinds are
// added without a check.
void GameLayer::onSkillTextureLoaded(const _LoadResInfo& info, int kind, int skillId) {
    if (kind == 0) {
        // A character's sheet is wanted only while one of the five has the skill equipped.
        SkillEquipMgr* skills = SkillEquipMgr::getInstance();
        bool wanted = false;
        // Stops at the first character who has the skill. Without an equipment manager the loop
        // doesn't run, and the sheet counts as not wanted.
        for (int roleId = 0; roleId < 5 && skills && !wanted; ++roleId) {
            wanted = skills->isSkillEquipped(roleId, skillId);
        }
        if (!wanted) {
            return;
        }
    }
    // The name comes without an extension: "a/b" loads "a/b.plist".
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(info.name + ".plist");
}

// Starts at the screen itself, so the field and the HUD hanging under it are included. resumeGame
// starts from the same node and must stay its counterpart.
void GameLayer::pauseGame() {
    pauseNodeTree(this);
}

void GameLayer::resumeGame() {
    resumeNodeTree(this);
}
