// Tests of the fight field, the monsters and what flies between them: FigureTest's bundle and scene,
// small battle tables of our own over the rest of the test tables, the fight sheet, a seeded random
// helper, a recording party and level screen in place of the real ones, and a recording scene around
// the fight.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fight/FightSceneListener.h"
#include "fight/FigureTest.h"
#include "fight/Player.h"
#include "level/GameLayer.h"
#include "rewards/RecordingMenu.h"

class FightLayer;
class Monster;

/// A party that records what the fight does to it.
class RecordingParty : public Player {
public:
    static RecordingParty* create();

    struct Hit {
        int kind;
        float damage;
        int rank;
    };
    std::vector<Hit> hits;
    std::vector<float> direct;
    std::vector<std::tuple<std::string, int, int>> buffs; // name, slot, count
    std::vector<int> walks;                               // positions walked to
    bool idle = true;
    float attBuff = 0.0f;

    bool allIdle() const override { return idle; }
    float getAttBuff() const override { return attBuff; }
    void doHurtByMonster(int kind, float damage, int rank) override { hits.push_back({kind, damage, rank}); }
    void hurtDirect(float damage) override { direct.push_back(damage); }
    void playBuffOnRoles(const std::string& name, int slot, int count) override {
        buffs.emplace_back(name, slot, count);
    }
    void moveToPos(int posIndex, float, float, float) override { walks.push_back(posIndex); }
};

/// A level screen that records the fight's calls.
class RecordingLevel : public GameLayer {
public:
    static RecordingLevel* create();

    std::vector<std::tuple<int, int, float>> fightIndexes;
    std::vector<int> storyPartsDone;
    int combos = 0;
    int pauses = 0;
    int resumes = 0;
    int rebornOffers = 0;

    void setCurFightIndex(int index, int total, float seconds) override {
        fightIndexes.emplace_back(index, total, seconds);
    }
    void onStoryPartDone(int part) override { storyPartsDone.push_back(part); }
    void addCombo() override { ++combos; }
    void pauseGame() override { ++pauses; }
    void resumeGame() override { ++resumes; }
    void offerReborn() override { ++rebornOffers; }
};

/// The scene around the fight: it records the stories run and the stones rolled, tells the ending story
/// when asked to, and calls every stage a boss stage or none.
class RecordingFightScene : public FightSceneListener {
public:
    void startScroll(float, float) override {}
    bool hasStory(int part) override { return part == 2 && endStory; }
    void runStoryPart(int part) override { storiesRun.push_back(part); }
    int dungeonIndex() override { return 0; }
    void markPlaceBoxTaken() override {}
    bool isBossStage(int) override { return bossStages; }
    void tryStoneDrop(int event) override { stoneDrops.push_back(event); }
    void showWaitingStones() override {}

    std::vector<int> storiesRun;
    std::vector<int> stoneDrops;
    bool endStory = false;
    bool bossStages = false;
};

class FightFieldTest : public FigureTest {
protected:
    // Monster records of the test tables.
    static constexpr int kThreeStrikes = 0; ///< slime, code 0 struck 3 times
    static constexpr int kInPlace = 1;      ///< slime, code 201
    static constexpr int kBox = 2;          ///< chest, transforms then strikes
    static constexpr int kSkilled = 3;      ///< dragon01, code 100 with a skill effect
    static constexpr int kUnknownCode = 4;  ///< slime, code 7 that its skill table lacks
    // Stage records.
    static constexpr int kOneGroup = 0;   ///< one wave of one group; gold base 300 (kill gold 125)
    static constexpr int kTwoWaves = 1;   ///< two groups, then one
    static constexpr int kBoxStage = 2;   ///< two groups and a box monster
    static constexpr int kFourGroups = 3; ///< four groups and a box monster

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// The level screen, the field and the recording party in the scene, for a mode and a stage.
    void makeField(int mode, int stageId);
    /// The stage's standard team for the monsters made from now on, with no fight running.
    void standardTeamOnly();
    /// startFight, then steps until the party stands at its first group with the group on the field.
    void startAndWalkIn();
    /// Steps frames until the condition holds or the frames run out; true when it held.
    template <class Condition> bool stepUntil(Condition condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) {
                return true;
            }
            step(1);
        }
        return condition();
    }
    /// A monster of the record placed on the field at position s = 0 (not in the field's lists).
    Monster* addMonster(int id, int indexInGroup = 0);

    RecordingLevel* level = nullptr;
    FightLayer* field = nullptr;
    RecordingParty* party = nullptr;

    // What the scene and the main menu heard.
    RecordingFightScene fightScene;
    std::unique_ptr<RecordingMenu> menu;
    std::vector<std::tuple<int, int, int>> boxRewards; // type, tier, mode
};
