/*
 * Runs the dungeon selection screen and the mission counters of a dungeon fight. DungeonSchedule
 * answers from two fixed tables whether a dungeon is open and what an entry costs; DungeonLayer
 * combines that with the day's entry count in the save and the server's weekday. init fills each
 * dungeon's group and then disables the buttons that cannot be used; a tap goes to onGoButton,
 * which checks again before it pays, saves and enters the fight. DungeonMissionNode shares no
 * state with the screen: it holds one counter label and swaps it when progress crosses the goal.
 */
#include "scenes/DungeonLayer.h"

#include <new>
#include <string>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "fight/Player.h"
#include "net/NetDataMgr.h"
#include "scenes/GameMap.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

using TouchType = ui::Widget::TouchEventType;

// Open flags Monday .. Sunday, and the costs of entries 1..8.
constexpr bool kOpen[DungeonSchedule::kDungeons][7] = {
    {true, false, true, false, true, false, true},
    {false, true, false, true, false, true, true},
    {false, false, false, false, false, false, true},
};
// Indexed by entry - 1. The five leading zeros have to agree with kFreeEntries, because the screen
// counts free entries by that constant while the payment comes from this table.
constexpr int32_t kCosts[DungeonSchedule::kDungeons][DungeonSchedule::kMaxEntries] = {
    {0, 0, 0, 0, 0, 5, 10, 15},
    {0, 0, 0, 0, 0, 10, 20, 30},
    {0, 0, 0, 0, 0, 20, 30, 40},
};

bool validDungeon(int dungeon) {
    return dungeon >= 0 && dungeon < DungeonSchedule::kDungeons;
}

// Looks the frame up first, so a missing picture leaves the node as it was. Null is accepted, as
// layout lookups may fail.
bool setFrame(Node* node, const std::string& frameName) {
    if (!node) {
        return false;
    }
    if (!SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        log("dungeons: no sprite frame '%s'", frameName.c_str());
        return false;
    }
    if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        image->loadTexture(frameName, ui::Widget::TextureResType::PLIST);
    } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        sprite->setSpriteFrame(frameName);
    }
    return true;
}

std::string counterText(int current, int goal) {
    return std::to_string(current) + "/" + std::to_string(goal);
}

} // namespace

// The range test also serves callers: onGoButton passes -1 for an unusable sender and gets false.
// Weekday 1, Monday, reads column 0.
bool DungeonSchedule::isOpen(int dungeon, int weekday) {
    if (!validDungeon(dungeon) || weekday < 1 || weekday > 7) {
        log("dungeons: no schedule for dungeon %d on weekday %d", dungeon, weekday);
        return false;
    }
    return kOpen[dungeon][weekday - 1];
}

int32_t DungeonSchedule::entryCost(int dungeon, int entry) {
    if (!validDungeon(dungeon) || entry < 1 || entry > kMaxEntries) {
        return -1;
    }
    return kCosts[dungeon][entry - 1];
}

int32_t DungeonLayer::entriesToday(int dungeon) {
    if (!validDungeon(dungeon)) {
        return 0;
    }
    const int32_t n = UserData::getInstance()->current().dungeonTimes[dungeon];
    return n > 0 ? n : 0;
}

DungeonLayer* DungeonLayer::create() {
    auto* layer = new (std::nothrow) DungeonLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool DungeonLayer::init() {
    const int weekday = NetDataMgr::getInstance()->getServerWeekday();
    if (!Layer::init()) {
        return false;
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [](Touch*, Event*) {};
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    _root = createLayoutNode(kLayout);
    if (!_root) {
        log("dungeons: no layout '%s'", kLayout);
        return false;
    }
    addChild(_root);
    const float top = ScreenAnchors::top().y;
    _root->setPositionY(100.0f - top);
    _root->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(0.0f, 0.0f))));
    if (auto* exit = findLayoutChild<ui::Widget>(_root, "nodeup/btn_exit")) {
        exit->addTouchEventListener([this](Ref*, TouchType type) {
            if (type == TouchType::ENDED) {
                removeFromParentAndCleanup(true);
            }
        });
    }
    // The extra height over 960, 176 at a top of 1136; the upper bar and the dungeon groups move
    // up by it.
    const float shift = top - 960.0f;
    if (Node* background = findLayoutNode(_root, "main_bg_0")) {
        // The whole view: nothing of the map or the top bar shows through the screen.
        background->setContentSize(Size(640.0f, top));
    }
    if (Node* up = findLayoutNode(_root, "nodeup")) {
        up->setPositionY(shift);
    }
    for (int i = 0; i < DungeonSchedule::kDungeons; ++i) {
        fillDungeon(i, weekday, shift);
    }
    updateGoButtons();
    return true;
}

// Written to run once per dungeon: it moves the group relative to its present place and may add a
// cost label, so a second call would shift and add again.
void DungeonLayer::fillDungeon(int dungeon, int weekday, float shift) {
    Node* group = findLayoutNode(_root, tessel::joinText("node_", dungeon));
    if (!group) {
        return;
    }
    group->setPositionY(group->getPositionY() + shift);
    const int32_t n = entriesToday(dungeon);
    // After 2 entries 3 free ones are left; from 5 on the result stays 0 instead of going
    // negative. A closed dungeon shows 0 whatever is left.
    const int32_t freeLeft = n < DungeonSchedule::kFreeEntries ? DungeonSchedule::kFreeEntries - n : 0;
    const int32_t shown = DungeonSchedule::isOpen(dungeon, weekday) ? freeLeft : 0;
    setFrame(findLayoutNode(group, "time"), tessel::joinText("dungeon_text_time", shown, ".png"));
    // Entries 6 to 8 cost crystals. With 5 made, the next is entry 6, which costs 5 in dungeon 0;
    // after 8 there is no next entry and so no price.
    if (n >= DungeonSchedule::kFreeEntries && n < DungeonSchedule::kMaxEntries) {
        Node* des = findLayoutNode(group, "des");
        if (des && setFrame(des, "dungeon_text_tz2.png")) {
            const std::string cost = std::to_string(DungeonSchedule::entryCost(dungeon, n + 1));
            if (auto* label = ui::TextAtlas::create(cost, kCostDigits, 17, 25, ".")) {
                label->setName(kCostLabelName);
                label->setPositionVec(des->getPosition() + Vec2(40.0f, 0.0f));
                group->addChildWithZ(label, 3);
            }
            // Done after the label is placed, because the label takes its position from the
            // unmoved text; the two end 60 units apart.
            des->setPositionX(des->getPositionX() - 20.0f);
        }
    }
    if (auto* go = findLayoutChild<ui::Widget>(group, "btn_go")) {
        go->setTag(dungeon);
        go->addTouchEventListener(
            [this](Ref* sender, TouchType type) { onGoButton(sender, static_cast<int>(type)); });
    }
}

void DungeonLayer::updateGoButtons() {
    const int weekday = NetDataMgr::getInstance()->getServerWeekday();
    for (int i = 0; i < DungeonSchedule::kDungeons; ++i) {
        if (auto* go = findLayoutChild<ui::Widget>(_root, tessel::joinText("node_", i, "/btn_go"))) {
            if (entriesToday(i) >= DungeonSchedule::kMaxEntries || !DungeonSchedule::isOpen(i, weekday)) {
                go->setEnabled(false);
            }
        }
    }
}

void DungeonLayer::onGoButton(Ref* sender, int touchType) {
    if (static_cast<TouchType>(touchType) != TouchType::ENDED) {
        return;
    }
    auto* button = dynamic_cast<Node*>(sender);
    const int dungeon = button ? button->getTag() : -1;
    const int weekday = NetDataMgr::getInstance()->getServerWeekday();
    if (!DungeonSchedule::isOpen(dungeon, weekday)) {
        return;
    }
    const int32_t n = entriesToday(dungeon);
    if (n >= DungeonSchedule::kMaxEntries) {
        return;
    }
    // n is in 0..7 here, so n + 1 is a valid entry. The -1 for a bad entry would pass the balance
    // test and add a crystal.
    const int32_t cost = DungeonSchedule::entryCost(dungeon, n + 1);
    UserData* data = UserData::getInstance();
    if (data->getCrystal() < cost) {
        return;
    }
    // Nothing is paid or counted for a fight that cannot start.
    GameMap* battle = GameMap::getInstance();
    if (!battle) {
        log("dungeons: no battle map; dungeon %d not entered", dungeon);
        return;
    }
    // Paid and counted in memory, then saved, before the fight takes over. The layer removes
    // itself last, as that may destroy it.
    data->addCrystal(-cost);
    data->current().dungeonTimes[dungeon] = n + 1;
    data->saveAll(true);
    battle->enterDungeon(dungeon);
    removeFromParentAndCleanup(true);
}

DungeonMissionNode* DungeonMissionNode::create(int kind) {
    auto* node = new (std::nothrow) DungeonMissionNode();
    if (node && node->init(kind)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool DungeonMissionNode::init(int kind) {
    if (!Node::init()) {
        return false;
    }
    _kind = kind;
    _goalReached = 0;
    _root = createLayoutNode(kLayout);
    if (!_root) {
        log("dungeons: no layout '%s'", kLayout);
        return true; // an empty node: the level screen goes on without this mission's counter
    }
    addChild(_root);
    _counter = findLayoutChild<ui::TextAtlas>(_root, "num");
    Node* icon = findLayoutNode(_root, "icon_mission");
    if (kind >= 0 && kind <= 3) {
        Player* party = Player::getInstance();
        const int role = party ? party->getRoleIdByEle(kind) : -1;
        if (role >= 0) {
            setFrame(icon, tessel::joinText("dungeon_icon_player_", role, ".png"));
        } else {
            log("dungeons: no party member plays colour %d", kind);
        }
    } else {
        setFrame(icon, tessel::joinText("dungeon_icon_effect_", kind, ".png"));
    }
    return true;
}

void DungeonMissionNode::replaceCounter(const char* digits, int current, int goal) {
    // The strip starts at '.', which ASCII places just before '/' and the digits, so a text such
    // as 3/10 is covered.
    ui::TextAtlas* label = ui::TextAtlas::create(counterText(current, goal), digits, 14, 20, ".");
    if (!label) {
        log("dungeons: no counter in '%s'", digits);
        return;
    }
    // The new label exists by now: a failed creation has returned above and left the old counter
    // on screen.
    _counter->removeFromParentAndCleanup(true);
    // The node keeps the label that replaced the old one, so later progress reaches it.
    _counter = label;
    // Only the pointer is kept, so digits must outlive the node; setProgress passes static
    // constants.
    _digits = digits;
    _counter->setPositionY(10.0f);
    _root->addChild(_counter);
}

void DungeonMissionNode::setProgress(int current, int goal) {
    if (!_counter) {
        return;
    }
    // The font changes only when progress crosses the goal: 4/5 to 5/5 swaps once, 6/5 keeps the
    // label, and a fall to 4/5 swaps back. A goal of 0 counts as reached at once.
    if (current < goal && _goalReached == 1) {
        replaceCounter(kOpenDigits, current, goal);
        _goalReached = 0;
    } else if (current >= goal && _goalReached == 0) {
        replaceCounter(kReachedDigits, current, goal);
        _goalReached = 1;
    }
    // A pulse still running is dropped. Both scales are absolute, so quick updates do not add up
    // and the last one ends at 1.0.
    _counter->stopAllActions();
    _counter->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f), nullptr));
    _counter->setString(counterText(current, goal));
}
