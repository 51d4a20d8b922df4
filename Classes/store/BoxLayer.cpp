/*
 * Runs the box screen, where boxes held in save slots are unlocked by a timer or opened for
 * crystals, beside a stamina reward tied to the time of day and a reward for ten won fights. The
 * save record holds the state, and the nodes only mirror it: init repairs the record first, builds
 * the slot nodes from it and starts a one-second tick. Touches and ticks change the record, save
 * it where progress must last, then call refreshSlots to redraw. The countdowns belong to the main
 * menu, so they are borrowed here and may be null.
 */
#include "store/BoxLayer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "data/ParamRecords.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "ground/GameMenu.h"
#include "guide/GameGuideLayer.h"
#include "net/TimeCountDownNode.h"
#include "net/TimeMgr.h"
#include "rewards/BoxRules.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/PopRewardLayer.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;
using tessel::ui::Button;
using tessel::ui::Text;
using tessel::ui::Widget;

namespace {

constexpr ColorRGBA kMaskColour{0, 0, 0, 188};
// A slot goes from waiting to unlocking to ready, and opening its box empties the slot and puts
// the state back to waiting. The values are stored in the save, so renumbering them would change
// the meaning of existing saves.
constexpr int kStateWaiting = 0;
constexpr int kStateUnlocking = 1;
constexpr int kStateReady = 2;
// The ten-wins state sits in the same saved array as the slot states, at index kTenWinsState. It
// runs from counting to ready at ten wins, to cooling once claimed, and back to counting when the
// cooldown ends.
constexpr int kTenWinsCounting = 0;
constexpr int kTenWinsCooling = 1;
constexpr int kTenWinsReady = 2;
// This lies above kLastBoxType, so it is no valid slot content: repairSave would turn a slot
// holding 7 into type 0. It is only handed to the reward pop-up, and has no entry in the icon and
// name tables.
constexpr int kStaminaBoxType = 7;
constexpr int kTenWinsBoxType = 2;
constexpr int kDailyStaminaTask = 8;
constexpr int kGuideTipKind = 1;
constexpr int kLastBoxType = 6;
// The three stamina windows of the day in server seconds: 07:00-09:00, 12:00-14:00, 18:00-20:00.
constexpr int kWindowStart[3] = {25200, 43200, 64800};
// Each window is half open. The first covers 25200 up to 32399, and at 32400 it is over.
constexpr int kWindowLength = 7200;

// Indexed by box type, like kNames below, with one entry for each type from 0 to kLastBoxType.
// Neither lookup checks its index: they rely on repairSave having forced the types into range and
// on callers turning away empty slots, whose type is -1. A new type needs an entry in both tables
// and a higher kLastBoxType.
const char* const kIcons[] = {"boxlayer_boxicon_0.png", "boxlayer_boxicon_1.png", "boxlayer_boxicon_2.png",
                              "boxlayer_boxicon_3.png", "store_boxicon_jxbx.png", "store_boxicon_sqbx.png",
                              "store_boxicon_cqbx.png"};
const char* const kNames[] = {"boxlayer_boxname_0.png", "boxlayer_boxname_1.png", "boxlayer_boxname_2.png",
                              "boxlayer_boxname_3.png", "store_textbox_0.png",    "store_textbox_1.png",
                              "store_textbox_2.png"};

SaveRecord& save() {
    return UserData::getInstance()->current();
}

// The result is cut at 31 characters, which is enough for the short numbers and frame names built
// here. A longer pattern needs a larger buffer.
std::string format(const char* pattern, int a) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string format(const char* pattern, int a, int b) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// This and the two helpers below accept null, so a widget missing from a layout costs only its own
// display and callers can pass a lookup result straight in.
void setText(Text* text, const std::string& value) {
    if (text) {
        text->setString(value);
    }
}

void setShown(Node* node, bool shown) {
    if (node) {
        node->setVisible(shown);
    }
}

void setFrame(Sprite* sprite, const std::string& frame) {
    if (!sprite) {
        return;
    }
    // The frame is looked up first so that an unknown name leaves the sprite with its present
    // picture and a log line.
    if (!SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        log("box screen: no sprite frame '%s'", frame.c_str());
        return;
    }
    sprite->setSpriteFrame(frame);
}

// The menu tutorial's overlay, when it runs.
bool guideRunning() {
    return GameGuideLayer::getInstance() != nullptr;
}

void showGuideTip(const Vec2& point) {
    GameGuideLayer::tipRunningStep(kGuideTipKind, point);
}

void guideStepEnd() {
    GameGuideLayer::endRunningStep();
}

// The main menu's box-unlock countdown (timer slot 3), its box cooldown (timer slot 1) and its server
// clock of the day.
TimeCountDownNode* menuUnlockCountdown() {
    return GameMenu::current() ? GameMenu::current()->getBoxCountdown() : nullptr;
}

TimeCountDownNode* menuCooldown() {
    return GameMenu::current() ? GameMenu::current()->getDayTicker() : nullptr;
}

// This is the menu's clock of the day, which the stamina windows depend on. The ten-wins reward
// and the unlocking ask hasClock instead, so the two checks are not interchangeable.
bool serverClockReady() {
    return GameMenu::current() && GameMenu::current()->isOnlineTimeReady();
}

} // namespace

BoxLayer* BoxLayer::create() {
    auto* layer = new (std::nothrow) BoxLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

BoxLayer::~BoxLayer() = default;

// Gates claiming the ten-wins reward, starting an unlock outside the tutorial, and the per-tick
// refresh of the speed-up costs.
bool BoxLayer::hasClock() {
    return TimeMgr::hasInstance() && TimeMgr::getInstance()->hasOnlineTime();
}

// Brings a loaded record back within the rules the rest of the class indexes and switches by: type
// -1 to 6, level 0 to 4, a known state, an empty slot always waiting, and at most one unlocking
// slot, named by isUnlockBox. It must run before any slot node is made, because makeSlotNode uses
// the type as a table index.
void BoxLayer::repairSave() {
    SaveRecord& record = save();
    bool repaired = false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        int32_t& type = record.boxLayerType[slot];
        int32_t& level = record.boxLayerTypeLv[slot];
        int32_t& state = record.boxLayerTypeStage[slot];
        // Since type is a reference, the state check further down already sees the repaired value.
        // A type of 9 becomes 0 and keeps its state, while an empty slot marked ready goes back to
        // waiting.
        if (type != -1 && (type < 0 || type > kLastBoxType)) {
            log("box screen: slot %d holds box type %d; taken as type 0", slot, type);
            type = 0;
            repaired = true;
        }
        if (level < 0 || level > 4) {
            log("box screen: slot %d holds level %d; clamped", slot, level);
            level = std::clamp(level, 0, 4);
            repaired = true;
        }
        if (state < kStateWaiting || state > kStateReady || (type == -1 && state != kStateWaiting)) {
            log("box screen: slot %d holds state %d; taken as waiting", slot, state);
            state = kStateWaiting;
            repaired = true;
        }
    }
    // One unlocking slot at most, and "isunlockbox" names it: the named one wins, else the first.
    int unlocking = record.isUnlockBox;
    // The range tests come first and short-circuit, so an index outside the slots is never used to
    // read the arrays.
    if (unlocking < -1 || unlocking >= kSlotCount ||
        (unlocking >= 0 &&
         (record.boxLayerType[unlocking] == -1 || record.boxLayerTypeStage[unlocking] != kStateUnlocking))) {
        if (unlocking != -1) {
            log("box screen: \"isunlockbox\" names slot %d, which is not unlocking", unlocking);
            repaired = true;
        }
        unlocking = -1;
    }
    // With isUnlockBox 2 on a waiting slot, and slots 0 and 3 both unlocking, the check above
    // resets the name to -1, this loop then adopts slot 0, and slot 3 goes back to waiting. Had
    // slot 3 been named, it would have won and slot 0 would have been set back.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (record.boxLayerTypeStage[slot] != kStateUnlocking) {
            continue;
        }
        if (unlocking == -1) {
            unlocking = slot;
        } else if (slot != unlocking) {
            log("box screen: slot %d unlocks beside slot %d; set back to waiting", slot, unlocking);
            record.boxLayerTypeStage[slot] = kStateWaiting;
            repaired = true;
        }
    }
    if (record.isUnlockBox != unlocking) {
        record.isUnlockBox = unlocking;
        repaired = true;
    }
    int32_t& tenWins = record.boxLayerTypeStage[kTenWinsState];
    if (tenWins < kTenWinsCounting || tenWins > kTenWinsReady) {
        log("box screen: ten-victories state %d; counting again", tenWins);
        tenWins = kTenWinsCounting;
        repaired = true;
    }
    if (record.winTimes < 0) {
        log("box screen: %d won fights counted; from 0", record.winTimes);
        record.winTimes = 0;
        repaired = true;
    }
    (void)repaired; // written with the next save
}

bool BoxLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    repairSave();
    _slotPositions = {Vec2(165, 395), Vec2(460, 395), Vec2(165, 185), Vec2(460, 185)};
    _unitMode = {-1, -1};
    const float top = ScreenAnchors::top().y;

    swallowTouches(this);

    _root = createLayoutNode(kLayout);
    // A missing layout still yields a valid layer, though a bare one: the tick is never scheduled
    // and no slot node is made.
    if (!_root) {
        log("box screen: '%s' did not load", kLayout);
        return true;
    }
    addChild(_root);
    // The root starts low and slides up to y 0 in 0.3 seconds. Until the slide ends, world
    // positions taken from its children are off by 100 - top, which the tutorial tip below
    // corrects.
    _root->setPositionVec(Vec2(0, 100 - top));
    _root->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(0, 0))));
    _panel = findLayoutNode(_root, "Node_3");

    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kTextEffectFile);
    if (_panel) {
        _staminaEffect = mosaic::Armature::create("texteffect");
        if (_staminaEffect) {
            _staminaEffect->getAnimation()->play("text_0");
            if (Node* mark = findLayoutNode(_panel, "touch_0")) {
                _staminaEffect->setPositionVec(mark->getPosition());
            }
            _staminaEffect->getAnimation()->setSpeedScale(0.6f);
            _staminaEffect->setVisible(false);
            _panel->addChild(_staminaEffect);
        }
        _tenWinsEffect = mosaic::Armature::create("texteffect");
        if (_tenWinsEffect) {
            _tenWinsEffect->getAnimation()->play("text_1");
            if (Node* mark = findLayoutNode(_panel, "touch_1")) {
                _tenWinsEffect->setPositionVec(mark->getPosition());
            }
            _tenWinsEffect->getAnimation()->setSpeedScale(0.6f);
            _panel->addChild(_tenWinsEffect);
        }
        onButtonReleased(findLayoutChild<Button>(_panel, "touchget_0"), [this] { onStaminaTouched(); });
        onButtonReleased(findLayoutChild<Button>(_panel, "touchget_1"), [this] { onTenWinsTouched(); });
    }
    onButtonReleased(findLayoutChild<Button>(_root, "Node_2/btn_exit"), [this] {
        // The menu is told while this layer is still attached. The removal comes last because it
        // can release the layer, after which no member may be touched.
        if (GameMenu* menu = GameMenu::current()) {
            menu->checkPopLayers();
        }
        removeFromParent();
    });
    if (auto* panel = findLayoutChild<ui::ImageView>(_root, "Image_44")) {
        panel->setContentSize(Size(640, top - 100));
    }
    if (auto* panel = findLayoutChild<ui::ImageView>(_root, "Image_1")) {
        panel->setContentSize(Size(531, top - 165));
    }
    // Empty slots keep a null node, which refreshSlots skips.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (save().boxLayerType[slot] != -1) {
            _slotNodes[static_cast<size_t>(slot)] = makeSlotNode(slot);
        }
    }
    _unlockCountdown = menuUnlockCountdown();
    runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { updateTimers(); }))));
    // The layout is drawn for a height of 960, so these groups take the difference as their y: at
    // a top of 1136 they sit at 176. This has to come before the tutorial tip, whose position is
    // read through Node_4.
    for (const char* name : {"Node_3", "Node_2", "Node_4"}) {
        if (Node* node = findLayoutNode(_root, name)) {
            node->setPositionY(top - 960);
        }
    }
    if (guideRunning() && _slotNodes[0]) {
        // The root still stands at its starting offset here, so the offset is taken out to aim at
        // where the box will come to rest. With a top of 960 the root is at -860, and subtracting
        // that moves the tip up by 860.
        const Vec2 p = _slotNodes[0]->convertToWorldSpace(Vec2(0, 35));
        showGuideTip(Vec2(p.x, p.y - (100 - top)));
    }
    // refreshSlots blanks the unlock time and cost, so an unlocking slot shows its first figures
    // on the tick one second later.
    updateTimers();
    refreshSlots();
    return true;
}

Node* BoxLayer::makeSlotNode(int slot) {
    Node* holder = findLayoutNode(_root, "Node_4");
    Node* node = createLayoutNode(kBoxNodeLayout);
    if (!holder || !node) {
        log("box screen: no box node for slot %d", slot);
        return nullptr;
    }
    const int type = save().boxLayerType[slot];
    node->setPositionVec(_slotPositions[static_cast<size_t>(slot)]);
    holder->addChild(node);
    if (auto* button = findLayoutChild<Button>(node, "Button_1")) {
        // The tag carries the slot number to onSlotTouched, which has no other way of knowing
        // which box was touched.
        button->setTag(slot);
        button->loadTextures(kIcons[type], "", "", Widget::TextureResType::PLIST);
        button->addTouchEventListener([this](Ref* sender, Widget::TouchEventType type) {
            onSlotTouched(sender, static_cast<int>(type));
        });
    }
    setFrame(findLayoutChild<Sprite>(node, "Node_1/boxlayer_text_lv_0_4"),
             format("boxlayer_text_lv_%d.png", save().boxLayerTypeLv[slot]));
    setFrame(findLayoutChild<Sprite>(node, "Node_1/boxlayer_boxname_0_5"), kNames[type]);
    return node;
}

void BoxLayer::removeSlotNode(int slot) {
    Node*& node = _slotNodes[static_cast<size_t>(slot)];
    if (node) {
        node->removeFromParent();
        node = nullptr;
    }
}

// Runs once a second. It moves finished timers on to their next state and rewrites the countdown
// texts. A remaining time of 0 is still displayed, and only a value below 0 counts as run out.
void BoxLayer::updateTimers() {
    updateStaminaWindow();
    SaveRecord& record = save();
    TimeCountDownNode* cooldown = menuCooldown();
    const int32_t s = cooldown ? cooldown->getRemaining() : -1;
    if (s < 0) {
        if (record.boxLayerTypeStage[kTenWinsState] == kTenWinsCooling) {
            setShown(_panel ? findLayoutNode(_panel, "touch_1") : nullptr, false);
            setShown(_panel ? findLayoutNode(_panel, "countdown_1") : nullptr, false);
            setShown(_tenWinsEffect, false);
            setShown(_panel ? findLayoutNode(_panel, "Node_15") : nullptr, true);
            record.boxLayerTypeStage[kTenWinsState] = kTenWinsCounting;
            refreshSlots();
        }
    } else if (_panel) {
        const int h = s / 3600;
        // setTimeUnits must run before the digits are written, because the mode it leaves in
        // _unitMode picks them. 3725 seconds give hours and minutes, 01 and 02, while 150 seconds
        // give minutes and seconds, 02 and 30.
        setTimeUnits(1, h);
        const bool hours = _unitMode[1] == 1;
        setText(findLayoutChild<Text>(_panel, "countdown_1/hour"),
                format("%02d", hours ? h : (s % 3600) / 60));
        setText(findLayoutChild<Text>(_panel, "countdown_1/min"),
                format("%02d", hours ? (s % 3600) / 60 : s % 60));
    }
    if (_unlockTimeText) {
        const int32_t r = _unlockCountdown ? _unlockCountdown->getRemaining() : -1;
        const int unlocking = record.isUnlockBox;
        // The box becomes ready and isUnlockBox is released together, then both are saved before
        // the redraw. Releasing the name is what lets another box start unlocking.
        if (r < 0 && unlocking >= 0 && record.boxLayerTypeStage[unlocking] == kStateUnlocking) {
            record.boxLayerTypeStage[unlocking] = kStateReady;
            record.isUnlockBox = -1;
            UserData::getInstance()->saveAll(true);
            refreshSlots();
        }
        // Tested again because the refreshSlots call above clears the pointer when the box has
        // just become ready. Otherwise 3725 seconds are written as 01.02.05.
        if (_unlockTimeText) {
            char text[32];
            std::snprintf(text, sizeof text, "%02d.%02d.%02d", r / 3600, (r % 3600) / 60, r % 60);
            _unlockTimeText->setString(text);
        }
        if (_unlockCostText && record.isUnlockBox != -1 && hasClock()) {
            _unlockCostText->setString(
                format("%d", BoxRules::getSpeedUpCost(record.boxLayerType[record.isUnlockBox], r)));
        }
        if (_infoCostText && _infoSlot >= 0 && _infoSlot == record.isUnlockBox && hasClock()) {
            _infoCostText->setString(
                format("%d", BoxRules::getSpeedUpCost(record.boxLayerType[_infoSlot], r)));
        }
    }
}

// Redraws the slots and the ten-wins display from the record. It also picks the text fields that
// updateTimers writes to, so it has to follow any change of a slot's state or the removal of a
// slot node.
void BoxLayer::refreshSlots() {
    // Cleared first, since the fields may belong to a node that openSlotBox has just removed, and
    // the next tick would write through them. They are set again only if a slot is still
    // unlocking.
    _unlockTimeText = nullptr;
    _unlockCostText = nullptr;
    SaveRecord& record = save();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Node* node = _slotNodes[static_cast<size_t>(slot)];
        if (!node) {
            continue;
        }
        switch (record.boxLayerTypeStage[slot]) {
        case kStateReady:
            setShown(findLayoutNode(node, "Node_2"), false);
            setShown(findLayoutNode(node, "Node_1"), false);
            // This method runs many times while a box stays ready, so the name check keeps a
            // second pulsing mark from being stacked on the first.
            if (!node->getChildByName(kReadyMarkName)) {
                if (SpriteFrameCache::getInstance()->getSpriteFrameByName("text_djdk.png")) {
                    Sprite* mark = Sprite::createWithSpriteFrameName("text_djdk.png");
                    mark->setPositionVec(Vec2(12, -30));
                    mark->runAction(RepeatForever::create(
                        Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f))));
                    node->addChildWithName(mark, 1, kReadyMarkName);
                }
            }
            break;
        case kStateUnlocking:
            setShown(findLayoutNode(node, "Node_2"), true);
            setShown(findLayoutNode(node, "Node_1"), false);
            _unlockTimeText = findLayoutChild<Text>(node, "Node_2/time");
            _unlockCostText = findLayoutChild<Text>(node, "Node_2/cost");
            setText(_unlockTimeText, "");
            setText(_unlockCostText, "");
            break;
        default:
            setShown(findLayoutNode(node, "Node_2"), false);
            setShown(findLayoutNode(node, "Node_1"), true);
            break;
        }
    }
    int32_t& tenWins = record.boxLayerTypeStage[kTenWinsState];
    // The tenth win is noticed here, not where the win is counted. The step is taken only from
    // counting, so neither a cooldown nor a reward still waiting to be claimed is disturbed.
    if (record.winTimes > 9 && tenWins == kTenWinsCounting) {
        tenWins = kTenWinsReady;
        UserData::getInstance()->saveAll(true);
    }
    if (!_panel) {
        return;
    }
    Node* touch = findLayoutNode(_panel, "touch_1");
    Node* countdown = findLayoutNode(_panel, "countdown_1");
    Node* progress = findLayoutNode(_panel, "Node_15");
    setShown(touch, false);
    setShown(countdown, tenWins == kTenWinsCooling);
    setShown(progress, tenWins == kTenWinsCounting);
    setShown(_tenWinsEffect, tenWins == kTenWinsReady);
    if (tenWins == kTenWinsCounting) {
        // Seven wins show as 7/10 and set the bar to 70 percent.
        const int n = std::min(record.winTimes, 10);
        setText(findLayoutChild<Text>(progress, "Text_1"), format("%d/10", n));
        if (auto* bar = findLayoutChild<ui::LoadingBar>(progress, "LoadingBar_1")) {
            bar->setPercent(static_cast<float>(n) / 10.0f * 100.0f);
        }
    }
}

void BoxLayer::updateStaminaWindow() {
    if (!serverClockReady() || !_panel) {
        return;
    }
    const int t = GameMenu::current() ? GameMenu::current()->getOnlineSeconds() : 0;
    _staminaWindow = -1;
    for (int w = 0; w < 3; ++w) {
        if (t >= kWindowStart[w] && t < kWindowStart[w] + kWindowLength) {
            _staminaWindow = w;
        }
    }
    // The reward is on offer only inside a window whose own entry in tiliRewardTimes is still 0,
    // so each window is claimed separately.
    const bool offered = _staminaWindow != -1 && save().tiliRewardTimes[_staminaWindow] == 0;
    Node* countdown = findLayoutNode(_panel, "countdown_0");
    setShown(countdown, !offered);
    setShown(_staminaEffect, offered);
    setShown(findLayoutNode(_panel, "touch_0"), offered);
    if (!offered) {
        // Picks the picture of the next window to open. At 30000, with the first reward claimed,
        // it is 1. From 64800 on it wraps to 0, the morning window.
        const int next = t < kWindowStart[0] ? 0 : t < kWindowStart[1] ? 1 : t < kWindowStart[2] ? 2 : 0;
        setFrame(findLayoutChild<Sprite>(countdown, "timepic"), format("boxlayer_time_%d.png", next));
    }
}

void BoxLayer::onStaminaTouched() {
    if (!serverClockReady()) {
        showMessageBox("box_net_err");
        return;
    }
    // The window is worked out anew because it may have closed, or another may have opened, since
    // the last tick.
    updateStaminaWindow();
    if (_staminaWindow == -1 || save().tiliRewardTimes[_staminaWindow] != 0) {
        showMessageBox("box_time_err");
        return;
    }
    if (PopRewardLayer* popup =
            PopRewardLayer::createOpenBox(kStaminaBoxType, BoxRules::getStageTier(-1), 2)) {
        addChild(popup);
    }
    save().tiliRewardTimes[_staminaWindow] = 1;
    DayActivityMgr::getInstance()->addProgress(kDailyStaminaTask, 1, false);
    UserData::getInstance()->saveAll(true);
    updateStaminaWindow();
}

void BoxLayer::onTenWinsTouched() {
    SaveRecord& record = save();
    int32_t& tenWins = record.boxLayerTypeStage[kTenWinsState];
    switch (tenWins) {
    case kTenWinsReady: {
        if (!hasClock()) {
            showMessageBox("box_net_err");
            return;
        }
        // The wins go back to 0 along with the state change. If they stayed at ten, refreshSlots
        // would make the reward ready again as soon as the cooldown ended.
        tenWins = kTenWinsCooling;
        record.winTimes = 0;
        UserData::getInstance()->saveAll(true);
        // Without this restart the next tick could find the old cooldown run out and put the state
        // straight back to counting.
        if (TimeCountDownNode* cooldown = menuCooldown()) {
            cooldown->restart(kCooldownSeconds);
        }
        if (PopRewardLayer* popup =
                PopRewardLayer::createOpenBox(kTenWinsBoxType, BoxRules::getStageTier(-1), 0)) {
            addChild(popup);
        }
        refreshSlots();
        break;
    }
    case kTenWinsCooling: {
        TimeCountDownNode* cooldown = menuCooldown();
        // A touch accepts 0 as finished, so the player need not wait for the tick that sees the
        // value fall below 0.
        if (!cooldown || cooldown->getRemaining() <= 0) {
            tenWins = kTenWinsCounting;
            UserData::getInstance()->saveAll(true);
            refreshSlots();
        }
        break;
    }
    default:
        showMessageBox("top_box_info");
        break;
    }
}

void BoxLayer::onSlotTouched(Ref* sender, int touchType) {
    if (touchType != static_cast<int>(Widget::TouchEventType::ENDED)) {
        return;
    }
    auto* button = dynamic_cast<Node*>(sender);
    const int slot = button ? button->getTag() : -1;
    if (slot < 0 || slot >= kSlotCount || save().boxLayerType[slot] == -1) {
        return;
    }
    SaveRecord& record = save();
    switch (record.boxLayerTypeStage[slot]) {
    case kStateReady: {
        openSlotBox(slot);
        break;
    }
    case kStateUnlocking:
        showBoxInfo(slot);
        break;
    default:
        // The tutorial step for touching the box is ended before showBoxInfo puts up the tip for
        // the start button.
        if (record.isUnlockBox == -1 && guideRunning()) {
            guideStepEnd();
        }
        showBoxInfo(slot);
        break;
    }
}

// Gives the price of opening the box in the info window now. Only the box that is unlocking gets
// the speed-up price by its remaining time; any other pays the full cost. _infoSlot must name a
// slot, which both callers check, since it is used as an index here.
int32_t BoxLayer::infoPrice() const {
    const SaveRecord& record = UserData::getInstance()->current();
    const int type = record.boxLayerType[_infoSlot];
    if (_infoSlot == record.isUnlockBox && _unlockCountdown) {
        // A countdown that has run out reads below 0, so it is priced as 0 seconds left.
        return BoxRules::getSpeedUpCost(type, std::max(_unlockCountdown->getRemaining(), 0));
    }
    return BoxRules::getFullCost(type);
}

void BoxLayer::refreshInfoCost() {
    if (_infoCostText && _infoSlot >= 0 && _unlockCountdown) {
        _infoCostText->setString(format("%d", infoPrice()));
    }
}

// Opens the info window for a filled slot. An existing _infoLayer blocks a second window, so
// _infoSlot cannot change under the one on show.
void BoxLayer::showBoxInfo(int slot) {
    if (slot < 0 || slot >= kSlotCount || save().boxLayerType[slot] == -1 || _infoLayer) {
        return;
    }
    const float top = ScreenAnchors::top().y;
    _infoSlot = slot;
    LayerColor* mask = LayerColor::createWithColorSize(kMaskColour, 640, top);
    mask->setName(kInfoName);
    addChild(mask);
    _infoLayer = mask;
    _infoNode = createLayoutNode(kInfoLayout);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event*) { closeInfo(); };
    // When the layout fails to load, the listener goes on the mask instead, so a tap still closes
    // the window.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _infoNode ? _infoNode : mask);
    if (!_infoNode) {
        log("box screen: '%s' did not load", kInfoLayout);
        return;
    }
    _infoNode->setPositionVec(Vec2(320, top / 2));
    mask->addChild(_infoNode);
    Button* start = findLayoutChild<Button>(_infoNode, "btn_start");
    Button* open = findLayoutChild<Button>(_infoNode, "btn_open");
    if (guideRunning() && start) {
        showGuideTip(start->convertToWorldSpace(Vec2(86, 40)));
    }
    const SaveRecord& record = save();
    const int type = record.boxLayerType[slot];
    const int level = record.boxLayerTypeLv[slot];
    setFrame(findLayoutChild<Sprite>(_infoNode, "lv"), format("boxlayer_text_lv_%d.png", level));
    setFrame(findLayoutChild<Sprite>(_infoNode, "name"), kNames[type]);
    setFrame(findLayoutChild<Sprite>(_infoNode, "icon"), kIcons[type]);
    setText(findLayoutChild<Text>(_infoNode, "gold"),
            format("%d.%d", BoxRules::getGoldAmount(type, level, false),
                   BoxRules::getGoldAmount(type, level, true)));
    setText(findLayoutChild<Text>(_infoNode, "parts"),
            format("%d.%d", BoxRules::getPartsAmount(type, level, 0, false),
                   BoxRules::getPartsAmount(type, level, 0, true)));
    setText(findLayoutChild<Text>(_infoNode, "more/sp_parts"),
            format("/%d", BoxRules::getPartsAmount(type, level, 2, true)));
    const int32_t openTime = BoxRules::getOpenTime(type);
    // From an hour up the time is shown in whole hours, so 10800 gives 3. Below that it is in
    // minutes, and the unit picture is swapped to match: 1800 gives 30.
    if (openTime >= 3600) {
        setText(findLayoutChild<Text>(_infoNode, "btn_start/time"), format("%d", openTime / 3600));
    } else {
        setText(findLayoutChild<Text>(_infoNode, "btn_start/time"), format("%d", openTime / 60));
        setFrame(findLayoutChild<Sprite>(_infoNode, "btn_start/Sprite_31"), "boxlayer_text_fz.png");
    }
    _infoCostText = findLayoutChild<Text>(_infoNode, "btn_open/cost");
    refreshInfoCost();
    // Another box being unlocked also counts here. If slot 2 is unlocking and waiting slot 0 is
    // touched, slot 0 shows only the open button, at its full cost. Hiding the start button is
    // what keeps unlocking to one slot, because startUnlock does not check for it.
    const bool unlocking = record.boxLayerTypeStage[slot] == kStateUnlocking || record.isUnlockBox != -1;
    setShown(open, unlocking);
    setShown(start, !unlocking);
    onButtonReleased(start, [this] { startUnlock(); });
    onButtonReleased(open, [this] { openAtOnce(); });
}

void BoxLayer::startUnlock() {
    if (_infoSlot < 0) {
        return;
    }
    SaveRecord& record = save();
    const bool tutorial = guideRunning();
    // The tutorial may start an unlock without the online clock; otherwise one is required.
    if (!tutorial && !hasClock()) {
        showMessageBox("box_net_err");
        return;
    }
    record.boxGuided = 1;
    if (tutorial) {
        guideStepEnd();
        if (Node* open = _infoNode ? findLayoutNode(_infoNode, "btn_open") : nullptr) {
            showGuideTip(open->convertToWorldSpace(Vec2(86, 40)));
        }
    }
    _unlockCountdown = menuUnlockCountdown();
    if (_infoNode) {
        setShown(findLayoutNode(_infoNode, "btn_start"), false);
        setShown(findLayoutNode(_infoNode, "btn_open"), true);
    }
    record.isUnlockBox = _infoSlot;
    record.boxLayerTypeStage[_infoSlot] = kStateUnlocking;
    UserData::getInstance()->saveAll(true);
    // The countdown has to start with the state change, since a tick that found it run out would
    // make the box ready at once.
    if (GameMenu* menu = GameMenu::current()) {
        menu->restartBoxCountdown(BoxRules::getOpenTime(record.boxLayerType[_infoSlot]));
    }
    // Comes after isUnlockBox is set and the countdown restarted, because infoPrice needs both to
    // move from the full cost to the speed-up price.
    refreshInfoCost();
    refreshSlots();
}

// Opens the box in the info window, charging crystals where it is not free. The price must be
// worked out before isUnlockBox is cleared, as infoPrice compares against it.
void BoxLayer::openAtOnce() {
    const int slot = _infoSlot;
    if (slot < 0) {
        return;
    }
    SaveRecord& record = save();
    const int type = record.boxLayerType[slot];
    if (type == -1) {
        closeInfo();
        return;
    }
    const bool tutorial = guideRunning();
    // In the tutorial the opening is free outright: nothing is credited, nothing is charged.
    int32_t price = tutorial || record.boxLayerTypeStage[slot] == kStateReady ? 0 : infoPrice();
    if (UserData::getInstance()->getCrystal() < price) {
        showToastTip(0);
        return;
    }
    UserData::getInstance()->addCrystal(-price);
    // Only the box that was unlocking releases the name. A waiting box bought beside it leaves
    // isUnlockBox alone, and the other box goes on counting down.
    if (slot == record.isUnlockBox) {
        if (tutorial) {
            guideStepEnd();
        }
        record.isUnlockBox = -1;
    }
    // openSlotBox saves once the slot is empty, after the charge above, so no separate save is
    // made here.
    openSlotBox(slot);
    closeInfo();
}

void BoxLayer::openSlotBox(int slot) {
    SaveRecord& record = save();
    // Type and level are copied out because the slot is cleared before the pop-up needs them.
    const int type = record.boxLayerType[slot];
    const int level = record.boxLayerTypeLv[slot];
    record.boxLayerTypeStage[slot] = kStateWaiting;
    removeSlotNode(slot);
    record.boxLayerType[slot] = -1;
    record.boxLayerTypeLv[slot] = 0;
    record.boxGuided = 1;
    // The slot is emptied before the pop-up grants, so a box inside it can take this slot.
    if (PopRewardLayer* popup = PopRewardLayer::createOpenBox(type, level, 1)) {
        addChild(popup);
    }
    UserData::getInstance()->saveAll(true);
    refreshSlots();
}

// Drops the pointers into the window together with the window itself, since updateTimers writes to
// _infoCostText on each tick. The info node is a child of the mask and goes with it. Calling this
// with no window open does no harm.
void BoxLayer::closeInfo() {
    _infoCostText = nullptr;
    _infoSlot = -1;
    _infoNode = nullptr;
    if (_infoLayer) {
        _infoLayer->removeFromParent();
        _infoLayer = nullptr;
    }
}

// Switches a countdown's unit pictures between hours with minutes and minutes with seconds. It is
// called every second but touches the sprites only when the mode changes, as from 3600 to 3599
// seconds. The starting mode of -1 matches neither case, so the first call always sets them.
void BoxLayer::setTimeUnits(int display, int hours) {
    if (display < 0 || display > 1 || _unitMode[static_cast<size_t>(display)] == (hours > 0 ? 1 : 0) ||
        !_panel) {
        return;
    }
    Node* countdown = findLayoutNode(_panel, display == 0 ? "countdown_0" : "countdown_1");
    auto* first = findLayoutChild<Sprite>(countdown, "text_xs_31");
    auto* second = findLayoutChild<Sprite>(countdown, "text_fz_32");
    if (hours > 0) {
        setFrame(first, "text_xs.png");
        setFrame(second, "text_fz.png");
        _unitMode[static_cast<size_t>(display)] = 1;
    } else {
        setFrame(first, "text_fz.png");
        setFrame(second, "text_m.png");
        _unitMode[static_cast<size_t>(display)] = 0;
    }
}
