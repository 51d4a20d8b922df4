// The battle map's result screen: what a fight's end records in the save data, the title, the rows of
// numbers, the box drop, the hand-out of the experience and the taps that close it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "fight/FightLayer.h"
#include "fight/FightMode.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "ground/GameMenu.h"
#include "level/GameLayer.h"
#include "level/StoryMgr.h"
#include "rewards/BoxRules.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/Rewards.h"
#include "scenes/GameMap.h"
#include "scenes/NewWorldStoneDrop.h"
#include "scenes/WordMap.h"
#include "ui/Button.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/SoundsMgr.h"

using tessel::Node;
using tessel::Vec2;

namespace {

constexpr int kBossStyle = 2;
constexpr int kRows = 6;
constexpr float kRowSlide = 620.0f;
constexpr float kHandOutDelay = 2.0f;
constexpr int kMaxBoxTier = 4;
constexpr int kBoxKinds = 4;
constexpr int kBoxItemBase = 20000;
/// The win box's slot of "boxlayertypestage_%d": while it counts down, wins are not counted.
constexpr int kWinBoxStage = 4;
// Daily tasks fed by the result.
constexpr int kTaskPass = 0;
constexpr int kTaskBossReplay = 3;
constexpr int kTaskDungeon = 10;

/// The colour-stone event of a replayed boss at the three last boss positions, -1 elsewhere.
int stoneEventOf(int pos) {
    switch (pos) {
    case 68:
        return 0;
    case 77:
        return 1;
    case 80:
        return 2;
    default:
        return -1;
    }
}

// recordOutcome does not change what this returns, but finishStory may, so settle compares it with
// the fight's position before that call and keeps the answer in the settlement.
int storyPosition() {
    return StoryMgr::getInstance()->getCurrent().posId;
}

/// The fight's position: the world map's, else the saved one (clamped to the map).
int currentPos() {
    // settle reads this once and stores it as the settlement's position; the later steps use the
    // stored value. The clamp matters because the position indexes isPassBoss, so an out-of-range
    // saved number must not get that far.
    if (const WordMap* world = WordMap::getInstance()) {
        return world->getCurPosId();
    }
    return std::clamp(UserData::getInstance()->current().playerPos, 0, WordMap::kPositionCount - 1);
}

// A label that the layout lacks is skipped, so a changed layout costs one number and not the whole
// result.
void setNumber(Node* layout, const char* path, int value) {
    if (auto* label = findLayoutChild<tessel::ui::TextAtlas>(layout, path)) {
        label->setString(std::to_string(value));
    }
}

Node* rowOf(Node* layout, int row) {
    return findLayoutNode(layout, tessel::joinText("Node_", row));
}

void slideIn(Node* row, int index) {
    row->setPositionX(row->getPositionX() + kRowSlide);
    row->runAction(tessel::Sequence::create(tessel::DelayTime::create(0.2f * float(index - 1)),
                                            tessel::MoveBy::create(0.3f, Vec2(-kRowSlide, 0))));
}

// What the result asks of the main menu above it, when there is one.
template <class F> void withMenu(F action) {
    if (GameMenu* menu = GameMenu::current()) {
        action(*menu);
    }
}

// Without a level screen the party's slots get their experience in the save data alone; the
// settlement's commit saves it.
void giveTeamExpToSave(const std::array<int, 4>& exp) {
    // The share of an empty slot is dropped, not spread over the others, and without a party
    // nobody gets anything.
    Player* party = Player::getInstance();
    UserData* save = UserData::getInstance();
    for (int slot = 0; slot < 4; ++slot) {
        if (Role* role = party ? party->getRole(slot) : nullptr) {
            save->addPlayerExp(role->getRoleId(), exp[size_t(slot)]);
        }
    }
}

} // namespace

// Entry point of the result. The outcome is settled in the save data first and only then animated,
// so nothing the player taps or skips afterwards changes what was earned. A null shares pointer
// counts as four zero shares, which gives the party no experience.
void GameMap::showResult(bool win, int exp, int gold, const float shares[4]) {
    // The node doubles as the "result is up" flag. Without this test a second call would settle
    // the same fight again, with its gold, experience and box; hideResult clears the pointer for
    // the next fight.
    if (_resultNode) {
        return;
    }
    float copied[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < _expShares.size(); ++k) {
        _expShares[k] = shares ? shares[k] : 0.0f;
        copied[k] = _expShares[k];
    }
    if (_levelScreen) {
        _levelScreen->setBottomLayerVisible(false);
    }
    withMenu([](GameMenu& menu) { menu.setPauseButtonVisible(false); });
    _resultNode = Node::create();
    _resultNode->setPositionXY(320, boardAreaHeight() - 50);
    addChildWithZ(_resultNode, kResultZOrder);
    if (SoundsMgr* sounds = SoundsMgr::getInstance()) {
        sounds->stopMusic(false);
    }
    settle(win, exp, gold, copied);
    // This exp is still the fight's own amount: settle adds the stage bonus to its by-value copy,
    // and the bonus gets a row of its own.
    showResaultTextAni(win, exp);
}

// Applies the whole outcome in a fixed order: position and story check, outcome record, story
// bonus, gold, experience, box, commit. Whatever is to be saved with the fight has to happen
// between holdSaves and commitHeldSaves. The screen later reads _settlement and does not compute
// these things again.
void GameMap::settle(bool win, int exp, int gold, const float* shares) {
    UserData* save = UserData::getInstance();
    // Joins what the fight's end held since its decision (the ending's coins, the counters): one commit,
    // below, so that a run killed at any moment keeps the state before the fight or its whole outcome.
    save->holdSaves();
    _settlement = Settlement{};
    const int pos = currentPos();
    _settlement.pos = pos;
    // Taken before recordOutcome and finishStory run, because both can alter the state that the
    // comparison depends on.
    _settlement.storyHere = pos == storyPosition();
    recordOutcome(win, pos);
    const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
    if (!stage) {
        tessel::log("result: no stage record at position %d; no bonus and no box", pos);
    }
    // The stage bonus is paid only for a win at the current story position; a replay elsewhere
    // brings the fight's own gold and experience alone.
    if (win && _settlement.storyHere) {
        StoryMgr::getInstance()->finishStory();
        gold += stage ? stage->awardGold : 0;
        exp += stage ? stage->awardExp : 0;
    }
    if (gold != 0) {
        save->addGold(gold);
    }
    for (size_t k = 0; k < _settlement.handOut.size(); ++k) {
        // Each share is cut to a whole number on its own, so the parts can add up to less than the
        // total: 250 experience at four shares of 0.25 is 62.5 each, stored as 62, and 2 points
        // are given to nobody.
        _settlement.handOut[k] = int(std::trunc(float(exp) * shares[k]));
    }
    // The hand-out two seconds on only shows this.
    if (_levelScreen) {
        // Exactly one of the two branches grants the experience. Calling both would pay it twice.
        _levelScreen->grantTeamExp(_settlement.handOut);
    } else {
        giveTeamExpToSave(_settlement.handOut);
    }
    if (win) {
        settleBox(pos, stage);
    }
    if (!save->commitHeldSaves()) {
        tessel::log("result: the fight's outcome was not saved; it stays pending for the next save");
    }
}

// Decides the box of a win and grants it right away. An empty _settlement.box afterwards means
// that no box dropped, and _settlement.opened is filled only on the path that opens the box at
// once; the tap handler picks its pop-up by that.
void GameMap::settleBox(int pos, const StageParam* stage) {
    _settlement.boxFull = BoxRules::isSlotsFull();
    // The order of the tests counts: dropBox draws random numbers and fills the list, so it runs
    // only when a slot is free and the fight is not a dungeon. Once it returns true the list holds
    // one box, which the front() below relies on.
    if (_settlement.boxFull || _fightMode == kDungeonMode || !dropBox(pos, _settlement.box)) {
        return;
    }
    const RewardItem& box = _settlement.box.front();
    // A boss stage fought as a normal stage opens its box at once; any other box goes into a slot.
    if (stage && stage->style == kBossStyle && _fightMode == kStageMode) {
        // Item ids carry the box kind above kBoxItemBase, so 20002 is passed on as kind 2.
        _settlement.opened = PopRewardLayer::grantBoxOpening(box.itemId - kBoxItemBase, box.level, 0);
    } else {
        giveRewardItem(box.itemId, box.count, box.level, false);
    }
}

// Writes progress for the fight. A dungeon touches only its daily task, and a loss only sends the
// world map back, so the win counter, the pass flag and the saved position change on a win outside
// the dungeon alone.
void GameMap::recordOutcome(bool win, int pos) {
    DayActivityMgr* tasks = DayActivityMgr::getInstance();
    if (_fightMode == kDungeonMode) {
        if (win) {
            tasks->addProgress(kTaskDungeon, 1, false);
        }
        playEffectFile(win ? "shengli.ogg" : "shibai.ogg", false);
        return;
    }
    WordMap* world = WordMap::getInstance();
    if (!win) {
        playEffectFile("shibai.ogg", false);
        if (world) {
            world->retreatToCleared();
        }
        return;
    }
    SaveRecord& save = UserData::getInstance()->current();
    tasks->addProgress(kTaskPass, 1, false);
    const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
    // Must be tested before isPassBoss is set to 1 further down; otherwise a first victory over a
    // boss would already count as a replay and could drop stones.
    if (stage && stage->style == kBossStyle && save.isPassBoss[pos] == 1) {
        tasks->addProgress(kTaskBossReplay, 1, false);
        const int event = stoneEventOf(pos);
        if (event >= 0) {
            if (NewWorldStoneDrop* stones = NewWorldStoneDrop::getInstance()) {
                stones->tryDrop(event, true);
            }
        }
    }
    if (save.boxLayerTypeStage[kWinBoxStage] != 1) {
        ++save.winTimes;
    }
    // The saved fields are set before the world map is told to update, so anything it redraws from
    // them already includes this win.
    save.isPassBoss[pos] = 1;
    save.playingQuanqia = pos;
    save.playerPos = pos;
    if (world) {
        world->updateNewAreaButton();
        world->refreshPointColours();
    }
    playEffectFile("shengli.ogg", false);
}

// Plays the title and then brings on the numbers. The two sprites are decoration that stands for
// one second and fades for another; a missing one is skipped. What leads on to showResaultNumInfo
// is the end of the armature's movement, or its absence.
void GameMap::showResaultTextAni(bool win, int exp) {
    if (tessel::Sprite* background = tessel::Sprite::createWithSpriteFrameName("score_failed_bg.png")) {
        background->setPositionXY(0, 100);
        if (win) {
            background->setName("textbg");
        }
        background->runAction(
            tessel::Sequence::create(tessel::DelayTime::create(1.0f), tessel::FadeOut::create(1.0f)));
        _resultNode->addChild(background);
    }
    if (tessel::Sprite* title =
            tessel::Sprite::createWithSpriteFrameName(win ? "score_text_win.png" : "score_text_failed.png")) {
        title->setPositionXY(0, 100);
        if (win) {
            title->setName("scoretext");
        }
        title->runAction(
            tessel::Sequence::create(tessel::DelayTime::create(1.0f), tessel::FadeOut::create(1.0f)));
        _resultNode->addChild(title);
    }
    mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(kTitleArmature);
    mosaic::Armature* effect = mosaic::Armature::create("scoretexteffect");
    if (!effect) {
        // Without the title the numbers still come, so that the result can be closed.
        tessel::log("result: no armature 'scoretexteffect' in '%s'; the numbers come at once",
                    kTitleArmature);
        showResaultNumInfo(win, exp);
        return;
    }
    _resultNode->addChildWithZ(effect, 10);
    // Registered before play(), so the end of the movement cannot be missed. The armature lives on
    // for 0.1 second after its first COMPLETE, and the done flag keeps a second COMPLETE in that
    // time from building the numbers twice.
    effect->getAnimation()->setMovementEventCallFunc(
        [this, win, exp, done = false](mosaic::Armature* armature, mosaic::MovementEventType type,
                                       const std::string&) mutable {
            if (type != mosaic::COMPLETE || done) {
                return;
            }
            done = true;
            // Removal goes through a delayed action so that the armature is not taken away while
            // its own callback is still running.
            armature->runAction(
                tessel::Sequence::create(tessel::DelayTime::create(0.1f), tessel::RemoveSelf::create()));
            showResaultNumInfo(win, exp);
        });
    effect->getAnimation()->play(win ? "win" : "failed");
    effect->getAnimation()->setSpeedScale(1.0f);
    effect->setPositionY(260);
    effect->setScale(1.5f);
}

// Draws for the kinds in order, and the first hit wins, so a later kind's real chance shrinks by
// the earlier ones. With chances 0, 0.3, 0.5, 0 and draws 0.1, 0.2, 0.1, 0.9, kind 0 misses, kind
// 1 drops as item 20001 and kind 2 is passed over; kind 2 overall drops in 0.7 * 0.5 = 35% of
// fights. Without a stage record all chances are 0.
bool GameMap::dropBox(int pos, RewardList& rewards) {
    const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
    bool dropped = false;
    for (int kind = 0; kind < kBoxKinds; ++kind) {
        // A draw for every kind, dropped or not, so the random sequence does not depend on the table.
        const float r = randomFloat(0.0f, 1.0f);
        const float chance = stage ? stage->boxChances[size_t(kind)] : 0.0f;
        // Strictly below: a chance of 0 never drops, also on a draw of exactly 0.
        if (dropped || r >= chance) {
            continue;
        }
        dropped = true;
        int tier = BoxRules::getStageTier(pos);
        // Hard mode raises the box by one tier up to the cap: 2 becomes 3, while 4 stays 4.
        if (_fightMode == kHardMode) {
            tier = std::min(tier + 1, kMaxBoxTier);
        }
        rewards.push_back(RewardItem{kBoxItemBase + kind, 1, tier, 0});
    }
    return dropped;
}

void GameMap::showDroppedBox(Node* boxRow, const RewardList& box) {
    for (size_t n = 0; n < box.size() && boxRow; ++n) {
        const Vec2 at(float(n) * 90.0f - 136.0f, -436.0f);
        if (tessel::Sprite* background = tessel::Sprite::createWithSpriteFrameName("score_boxbg.png")) {
            background->setPositionVec(at);
            boxRow->addChild(background);
        }
        char icon[40];
        std::snprintf(icon, sizeof icon, "boxlayer_boxicon_%d.png", box[n].itemId - kBoxItemBase);
        if (tessel::Sprite* sprite = tessel::Sprite::createWithSpriteFrameName(icon)) {
            sprite->setPositionVec(at);
            sprite->setScale(0.5f);
            boxRow->addChild(sprite);
        }
    }
}

// Fills the screen from _settlement and starts its timing; it grants nothing itself. Both the
// hand-out action and the touch listener hang on the layout node, which is why a bare node
// replaces a layout that failed to load.
void GameMap::showResaultNumInfo(bool win, int exp) {
    if (!_resultNode) {
        // The result was taken down while its title played: nothing is left to fill.
        return;
    }
    // State 0 ignores taps, 1 is set once the experience has been shown, and 2 once the box pop-up
    // has had its turn. The result closes when the state equals closingState.
    _resultState = 0;
    _resultShowing = true;
    // Everything shown here was saved by the settlement.
    const int pos = _settlement.pos;
    const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
    const int bonusExp = stage ? stage->awardExp : 0;
    const int bonusGold = stage ? stage->awardGold : 0;
    const bool storyHere = _settlement.storyHere;

    const char* file = win ? kWinLayout : kLoseLayout;
    Node* layout = createLayoutNode(file);
    const bool hasRows = layout != nullptr;
    if (!hasRows) {
        // The result must still take its taps and close.
        tessel::log("result: no layout '%s'; the result shows no numbers", file);
        layout = Node::create();
    }
    layout->setName("lytname");
    _resultNode->addChildWithZ(layout, kResultZOrder);
    // Zero rows turns the row loops below into no-ops for the bare node.
    const int rows = hasRows ? kRows : 0;
    if (hasRows) {
        setNumber(layout, "Node_2/num_0", exp);
    }

    const bool boxDropped = win && !_settlement.box.empty();
    int closingState = 1;
    if (win) {
        WordMap* world = WordMap::getInstance();
        if (_fightMode != kDungeonMode && world) {
            world->addBossMark(pos);
        }
        if (hasRows) {
            setNumber(layout, "Node_3/num_1", bonusExp);
            setNumber(layout, "Node_4/num_2", bonusGold);
        }
        if (_settlement.boxFull) {
            showMessageBox("boxfull");
        } else if (hasRows) {
            showDroppedBox(rowOf(layout, 6), _settlement.box);
        }
        float boxOffset = 0.0f;
        for (int i = 1; i <= rows; ++i) {
            Node* row = rowOf(layout, i);
            if (!row) {
                continue;
            }
            // Rows hidden just below are slid as well, because rows 5 and 6 may be shown again for
            // a box and must then be in place.
            slideIn(row, i);
            // Without a story bonus, rows 3 to 6 disappear, and the 150 offset lifts the box rows
            // into the gap. With a bonus the offset stays 0.
            if (i >= 3 && (bonusExp == 0 || !storyHere)) {
                row->setVisible(false);
                boxOffset = 150.0f;
            }
        }
        if (boxDropped) {
            // Has to come after the loop above, which may just have hidden these two rows.
            for (int i : {5, 6}) {
                if (Node* row = hasRows ? rowOf(layout, i) : nullptr) {
                    row->setVisible(true);
                    row->setPositionY(boxOffset);
                }
            }
            // A box needs one more tap: the first shows the pop-up, the next closes the result.
            closingState = 2;
        }
    } else {
        for (int i = 1; i <= rows; ++i) {
            Node* row = rowOf(layout, i);
            if (!row) {
                continue;
            }
            slideIn(row, i);
            if (i < 4) {
                continue;
            }
            if (auto* button = findLayoutChild<tessel::ui::Button>(row, "textbtn")) {
                // Rows 4 to 6 of the lost screen carry buttons; the row number in the tag is how
                // onResultTipButton tells them apart.
                button->setTag(i);
                button->addTouchEventListener(
                    [this](tessel::Ref* sender, tessel::ui::Widget::TouchEventType type) {
                        onResultTipButton(sender, int(type));
                    });
            }
        }
    }

    // Run by the layout, so the step goes away with it. Until the state becomes 1 here, no tap can
    // close the result or open the box.
    layout->runAction(
        tessel::Sequence::create(tessel::DelayTime::create(kHandOutDelay), tessel::CallFunc::create([this] {
                                     // The level screen shows what the settlement gave, with its
                                     // level-up panels; without one there is nothing to show.
                                     if (_levelScreen) {
                                         const std::array<int, 4>& each = _settlement.handOut;
                                         _levelScreen->addTeamExp(each[0], each[1], each[2], each[3]);
                                     }
                                     _resultState = 1;
                                 })));
    listenToResultTaps(layout, win, closingState, boxDropped);
}

// Drives the result by taps. Without a box, the first tap in state 1 closes it. With a box,
// closingState is 2, so that tap shows the pop-up and moves on to state 2, and the following one
// closes. Each touch that arrives here is claimed and swallowed, in state 0 too, which keeps it
// from the nodes below.
void GameMap::listenToResultTaps(Node* layout, bool win, int closingState, bool boxDropped) {
    auto* listener = tessel::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, win, closingState, boxDropped](tessel::Touch*, tessel::Event*) {
        // The faded layout and its listener outlive hideResult by 1.5 seconds. The _resultShowing
        // test keeps further taps in that time from leaving the map a second time.
        if (_resultShowing && _resultState == closingState) {
            hideResult();
            if (FightLayer* field = FightLayer::getInstance()) {
                field->moveRoleToOutSidePos(0);
            }
            changeToWordMap(0);
            withMenu([win](GameMenu& menu) { menu.leaveStory(win); });
            return true;
        }
        if (boxDropped && _resultState == 1 && !_settlement.box.empty()) {
            // Shown only: the settlement granted and saved the box, or what the box it opened gave.
            const RewardItem& box = _settlement.box.front();
            PopRewardLayer* popup = _settlement.opened.empty()
                                        ? PopRewardLayer::createGranted(_settlement.box, 0)
                                        : PopRewardLayer::createOpenedBox(box.itemId - kBoxItemBase,
                                                                          box.level, 0, _settlement.opened);
            if (popup) {
                addChildWithZ(popup, kResultPopupZOrder);
            } else {
                tessel::log("result: the box pop-up could not be made; the result closes on the next tap");
            }
            // Advanced even when no pop-up could be made, or the player would be stuck in state 1.
            _resultState = 2;
        }
        return true;
    };
    layout->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layout);
}

// Undoes what showResult changed on the level screen and the menu, and lets the picture fade out
// by itself. Calling it with no result up does nothing.
void GameMap::hideResult() {
    if (!_resultNode) {
        return;
    }
    // The layout is absent while the title is still playing, since showResaultNumInfo is what adds
    // it.
    if (Node* layout = _resultNode->getChildByName("lytname")) {
        layout->runAction(tessel::FadeOut::create(1.5f));
    }
    _resultNode->runAction(
        tessel::Sequence::create(tessel::DelayTime::create(1.5f), tessel::RemoveSelf::create()));
    // The node remains a child until its own action removes it. Clearing the pointer already now
    // lets the next result start and makes a late title callback return early.
    _resultNode = nullptr;
    _resultShowing = false;
    if (_levelScreen) {
        _levelScreen->setBottomLayerVisible(true);
    }
    withMenu([](GameMenu& menu) { menu.setPauseButtonVisible(true); });
    if (_levelScreen) {
        _levelScreen->hideExpAdd();
        _levelScreen->removeExpPanels();
    }
    _expShares = {};
}

// Remembers the row tag of the button on which a touch ended; the other touch phases are ignored,
// so a press dragged away does not count.
void GameMap::onResultTipButton(tessel::Ref* sender, int touchType) {
    if (touchType != int(tessel::ui::Widget::TouchEventType::ENDED)) {
        return;
    }
    if (auto* button = dynamic_cast<Node*>(sender)) {
        _lastTipButton = button->getTag();
    }
}
