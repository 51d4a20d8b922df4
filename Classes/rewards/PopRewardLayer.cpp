/*
 * Builds a dimmed layer in one of three ways: a grid of rewards, a box opening or a new character.
 * The static creators run the matching init, which grants any rewards while the layer is being
 * built, unless the caller already did, and return an autoreleased layer. Touches arrive through a
 * listener on the mask: a grid or a character closes at the first tap, while a box deals out its
 * rewards by tag, at most three a tap, until no group is left. The cards only show what was
 * granted before, so an unseen card costs no reward.
 */
#include "rewards/PopRewardLayer.h"

#include <algorithm>
#include <new>
#include <utility>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "figures/GameArmtr.h"
#include "ground/GameMenu.h"
#include "rewards/BoxRules.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/MagPieMgr.h"
#include "rewards/Rewards.h"
#include "widgets/CountPlate.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

constexpr ColorRGBA kMaskColour{0, 0, 0, 188};
constexpr float kMaskWidth = 640.0f;
// A reward's glow at most: the rewards stand 150 points apart.
constexpr float kCellWidth = 140.0f;
// The glows turn under every picture and every count: a row's glows reach the counts of the row
// above, and a long count reaches its neighbour's glow.
constexpr int kGlowZOrder = 0;
constexpr int kPictureZOrder = 1;
constexpr int kCountZOrder = 2;
// What a title's plate reaches past the title on each axis, points.
constexpr float kTitleMargin = 40.0f;
constexpr int32_t kGold = -100;
constexpr int32_t kStamina = -102;
constexpr int32_t kFirstBox = 20000;
constexpr int32_t kLastBox = 20003;
// Parts are recognised by a lower bound only, so the box ids pass this test too; use isBox to tell
// them apart.
constexpr int32_t kFirstPart = 1500;
// Only modes 2, 3 and 4 have names, because nothing here treats modes 0 and 1 differently from
// each other.
constexpr int kOpenModeStamina = 2;
constexpr int kOpenModeNoStamina = 3;
constexpr int kOpenModeFight = 4;
// These two number different lists: 3 is an index in the magpie manager's table, 7 a task of the
// day activity manager. The magpie manager would read 7 as no task.
constexpr int kMagPieOpenTask = 3;
constexpr int kDailyOpenBoxTask = 7;
// The movement number of types 7..25 (0..6 use type + 1).
constexpr int kFixedAnimIndex[] = {1, 1, 2, 4, 1, 1, 4, 1, 4, 2, 1, 4, 4, 2, 4, 1, 4, 4, 2};

// Both ends count: 20000 to 20003 are boxes. A box shows a level and name label instead of a
// count, and is the one kind of reward whose loss is reported to the player.
bool isBox(int32_t itemId) {
    return itemId >= kFirstBox && itemId <= kLastBox;
}

// The frame is looked up first so that a missing one is logged by name and gives null. Callers
// test the result and leave out just that picture; granting and tapping go on without it.
Sprite* frameSprite(const std::string& frame) {
    if (!SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        log("reward pop-up: no sprite frame '%s'", frame.c_str());
        return nullptr;
    }
    return Sprite::createWithSpriteFrameName(frame);
}

// The map's cells are 18 by 28 and start at the character '.', so '.' is cell 0 and '5' is cell 7.
// Counts are passed with a leading '.', as in ".50", to draw the sign in front of the number.
// Characters below '.' have no cell.
Node* digitText(const std::string& text) {
    Label* label = Label::createWithCharMap(PopRewardLayer::kDigits, 18, 28, '.');
    if (!label) {
        log("reward pop-up: char map '%s' could not be loaded", PopRewardLayer::kDigits);
        return nullptr;
    }
    label->setString(text);
    return label;
}

float visibleTop() {
    return ScreenAnchors::top().y;
}

} // namespace

Node* PopRewardLayer::popupParent() {
    if (GameMenu* menu = GameMenu::current()) {
        return menu->menuNode();
    }
    return Director::getInstance()->getRunningScene();
}

namespace {

// Takes the result of a creator, which may be null. By the time the parent is looked up the pop-up
// exists and has granted its rewards, so a missing parent loses the display alone. The pop-up is
// autoreleased and needs no delete here.
PopRewardLayer* showOnParent(PopRewardLayer* popup, int zOrder) {
    Node* parent = PopRewardLayer::popupParent();
    if (popup && parent) {
        parent->addChildWithZ(popup, zOrder);
        return popup;
    }
    if (popup) {
        log("reward pop-up: no node to show it on; its rewards are granted");
    }
    return nullptr;
}

} // namespace

PopRewardLayer* PopRewardLayer::show(const RewardList& rewards, int zOrder) {
    return showOnParent(create(rewards), zOrder);
}

PopRewardLayer* PopRewardLayer::showOpenBox(int boxType, int level, int openMode, int zOrder) {
    return showOnParent(createOpenBox(boxType, level, openMode), zOrder);
}

void PopRewardLayer::installNewRolePopup() {
    TeamRosterMgr::getInstance()->setNewRolePopup(
        [](int role) { showOnParent(createWithRole(role), kMenuZOrder); });
}

// The init does all the work that can fail, so autorelease is called only on a layer that is
// ready. Until then the layer belongs to this function and is deleted on failure; deleting null
// after a failed allocation does nothing. The caller must add or retain the result before the
// autorelease pool drains. The other creators follow the same pattern.
PopRewardLayer* PopRewardLayer::create(const RewardList& rewards, int titleMode) {
    auto* layer = new (std::nothrow) PopRewardLayer();
    if (layer && layer->initList(rewards, titleMode)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PopRewardLayer* PopRewardLayer::createGranted(const RewardList& rewards, int titleMode) {
    auto* layer = new (std::nothrow) PopRewardLayer();
    if (layer && layer->initList(rewards, titleMode, false)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PopRewardLayer* PopRewardLayer::createWithItem(int32_t itemId, int32_t count, int titleMode) {
    return create(RewardList{{itemId, count, 0, 0}}, titleMode);
}

PopRewardLayer* PopRewardLayer::createOpenBox(int boxType, int level, int openMode) {
    auto* layer = new (std::nothrow) PopRewardLayer();
    if (layer && layer->initOpenBox(boxType, level, openMode, nullptr)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PopRewardLayer* PopRewardLayer::createOpenedBox(int boxType, int level, int openMode,
                                                const RewardList& granted) {
    auto* layer = new (std::nothrow) PopRewardLayer();
    // The list is passed by address only to tell "already granted" from null. initOpenBox copies
    // it, so it need not outlive this call.
    if (layer && layer->initOpenBox(boxType, level, openMode, &granted)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

RewardList PopRewardLayer::grantBoxOpening(int boxType, int level, int openMode) {
    // Held from here to the return, so the task progress and the rewards are written together. The
    // hold must come before the first change; grantRewards takes its own hold inside this one.
    UserData::HeldSaves held(*UserData::getInstance());
    // Every opening is reported, whatever the box type; the manager itself drops it unless task 3
    // is the active one.
    MagPieMgr::getInstance()->addTaskProgress(kMagPieOpenTask, 1);
    if (boxType == 2) {
        DayActivityMgr::getInstance()->addProgress(kDailyOpenBoxTask, 1, false);
    }
    RewardList rewards;
    BoxRules::rollRewards(boxType, level, rewards);
    // The roll comes first and the mode then adjusts it, before anything is granted, so the
    // returned list matches what the player receives. Here each stamina reward of a type 0 box is
    // set to 6, whatever was rolled.
    if (openMode == kOpenModeStamina && boxType == 0) {
        for (RewardItem& reward : rewards) {
            if (reward.itemId == kStamina) {
                reward.count = 6;
            }
        }
    } else if (openMode == kOpenModeNoStamina) {
        const auto stamina = std::find_if(rewards.begin(), rewards.end(),
                                          [](const RewardItem& reward) { return reward.itemId == kStamina; });
        // A roll may hold no stamina, and erasing end() would be undefined. Only the first match
        // goes; a second stamina reward would stay.
        if (stamina != rewards.end()) {
            rewards.erase(stamina);
        }
    }
    grantRewards(rewards);
    return rewards;
}

PopRewardLayer* PopRewardLayer::createWithRole(int role) {
    auto* layer = new (std::nothrow) PopRewardLayer();
    if (layer && layer->initWithRole(role)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

int PopRewardLayer::boxAnimIndexOf(int boxType) {
    if (boxType >= 0 && boxType <= 6) {
        return boxType + 1;
    }
    // Type 9 gives fixed 2 and so movement 2; type 10 gives fixed 3 and movement 4. Type 26 gives
    // 19, one past the table, and falls through to 1, as does a negative type.
    const int fixed = boxType - 7;
    if (fixed >= 0 && fixed < static_cast<int>(std::size(kFixedAnimIndex))) {
        return kFixedAnimIndex[fixed];
    }
    return 1;
}

bool PopRewardLayer::initList(const RewardList& rewards, int titleMode, bool grant) {
    if (!Layer::init()) {
        return false;
    }
    _rewards = rewards;
    _titleMode = titleMode;
    _revealGroup = 0;
    _isOpenBox = false;
    const float top = visibleTop();
    const int count = static_cast<int>(_rewards.size());
    const int cols = std::min(count, 3);
    // Rounds up to full rows of three: 3 rewards make 1 row, 4 make 2, 7 make 3. An empty list
    // counts as one row so that the title still has a height to stand on.
    const int rows = count > 0 ? (count - 1) / 3 + 1 : 1;
    // The top row is raised by half a step for each further row, which centres the grid on the
    // middle of the screen: with 3 rows they stand at +150, 0 and -150. Title mode 1 moves the
    // whole grid down by 100. addTitle reads _rowY later, so it must be set here.
    _rowY = top / 2 + 75.0f * static_cast<float>(rows - 1) - (titleMode == 1 ? 100.0f : 0.0f);
    Node* mask = addMask();
    // Centres the widest row: with 3 columns and a right edge of 640, x0 is 320 - 150 = 170 and
    // the columns stand at 170, 320 and 470. A shorter last row starts at the same x0 and is not
    // centred by itself.
    const float x0 = ScreenAnchors::right().x / 2 - 75.0f * static_cast<float>(cols - 1);
    for (int k = 0; k < count; ++k) {
        const RewardItem& reward = _rewards[static_cast<size_t>(k)];
        const Vec2 point(x0 + 150.0f * static_cast<float>(k % 3), _rowY - 150.0f * static_cast<float>(k / 3));
        Sprite* glow = frameSprite("box_bg_2.png");
        if (glow) {
            glow->setPositionVec(point);
            glow->runAction(RepeatForever::create(RotateBy::create(5.0f, -360.0f)));
            mask->addChildWithZ(glow, kGlowZOrder);
        }
        Sprite* picture = frameSprite(getRewardIconName(reward.itemId));
        if (picture) {
            picture->setPositionVec(point);
            mask->addChildWithZ(picture, kPictureZOrder);
            const float width = picture->getContentSize().width;
            if (glow) {
                // Grown with a wide picture, but within its own cell of the row: the glows of six
                // rewards once lay over each other.
                const float grown = width / 92.0f > 1.0f ? width / 92.0f : 1.0f;
                const float glowWidth = glow->getContentSize().width;
                // A picture 115 wide asks for 115 / 92 = 1.25, but a glow 120 wide may grow only
                // to 140 / 120, about 1.17, so the smaller value wins. The cap also shrinks a glow
                // that is wider than the cell. The width test avoids a division by zero.
                glow->setScale(glowWidth > 0.0f ? std::min(grown, kCellWidth / glowWidth) : grown);
            }
            if (reward.itemId >= kFirstPart) {
                if (Sprite* mark = frameSprite("com_icon_parts_0.png")) {
                    // The mark is a child of the picture, so this point is in the picture's own
                    // coordinates, not the layer's.
                    mark->setPositionVec(Vec2(10, 90));
                    picture->addChild(mark);
                }
            }
        }
        // On its plate: over the turning glows, its own and the next row's, it reads at any angle.
        if (Node* number = CountPlate::create(digitText(tessel::joinText(".", reward.count)))) {
            // Under the picture, centred: a long count ("x1200") once ran into the next reward.
            number->setPositionVec(point + Vec2(0, -62));
            number->setVisible(!isBox(reward.itemId));
            mask->addChildWithZ(number, kCountZOrder);
        }
        if (isBox(reward.itemId)) {
            // Id 20002 gives box type 2. The label is added to the layer and not to the mask, so
            // its z-order of 5 is independent of the three orders used inside the mask.
            addBoxLabel(reward.itemId - kFirstBox, reward.level, point + Vec2(0, -80));
        }
    }
    addTitle();
    // False only for createGranted, whose caller has already granted the list; granting again
    // would double it.
    if (grant) {
        grantRewards(_rewards);
    }
    listenToTouches(mask);
    return true;
}

bool PopRewardLayer::initOpenBox(int boxType, int level, int openMode, const RewardList* granted) {
    if (!Layer::init()) {
        return false;
    }
    _boxType = boxType;
    // Worked out once, since the jump, opening and tapped movements must all use the same number
    // for one box.
    _boxAnimIndex = boxAnimIndexOf(boxType);
    _boxLevel = level;
    // Granted before they are revealed, as the opening always did.
    _rewards = granted ? *granted : grantBoxOpening(boxType, level, openMode);
    _openMode = openMode;
    _titleMode = -1;
    _revealGroup = 0;
    _isOpenBox = true;
    const float top = visibleTop();
    if (!mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kBoxArmatureFile)) {
        log("reward pop-up: '%s' did not load; the box opens without its animation", kBoxArmatureFile);
    }
    Node* mask = addMask();
    const Vec2 boxPoint(320, 0.3f * top);
    _boxArmature = mosaic::Armature::create(kBoxArmature);
    if (_boxArmature) {
        _boxArmature->setPositionVec(boxPoint);
        addChild(_boxArmature);
        _boxArmature->getAnimation()->play(tessel::joinText("tiaochu_", _boxAnimIndex));
    }
    // Taps are ignored for the first half second, while the box plays its entrance.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { _readyForTap = true; })));
    // A second instance of the same armature carries the cards, so that box and cards can play
    // different movements at once. It is added after the box to lie over it, and stays hidden
    // until the first cards are due.
    _cardArmature = mosaic::Armature::create(kBoxArmature);
    if (_cardArmature) {
        _cardArmature->setPositionVec(boxPoint);
        _cardArmature->setVisible(false);
        addChild(_cardArmature);
    }
    // addBoxLabel clamps the type, so without this test a box of type 9 would be labelled as type
    // 3.
    if (boxType >= 0 && boxType <= 3) {
        addBoxLabel(boxType, level, boxPoint + Vec2(0, -80));
    }
    listenToTouches(mask);
    return true;
}

// Closes at the first tap because _isOpenBox keeps its default of false. A missing figure is
// logged and the pop-up still appears.
bool PopRewardLayer::initWithRole(int role) {
    if (!Layer::init()) {
        return false;
    }
    Node* mask = addMask();
    const Vec2 centre = ScreenAnchors::center();
    const float top = visibleTop();
    const RoleRes* record = ParamMgr::getInstance()->getRoleRes(role);
    GameArmtr* figure = record ? GameArmtr::createWithRes(*record) : nullptr;
    if (figure) {
        figure->playAnimation(ANI_STAND);
        figure->setPositionVec(Vec2(centre.x, centre.y - 80));
        addChild(figure);
    } else {
        log("reward pop-up: no figure of character %d to show", role);
    }
    // Must be set before addTitle, which places the title halfway between this height and the top.
    // With a top of 960 and a centre of 480, that middle is 720; the name picture stands at 660
    // and the title text at 730.
    _rowY = centre.y;
    if (Sprite* name = frameSprite("mainui_name_4.png")) {
        name->setPositionVec(Vec2(centre.x, _rowY + (top - _rowY) / 2 - 60));
        addChild(name);
    }
    _titleMode = 0;
    addTitle();
    listenToTouches(mask);
    return true;
}

// Each init calls this before it adds other children, so that later children of the same z-order
// are drawn over the dimming. The returned node also carries the touch listener.
Node* PopRewardLayer::addMask() {
    LayerColor* mask = LayerColor::createWithColorSize(kMaskColour, kMaskWidth, visibleTop());
    mask->setName(kMaskName);
    addChild(mask);
    return mask;
}

// Reads _titleMode and _rowY, so both must be set first. Modes 0 and 2 place the title midway
// between the top row and the screen's top; mode 1 hangs it 180 points below the top whatever the
// rows do. Any other mode, such as -1, adds nothing.
void PopRewardLayer::addTitle() {
    const float top = visibleTop();
    const float middle = _rowY + (top - _rowY) / 2;
    const char* background = nullptr;
    const char* text = nullptr;
    Vec2 backgroundAt, textAt;
    switch (_titleMode) {
    case 0:
        background = "com_textbg_boxreward.png";
        text = "com_text_gxhd.png";
        backgroundAt = Vec2(320, middle);
        textAt = Vec2(320, middle + 10);
        break;
    case 1:
        background = "com_popreward_bg.png";
        text = "rank__reward_title.png";
        backgroundAt = textAt = Vec2(320, top - 180);
        break;
    case 2:
        background = "com_popreward_bg.png";
        text = "com_text_gxhd.png";
        backgroundAt = Vec2(320, middle);
        textAt = Vec2(320, middle + 10);
        break;
    default:
        return;
    }
    Sprite* plate = frameSprite(background);
    if (plate) {
        plate->setPositionVec(backgroundAt);
        addChildWithZ(plate, 1);
    }
    if (Sprite* sprite = frameSprite(text)) {
        sprite->setPositionVec(textAt);
        addChildWithZ(sprite, 2);
        // The plate reaches round its title: "YOU GOT" once stood wider than a plate half its height.
        const Size plateSize = plate ? plate->getContentSize() : Size();
        const Size textSize = sprite->getContentSize();
        // Without a plate the size is zero, so this test guards the null pointer as well as the
        // division. A plate 200 wide under a title 220 wide is stretched to 260 / 200 = 1.3; the
        // lower limit of 1 means a plate is never shrunk.
        if (plateSize.width > 0.0f && plateSize.height > 0.0f) {
            plate->setScaleX(std::max(1.0f, (textSize.width + kTitleMargin) / plateSize.width));
            plate->setScaleY(std::max(1.0f, (textSize.height + kTitleMargin) / plateSize.height));
        }
    }
}

// Level and name share one point, 20 left of the given one: the level is anchored at its right
// edge and the name at its left, so they meet there whatever their widths. The clamps keep the
// frame names in range; a level of 7 shows as 4.
void PopRewardLayer::addBoxLabel(int boxType, int level, const Vec2& point) {
    const Vec2 at(point.x - 20, point.y);
    if (Sprite* lv = frameSprite(tessel::joinText("boxlayer_text_lv_", std::clamp(level, 0, 4), ".png"))) {
        lv->setAnchorPoint(Vec2(1, 0.5f));
        lv->setPositionVec(at);
        addChildWithZ(lv, 5);
    }
    if (Sprite* name =
            frameSprite(tessel::joinText("boxlayer_boxname_", std::clamp(boxType, 0, 3), ".png"))) {
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPositionVec(at);
        addChildWithZ(name, 5);
    }
}

void PopRewardLayer::grantRewards(const RewardList& rewards) {
    // Each reward may save (the last saves the bag and the record, skills and weapons their counts): held
    // together, the grant reaches the disk in one transaction and one sync.
    UserData::HeldSaves held(*UserData::getInstance());
    int32_t boxesLost = 0;
    for (size_t i = 0; i < rewards.size(); ++i) {
        const RewardItem& reward = rewards[i];
        const int32_t lost =
            giveRewardItem(reward.itemId, reward.count, reward.level, i + 1 == rewards.size());
        if (isBox(reward.itemId)) {
            boxesLost += lost;
        }
    }
    // A box with no free slot is not lost silently: the player learns why it did not arrive.
    if (boxesLost > 0) {
        showMessageBox("boxfull");
    }
}

void PopRewardLayer::listenToTouches(Node* mask) {
    auto* listener = EventListenerTouchOneByOne::create();
    // onTouchBegan accepts each touch, and with swallowing on, an accepted touch is not passed to
    // the listeners after this one. That keeps the screen below from reacting while the pop-up is
    // open.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, mask);
}

bool PopRewardLayer::onTouchBegan(Touch*, Event*) {
    if (_isOpenBox && _boxArmature) {
        _boxArmature->setScale(0.95f);
    }
    // Returning true claims the touch; otherwise onTouchEnded would not be called.
    return true;
}

void PopRewardLayer::onTouchEnded(Touch*, Event*) {
    if (!_isOpenBox) {
        removeFromParent();
        return;
    }
    if (_boxArmature) {
        // Restored before the readiness test, so a tap that comes too early does not leave the box
        // at its pressed size.
        _boxArmature->setScale(1.0f);
    }
    if (!_readyForTap) {
        return;
    }
    // Blocks further taps until the cards are up. It also stays false once the opening finishes,
    // so finishOpening cannot run a second time.
    _readyForTap = false;
    RewardList group;
    // Finds the next tag that has rewards, skipping empty groups. With tags 0 and 5 only, the tap
    // after group 0 passes over 1 to 4 and stops at 5. The break leaves _revealGroup on the group
    // found, so the list holds a single tag.
    while (_revealGroup < kGroupCount) {
        for (const RewardItem& reward : _rewards) {
            if (reward.tag == _revealGroup) {
                group.push_back(reward);
            }
        }
        if (!group.empty()) {
            break;
        }
        ++_revealGroup;
    }
    if (_revealGroup >= kGroupCount) {
        finishOpening();
        return;
    }
    // Three cards a tap: the armature has no movement for more, so a larger group takes several taps.
    const size_t first = _shownInGroup;
    const size_t shown = std::min(group.size() - first, static_cast<size_t>(kCardsPerTap));
    const RewardList cards(group.begin() + static_cast<std::ptrdiff_t>(first),
                           group.begin() + static_cast<std::ptrdiff_t>(first + shown));
    _shownInGroup += shown;
    if (_shownInGroup >= group.size()) {
        _shownInGroup = 0;
        ++_revealGroup;
    }
    if (_firstTap) {
        _firstTap = false;
        if (_boxArmature) {
            _boxArmature->getAnimation()->play(tessel::joinText("xiang_", _boxAnimIndex));
        }
        // The first cards wait 0.9 seconds for the opening movement. They are captured by value
        // because the local list is gone by then. Taps are accepted again once the cards appear,
        // 0.4 seconds before the box changes to its next movement.
        runAction(Sequence::create(DelayTime::create(0.9f), CallFunc::create([this, cards] {
                                       if (_cardArmature) {
                                           _cardArmature->setVisible(true);
                                       }
                                       showCards(_cardArmature, cards);
                                       _readyForTap = true;
                                   }),
                                   DelayTime::create(0.4f), CallFunc::create([this] {
                                       if (_boxArmature) {
                                           _boxArmature->getAnimation()->play(
                                               tessel::joinText("xiang_dianji", _boxAnimIndex));
                                       }
                                   })));
        return;
    }
    showCards(_cardArmature, cards);
    _readyForTap = true;
}

void PopRewardLayer::finishOpening() {
    if (_openMode == kOpenModeFight) {
        // Calling an empty std::function would throw, so a fight box without a callback is logged
        // and closes anyway.
        if (_onFightBoxClosed) {
            _onFightBoxClosed();
        } else {
            log("reward pop-up: no level screen to resume");
        }
    }
    // Must come last: the parent may hold the final reference, so no member may be touched
    // afterwards.
    removeFromParent();
}

void PopRewardLayer::showCards(mosaic::Armature* armature, const RewardList& cards) {
    // Without the armature the cards are not drawn, but the caller has already advanced the group,
    // so tapping still leads to the end.
    if (!armature) {
        return;
    }
    static const char* const kOne[] = {"Layer8_Copy10"};
    static const char* const kTwo[] = {"Layer8_Copy9", "Layer8"};
    static const char* const kThree[] = {"Layer8_Copy9", "Layer8", "Layer8_Copy10"};
    // The bones differ with the number of cards because each movement, ka_1 to ka_3, goes with its
    // own set: a single card sits on Layer8_Copy10, which is the third bone when there are three.
    // Change the lists and the movements together.
    const char* const* bones = cards.size() == 1 ? kOne : cards.size() == 2 ? kTwo : kThree;
    for (size_t i = 0; i < cards.size() && i < 3; ++i) {
        mosaic::Bone* bone = armature->getBone(bones[i]);
        Node* card = createRewardCard(cards[i].itemId, cards[i].count);
        if (bone && card) {
            // The card replaces the bone's display 0 and is then selected, so each tap puts new
            // cards on the same bones. This is done before the movement starts below.
            bone->addDisplay(card, 0);
            bone->changeDisplayWithIndex(0, true);
        }
    }
    armature->getAnimation()->play(tessel::joinText("ka_", cards.size()));
}

Node* PopRewardLayer::createRewardCard(int32_t itemId, int32_t count) {
    Node* card = Node::create();
    Sprite* background = nullptr;
    if (itemId >= kFirstPart) {
        const int partIndex = (itemId - kFirstPart) % 10;
        // The last digit past 1500 picks the background: 1502 gives 2 and grade 0, 1504 gives
        // grade 1, 1507 grade 2, and 1509 alone of its ten grade 3.
        const int grade = partIndex < 3 ? 0 : partIndex < 6 ? 1 : partIndex < 9 ? 2 : 3;
        background = frameSprite(tessel::joinText("wup_itembg_", grade, ".png"));
        if (background) {
            background->setScale(0.9f);
        }
    } else {
        background = frameSprite("store_item_bg.png");
    }
    if (background) {
        card->addChild(background);
    }
    // Gold has a picture of its own on a card; other rewards use the same icon as in the list.
    const std::string pictureName =
        itemId == kGold ? std::string("com_rewardboxgold.png") : getRewardIconName(itemId);
    if (Sprite* picture = frameSprite(pictureName)) {
        card->addChild(picture);
        if (itemId >= kFirstPart) {
            if (Sprite* mark = frameSprite("com_icon_parts_0.png")) {
                mark->setPositionVec(Vec2(10, 80));
                picture->addChild(mark);
            }
        }
    }
    if (Node* number = digitText(tessel::joinText(".", count))) {
        number->setPositionVec(Vec2(35, -35));
        number->setVisible(!isBox(itemId));
        card->addChild(number);
    }
    return card;
}

// Called on a pop-up that is already built. The line and number stand 80 and 120 points below the
// top, above the mode 1 title at 180. The number has no leading '.', unlike the counts. Each call
// adds new nodes, so a second one would draw over the first.
void PopRewardLayer::showLastRank(int rank) {
    const float top = visibleTop();
    if (Sprite* title = frameSprite("rank_last_rank.png")) {
        title->setPositionVec(Vec2(320, top - 80));
        addChildWithZ(title, 1);
    }
    if (Node* number = digitText(std::to_string(rank))) {
        number->setPositionVec(Vec2(320, top - 120));
        addChildWithZ(number, 1);
    }
}
