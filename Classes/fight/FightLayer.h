// The fight field: the strip above the board where the party walks from one fight position to the next
// and meets the monsters of a stage's waves and groups. It owns the monsters of the current wave, runs
// the fight's state machine (walks, waves, the three stage stories, win and loss, the hand-over to the
// settlement), keeps the fight's experience, the dungeon missions and moves, shows the floating numbers
// and tips, and defines where everything stands. The level around it hands it its values and hears it
// through its listener. One instance at a time.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/RefVector.h"
#include "data/ParamRecords.h"
#include "fight/BalanceFormulas.h"
#include "fight/FightLevel.h"

class FightListener;
class Monster;

class FightLayer : public tessel::Layer {
public:
    /// How the fight stands (getResult).
    enum Result : int {
        kResultStopped = 0,
        kResultRunning = 1,
        kResultWon = 2,
        kResultLost = 3,
        kResultSettling = 4,    ///< the board settles the fight
        kResultRebornOffer = 5, ///< the party fell and is offered its reborn
    };
    /// What the field does while the fight runs (getPhase).
    enum Phase : int {
        kPhaseReady = 1,    ///< the party may walk on or meet the next group
        kPhaseWalking = 2,  ///< the party walks to the next fight position
        kPhaseFighting = 3, ///< the turns of the board and the monsters
        kPhaseStory = 4,    ///< a story part plays
    };

    /// The field with its party, sent off-screen, that the listener hears (null for none) with the
    /// level's values; null when init fails.
    static FightLayer* create(FightListener* listener = nullptr, const FightLevel& level = {});
    /// The fight field, null when none.
    static FightLayer* getInstance();

    ~FightLayer() override;

    using tessel::Layer::init;
    bool init() override;

    /// What the level around the fight hands it: the mode, the stage, the experience rate, the bonus
    /// monster.
    void setLevel(const FightLevel& level) { _level = level; }
    const FightLevel& getLevel() const { return _level; }
    /// The level screen that hears the fight (it outlives the field); null for none.
    void setListener(FightListener* listener) { _listener = listener; }
    FightListener* getListener() const { return _listener; }
    /// The current field's listener; null without a field or without a listener.
    static FightListener* currentListener();
    /// The current field's level values; the defaults without a field.
    static FightLevel currentLevel();

    virtual int getPhase() const { return _phase; }
    virtual void setPhase(int phase) { _phase = phase; }
    virtual int getGroupIndex() const { return _groupIndex; }
    virtual int getPartyPos() const { return _partyPos; }
    virtual int getFightExp() const { return _fightExp; }
    virtual void setFightExp(int experience) { _fightExp = experience; }
    virtual int getResult() const { return _result; }
    virtual void setResult(int result) { _result = result; }
    virtual const StageParam* getStage() const { return _stage; }
    virtual const InstanceTask* getDungeonTask() const { return _dungeonTask; }
    virtual int getEndlessFloor() const { return _endlessFloor; }
    virtual int getBoxCount() const { return _boxCount; }
    virtual void setBoxCount(int count) { _boxCount = count; }
    virtual int getBoxGroup() const { return _boxGroup; }
    virtual void setBoxGroup(int group) { _boxGroup = group; }
    virtual const StandardTeam* getStandardTeam() const { return &_standardTeam; }
    /// The monsters on the field, in the order they came on.
    tessel::RefVector<Monster*>& getMonsters() { return _monsters; }
    /// The monsters of the current wave not yet on the field, in group order.
    const tessel::RefVector<Monster*>& getWaiting() const { return _waiting; }
    int getWaveIndex() const { return _waveIndex; }
    int getMovesLeft() const { return _movesLeft; }

    // Fight-screen geometry, in the layer's own coordinates (the layer scrolls 400 left per move).
    // Fight positions s count from -1 (before the party walked in).
    /// The ground lines of the party and of the monsters: the screen layout's, worked out at launch.
    static float roleBaseY();
    static float monsterBaseY();
    static tessel::Vec2 getRoleBasePos(int s);
    static tessel::Vec2 getPlayerBasePos(int s) { return getRoleBasePos(s); }
    /// Offset of team slot r within the party; (0, 0) for another r.
    static tessel::Vec2 getRoleOffset(int r);
    static tessel::Vec2 getRolePos(int r, int s);
    static tessel::Vec2 getMonsterSlotPos(int s);
    /// Where a character stands to strike the group at s.
    static tessel::Vec2 getMonsterAttackPos(int s);
    /// Monster j of a group of n at position s: the group spreads over 228 points, later members
    /// further right and lower.
    static tessel::Vec2 getMonsterPosition(int j, int n, int s);
    /// Where monster j of n stands to strike the party at s.
    static tessel::Vec2 getMonsterStrikePos(int s, int j, int n);
    static tessel::Vec2 getPartyFrontPos(int s);
    /// Where a monster's skill effect plays on the party.
    static tessel::Vec2 getMonsterSkillPos(int s);

    /// Sets up a fight for the level screen's mode and stage and starts the per-frame update. A stage
    /// that cannot be found or fought is logged and won at once.
    void startFight();
    /// Stops the update, takes every monster off, result 0, the party's buffs cleared.
    void endFight();
    void update(float dt) override;

    void nextWave();
    /// Makes the monsters of wave w into the waiting list; nothing for an invalid w.
    void spawnMonsters(int w);
    /// Moves the current group from the waiting list onto the field, only when the field is empty.
    void bringGroupOn();
    void moveRoleToNextPos();
    /// After the results: mode 0 or 1 walks the party out, mode 0 or 2 scrolls the field.
    void moveRoleToOutSidePos(int mode);
    /// Starts a dungeon task: its moves and one mission per aim (at most four); null for none.
    void setDungeonTask(const InstanceTask* task);
    /// A player turn starts (first: 0 for the fight's first turn); dungeon rules only: the first turn's
    /// saying of the task for 10 s, the win when every mission is done, the party's fall with no moves.
    void startRound(int first);
    /// Dungeon: kinds 0..8 count towards the first mission of that kind, -1 spends moves.
    void addMissionProgress(int kind, int amount);
    /// Progress or goal of the first mission of the kind, -1 when none.
    int getMissionProgress(int kind) const;
    int getMissionGoal(int kind) const;
    /// Takes the monster off both lists (its death or vanish movement ended).
    void removeMonster(Monster* monster);

    /// A floating number: type 0 on the party, 1 on a monster, 2 a shield gain.
    void showDamageNum(int type, const tessel::Vec2& pos, float value);
    /// A tip: type 0 the experience multiplier, 1 a weakness (kinds 0..2 only), 2 a resistance.
    void showExpTip(int type, int value, const tessel::Vec2& pos);

protected:
    FightLayer();

private:
    void updateRunning();
    void updateFighting();
    void updateReady();
    void checkPartyDeath();
    bool allMonstersIdle() const;
    bool isLastGroupOfLastWave() const;
    int groupCount(int wave) const;
    int totalGroupCount() const;
    void runMoveSequence();
    void chooseDungeonTask();
    void countEndlessFloor();
    bool hasAnyKnownMonster() const;

    FightLevel _level;
    FightListener* _listener = nullptr;
    int _phase = kPhaseReady;
    int _groupIndex = 0;
    int _partyPos = -1;
    int _fightExp = 0;
    int _result = kResultStopped;
    const StageParam* _stage = nullptr;
    const InstanceTask* _dungeonTask = nullptr;
    int _endlessFloor = -1;
    int _boxCount = 0;
    int _boxGroup = -1;
    StandardTeam _standardTeam;
    tessel::RefVector<Monster*> _monsters;
    tessel::RefVector<Monster*> _waiting;
    const std::vector<StageWave>* _waves = nullptr;
    std::vector<int> _groupSizes; // monsters of each group of the current wave, as spawned
    int _waveIndex = -1;
    int _movesLeft = 0;
    std::array<int, 4> _missionProgress{-1, -1, -1, -1};
};
