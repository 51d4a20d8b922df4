/*
 * Runs a fight as a state machine stepped once per frame. startFight picks the stage record and
 * the standard team, then nextWave creates all monsters of a wave in _waiting. From there update
 * alternates between a ready phase, which walks the party to the next group and moves that group
 * into _monsters, and a fighting phase, which waits until the group is gone. _phase tells the
 * place in that cycle and _result whether the fight still runs; during a walk or a story the phase
 * holds the cycle until it is set back.
 */
#include "fight/FightLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "board/CrushLayer.h"
#include "data/AchieveMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/SaveKeys.h"
#include "data/UserData.h"
#include "fight/FightListener.h"
#include "fight/FightMode.h"
#include "fight/FightSceneListener.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "ground/ScreenLayout.h"
#include "rewards/DayActivityMgr.h"

using tessel::log;
using tessel::Vec2;

namespace {

FightLayer* s_instance = nullptr;

constexpr float kPartyStartX = 136.0f;
// The distance between neighbouring group places. The party's walk, the field's scroll and the
// monsters' places all use it, so they stay in step.
constexpr float kMoveDistance = 400.0f;
constexpr float kWalkSeconds = 2.0f;
constexpr float kWalkSpreadSeconds = 0.3f;
constexpr float kScrollPauseSeconds = 0.15f;
constexpr int kFightZ = 3;
constexpr int kMonsterZ = -1;
constexpr int kFontCellDamage = 19;
constexpr int kDialogText = 1; // the bubble shows the text itself, not a string key
constexpr float kSayingSeconds = 10.0f;

bool partyIdle() {
    const Player* party = Player::getInstance();
    // A missing party counts as idle, so that a field without one can still reach its end.
    return !party || party->allIdle();
}

bool hasStory(int part) {
    return FightSceneListener::current().hasStory(part);
}

void runStory(int part) {
    FightSceneListener::current().runStoryPart(part);
}

void hideBoard() {
    if (CrushLayer* board = CrushLayer::getInstance()) {
        board->setVisible(false);
    }
}

void setBoardOverlay(bool shown) {
    CrushLayer* board = CrushLayer::getInstance();
    if (tessel::LayerColor* overlay = board ? board->getOverlay() : nullptr) {
        overlay->setVisible(shown);
    }
}

bool isBoardVisible() {
    const CrushLayer* board = CrushLayer::getInstance();
    return board && board->isVisible();
}

std::string formatNumber(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

FightLayer::FightLayer() {
    // Registered before init runs, so the static getters already answer for this field while its
    // party is being made.
    s_instance = this;
}

FightLayer::~FightLayer() {
    // A skill effect on the field holds its monster: let it go with the field.
    for (tessel::RefVector<Monster*>* list : {&_monsters, &_waiting}) {
        for (Monster* monster : *list) {
            monster->cutSkillEffect();
        }
    }
    // A newer field may have registered itself before this one dies; its entry must stay.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

FightLayer* FightLayer::create(FightListener* listener, const FightLevel& level) {
    auto* layer = new (std::nothrow) FightLayer();
    if (layer) {
        // Before init: the party it makes fills the listener's bars at once.
        layer->_listener = listener;
        layer->_level = level;
    }
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

FightLayer* FightLayer::getInstance() {
    return s_instance;
}

FightListener* FightLayer::currentListener() {
    return s_instance ? s_instance->_listener : nullptr;
}

FightLevel FightLayer::currentLevel() {
    return s_instance ? s_instance->_level : FightLevel{};
}

bool FightLayer::init() {
    if (!tessel::Layer::init()) {
        return false;
    }
    Player* party = Player::create();
    if (party) {
        addChild(party);
        party->moveToOutsidePos(_partyPos, kMoveDistance, 0.5f, 0.2f);
    }
    return true;
}

// --- Geometry -------------------------------------------------------------------------------------------

float FightLayer::roleBaseY() {
    return ScreenLayout::current().roleBaseY;
}

float FightLayer::monsterBaseY() {
    return ScreenLayout::current().monsterBaseY;
}

Vec2 FightLayer::getRoleBasePos(int s) {
    // Place -1 is the start at x 136, place 0 lies at 536 and place 1 at 936.
    return {kPartyStartX + kMoveDistance * static_cast<float>(s + 1), roleBaseY()};
}

Vec2 FightLayer::getRoleOffset(int r) {
    static const Vec2 kOffsets[] = {{70.0f, -8.0f}, {9.0f, -22.0f}, {-29.0f, 24.0f}, {-74.0f, -2.0f}};
    return r >= 0 && r < 4 ? kOffsets[r] : Vec2{};
}

Vec2 FightLayer::getRolePos(int r, int s) {
    return getRoleBasePos(s) + getRoleOffset(r);
}

Vec2 FightLayer::getMonsterSlotPos(int s) {
    // Party place 0 is at x 536 and slot 0 at 910. Both advance by 400 per place, so each group
    // stands the same 374 points ahead of the party.
    return {910.0f + kMoveDistance * static_cast<float>(s), monsterBaseY()};
}

Vec2 FightLayer::getMonsterAttackPos(int s) {
    return getMonsterSlotPos(s) - Vec2{80.0f, 0.0f};
}

Vec2 FightLayer::getMonsterPosition(int j, int n, int s) {
    // Spreads n monsters evenly between the ends of a slanted line. One alone gets share 1/2 and
    // stands at the slot itself; two get 1/3 and 2/3, which puts them at x 872 and 948, 5 points
    // above and 5 below the base line.
    const float share = static_cast<float>(j + 1) / static_cast<float>(n + 1);
    return {910.0f + kMoveDistance * static_cast<float>(s) - 114.0f + 228.0f * share,
            monsterBaseY() + 15.0f - 30.0f * share};
}

Vec2 FightLayer::getMonsterStrikePos(int s, int j, int n) {
    // Three monsters get -20, 0 and 20. One alone is handled apart because n - 1 would divide by
    // zero.
    const float spread = n == 1 ? 0.0f : static_cast<float>(j) * 40.0f / static_cast<float>(n - 1) - 20.0f;
    return {getRoleBasePos(s).x + 200.0f, roleBaseY() - 8.0f + spread};
}

Vec2 FightLayer::getPartyFrontPos(int s) {
    return {getRoleBasePos(s).x + 140.0f, roleBaseY() - 8.0f};
}

Vec2 FightLayer::getMonsterSkillPos(int s) {
    return {getRoleBasePos(s).x + 70.0f, roleBaseY() - 8.0f};
}

// --- Waves and groups -------------------------------------------------------------------------------------

int FightLayer::groupCount(int wave) const {
    // Wave -1, the value before the first wave, counts as having no groups.
    if (!_waves || wave < 0 || wave >= static_cast<int>(_waves->size())) {
        return 0;
    }
    return static_cast<int>((*_waves)[static_cast<size_t>(wave)].size());
}

int FightLayer::totalGroupCount() const {
    int total = 0;
    for (int w = 0; _waves && w < static_cast<int>(_waves->size()); ++w) {
        total += groupCount(w);
    }
    return total;
}

bool FightLayer::isLastGroupOfLastWave() const {
    // The endless mode starts its waves over, so no group there is the last one.
    if (_level.mode == kEndlessMode || !_waves) {
        return false;
    }
    return _waveIndex == static_cast<int>(_waves->size()) - 1 && _groupIndex >= groupCount(_waveIndex) - 1;
}

void FightLayer::startFight() {
    // Wave and floor start at -1 because nextWave raises them before use, which makes the first of
    // each 0.
    _waveIndex = -1;
    _endlessFloor = -1;
    _groupIndex = 0;
    _partyPos = -1;
    _fightExp = 0;
    _result = kResultRunning;
    _boxCount = 0;
    _boxGroup = -1;
    _groupSizes.clear();
    if (Player* party = Player::getInstance()) {
        party->resetStats();
    }
    FightListener* owner = _listener;
    const int mode = _level.mode;
    const int stageId = _level.stageId;
    ParamMgr* params = ParamMgr::getInstance();
    UserData* save = UserData::getInstance();
    if (mode == kEndlessMode) {
        _stage = params->getStage(-1);
    } else if (mode == kDungeonMode) {
        _stage = params->getStage(-2);
        chooseDungeonTask();
    } else if (mode == kStageMode || mode == kHardMode) {
        _stage = params->getStage(stageId);
    }
    // Points into the table record instead of copying it, so the tables must stay loaded for as
    // long as the field uses them.
    _waves = _stage ? &_stage->waves : nullptr;

    const int32_t maxPos = save ? save->current().maxPos : 0;
    // _stage decides which monsters appear, this record what strength they are measured against.
    // In the hard mode stage 10 brings its own waves but is balanced on stage 17.
    const StageParam* strength = params->getStage(strengthStageIndex(mode, stageId, maxPos));
    _standardTeam = strength ? standardTeamOf(*strength, *params) : StandardTeam{};

    bool boxMonster = false;
    // The box monster is offered only while the stage's box is untaken; the range check of stageId
    // has to come before it indexes boxGetIdx.
    if (mode == kStageMode && _stage && _stage->boxMonsMonsId != -1 && save && stageId >= 0 &&
        stageId < save_counts::kMapPositions) {
        boxMonster = save->current().boxGetIdx[stageId] == 0;
    }
    if (owner) {
        owner->setBonusMonster(boxMonster);
        owner->setCurFightIndex(0, totalGroupCount(), 1.0f);
    }
    // Without this check an endless fight would walk from one empty floor to the next and count
    // each of them. The update is still scheduled, because it is what settles the win.
    if (!hasAnyKnownMonster()) {
        log("fight: stage %d has no monster the tables know; the fight is won at once", stageId);
        _result = kResultWon;
        scheduleUpdate();
        return;
    }
    nextWave();
    scheduleUpdate();
}

bool FightLayer::hasAnyKnownMonster() const {
    ParamMgr* params = ParamMgr::getInstance();
    for (int w = 0; _waves && w < static_cast<int>(_waves->size()); ++w) {
        for (const auto& group : (*_waves)[static_cast<size_t>(w)]) {
            for (int32_t id : group) {
                // The same test as in spawnMonsters, so both agree on which table ids count.
                if (id >= 0 && static_cast<size_t>(id) < params->monsterCount()) {
                    return true;
                }
            }
        }
    }
    return false;
}

void FightLayer::chooseDungeonTask() {
    const int dungeon = FightSceneListener::current().dungeonIndex();
    // Each dungeon has five tasks in a row: dungeon 1 draws from 5 to 9.
    setDungeonTask(ParamMgr::getInstance()->getInstanceTask(randomInt(5 * dungeon, 5 * dungeon + 4)));
    FightListener* owner = _listener;
    if (!owner) {
        return;
    }
    std::vector<int> kinds;
    // Bounded by both lists, since a task may have fewer aims than there are progress slots, or
    // more.
    for (size_t k = 0; _dungeonTask && k < _missionProgress.size() && k < _dungeonTask->aims.size(); ++k) {
        kinds.push_back(_dungeonTask->aims[k].first);
    }
    owner->setDungeonTargets(kinds);
    owner->setTargetNum(_movesLeft);
    for (size_t k = 0; k < kinds.size(); ++k) {
        owner->updateDungeonTarget(kinds[k], 0, _dungeonTask->aims[k].second);
    }
}

void FightLayer::setDungeonTask(const InstanceTask* task) {
    _dungeonTask = task;
    _movesLeft = task ? task->step : 0;
    for (size_t k = 0; k < _missionProgress.size(); ++k) {
        // A slot without an aim holds -1, which sets it apart from an aim at 0 progress. A null
        // task leaves every slot at -1 and no moves.
        _missionProgress[k] = task && k < task->aims.size() ? 0 : -1;
    }
}

void FightLayer::nextWave() {
    _groupIndex = 0;
    _partyPos = -1;
    _waveIndex += 1;
    if (_level.mode == kEndlessMode) {
        const int previousFloor = _endlessFloor;
        _endlessFloor += 1;
        // Only the wave index wraps: with 20 waves, wave 19 is followed by wave 0 while the floor
        // number keeps rising.
        if (_waves && _waveIndex >= static_cast<int>(_waves->size())) {
            _waveIndex = 0;
        }
        // A floor counts when it is left behind, so the first call of a fight counts none.
        if (previousFloor != -1) {
            countEndlessFloor();
        }
    }
    spawnMonsters(_waveIndex);
    _phase = kPhaseReady;
    if (Player* party = Player::getInstance()) {
        party->placeRoles({kPartyStartX, roleBaseY()});
        party->allStand();
    }
    // Each walk moved the field 400 points to the left. A new wave begins with the field
    // unscrolled and the party back at its start.
    setPositionXY(0.0f, 0.0f);
}

void FightLayer::countEndlessFloor() {
    UserData* save = UserData::getInstance();
    if (!save) {
        return;
    }
    SaveRecord& record = save->current();
    const int32_t floorsBefore = record.totalFloor;
    record.totalFloor = addSaturating(record.totalFloor, 1);
    DayActivityMgr::getInstance()->addProgress(4, 1, false);
    FightSceneListener& scene = FightSceneListener::current();
    // Compares the total from before this floor: the 100th floor and later ones try event 7, and
    // from the 300th event 9 as well.
    if (floorsBefore >= 99) {
        scene.tryStoneDrop(7);
        if (floorsBefore >= 299) {
            scene.tryStoneDrop(9);
        }
    }
    scene.showWaitingStones();
    // A playerLv[0] of 20 adds 50 points for the floor.
    record.weeklyScore = addSaturating(record.weeklyScore, 2 * record.playerLv[0] + 10);
}

void FightLayer::spawnMonsters(int w) {
    // Returns only for a wave that does not exist. An existing wave without groups goes on, so
    // that _groupSizes is emptied and keeps nothing of the wave before.
    if (groupCount(w) == 0 && !(_waves && w >= 0 && w < static_cast<int>(_waves->size()))) {
        return;
    }
    const StageWave& wave = (*_waves)[static_cast<size_t>(w)];
    const int groups = static_cast<int>(wave.size());
    // Only wave 0 carries the box monster: the count of its group on the field is taken in wave 0 only.
    if (w == 0 && _level.bonusMonster && groups > 0) {
        // With three or more groups the last one is left out: four groups draw from 0 to 2. With
        // one or two it is group 0.
        _boxGroup = groups < 3 ? 0 : randomInt(0, groups - 2);
    }
    const int boxGroup = w == 0 ? _boxGroup : -1;
    ParamMgr* params = ParamMgr::getInstance();
    _groupSizes.assign(static_cast<size_t>(groups), 0);
    Monster* last = nullptr;
    for (int i = 0; i < groups; ++i) {
        // Unknown ids are dropped before n is taken, so the remaining monsters are spaced without
        // gaps.
        std::vector<int32_t> ids;
        for (int32_t id : wave[static_cast<size_t>(i)]) {
            if (id >= 0 && static_cast<size_t>(id) < params->monsterCount()) {
                ids.push_back(id);
            } else {
                log("fight: wave %d group %d names monster %d, which the tables lack; skipped", w, i, id);
            }
        }
        if (i == boxGroup && _stage) {
            ids.push_back(_stage->boxMonsMonsId);
        }
        const int n = static_cast<int>(ids.size());
        for (int j = 0; j < n; ++j) {
            Monster* monster = Monster::create(ids[static_cast<size_t>(j)], j);
            if (!monster) {
                continue;
            }
            monster->setGroupSize(n);
            addChildWithZ(monster, kMonsterZ);
            monster->setPositionVec(getMonsterPosition(j, n, i));
            _waiting.pushBack(monster);
            // Counts the monsters really created. bringGroupOn takes this many from the front of
            // _waiting, so the monsters must be queued group by group, as here.
            _groupSizes[static_cast<size_t>(i)] += 1;
            last = monster;
        }
    }
    // The endless mode has no final wave, so no monster is marked there.
    if (last && _waves && w == static_cast<int>(_waves->size()) - 1 && _level.mode != kEndlessMode) {
        last->setLastMonster(true);
    }
}

void FightLayer::bringGroupOn() {
    // The next group enters only when the field is clear.
    if (!_monsters.empty() || _groupIndex < 0 || _groupIndex >= static_cast<int>(_groupSizes.size())) {
        return;
    }
    const size_t k =
        std::min(static_cast<size_t>(_groupSizes[static_cast<size_t>(_groupIndex)]), _waiting.size());
    // With _groupSizes of 2 and 3, the first call moves two monsters and the second the next
    // three. Copying comes before erasing because each erase shifts the list, and erasing inside
    // this loop would skip monsters.
    for (size_t i = 0; i < k; ++i) {
        _monsters.pushBack(_waiting.at(i));
    }
    for (size_t i = 0; i < k; ++i) {
        _waiting.erase(0);
    }
}

// --- The per-frame state machine -----------------------------------------------------------------------

bool FightLayer::allMonstersIdle() const {
    // An empty field counts as idle.
    return std::all_of(_monsters.begin(), _monsters.end(), [](const Monster* m) { return m->isIdle(); });
}

void FightLayer::update(float) {
    switch (_result) {
    case kResultWon:
    case kResultLost:
        // Waits for running actions to finish before settling. kResultSettling has no case of its
        // own here, so the fight is settled once.
        if (partyIdle() && allMonstersIdle()) {
            if (!_listener || !_listener->settleFight()) {
                log("fight: the fight ended with no board to settle");
            }
            _result = kResultSettling;
        }
        break;
    case kResultRebornOffer: {
        const Player* party = Player::getInstance();
        // The offer ends as a loss once the dead party no longer has a reborn pending.
        if (party && party->isDead() && _phase != kPhaseStory && !party->isRebornPending()) {
            _result = kResultLost;
        }
        break;
    }
    case kResultRunning:
        if (_phase == kPhaseFighting) {
            updateFighting();
        } else if (_phase == kPhaseReady) {
            updateReady();
        }
        // Checked after the phase step, so a win found in the same frame stands.
        checkPartyDeath();
        break;
    default:
        break;
    }
}

void FightLayer::updateFighting() {
    // While the last group is on the field and an ending story exists, only this branch may end
    // the fight; its return keeps the ordinary win below from being reached.
    if (isLastGroupOfLastWave() && hasStory(2) && !_monsters.empty()) {
        // The end story starts over the last monster, held in its stand pose by its death.
        if (_monsters.size() == 1 && _monsters.at(0)->isDead() && partyIdle()) {
            runStory(2);
            if (Player* party = Player::getInstance()) {
                party->clearBuffs();
            }
            hideBoard();
            _phase = kPhaseStory;
        }
        return;
    }
    if (!_monsters.empty() || !partyIdle()) {
        return;
    }
    if (isLastGroupOfLastWave()) {
        _result = kResultWon;
        return;
    }
    // Stops at the wave's last group. After group 2 of three the index stays 2 and equals
    // _partyPos, so updateReady does not walk on but finds _waiting empty and starts the next
    // wave.
    _groupIndex = std::min(_groupIndex + 1, std::max(0, groupCount(_waveIndex) - 1));
    _phase = kPhaseReady;
}

void FightLayer::updateReady() {
    FightListener* owner = _listener;
    const bool endless = _level.mode == kEndlessMode;
    // The ready phase is entered twice per group: first with the party one place behind, which
    // starts the walk, then again on arrival, which brings the group on.
    if (_partyPos < _groupIndex) {
        if (owner) {
            if (endless) {
                owner->setCurFightIndex(_endlessFloor + 1, 0, 1.0f);
            } else {
                int before = 0;
                for (int w = 0; w < _waveIndex; ++w) {
                    before += groupCount(w);
                }
                // _partyPos is still the place being left, hence + 2: in the second wave after a
                // first wave of three groups, 3 - 1 + 2 announces group 4.
                owner->setCurFightIndex(before + _partyPos + 2, totalGroupCount(), 2.0f);
            }
        }
        moveRoleToNextPos();
        // The board stays covered and the item buttons off while the party walks; both are undone
        // below when the group comes on.
        setBoardOverlay(true);
        if (owner) {
            owner->setItemButtonsEnabled(false);
        }
        if (endless && owner && isBoardVisible()) {
            owner->startTurnTimer();
        }
        return;
    }
    if (_partyPos != _groupIndex) {
        return;
    }
    // On arrival with nobody waiting the wave is used up: an endless fight or one with waves left
    // goes on, any other is won.
    if (_waiting.empty()) {
        if (endless) {
            nextWave();
            if (AchieveMgr* achievements = AchieveMgr::getInstance()) {
                achievements->addProgress(1, 1, true);
            }
        } else if (_waves && _waveIndex + 1 < static_cast<int>(_waves->size())) {
            nextWave();
        } else {
            _result = kResultWon;
        }
        return;
    }
    bringGroupOn();
    setBoardOverlay(false);
    if (owner) {
        owner->setItemButtonsEnabled(true);
    }
    // The endless test uses the floor because wave 0 comes round again on later floors and must
    // not open the fight a second time.
    const bool opening =
        endless ? (_endlessFloor == 0 && _groupIndex == 0) : (_waveIndex == 0 && _groupIndex == 0);
    if (opening && hasStory(0)) {
        _phase = kPhaseStory;
        runStory(0);
    } else if (opening) {
        // With no opening story the listener is still told that part 0 is done, and fighting
        // begins at once.
        if (owner) {
            owner->onStoryPartDone(0);
        }
        // A fight with a single group ends up in one of the two opening branches, so the boss
        // story is not run for it.
        _phase = kPhaseFighting;
    } else if (isLastGroupOfLastWave() && hasStory(1)) {
        hideBoard();
        _phase = kPhaseStory;
        runStory(1);
    } else {
        _phase = kPhaseFighting;
    }
}

void FightLayer::checkPartyDeath() {
    const Player* party = Player::getInstance();
    if (!party || !party->isDead() || _result == kResultWon || _phase == kPhaseStory) {
        return;
    }
    // Without a pending reborn the loss is immediate. Otherwise the offer waits until the monsters
    // are idle, and the changed result keeps it from being made again on the next frame.
    if (!party->isRebornPending()) {
        _result = kResultLost;
    } else if (allMonstersIdle()) {
        if (FightListener* owner = _listener) {
            owner->offerReborn();
        }
        _result = kResultRebornOffer;
    }
}

// --- Moves, turns, missions ----------------------------------------------------------------------------

void FightLayer::runMoveSequence() {
    // Counted from the current position, so successive walks go from 0 to -400 and then to -800.
    const Vec2 target = getPosition() - Vec2{kMoveDistance, 0.0f};
    runAction(tessel::Sequence::create(
        tessel::DelayTime::create(kScrollPauseSeconds), tessel::CallFunc::create([] {
            // Started together with the field's own move, over the same distance and time, so
            // background and field scroll as one.
            FightSceneListener::current().startScroll(-kMoveDistance, kWalkSeconds);
        }),
        tessel::MoveTo::create(kWalkSeconds, target), tessel::DelayTime::create(kScrollPauseSeconds),
        tessel::CallFunc::create([this] { _phase = kPhaseReady; })));
}

void FightLayer::moveRoleToNextPos() {
    // Raised when the walk starts, not when it ends. The walking phase below keeps updateReady
    // from acting on the new place until the sequence has finished.
    _partyPos += 1;
    if (Player* party = Player::getInstance()) {
        party->moveToPos(_partyPos, kMoveDistance, kWalkSeconds, kWalkSpreadSeconds);
    }
    runMoveSequence();
    _phase = kPhaseWalking;
}

void FightLayer::moveRoleToOutSidePos(int mode) {
    // Mode 1 moves only the party, mode 2 only the field, and 0 does both. Only the field's
    // sequence sets the phase back to ready, so after mode 1 alone the walking phase goes on.
    if (mode == 0 || mode == 1) {
        _partyPos += 1;
        if (Player* party = Player::getInstance()) {
            party->moveToOutsidePos(_partyPos, kMoveDistance, kWalkSeconds, kWalkSpreadSeconds);
        }
    }
    if (mode == 0 || mode == 2) {
        runMoveSequence();
    }
    _phase = kPhaseWalking;
}

void FightLayer::startRound(int first) {
    if (_level.mode != kDungeonMode) {
        return;
    }
    Player* party = Player::getInstance();
    if (first == 0 && _dungeonTask && party) {
        if (Role* role = party->getRole(0)) {
            role->showDialog(_dungeonTask->saying, kDialogText);
            party->runAction(
                tessel::Sequence::create(tessel::DelayTime::create(kSayingSeconds),
                                         tessel::CallFunc::create([role] { role->hideDialog(); })));
        }
    }
    // Judged before the moves left are looked at, so a task completed with the last move is still
    // won.
    bool allDone = true;
    for (size_t k = 0; _dungeonTask && k < _missionProgress.size() && k < _dungeonTask->aims.size(); ++k) {
        allDone = allDone && _missionProgress[k] >= _dungeonTask->aims[k].second;
    }
    if (allDone) {
        _result = kResultWon;
    } else if (_movesLeft < 1 && party) {
        // Running out of moves strikes the party with a huge hit, so that the defeat comes through
        // the party's death and checkPartyDeath instead of being set here.
        party->doHurtByMonster(0, 1.0e9f, 0);
    }
}

void FightLayer::addMissionProgress(int kind, int amount) {
    if (_level.mode != kDungeonMode) {
        return;
    }
    FightListener* owner = _listener;
    if (kind == -1) {
        // Moves are counted down: an amount of 1 turns 12 into 11.
        _movesLeft -= amount;
        if (owner) {
            owner->setTargetNum(_movesLeft);
        }
        return;
    }
    if (kind < 0 || kind > 8 || !_dungeonTask) {
        return;
    }
    for (size_t k = 0; k < _missionProgress.size() && k < _dungeonTask->aims.size(); ++k) {
        if (_dungeonTask->aims[k].first == kind) {
            const int goal = _dungeonTask->aims[k].second;
            // Progress stops at the goal: 9 + 3 with a goal of 10 gives 10.
            _missionProgress[k] = std::min(goal, _missionProgress[k] + amount);
            if (owner) {
                owner->updateDungeonTarget(kind, _missionProgress[k], goal);
            }
            return;
        }
    }
}

int FightLayer::getMissionProgress(int kind) const {
    // A kind that is not among the task's aims answers -1, here as in getMissionGoal.
    for (size_t k = 0; _dungeonTask && k < _missionProgress.size() && k < _dungeonTask->aims.size(); ++k) {
        if (_dungeonTask->aims[k].first == kind) {
            return _missionProgress[k];
        }
    }
    return -1;
}

int FightLayer::getMissionGoal(int kind) const {
    for (size_t k = 0; _dungeonTask && k < _missionProgress.size() && k < _dungeonTask->aims.size(); ++k) {
        if (_dungeonTask->aims[k].first == kind) {
            return _dungeonTask->aims[k].second;
        }
    }
    return -1;
}

void FightLayer::removeMonster(Monster* monster) {
    // The monster may be fighting or still waiting, so both lists are tried. Only the lists let go
    // of it; taking the node off the field is a separate step.
    _monsters.eraseObject(monster);
    _waiting.eraseObject(monster);
}

void FightLayer::endFight() {
    // An emptied field looks like a beaten group to updateFighting. Stopping the update here and
    // setting the stopped result below keep the clearing from being taken for a win.
    unscheduleUpdate();
    if (_level.mode == kEndlessMode) {
        if (FightListener* owner = _listener) {
            owner->stopTurnTimer();
        }
    }
    for (tessel::RefVector<Monster*>* list : {&_monsters, &_waiting}) {
        while (!list->empty()) {
            Monster* monster = list->back();
            monster->cutSkillEffect();
            monster->removeFromParent();
            list->popBack();
        }
    }
    _result = kResultStopped;
    if (Player* party = Player::getInstance()) {
        party->clearBuffs();
    }
}

// --- Numbers and tips ----------------------------------------------------------------------------------

void FightLayer::showDamageNum(int type, const Vec2& pos, float value) {
    const char* font = type == 2 ? "fonts/num_add_def.png" : "fonts/num_damage.png";
    // The picture's cells follow the character codes from '.', so plus, minus and then the digits
    // from 0 stand in a row.
    tessel::Label* label = tessel::Label::createWithCharMap(font, kFontCellDamage, kFontCellDamage, '.');
    if (!label) {
        log("fight: damage font '%s' did not load; no number shown", font);
        return;
    }
    // The fonts draw '.' as plus and '/' as minus.
    const bool up = value > 0.0f;
    const int magnitude = static_cast<int>(std::fabs(value));
    // The fraction is cut off: type 0 with -35.8 gives "/35". Type 2 has the '/' prefix whatever
    // the sign.
    label->setString(formatNumber(type != 2 && up ? ".%d" : "/%d", magnitude));
    label->setPositionVec(pos);
    addChildWithZ(label, kFightZ);
    tessel::FiniteTimeAction* move = nullptr;
    // Positive values rise straight up; the others leap to the side, type 0 to the left and the
    // rest to the right.
    if (up) {
        move = tessel::MoveBy::create(1.5f, {0.0f, 200.0f});
    } else {
        Vec2 jump = type == 0 ? Vec2{-150.0f, -70.0f} : Vec2{150.0f, -70.0f};
        // It lands whole on the screen: a monster's number at the right edge once jumped out of it.
        const float half = label->getContentSize().width / 2.0f;
        const float width = tessel::Director::getInstance()->getVisibleSize().width;
        if (width > 2.0f * half) {
            jump.x = std::clamp(pos.x + jump.x, half, width - half) - pos.x;
        }
        move = tessel::JumpBy::create(1.8f, jump, randomFloat(230.0f, 285.0f), 1);
    }
    label->runAction(tessel::Sequence::create(move, tessel::RemoveSelf::create()));
}

void FightLayer::showExpTip(int type, int value, const Vec2& pos) {
    tessel::Node* tip = nullptr;
    if (type == 0) {
        tip = tessel::Node::create();
        if (tessel::Sprite* sprite = tessel::Sprite::createWithSpriteFrameName("tip_exp.png")) {
            sprite->setPositionXY(-25.0f, 0.0f);
            tip->addChild(sprite);
        }
        if (tessel::Label* label =
                tessel::Label::createWithCharMap("fonts/font_boxlayer_partnum_1.png", 24, 30, '.')) {
            label->setString(formatNumber("/%d", value));
            label->setPositionXY(30.0f, 0.0f);
            tip->addChild(label);
        }
    } else if ((type == 1 && value >= 0 && value <= 2) || type == 2) {
        const std::string frame = formatNumber(type == 1 ? "crit_%d.png" : "def_%d.png", value);
        tip = tessel::Sprite::createWithSpriteFrameName(frame);
        if (!tip) {
            log("fight: tip frame '%s' is not loaded", frame.c_str());
            return;
        }
        tip->setScale(1.5f);
    }
    if (!tip) {
        return;
    }
    // Whole on the screen: a wide tip over a monster at the edge ("PLAIN RESIST") was cut by it.
    const float half = tip->getBoundingBox().size.width / 2.0f;
    const float width = tessel::Director::getInstance()->getVisibleSize().width;
    const float x = half > 0.0f && width > 2.0f * half ? std::clamp(pos.x, half, width - half) : pos.x;
    tip->setPositionXY(x, pos.y + 40.0f);
    addChildWithZ(tip, kFightZ);
    // The tip removes itself after rising for a second, so nothing has to keep track of it.
    tip->runAction(
        tessel::Sequence::create(tessel::MoveBy::create(1.0f, {0.0f, 100.0f}), tessel::RemoveSelf::create()));
}
