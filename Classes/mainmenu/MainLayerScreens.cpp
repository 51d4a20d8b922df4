// The main menu's reach below it: the maps, the pages of the menu mode, the screens of the side menus,
// the menu tutorial's overlay and the activities' day logic, each made or asked directly.
#include <string>

#include "activities/AchieveLayer.h"
#include "activities/DailyRewardLayer.h"
#include "activities/DayActivityLayer.h"
#include "activities/GuoqingActivityData.h"
#include "activities/GuoqingLayer.h"
#include "activities/MagPieLayer.h"
#include "activities/TimedActivityMgr.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "guide/GameGuideLayer.h"
#include "level/GameLayer.h"
#include "mainmenu/MainLayer.h"
#include "pages/BGLLayer.h"
#include "pages/BagLayer.h"
#include "pages/EquipLayer.h"
#include "pages/PlayersLayer.h"
#include "pages/SkillLayer.h"
#include "rewards/MagPieMgr.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/AnncLayer.h"
#include "scenes/DungeonLayer.h"
#include "scenes/EndlessMainLayer.h"
#include "scenes/GameMap.h"
#include "scenes/PauseLayer.h"
#include "scenes/StoryInfoLayer.h"
#include "scenes/WordMap.h"
#include "store/BoxLayer.h"
#include "store/GiftLayer.h"
#include "store/StoreLayer2.h"
#include "widgets/QxPageView.h"

using tessel::Node;

namespace {

// Passes the menu's requests on to the maps, pages, screens, tutorial overlay and activity
// managers, so that the rest of MainLayer handles plain nodes and values instead of their classes.
// Page calls take a Node made by one of the create methods and cast it back, so null or a page of
// another class is ignored. Maps, party and overlay are looked up afresh through their current
// instance, and a missing one gives a neutral result. No state of its own is kept between calls.
PlayersLayer* characterPage(Node* page) {
    return dynamic_cast<PlayersLayer*>(page);
}

// Null without a party. Both speech methods test the result, so a speech for a role that is not
// there is dropped.
Role* partyRole(int slot) {
    Player* party = Player::getInstance();
    return party ? party->getRole(slot) : nullptr;
}

} // namespace

// The maps under the menu.

Node* MainLayer::createWordMap() {
    return WordMap::create();
}

Node* MainLayer::createGameMap(int mapId) {
    return GameMap::create(mapId);
}

// A real answer needs the world map to exist; without it the result is 0.
int MainLayer::mapIdOfPosition(int position) {
    const WordMap* world = WordMap::getInstance();
    return world ? world->getMapIdOfPos(position) : 0;
}

void MainLayer::setWordMapTouch(bool enabled) {
    if (WordMap* world = WordMap::getInstance()) {
        world->setTouchEnabled(enabled);
    }
}

// The two maps are tested separately, so either may be missing. Calls are not counted: one resume
// is passed on however many pauses came before.
void MainLayer::setMapsPaused(bool paused) {
    WordMap* world = WordMap::getInstance();
    GameMap* battle = GameMap::getInstance();
    if (paused) {
        if (world) {
            world->pauseMap();
        }
        if (battle) {
            battle->pauseMap();
        }
    } else {
        if (world) {
            world->resumeMap();
        }
        if (battle) {
            battle->resumeMap();
        }
    }
}

// The menu coming back and the bag page changing the equipped slots rebuild the item row.
void MainLayer::updateItemButtons() {
    if (GameLayer* level = GameLayer::getInstance()) {
        level->updateItemButtons();
    }
}

// False without a battle map. While it is true, openOrPendDailyReward only marks the reward as
// pending and onSettleReply parks the settlement in state 2, so no dialog opens over a fight.
bool MainLayer::isFightRunning() {
    const GameMap* battle = GameMap::getInstance();
    return battle && battle->isInFight();
}

// Back on the map tab the party is rebuilt from the roster.
void MainLayer::resetTeam() {
    if (Player* party = Player::getInstance()) {
        party->resetTeam();
    }
}

// The choice of the stage is left to the world map; without one the call does nothing.
void MainLayer::selectFurthestBossStage() {
    if (WordMap* world = WordMap::getInstance()) {
        world->guideToBossStage();
    }
}

void MainLayer::showRoleSpeech(int slot, const std::string& key) {
    if (Role* role = partyRole(slot)) {
        role->showDialog(key, 0);
    }
}

void MainLayer::hideRoleSpeech(int slot) {
    if (Role* role = partyRole(slot)) {
        role->hideDialog();
    }
}

// The pages of the menu mode.

Node* MainLayer::createCharacterPage() {
    return PlayersLayer::create();
}

void MainLayer::updatePlayerInfo(Node* page, int character) {
    if (PlayersLayer* players = characterPage(page)) {
        players->updatePlayerInfo(character);
    }
}

void MainLayer::showChangeToOtherLayer(Node* page, float duration) {
    if (PlayersLayer* players = characterPage(page)) {
        players->showChangeToOtherLayer(duration);
    }
}

void MainLayer::showChangeBackTo(Node* page, float duration, int character) {
    if (PlayersLayer* players = characterPage(page)) {
        players->showChangeBackTo(duration, character);
    }
}

void MainLayer::showListAtOnce(Node* page) {
    if (PlayersLayer* players = characterPage(page)) {
        players->showListAtOnce();
    }
}

// Null when the page is not a character page, so the caller must test the result before using it.
tessel::ui::PageView* MainLayer::detailPageView(Node* page) {
    PlayersLayer* players = characterPage(page);
    return players ? players->getDetails() : nullptr;
}

Node* MainLayer::createEquipPage(int character) {
    return EquipLayer::create(character);
}

Node* MainLayer::createSkillPage(int character) {
    return SkillLayer::create(character);
}

// The location is handed on unconverted, so it must already be in the coordinate space that the
// page expects.
void MainLayer::equipTouchBegan(Node* page, const tessel::Vec2& location) {
    if (auto* weapons = dynamic_cast<EquipLayer*>(page)) {
        weapons->touchBegan(location);
    }
}

void MainLayer::skillTouchSlot(Node* page, const tessel::Vec2& location) {
    if (auto* skills = dynamic_cast<SkillLayer*>(page)) {
        skills->touchSlot(location);
    }
}

// Updates each slot and then the action button once. The bound comes from EquipLayer, so the loop
// follows a change in the number of slots.
void MainLayer::refreshEquipPage(Node* page) {
    if (auto* weapons = dynamic_cast<EquipLayer*>(page)) {
        for (int slot = 0; slot < EquipLayer::kSlots; ++slot) {
            weapons->updateSlot(slot);
        }
        weapons->updateActionButton();
    }
}

Node* MainLayer::createBagPage() {
    return BagLayer::create();
}

void MainLayer::setBagTouchListening(Node* page, bool listening) {
    if (auto* bag = dynamic_cast<BagLayer*>(page)) {
        bag->enableTouches(listening);
    }
}

// The screens the menu opens.

Node* MainLayer::createStore(int page) {
    // Building happens in makeStore alone, so a change there reaches both entry points. The
    // screen, rank popup and daily reward pairs below work the same way.
    return makeStore(page);
}

Node* MainLayer::makeStore(int page) {
    StoreLayer2* store = StoreLayer2::create();
    // Page 0 is not selected explicitly: the store then stays on the page it opens with. A store
    // that could not be made is returned as null.
    if (store && page != 0) {
        store->selectPage(page);
    }
    return store;
}

Node* MainLayer::createPauseLayer() {
    return PauseLayer::create();
}

Node* MainLayer::createScreen(const std::string& screen) {
    return makeScreen(screen);
}

// The name must match exactly, including case. No name appears twice, so the order of the tests
// does not matter; a new screen needs its own branch and include here.
Node* MainLayer::makeScreen(const std::string& screen) {
    if (screen == "AchieveLayer") {
        return AchieveLayer::create();
    }
    if (screen == "DayActivityLayer") {
        return DayActivityLayer::create();
    }
    if (screen == "DungeonLayer") {
        return DungeonLayer::create();
    }
    if (screen == "AnncLayer") {
        return AnncLayer::create();
    }
    if (screen == "MagPieLayer") {
        return MagPieLayer::create();
    }
    if (screen == "GuoqingLayer") {
        return GuoqingLayer::create();
    }
    if (screen == "BGLLayer") {
        return BGLLayer::create();
    }
    if (screen == "EndlessMainLayer") {
        return EndlessMainLayer::create();
    }
    if (screen == "StoryInfoLayer") {
        return StoryInfoLayer::create();
    }
    if (screen == "BoxLayer") {
        return BoxLayer::create();
    }
    if (screen == "GiftLayer") {
        return GiftLayer::create();
    }
    // An unknown name gives null, just as a screen that failed to be created does, so callers need
    // only one test.
    return nullptr;
}

Node* MainLayer::createRankRewardPopup(const RewardList& rewards, int rank) {
    return makeRankRewardPopup(rewards, rank);
}

Node* MainLayer::makeRankRewardPopup(const RewardList& rewards, int rank) {
    PopRewardLayer* popup = PopRewardLayer::create(rewards, 1);
    // The rank is set after creation, and only on a popup that was made; otherwise null goes back
    // to the caller.
    if (popup) {
        popup->showLastRank(rank);
    }
    return popup;
}

// Kind 0 is the first week, or the weekly cycle once its seventh day is claimed; 2 the event week.
Node* MainLayer::createDailyReward(int kind, bool afterDay7, int serverDay) {
    return makeDailyReward(kind, afterDay7, serverDay);
}

Node* MainLayer::makeDailyReward(int kind, bool afterDay7, int serverDay) {
    // Kind 2 uses the server day and ignores afterDay7; any other kind does the reverse.
    // openOrPendDailyReward asks for kind 2 on the seven days from the national day on, and for
    // kind 0 otherwise.
    if (kind == 2) {
        return DailyRewardLayer::createWithDay(2, serverDay);
    }
    return DailyRewardLayer::create(afterDay7);
}

// The menu tutorial's overlay.

Node* MainLayer::guideOverlay() {
    // Also serves as a flag: checkGuides uses it to avoid a second overlay, and
    // openOrPendDailyReward to hold a dialog back while a lesson shows.
    return GameGuideLayer::getInstance();
}

// Without an overlay the result is -1, which equals neither of the kinds 0 and 1 that checkGuides
// creates.
int MainLayer::guideKind() {
    GameGuideLayer* guide = GameGuideLayer::getInstance();
    return guide ? guide->getKind() : -1;
}

// The -1 for no overlay matches none of the steps that onGuideEnd maps to a tab.
int MainLayer::guideStep() {
    GameGuideLayer* guide = GameGuideLayer::getInstance();
    return guide ? guide->getStep() : -1;
}

void MainLayer::guideStepEnd() {
    GameGuideLayer::endRunningStep();
}

// The point must be in world space, which is why checkGuides and onGuideEnd convert a button's
// local offset first.
void MainLayer::showGuideTip(int mode, const tessel::Vec2& world) {
    GameGuideLayer::tipRunningStep(mode, world);
}

// checkGuides asks for kind 0 for the box lesson and kind 1 for the weapon lesson. The caller has
// to add the node to the scene itself and must allow for null.
Node* MainLayer::createGuide(int kind) {
    return GameGuideLayer::create(kind);
}

// The day logic of the activities: the dated events follow the server day of each ranking reply.

void MainLayer::resetOnlineRewards() {
    // applyServerDay calls this only when the day differs from the last login, so a second reply
    // on the same day does not reset the rewards.
    TimedActivityMgr::getInstance()->resetOnlineRewards();
}

// applyServerDay calls this before it turns away negative or earlier days, so taskOfDay and
// openEvents must cope with such values.
void MainLayer::tellNationalDay(int serverDay) {
    MagPieMgr::getInstance()->setCurTask(MagPieLayer::taskOfDay(serverDay));
    GuoqingActivityData::getInstance()->openEvents(serverDay);
}

// Runs only on a change of day and after tellNationalDay, so the events have already been told the
// new day when their repeating tasks are reset.
void MainLayer::resetNationalDay() {
    GuoqingActivityData::getInstance()->resetRepeatingTasks();
}

// Unlike tellNationalDay, this is reached only after the check on older days, so applyServerDay
// passes no negative day and none before the last login.
void MainLayer::tellTimedActivities(int serverDay) {
    TimedActivityMgr::getInstance()->runActivities(serverDay);
}

int MainLayer::onlineRewardReadyCount() {
    return TimedActivityMgr::getInstance()->getOnlineRewardReadyCount();
}

// Takes no stage: the manager decides which one is next.
void MainLayer::claimOnlineReward() {
    TimedActivityMgr::getInstance()->claimNextStage(TimedActivityMgr::kOnlineReward);
}

// A stage without a record counts as 0 minutes, so the result alone does not tell a missing stage
// from one of no length.
int MainLayer::onlineStageMinutes(int stage) {
    const TimedActivityMgr::Stage* record =
        TimedActivityMgr::getInstance()->getStage(TimedActivityMgr::kOnlineReward, stage);
    return record ? record->minutes : 0;
}

// Does nothing unless the endless screen exists. onRankReply calls it last, so the day's resets
// are already done when the screen refreshes.
void MainLayer::refreshEndless() {
    if (EndlessMainLayer* endless = EndlessMainLayer::getInstance()) {
        endless->refreshOwnInfo();
        endless->refreshTable();
    }
}

// Asks the class and not an instance, so the story screen need not be open.
int MainLayer::storyUnlockedIndex() {
    return StoryInfoLayer::getUnlockedIndex();
}
