// The level screen's fight flow: the start and the end of a fight, the endless turn timer, the reborn
// offer, and the story panel on which the stage's story parts play.
#include <algorithm>
#include <cstdio>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "board/CrushLayer.h"
#include "data/GameUtils.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "fight/FightLayer.h"
#include "fight/FightMode.h"
#include "fight/FightSceneListener.h"
#include "fight/Player.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "level/BoardGuide.h"
#include "level/CommandMgr.h"
#include "level/GameLayer.h"
#include "level/MonsterAttState.h"
#include "level/MonsterWaitState.h"
#include "level/SettleState.h"
#include "level/StoryMgr.h"
#include "level/StorySceneListener.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/RewardItem.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "widgets/QxProgressTo.h"
#include "widgets/SoundsMgr.h"

namespace {

constexpr int kTurnTrigger = 1; // the tutorial's steps of the player's turn
constexpr int kRoles = 5;
constexpr int kUnlockableRole = 4;
constexpr int kGoldItem = -100;
constexpr float kStoryDelaySeconds = 0.1f;
constexpr float kChoiceDelaySeconds = 0.01f;
// The tag lets stopActionByTag cancel the countdown alone; the layer also runs the story's delayed
// calls, which must go on.
constexpr int kTurnTimerTag = 0x7452; // the timer's own action on the layer
const tessel::Vec2 kSelectMenuPos{320.0f, 400.0f};

// Offered in turn rather than at random: nextRebornPack keeps the place reached in the save
// record. The second pack is listed twice, so it comes up in two of every four boss offers.
const char* const kBossReborns[] = {"item_good_reborn4", "item_good_reborn2", "item_good_reborn2",
                                    "item_good_reborn1"};
const char* const kCommonReborns[] = {"item_good_reborn4", "item_good_reborn1", "item_good_reborn2",
                                      "item_good_reborn1", "item_good_reborn2"};

/// The rotation index as saved, clamped into the list (a save edited by hand may hold anything).
int rotationIndex(int32_t saved, int count, const char* key) {
    // With a count of 4 the range is 0..3: a saved 7 becomes 3 and a saved -2 becomes 0, and both
    // are logged. The count must be at least 1, or the clamp's bounds would cross.
    const int clamped = std::clamp<int32_t>(saved, 0, count - 1);
    if (clamped != saved) {
        tessel::log("level: '%s' holds %d, outside 0..%d; %d is used", key, saved, count - 1, clamped);
    }
    return clamped;
}

// Returns null, with a log line, when the part has no commands. Callers must handle that:
// runStoryPart reports the part as ended, contitueStoryAfterSelect just returns.
CommandMgr* storyPart(int part) {
    CommandMgr* commands = StoryMgr::getInstance()->getPart(part);
    if (!commands) {
        tessel::log("story: no commands for part %d of story %d", part,
                    StoryMgr::getInstance()->getStoryIdx());
    }
    return commands;
}

void reportStoryEnd(int part) {
    StorySceneListener::current().storyEnd(part);
}

} // namespace

// Tells whether the save still looks untouched: no character has a level or a weapon number above
// 0, and character 4 is not owned yet. One sign of progress is enough to fail, for example
// character 2 at level 1. It only reads; startFight acts on the answer.
bool GameLayer::guideTestPasses() const {
    UserData* save = UserData::getInstance();
    WeaponMgr* weapons = WeaponMgr::getInstance();
    for (int c = 0; c < kRoles; ++c) {
        // The starting weapon is each character's number 0.
        if (save->getPlayerLv(c) > 0 || weapons->getEquippedWeaponIndex(c) > 0) {
            return false;
        }
        if (c == kUnlockableRole &&
            TeamRosterMgr::getInstance()->getRoleState(c) != TeamRosterMgr::kNotOwned) {
            return false;
        }
    }
    return true;
}

// Prepares a fight but does not let it run yet: mode and stage id are settled first, because the
// level hook's name is built from them, then come the field, the board and the music. The board
// stays hidden and the field's round 0 is not started until onStoryPartDone is called for part 0.
// Outside a fight scene the call does nothing.
void GameLayer::startFight() {
    StorySceneListener& scene = StorySceneListener::current();
    if (!scene.isInFight()) {
        return;
    }
    _overlayCount = 0;
    _fight.expRate = 1;
    // True for every mode except the stage fight, whose branch below sets it back to false.
    _nonStageFight = true;
    _fightRunning = true;
    const int mode = scene.fightMode();
    const int position = scene.currentPosition();
    int dungeon = 0;
    switch (mode) {
    case kEndlessMode:
        _fight.mode = kEndlessMode;
        // Endless and dungeon fights have no position to use as a stage id, so they carry -1 and
        // -2; the dungeon's own number goes to levelName separately.
        _fight.stageId = -1;
        break;
    case kHardMode:
        _fight.mode = kHardMode;
        _fight.stageId = position;
        break;
    case kDungeonMode: {
        _fight.mode = kDungeonMode;
        _fight.stageId = -2;
        dungeon = FightSceneListener::current().dungeonIndex();
        break;
    }
    default:
        if (mode != kStageMode) {
            tessel::log("level: fight mode %d is none of 0..3; a stage fight starts", mode);
        }
        _fight.mode = kStageMode;
        _fight.stageId = position;
        _nonStageFight = false;
        _guideFight = false;
        // The guide is considered only on stage 0 while the saved guide value is 0. If the save
        // already shows progress, the need for a guide is switched off and the fight runs as an
        // ordinary one.
        if (_fight.stageId == 0 && UserData::getInstance()->current().guide == 0) {
            _guideFight = guideTestPasses();
            if (!_guideFight) {
                UserData::getInstance()->setNeedGuide(false);
            }
        }
        break;
    }
    levelStartHook(SettleState::levelName(_fight.mode, _fight.stageId, dungeon));
    handFightLevel();
    if (FightLayer* field = FightLayer::getInstance()) {
        field->startFight();
    } else {
        tessel::log("level: no fight field; the fight has no monsters");
    }
    if (tessel::Node* shield = getShieldArmature()) {
        shield->setVisible(true);
    }
    if (_board) {
        _board->removeFromParent(); // a fight started over a running one keeps one board
    }
    _board = CrushLayer::create(this);
    if (_board) {
        // Hidden while the opening story plays; onStoryPartDone shows it after part 0, and again
        // after part 1.
        _board->setVisible(false);
        addChildWithZ(_board, kBoardZOrder);
    } else {
        tessel::log("level: the board could not be made; the fight has no board");
    }
    stopMusicFile(false);
    // The fixed letters take 11 characters and an int at most 11, so with the closing null no more
    // than 23 of the 32 bytes are used.
    char music[32];
    std::snprintf(music, sizeof music, "zhandou%d.mp3", int(randomInt(1, 2)));
    playMusicFile(music, true);
}

// Moves the fight on when a story part has ended. Part 0 opens the fight with the guide, the timer
// and round 0; part 1 only brings back the board and the fighting phase; part 2 marks the fight as
// won. Other numbers are ignored, and without a field the board's side still happens.
void GameLayer::onStoryPartDone(int part) {
    FightLayer* field = FightLayer::getInstance();
    switch (part) {
    case 0:
        if (_board) {
            _board->setVisible(true);
        }
        if (field) {
            field->setPhase(FightLayer::kPhaseFighting);
        }
        if (_guideFight) {
            tessel::Node* guide = StorySceneListener::current().createGuideOverlay();
            if (guide) {
                // An earlier overlay goes first, so that its retain is matched by a release before
                // the pointer is overwritten.
                dropGuideOverlay();
                // Held, because the overlay removes itself when its last step ends.
                guide->retain();
                _guideOverlay = guide;
                addChildWithZ(guide, kGuideZOrder);
                if (BoardGuide* steps = BoardGuide::getInstance()) {
                    steps->tryStartStep(0);
                }
            }
        }
        // Only an endless fight has timed turns; onSwapCrushing makes the same test before it
        // stops the timer.
        if (_fight.mode == kEndlessMode) {
            startTurnTimer();
        }
        if (field) {
            field->startRound(0);
        }
        break;
    case 1:
        if (_board) {
            _board->setVisible(true);
        }
        if (field) {
            field->setPhase(FightLayer::kPhaseFighting);
        }
        break;
    case 2:
        if (field) {
            field->setResult(FightLayer::kResultWon);
        }
        break;
    default:
        break;
    }
}

// Gives up both holds on the overlay: its place in the tree and the retain taken in
// onStoryPartDone. That retain keeps the pointer valid here even if the overlay has already
// removed itself. Clearing the pointer makes a second call do nothing.
void GameLayer::dropGuideOverlay() {
    if (_guideOverlay) {
        _guideOverlay->removeFromParent();
        _guideOverlay->release();
        _guideOverlay = nullptr;
    }
}

// Takes down what startFight and onStoryPartDone put up. The running flag lets only the first call
// through, until startFight sets it again, so several ways of leaving a fight may all call this.
void GameLayer::endFight() {
    if (!_fightRunning) {
        return;
    }
    _fightRunning = false;
    if (_guideOverlay) {
        dropGuideOverlay();
        _guideFight = false;
    }
    if (FightLayer* field = FightLayer::getInstance()) {
        field->endFight();
    }
    if (tessel::Node* shield = getShieldArmature()) {
        shield->setVisible(false);
    }
    if (_board) {
        _board->removeFromParent();
        _board = nullptr;
    }
    // onSwapStarted disables the buttons, and a fight can end before onWaitingForTouch enables
    // them again.
    setItemButtonsEnabled(true);
}

// --- The endless turn timer ----------------------------------------------------------------------------

void GameLayer::startTurnTimer() {
    // A restart replaces the old countdown; if both ran on, the older one would end the new turn
    // early.
    stopActionByTag(kTurnTimerTag);
    _turnTimerRunning = true;
    if (_turnBarBg) {
        _turnBarBg->setVisible(true);
    }
    if (tessel::ui::LoadingBar* bar = _turnBar) {
        bar->setVisible(true);
        // The last turn's run must stop first, or two actions would move the bar at the same time.
        bar->stopAllActions();
        bar->setPercent(100.0f);
        if (tessel::Action* run = QxProgressTo::create(0, kTurnSeconds, 0.0f)) {
            bar->runAction(run);
        }
    }
    // The timer runs on the layer, so that it counts even where the bar's frames are missing.
    tessel::Action* timer = tessel::Sequence::create(
        tessel::DelayTime::create(kTurnSeconds), tessel::CallFunc::create([this] { startMonsterTurn(); }));
    // The tag sits on the whole sequence, so stopping it by tag cancels the delay and the call to
    // startMonsterTurn together.
    timer->setTag(kTurnTimerTag);
    runAction(timer);
}

// Cancels the pending startMonsterTurn and hides the bar. onSwapCrushing calls it in an endless
// fight, so a player who made a crushing swap in time does not lose the turn halfway.
void GameLayer::stopTurnTimer() {
    _turnTimerRunning = false;
    stopActionByTag(kTurnTimerTag);
    if (_turnBar) {
        _turnBar->setVisible(false);
        _turnBar->stopAllActions();
    }
    if (_turnBarBg) {
        _turnBarBg->setVisible(false);
    }
}

// Runs when the countdown ends with no crushing swap to stop it. The overlay goes up, which also
// makes onItemButton refuse items, and the round goes straight to MonsterAttState. A turn that
// ends through onTurnEnded passes through MonsterWaitState first.
void GameLayer::startMonsterTurn() {
    _turnTimerRunning = false;
    CrushLayer* board = _board;
    // endFight clears the board pointer, so a countdown that runs out after that finds no board
    // and gives no turn.
    if (!board || !board->getStateMachine()) {
        return;
    }
    if (tessel::LayerColor* overlay = board->getOverlay()) {
        overlay->setVisible(true);
    }
    board->activateAll();
    _round.takeTurn(board, MonsterAttState::instance());
}

// --- What the board and the field tell the screen ------------------------------------------------------

void GameLayer::onWaitingForTouch() {
    if (isGuideFight()) {
        if (BoardGuide* guide = BoardGuide::getInstance()) {
            guide->tryStartStep(kTurnTrigger);
        }
    }
    setItemButtonsEnabled(true);
}

void GameLayer::onSwapStarted() {
    setItemButtonsEnabled(false);
}

// A swap that crushes is what completes guide step 1 and stops the clock; a swap that has merely
// started does neither.
void GameLayer::onSwapCrushing() {
    if (isGuideFight()) {
        if (BoardGuide* guide = BoardGuide::getInstance()) {
            guide->tryEndStep(kTurnTrigger);
        }
    }
    if (getFightMode() == kEndlessMode) {
        stopTurnTimer();
    }
}

// Goes to the waiting state, not directly to the monsters, so that the party's attacks can finish
// first.
void GameLayer::onTurnEnded(CrushLayer& board) {
    _round.takeTurn(&board, MonsterWaitState::instance());
}

void GameLayer::onOwnerTurnFrame(CrushLayer& /*board*/) {
    _round.frame();
}

// The result tells the caller whether the settlement began: false means that there was no board to
// hand to the round.
bool GameLayer::settleFight() {
    CrushLayer* board = CrushLayer::getInstance();
    if (!board) {
        return false;
    }
    _round.takeTurn(board, SettleState::instance());
    return true;
}

// --- The reborn offer ----------------------------------------------------------------------------------

std::string GameLayer::nextRebornPack(bool bossStage) {
    // Boss stages and common stages each have their own index in the save record. The pack at the
    // index is returned and the index moves on, but only in memory; offerReborn does the saving.
    SaveRecord& record = UserData::getInstance()->current();
    if (bossStage) {
        const int i = rotationIndex(record.bossStagesRebornIdx, int(std::size(kBossReborns)),
                                    "key_bossstages_rebornidx");
        // Indexes 0, 1 and 2 step up by one and 3 returns to 0. The limit is the list's length of
        // 4 minus 2, so it must change whenever the list does.
        record.bossStagesRebornIdx = i > 2 ? 0 : i + 1;
        return kBossReborns[i];
    }
    const int i =
        rotationIndex(record.comStagesRebornIdx, int(std::size(kCommonReborns)), "key_comstages_rebornidx");
    // The same wrap for five packs: index 3 gives item_good_reborn1 and stores 4, then index 4
    // gives item_good_reborn2 and stores 0.
    record.comStagesRebornIdx = i > 3 ? 0 : i + 1;
    return kCommonReborns[i];
}

void GameLayer::offerReborn() {
    const int position = StorySceneListener::current().currentPosition();
    const bool boss = FightSceneListener::current().isBossStage(position);
    const std::string pack = nextRebornPack(boss);
    // Saved before the dialog opens: the rotation advances with each offer made, not with each
    // purchase.
    UserData::getInstance()->saveAll(true);
    GameMenu* menu = GameMenu::current();
    const bool opened = menu && menu->showPurchase(pack, false);
    if (!opened) {
        // The fight field waits for the answer: a dialog that never opens must not leave it waiting.
        tessel::log("level: the reborn offer '%s' could not open; it counts as declined", pack.c_str());
        if (Player* party = Player::getInstance()) {
            party->onRebornBuyEnd(false);
        }
    }
}

// --- The story panel -----------------------------------------------------------------------------------

void GameLayer::showStory(int part) {
    _storyPart = part;
    // The node is made once and reused by later parts. The touch listener is bound to it, so its
    // z-order decides which other nodes the story takes touches from.
    if (!_storyNode) {
        _storyNode = tessel::Node::create();
        addChildWithZ(_storyNode, kStoryNodeZOrder);
    }
    runAction(tessel::Sequence::create(tessel::DelayTime::create(kStoryDelaySeconds),
                                       tessel::CallFunc::create([this] { runStoryPart(); })));
    setBottomLayerVisible(false);
    if (GameMenu* menu = GameMenu::current()) {
        menu->setPauseButtonVisible(false);
    }
}

void GameLayer::runStoryPart() {
    tessel::ui::ListView* panel = getStoryList();
    if (panel) {
        // The same panel serves all parts, so the last part's lines must go before the first
        // command adds new ones.
        panel->removeAllItems();
    }
    CommandMgr* commands = storyPart(_storyPart);
    if (!commands) {
        reportStoryEnd(_storyPart); // nothing to tell: the fight must not wait for it
        return;
    }
    // A part left mid-choice (its fight abandoned) must not start waiting for that old choice.
    commands->setWaitChoice(false);
    // The first command runs without a touch; after that, each touch that ends asks for one more.
    commands->runNext();
    if (panel) {
        panel->setVisible(true);
    }
    // The listener is replaced for each part: with two of them left in place, handlers would pile
    // up on the same node.
    if (_storyListener) {
        getEventDispatcher()->removeEventListener(_storyListener);
    }
    _storyListener = tessel::EventListenerTouchOneByOne::create();
    _storyListener->setSwallowTouches(true);
    // Returning true claims the touch. Without it onTouchEnded would not be called and nothing
    // would be swallowed.
    _storyListener->onTouchBegan = [](tessel::Touch*, tessel::Event*) { return true; };
    _storyListener->onTouchEnded = [this](tessel::Touch*, tessel::Event*) {
        CommandMgr* running = StoryMgr::getInstance()->getPart(_storyPart);
        // A touch during a busy command is dropped, not stored for later.
        if (running && !running->isBusy()) {
            running->runNext();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_storyListener, _storyNode);
}

// The panel is hidden at once, but the listener stays for another 0.1 s, so touches in that time
// are still swallowed. The delay also avoids removing the listener from inside its own callback if
// the story ends there.
void GameLayer::storyend() {
    if (_storyList) {
        _storyList->setVisible(false);
    }
    runAction(tessel::Sequence::create(tessel::DelayTime::create(kStoryDelaySeconds),
                                       tessel::CallFunc::create([this] {
                                           if (_storyListener) {
                                               getEventDispatcher()->removeEventListener(_storyListener);
                                               _storyListener = nullptr;
                                           }
                                           if (_storyList) {
                                               _storyList->setVisible(false);
                                           }
                                       })));
}

// Keeps at most one choice menu on the layer: the old one is removed first, so passing null simply
// clears it. No retain is taken; being a child of the layer keeps the menu alive.
void GameLayer::showSelectMenu(tessel::Menu* menu) {
    if (_selectMenu) {
        _selectMenu->removeFromParent();
        _selectMenu = nullptr;
    }
    if (!menu) {
        return;
    }
    _selectMenu = menu;
    menu->setPositionVec(kSelectMenuPos);
    addChildWithZ(menu, kSelectMenuZOrder);
}

void GameLayer::removeSelectMenu() {
    if (_selectMenu) {
        _selectMenu->removeFromParent();
        _selectMenu = nullptr;
    }
}

// The short delay moves the menu's removal out of the tap that chose the answer, so the menu is
// not taken down while its own callback is still running.
void GameLayer::contitueStoryAfterSelect(int next) {
    runAction(tessel::Sequence::create(tessel::DelayTime::create(kChoiceDelaySeconds),
                                       tessel::CallFunc::create([this, next] {
                                           removeSelectMenu();
                                           CommandMgr* commands = storyPart(_storyPart);
                                           if (!commands) {
                                               return;
                                           }
                                           commands->setWaitChoice(false);
                                           // Set before runNext, so that the story goes on at the
                                           // chosen command and not at the one that follows in
                                           // order.
                                           commands->setNext(next);
                                           commands->runNext();
                                       })));
}

// Shows a single gold pop-up with the first reward's count; later entries and the first one's own
// kind are not looked at.
void GameLayer::showStoryReward(const std::vector<RewardItem>& rewards) {
    if (rewards.empty()) {
        return;
    }
    PopRewardLayer* popup = PopRewardLayer::createWithItem(kGoldItem, rewards.front().count);
    tessel::Node* parent = PopRewardLayer::popupParent();
    if (popup && parent) {
        parent->addChildWithZ(popup, kRewardZOrder);
    } else if (popup) {
        tessel::log("level: no scene for the story's reward pop-up; the gold is given unseen");
    }
}
