/*
 * Runs a tutorial as a transparent layer that holds back touches and guides the player with a ring
 * and dialogs. showGuideTip opens a step; guideStepEnd closes it, advances the counter and starts
 * a hold that lasts until the next tip or its time limit. Game code reaches the running layer
 * through the static calls, which use s_instance. After a step the layer opens the next one
 * itself, removes itself, or sends "guide_end" so that the game can supply the next tip.
 */
#include "guide/GameGuideLayer.h"

#include <iterator>
#include <new>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ResMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "platform/Touch.h"
#include "ui/Scale9Sprite.h"
#include "widgets/ScreenAnchors.h"

namespace {

// Not an owning pointer: the constructor sets it, and the destructor or finish clears it.
GameGuideLayer* s_instance = nullptr;

constexpr const char* kSheet = "ui/guideUi.plist";
constexpr const char* kRingFile = "effect/guangquan_dianji/guangquan_dianji.ExportJson";
constexpr const char* kRingArmature = "guangquan_dianji";
constexpr const char* kRingMovement = "dianji";
constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr const char* kEndEvent = "guide_end";

constexpr int kBoxKind = 0;
constexpr int kWeaponKind = 1;
constexpr int kBoxLastStep = 4;
constexpr int kWeaponLastStep = 12;
constexpr int kDialogZ = 1;
// Tags of the overlay's own timed actions.
constexpr int kFollowUpTag = 801;
constexpr int kHoldTag = 802;

const tessel::Size kDialogSize{638.0f, 236.0f};
const tessel::Size kDialogTextSize{339.0f, 172.0f};
constexpr float kDialogX = 320.0f;
constexpr float kDialogTextX = 443.0f;
constexpr float kRoleX = 120.0f;
constexpr float kDialogY = 120.0f;
constexpr float kRoleY = 140.0f;
const tessel::ColorRGBA kDialogTextColour{255, 254, 160, 255};

// Kind 1's dialog offsets by step; the dialogs themselves are those of the bits of kWeaponDialogSteps.
constexpr float kWeaponOffsets[] = {300, 300, 0, 300, 300, 300, 300, 300, 0, 300, 0, 300};
constexpr unsigned kWeaponDialogSteps = 3333; // bits 0, 2, 8, 10 and 11
constexpr unsigned kBoxDialogSteps = (1u << 0) | (1u << 3);

// Steps the layer opens by itself after a delay, in tip mode 0, where a tap anywhere ends them.
// Each has its bit in kWeaponDialogSteps, so there is a dialog to tap away.
bool isFollowUpStep(int step) {
    return step == 2 || step == 8 || step == 10;
}

} // namespace

GameGuideLayer* GameGuideLayer::create(int kind) {
    auto* layer = new (std::nothrow) GameGuideLayer();
    if (layer && layer->initWithKind(kind)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GameGuideLayer* GameGuideLayer::getInstance() {
    return s_instance;
}

// Callers need not know whether a tutorial runs: once finish has cleared s_instance, a late call
// only logs.
void GameGuideLayer::endRunningStep() {
    if (s_instance) {
        s_instance->guideStepEnd();
    } else {
        tessel::log("menu guide: a step ended with no tutorial on screen; ignored");
    }
}

void GameGuideLayer::tipRunningStep(int tipMode, const tessel::Vec2& world) {
    if (s_instance) {
        s_instance->showGuideTip(tipMode, world);
    } else {
        tessel::log("menu guide: a tip came with no tutorial on screen; ignored");
    }
}

GameGuideLayer::GameGuideLayer() {
    s_instance = this;
}

GameGuideLayer::~GameGuideLayer() {
    // A newer layer may already have taken the slot; clearing it unchecked would cut that one off
    // from the static calls.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool GameGuideLayer::initWithKind(int kind) {
    if (!initWithColor(tessel::ColorRGBA(0, 0, 0, 0))) {
        return false;
    }
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    auto* listener = tessel::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](tessel::Touch* touch, tessel::Event* event) {
        return onTouchBegan(touch, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    _kind = kind;
    _step = 0;
    _active = false;
    if (mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kRingFile)) {
        _ring = mosaic::Armature::create(kRingArmature);
    }
    if (_ring) {
        addChild(_ring);
        _ring->getAnimation()->play(kRingMovement);
        _ring->setVisible(false);
    } else {
        // The lesson still runs: the dialogs tell what to tap, and taps in the square still pass.
        tessel::log("menu guide: no armature '%s' from '%s'; the tips have no ring", kRingArmature,
                    kRingFile);
    }
    // Until the first tip the overlay is between steps.
    startHold();
    return true;
}

// Opens the current step. In mode 1 the ring marks world and only touches around it pass; in mode
// 0 there is no ring and world plays no part. A refused tip returns before the hold is stopped, so
// the hold still runs out and frees the touches.
void GameGuideLayer::showGuideTip(int tipMode, const tessel::Vec2& world) {
    if (tipMode == 1) {
        const tessel::Rect visible = ScreenAnchors::visibleRect();
        // A ring the player cannot reach would hold every touch: such a tip is refused.
        if (visible.size.width > 0.0f && !visible.containsPoint(world)) {
            tessel::log(
                "menu guide: the tip of step %d (kind %d) at (%.0f, %.0f) is off the screen; not shown",
                _step, _kind, world.x, world.y);
            return;
        }
    }
    // The hold belongs to the gap between steps; left running, it would expire and log in the
    // middle of this one.
    stopActionByTag(kHoldTag);
    _lettingThrough = false;
    _active = true;
    _tipMode = tipMode;
    if (_ring) {
        _ring->setVisible(tipMode == 1);
        if (tipMode == 1) {
            // The ring is a child of this layer, so its position must be in the layer's own space.
            _ring->setPositionVec(convertToNodeSpace(world));
        }
    }
    float offset = 0.0f;
    if (dialogOffset(&offset)) {
        addDialog(offset);
    }
    // Kept in world space; onTouchBegan centres the pass square on it when there is no ring.
    _targetPoint = world;
}

// Call it once per step: every call advances the counter, whether or not a tip is showing.
void GameGuideLayer::guideStepEnd() {
    // Raised first, so everything below sees the new step. When step 1 of kind 1 ends, _step
    // becomes 2, a follow-up step, and the delayed tip shows the text "guide_1_2".
    ++_step;
    _active = false;
    if (_ring) {
        _ring->setVisible(false);
    }
    removeTagged(kDialogTag);
    startHold();
    if (_kind == kWeaponKind) {
        if (isFollowUpStep(_step)) {
            auto* followUp = tessel::Sequence::create(
                tessel::DelayTime::create(kFollowUpSeconds),
                tessel::CallFunc::create([this] { showGuideTip(0, tessel::Vec2::ZERO); }));
            followUp->setTag(kFollowUpTag);
            runAction(followUp);
            // No "guide_end" here: the layer supplies this tip itself, and a listener must not
            // send another.
            return;
        }
        if (_step == kWeaponLastStep) {
            finish();
            // finish may have destroyed this layer, so no member may be used after it.
            return;
        }
    } else if (_step == kBoxLastStep) {
        finish();
        return;
    }
    // Sent last, so that a listener answering at once with a tip does not have it undone by the
    // clean-up above.
    getEventDispatcher()->dispatchCustomEvent(kEndEvent);
}

// Returning true claims the touch, which the listener then swallows; returning false leaves it to
// what lies beneath.
bool GameGuideLayer::onTouchBegan(tessel::Touch* touch, tessel::Event*) {
    if (!_active) {
        // Between two steps nothing reacts, until the hold runs out.
        return !_lettingThrough;
    }
    if (_tipMode == 1) {
        const tessel::Vec2 at = convertToNodeSpace(touch->getLocation());
        const tessel::Vec2 ring = _ring ? _ring->getPosition() : convertToNodeSpace(_targetPoint);
        const float half = kPassSquare / 2.0f;
        const tessel::Rect square(ring.x - half, ring.y - half, kPassSquare, kPassSquare);
        // A touch inside the square goes through to the game and does not end the step here; the
        // game reports that through endRunningStep.
        return !square.containsPoint(at);
    }
    // Outside mode 1 any tap ends the step, and is claimed so that it does not also press
    // something underneath.
    guideStepEnd();
    return true;
}

void GameGuideLayer::removeTagged(int tag) {
    // A dialog is up to three nodes under one tag, and getChildByTag yields one at a time.
    while (tessel::Node* node = getChildByTag(tag)) {
        node->removeFromParent();
    }
}

// Tells whether the current step has a dialog and how far to raise it. For kind 1, step 8 gives
// bit 256, which 3333 contains, so the answer is true with offset 0; step 3 gives bit 8, which it
// lacks. The offset may be written even when the answer is false.
bool GameGuideLayer::dialogOffset(float* outOffset) const {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined.
    if (_step < 0 || _step >= 32) {
        return false;
    }
    const unsigned bit = 1u << static_cast<unsigned>(_step);
    if (_kind == kBoxKind) {
        *outOffset = 0.0f;
        return (kBoxDialogSteps & bit) != 0;
    }
    if (_kind == kWeaponKind && _step < static_cast<int>(std::size(kWeaponOffsets))) {
        *outOffset = kWeaponOffsets[_step];
        return (kWeaponDialogSteps & bit) != 0;
    }
    return false;
}

void GameGuideLayer::addDialog(float offset) {
    // A tip shown twice in one step keeps one dialog.
    removeTagged(kDialogTag);
    if (auto* back = tessel::ui::Scale9Sprite::createWithSpriteFrameName("guide_dialog_bg.png")) {
        back->setPreferredSize(kDialogSize);
        // The offset moves the whole dialog up: 300 puts the box at y 420 and the role picture at
        // 440.
        back->setPositionVec(tessel::Vec2(kDialogX, kDialogY + offset));
        addChildWithTag(back, kDialogZ, kDialogTag);
    } else {
        tessel::log("menu guide: no frame 'guide_dialog_bg.png' in '%s'; the dialog has no box", kSheet);
    }
    // Every step with a dialog bit needs a text under this key, such as "guide_0_3" for the box
    // lesson's second dialog.
    const std::string key = tessel::joinText("guide_", _kind, "_", _step);
    if (auto* label = tessel::Label::createWithSystemFont(ResMgr::getInstance()->text(key), kFont, 24.0f,
                                                          kDialogTextSize, tessel::TextHAlignment::Left,
                                                          tessel::TextVAlignment::Top)) {
        label->setTextColor(kDialogTextColour);
        label->setPositionVec(tessel::Vec2(kDialogTextX, kDialogY + offset));
        addChildWithTag(label, kDialogZ, kDialogTag);
    }
    if (auto* role = tessel::Sprite::createWithSpriteFrameName("guide_role.png")) {
        role->setPositionVec(tessel::Vec2(kRoleX, kRoleY + offset));
        addChildWithTag(role, kDialogZ, kDialogTag);
    } else {
        tessel::log("menu guide: no frame 'guide_role.png' in '%s'", kSheet);
    }
}

// Blocks touches for kHoldSeconds, then lets them pass, so that a tip that never comes cannot lock
// the player out. The earlier timer is stopped first, or it could open the gate too soon for this
// gap.
void GameGuideLayer::startHold() {
    stopActionByTag(kHoldTag);
    _lettingThrough = false;
    auto* hold =
        tessel::Sequence::create(tessel::DelayTime::create(kHoldSeconds), tessel::CallFunc::create([this] {
                                     _lettingThrough = true;
                                     tessel::log("menu guide: no tip %.0f s after step %d of kind %d "
                                                 "began; touches pass until the next tip",
                                                 kHoldSeconds, _step, _kind);
                                 }));
    hold->setTag(kHoldTag);
    runAction(hold);
}

void GameGuideLayer::finish() {
    // Cleared before the removal, so the static calls stop reaching this layer even if something
    // else still keeps it alive.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // The last statement: the parent may hold the only reference.
    removeFromParent();
}
