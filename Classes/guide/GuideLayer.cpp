/*
 * Plays the steps from buildScript one at a time above the board. tryStartStep shows the current
 * step when its start trigger arrives and tryEndStep closes it on its end trigger; both work on
 * _steps[_current], and _active tells whether that step is on screen. Trigger 0 is raised here, by
 * a tap on the dialog strip or by the end of the step before, while 1 and 2 come from outside.
 * Showing a step locks the icons and runs its actions; closing it hides bubbles and tagged nodes.
 * After the last step finish restores the board and removes the layer.
 */
#include "guide/GuideLayer.h"

#include <new>

#include "2d/ActionInterval.h"
#include "2d/ClippingNode.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "board/BoardSnapshot.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "ground/ScreenLayout.h"
#include "level/GameLayer.h"
#include "platform/Touch.h"
#include "ui/Scale9Sprite.h"
#include "widgets/ScreenAnchors.h"

using namespace guide;

namespace {

// Separate from the pointer BoardGuide keeps: this one gives the concrete layer, and finish clears
// it before the layer is destroyed.
GuideLayer* s_instance = nullptr;

constexpr const char* kSheet = "ui/guideUi.plist";
constexpr const char* kArrowFile = "effect/jiantou.ExportJson";
constexpr const char* kArrowArmature = "jiantou";
constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr const char* kStencilFrame = "guide_stencil.png";

// Compared with the touch's location, while the box is placed in layer space; the two agree as
// long as the layer sits unmoved at the origin. The box, 638 by 236 around (320, 120), spans x 1
// to 639 and y 2 to 238, just inside the strip.
const tessel::Rect kDialogStrip{0.0f, 0.0f, 640.0f, 240.0f};
const tessel::Size kDialogSize{638.0f, 236.0f};
const tessel::Size kDialogTextSize{339.0f, 172.0f};
const tessel::Vec2 kDialogPos{320.0f, 120.0f};
const tessel::Vec2 kDialogTextPos{443.0f, 120.0f};
const tessel::Vec2 kRolePos{120.0f, 140.0f};
const tessel::Vec2 kArmaturePos{583.0f, 63.0f};
const tessel::ColorRGBA kDialogTextColour{255, 254, 160, 255};
const tessel::ColorRGBA kDim{0, 0, 0, 146};
// Equal to the alpha of kDim, so that the sprite laid over the hole matches the shade around it;
// change both together.
constexpr uint8_t kSpotOpacity = 146;
constexpr float kHalfCell = CrushLayer::kCellSize / 2.0f;
constexpr float kPulseSeconds = 0.3f;
constexpr float kPulseScale = 1.2f;
// finish leaves icons of this type out of the board it records and gives them a new type
// afterwards.
constexpr int kSlateType = 14;
// Slots 0 to 3, the range the script's role bubbles use.
constexpr int kTeamSlots = 4;

// z-orders of a step's nodes
constexpr int kSpotZ = 0;
// The edge lies above the shade and the dialog above both, so the shade does not cover the text.
constexpr int kSpotEdgeZ = 1;
constexpr int kArrowZ = 2;
constexpr int kDialogBackZ = 3;
constexpr int kDialogZ = 4;

// dialogKey(7) gives "guide_dialog_7", which serves as the text's key and as the name of its
// label.
std::string dialogKey(int number) {
    return tessel::joinText("guide_dialog_", number);
}

// Null without a board, so a caller has to test the result even for a cell inside the grid.
EleIcon* iconAt(int row, int col) {
    CrushLayer* board = CrushLayer::getInstance();
    return board ? board->getEleIcon(row, col) : nullptr;
}

Role* teamMember(int slot) {
    Player* party = Player::getInstance();
    return party ? party->getRole(slot) : nullptr;
}

// Looked up afresh at each call; null without a field or when its monster list is empty.
Monster* firstMonster() {
    FightLayer* field = FightLayer::getInstance();
    return field && !field->getMonsters().empty() ? field->getMonsters().at(0) : nullptr;
}

} // namespace

// The constructor has already set s_instance when init runs; if init fails, the delete lets the
// destructor take it back.
GuideLayer* GuideLayer::create() {
    auto* layer = new (std::nothrow) GuideLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GuideLayer* GuideLayer::getInstance() {
    return s_instance;
}

GuideLayer::GuideLayer() {
    s_instance = this;
}

// The comparison keeps a newer overlay registered when an older one is destroyed late. Bubbles are
// shown by the roles themselves and could outlast a layer removed in mid-step, so the team's slots
// are cleared here.
GuideLayer::~GuideLayer() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
    if (Player::getInstance()) {
        for (int slot = 0; slot < kTeamSlots; ++slot) {
            if (Role* member = teamMember(slot)) {
                member->hideDialog();
            }
        }
    }
    getEventDispatcher()->removeEventListenersForTarget(this);
}

bool GuideLayer::init() {
    if (!tessel::Layer::init()) {
        return false;
    }
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kArrowFile);
    _steps = buildScript();
    auto* listener = tessel::EventListenerTouchOneByOne::create();
    // With swallowing on, a touch that onTouchBegan claims goes no further, so the board gets just
    // what the callbacks below hand to it.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](tessel::Touch* touch, tessel::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](tessel::Touch* touch, tessel::Event* event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](tessel::Touch* touch, tessel::Event* event) {
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](tessel::Touch* touch, tessel::Event* event) {
        onTouchCancelled(touch, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// A trigger that finds a step already shown, or a current step waiting for another trigger, is
// dropped and not remembered; the caller has to raise it again.
void GuideLayer::tryStartStep(int trigger) {
    if (_active || _current < 0 || _current >= static_cast<int>(_steps.size()) ||
        _steps[_current].startTrigger != trigger) {
        return;
    }
    showStep(_current);
    _active = true;
}

void GuideLayer::tryEndStep(int trigger) {
    // _active is set only after tryStartStep has checked the range, so testing it first also makes
    // _steps[_current] valid.
    if (!_active || _steps[_current].endTrigger != trigger) {
        return;
    }
    endStep(_current);
    ++_current;
    // Must be false before tryStartStep runs, which refuses while a step is shown.
    _active = false;
    if (_current == static_cast<int>(_steps.size())) {
        finish();
        return;
    }
    // Chains the steps that start on 0. Step 14 ends on a tap and step 15 starts on 0, so it shows
    // at once; step 8 ends on a swap and step 9 starts on 1, so the layer stays inactive until
    // trigger 1 is raised from outside.
    tryStartStep(kTapOrNext);
}

// Actions run in script order, which matters for swaps: the icons are locked first, forceCell
// locks its cell again, and showSwapArrow frees its pair. A force placed after an arrow on one of
// the arrow's cells would lock that swap.
void GuideLayer::showStep(int index) {
    if (index < 0 || index >= static_cast<int>(_steps.size())) {
        tessel::log("guide: no step %d", index);
        return;
    }
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            if (EleIcon* icon = iconAt(row, col)) {
                icon->setMovable(false);
            }
        }
    }
    for (const ActionRecord* action : _steps[index].actions) {
        switch (action->type) {
        case kDialogBox:
            showDialogBox(action->a);
            break;
        case kRoleBubble:
            if (Role* member = teamMember(action->b)) {
                member->showDialog(dialogKey(action->a), 0);
            } else {
                tessel::log("guide: step %d has no team member in slot %d", index, action->b);
            }
            break;
        case kMonsterBubble:
            if (Monster* monster = firstMonster()) {
                monster->say(dialogKey(action->a));
            } else {
                tessel::log("guide: step %d has no monster to speak", index);
            }
            break;
        case kForceCell:
            forceCell(*action);
            break;
        case kSwapArrow:
            showSwapArrow(*action);
            break;
        case kSpotlight:
            showSpotlight(*action);
            break;
        default:
            tessel::log("guide: step %d has an action of unknown type %d", index, action->type);
            break;
        }
    }
}

// Forced colours stay on the board, and locks stay until the next step or finish changes them. The
// index is not checked, as tryEndStep calls this for a shown step.
void GuideLayer::endStep(int index) {
    for (const ActionRecord* action : _steps[index].actions) {
        switch (action->type) {
        case kRoleBubble:
            if (Role* member = teamMember(action->b)) {
                member->hideDialog();
            }
            break;
        case kMonsterBubble:
            if (Monster* monster = firstMonster()) {
                monster->hideDialog();
            }
            break;
        case kDialogBox:
        case kSwapArrow:
        case kSpotlight:
            // Clears the nodes of all three types at once, so in a step with a dialog and a
            // spotlight the second call finds nothing.
            removeStepNodes();
            break;
        default:
            break;
        }
    }
}

// Stores that the guide is no longer needed, then replaces the slates. The board's types are
// copied with -1 for slates and for cells without an icon, generateBoard works on that copy, and
// the slates alone take their type from the result.
void GuideLayer::finish() {
    UserData* data = UserData::getInstance();
    if (data) {
        data->setNeedGuide(false);
        data->saveAll(true);
    }
    if (GameLayer* level = GameLayer::getInstance()) {
        level->setGuideFight(false);
    }
    int32_t types[board::kCells];
    const int32_t locked[board::kCells] = {};
    std::fill(types, types + board::kCells, -1);
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            EleIcon* icon = iconAt(row, col);
            if (!icon) {
                continue;
            }
            icon->setMovable(true);
            if (icon->getType() != kSlateType) {
                // Row by row: cell (r, c) is at r * kColumns + c, here and when the result is read
                // back.
                types[row * board::kColumns + col] = icon->getType();
            }
        }
    }
    CrushLayer::generateBoard(types, locked, 100, 0, 0);
    for (int row = 0; row < board::kRows; ++row) {
        for (int col = 0; col < board::kColumns; ++col) {
            EleIcon* icon = iconAt(row, col);
            if (icon && icon->getType() == kSlateType) {
                icon->changeType(types[row * board::kColumns + col], 0);
            }
        }
    }
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // Has to stay last, as dropping the parent's reference may delete this; tryEndStep returns
    // right after for the same reason.
    removeFromParent();
}

// A part that cannot be made is left out and the rest still shows. A tap can end the step in any
// case, because onTouchEnded tests the strip's rectangle and not these nodes.
void GuideLayer::showDialogBox(int number) {
    if (auto* back = tessel::ui::Scale9Sprite::createWithSpriteFrameName("guide_dialog_bg.png")) {
        back->setPreferredSize(kDialogSize);
        back->setPositionVec(kDialogPos);
        addChildWithTag(back, kDialogBackZ, kStepTag);
    } else {
        tessel::log("guide: no frame 'guide_dialog_bg.png'; the dialog has no box");
    }
    const std::string text = ResMgr::getInstance()->text(dialogKey(number));
    if (auto* label = tessel::Label::createWithSystemFont(
            text, kFont, 24.0f, kDialogTextSize, tessel::TextHAlignment::Left, tessel::TextVAlignment::Top)) {
        label->setTextColor(kDialogTextColour);
        label->setPositionVec(kDialogTextPos);
        // Named by its text's key, so that a play script can wait for a lesson to show.
        label->setName(dialogKey(number));
        addChildWithTag(label, kDialogZ, kStepTag);
    }
    if (auto* role = tessel::Sprite::createWithSpriteFrameName("guide_role.png")) {
        role->setPositionVec(kRolePos);
        addChildWithTag(role, kDialogZ, kStepTag);
    } else {
        tessel::log("guide: no frame 'guide_role.png'");
    }
    if (auto* arrow = mosaic::Armature::create(kArrowArmature)) {
        arrow->getAnimation()->play(kArrowArmature, -1, 1);
        arrow->setPositionVec(kArmaturePos);
        addChildWithTag(arrow, kDialogZ, kStepTag);
    } else {
        tessel::log("guide: no armature '%s' from '%s'", kArrowArmature, kArrowFile);
    }
}

// The script counts these rows one lower than the board: its set(3, 4, 1) gives the icon at row 4,
// column 4 type 1.
void GuideLayer::forceCell(const ActionRecord& action) {
    EleIcon* icon = iconAt(action.b + 1, action.c);
    if (!icon) {
        tessel::log("guide: no icon at (%d, %d) to force", action.b + 1, action.c);
        return;
    }
    icon->changeType(action.a, 0);
    icon->setMovable(false);
}

// swapUp(3, 4) pairs the icons at (4, 4) and (5, 4), with the arrow half a cell above (4, 4) and
// turned by 90 degrees; swapAcross(3, 4) pairs (4, 4) with (4, 3) and puts the arrow half a cell
// to the left.
void GuideLayer::showSwapArrow(const ActionRecord& action) {
    const int row = action.b + 1;
    const int col = action.c;
    const bool vertical = action.a == 1;
    const int otherRow = vertical ? row + 1 : row;
    const int otherCol = vertical ? col : col - 1;
    EleIcon* icon = iconAt(row, col);
    EleIcon* other = iconAt(otherRow, otherCol);
    tessel::Vec2 centre;
    // An arrow needs both of its icons: at column 0 or the top row the partner is off the board.
    if (!icon || !other || !cellCentre(row, col, &centre)) {
        tessel::log("guide: the swap arrow at (%d, %d) has no pair of icons; skipped", row, col);
        return;
    }
    // Unlocked before the sprite is made, so the swap can still be played when the arrow's frame
    // is missing.
    icon->setMovable(true);
    other->setMovable(true);
    auto* arrow = tessel::Sprite::createWithSpriteFrameName("swap_arrow.png");
    if (!arrow) {
        tessel::log("guide: no frame 'swap_arrow.png'");
        return;
    }
    if (vertical) {
        arrow->setPositionVec(centre + tessel::Vec2(0.0f, kHalfCell));
        arrow->setRotation(90.0f);
    } else {
        arrow->setPositionVec(centre - tessel::Vec2(kHalfCell, 0.0f));
    }
    // Named by its step, so that a play script can wait for the step's arrow to show.
    arrow->setName(tessel::joinText("guide_arrow_", _current));
    // One pulse takes 0.6 seconds: 0.3 up to 1.2 times the size and 0.3 back.
    arrow->runAction(tessel::RepeatForever::create(tessel::Sequence::create(
        tessel::ScaleTo::create(kPulseSeconds, kPulseScale), tessel::ScaleTo::create(kPulseSeconds, 1.0f))));
    addChildWithTag(arrow, kArrowZ, kStepTag);
}

// Dims the visible screen except for a hole at the spot. The row of a cell spot is used as it
// stands, without the one added for forces and swaps.
void GuideLayer::showSpotlight(const ActionRecord& action) {
    tessel::Vec2 spot;
    tessel::Vec2 edgeShift;
    switch (action.a) {
    case kSpotCell:
        if (!cellCentre(action.b, action.c, &spot)) {
            return;
        }
        // Moves the spot to the border with the column on the left: spotCell(4, 4, 2) is centred
        // between columns 3 and 4 of row 4, the middle of the four cells, columns 2 to 5, that the
        // same step recolours.
        spot -= tessel::Vec2(kHalfCell, 0.0f);
        edgeShift = {0.0f, 0.2f};
        break;
    case kSpotTop:
        // Offsets count from the anchor, so spotTop(480, -40, 1.5f) lies 40 points below the top.
        spot = {action.x, ScreenAnchors::top().y + action.y};
        edgeShift = {0.0f, -0.1f};
        break;
    case kSpotBase:
        spot = {action.x, ScreenLayout::current().boardAreaHeight + action.y};
        edgeShift = {0.0f, 0.3f};
        break;
    default:
        tessel::log("guide: unknown spotlight mode %d", action.a);
        return;
    }
    auto* stencil = tessel::Sprite::createWithSpriteFrameName(kStencilFrame);
    // The stencil serves as a mask and is not drawn itself, so the visible edge needs a second
    // sprite of the same frame.
    auto* edge = tessel::Sprite::createWithSpriteFrameName(kStencilFrame);
    if (!stencil || !edge) {
        tessel::log("guide: no frame '%s'; no spotlight", kStencilFrame);
        return;
    }
    stencil->setScale(action.scale);
    stencil->setPositionVec(spot);
    auto* clip = tessel::ClippingNode::createWithStencil(stencil);
    if (!clip) {
        return;
    }
    // Inverted, the clip draws its content outside the stencil, which leaves the spot open.
    clip->setInverted(true);
    clip->setAlphaThreshold(1.0f);
    const tessel::Rect visible = ScreenAnchors::visibleRect();
    auto* dim = tessel::LayerColor::createWithColorSize(kDim, visible.size.width, visible.size.height);
    if (dim) {
        dim->setPositionVec(visible.origin);
        clip->addChild(dim);
    }
    addChildWithTag(clip, kSpotZ, kStepTag);
    edge->setScale(action.scale);
    edge->setOpacity(kSpotOpacity);
    edge->setPositionVec(spot + edgeShift);
    addChildWithTag(edge, kSpotEdgeZ, kStepTag);
}

void GuideLayer::removeStepNodes() {
    // Asks again after each removal, as getChildByTag gives a single child and a step with a
    // dialog and a spotlight can have six.
    while (tessel::Node* node = getChildByTag(kStepTag)) {
        node->removeFromParent();
    }
}

int GuideLayer::currentEndTrigger() const {
    return _current >= 0 && _current < static_cast<int>(_steps.size()) ? _steps[_current].endTrigger : -1;
}

// Goes through world space because the board and this overlay are different nodes with their own
// coordinates. On failure the output is left untouched.
bool GuideLayer::cellCentre(int row, int col, tessel::Vec2* out) const {
    CrushLayer* board = CrushLayer::getInstance();
    if (!board || row < 0 || row >= board::kRows || col < 0 || col >= board::kColumns) {
        tessel::log("guide: cell (%d, %d) is not on a board", row, col);
        return false;
    }
    *out = convertToNodeSpace(board->convertToWorldSpace(board->getCellPosition(row, col)));
    return true;
}

// Apart from a story being told, the touch is claimed whether or not a step can use it: between
// steps, and in a step that ends on trigger 2, it is swallowed without effect.
bool GuideLayer::onTouchBegan(tessel::Touch* touch, tessel::Event* event) {
    // A story told mid-fight lies below the overlay: it takes its own taps, or the fight would freeze.
    if (GameLayer* level = GameLayer::getInstance(); level && level->getStoryListener()) {
        return false;
    }
    if (!_active) {
        return true;
    }
    const int end = currentEndTrigger();
    if (end == kSwap) {
        if (CrushLayer* board = CrushLayer::getInstance()) {
            // The board's answer is ignored: the overlay claims the touch either way and goes on
            // passing its moves and its end.
            board->onTouchBegan(touch, event);
        }
    } else if (end == kTapOrNext) {
        // Each tap is judged alone: one that began outside the strip ends nothing.
        _pressed = kDialogStrip.containsPoint(touch->getLocation());
    }
    return true;
}

void GuideLayer::onTouchMoved(tessel::Touch* touch, tessel::Event* event) {
    if (_active && currentEndTrigger() == kSwap) {
        if (CrushLayer* board = CrushLayer::getInstance()) {
            board->onTouchMoved(touch, event);
        }
    }
}

// A tap has to begin and end in the strip: one dragged from (300, 100) to (300, 300) leaves the
// step open, as the strip ends at y 240. In a swap step the touch is merely forwarded, and the
// step ends when trigger 1 arrives through tryEndStep.
void GuideLayer::onTouchEnded(tessel::Touch* touch, tessel::Event* event) {
    if (!_active) {
        return;
    }
    const int end = currentEndTrigger();
    if (end == kSwap) {
        if (CrushLayer* board = CrushLayer::getInstance()) {
            board->onTouchEnded(touch, event);
        }
    } else if (end == kTapOrNext && _pressed && kDialogStrip.containsPoint(touch->getLocation())) {
        tryEndStep(kTapOrNext);
    }
}

void GuideLayer::onTouchCancelled(tessel::Touch* touch, tessel::Event* event) {
    if (!_active) {
        return;
    }
    const int end = currentEndTrigger();
    if (end == kSwap) {
        if (CrushLayer* board = CrushLayer::getInstance()) {
            board->onTouchCancelled(touch, event);
        }
    } else if (end == kTapOrNext) {
        _pressed = false;
    }
}
