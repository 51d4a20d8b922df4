// The fight's result on the battle map over the real world map and bundle, headless: what a win and a
// loss record (read back from the store before the numbers come), the hand-out of the experience, the
// box drop by the stage's chances and its level, the taps by state, and a bundle without the result's
// layouts and title.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/GameSingleton.h"
#include "ground/PlatformBridge.h"
#include "level/StoryMgr.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/GameMap.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/TestLevel.h"
#include "scenes/WordMap.h"
#include "storage/FaultDisk.h"
#include "storage/QxLocalStorage.h"
#include "ui/Button.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"

using tessel::Node;

namespace {

// Plays the end of a fight on a battle map laid over the real world map and checks what is saved,
// shown and handed out. showResult settles the outcome in the store at once; the title, the
// numbers, the hand-out of the experience and the taps that open the box or close the result
// follow over later frames. Random draws are scripted where a roll decides, and reopened() drops
// the save in memory so that the checks see what reached the store. The last fixture counts the
// disk's writes and syncs during the settlement, then kills a child process at each of them.
constexpr float kEvenShares[4] = {0.25f, 0.25f, 0.25f, 0.25f};

// Keeps the world map for tests that walk on it, and collects the hand-outs and messages in the
// order they come.
class GameMapResultTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The stage table has to be there before a test changes a stage's box chances or reads its
        // awards.
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        for (const char* sheet :
             {"ui/comui.plist", "ui/comitems.plist", "ui/mainui.plist", "ui/scoreui.plist",
              "ui/boxlayerui.plist", "ui/rankui.plist", "ui/newstoreui.plist"}) {
            tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
    }
    void TearDown() override {
        setMessageBoxPresenter(nullptr);
        ScreenTest::TearDown();
    }

    /// The world map with the party at the position, and the battle map over it, whose test level
    /// writes the experience handed out into `_handedOut`.
    GameMap* open(int pos) {
        // The position goes into the save before either map is made.
        UserData::getInstance()->current().playerPos = pos;
        tessel::Scene* scene = tessel::Scene::create();
        _world = WordMap::create();
        EXPECT_NE(_world, nullptr);
        scene->addChild(_world);
        TestGameMap* map = TestGameMap::create(0);
        EXPECT_NE(map, nullptr);
        map->level()->onTeamExp = [this](const std::array<int, 4>& exp) { _handedOut.push_back(exp); };
        scene->addChildWithZ(map, 1);
        show(scene);
        return map;
    }
    /// Drops the save data and the managers on it: what follows reads the store afresh.
    static SaveRecord& reopened() {
        UserData::destroyInstance();
        GameSingletons::resetAll();
        qxLocalStorageFree();
        return UserData::getInstance()->current();
    }
    // Writes through the const pointer into the loaded stage table itself, so showResult rolls
    // with these numbers. Chances beyond the four given become 0, so no other kind can drop.
    static void setChances(int pos, std::array<float, 4> chances) {
        auto* stage = const_cast<StageParam*>(ParamMgr::getInstance()->getStage(pos));
        ASSERT_NE(stage, nullptr);
        for (size_t k = 0; k < stage->boxChances.size(); ++k) {
            stage->boxChances[k] = k < chances.size() ? chances[k] : 0.0f;
        }
    }
    bool untilNumbers(GameMap* map) {
        return stepUntil([map] { return map->isResultShowing(); }, 600);
    }
    // The result's state is 0 until the experience is handed out, 1 from then on, and 2 once a tap
    // has opened the box's pop-up.
    bool untilHandOut(GameMap* map) {
        return stepUntil([map] { return map->getResultState() == 1; }, 600);
    }
    // Null both without a result and with a result whose layout is missing.
    static Node* layoutOf(GameMap* map) {
        return map->getResultNode() ? map->getResultNode()->getChildByName("lytname") : nullptr;
    }
    static PopRewardLayer* popupOf(GameMap* map) { return firstChildOf<PopRewardLayer>(map); }
    // Always taps the same point; what happens depends on the result's state and not on a button.
    void tapResult() {
        tap(320, 480);
        step();
    }

    WordMap* _world = nullptr;
    std::vector<std::array<int, 4>> _handedOut;
    std::vector<std::string> _messages;
};

// A win raises the win and day counters in each row, but the count of boss replays and the stone
// need a boss that was beaten before. No frame runs between showResult and the read back, so what
// is found was saved by showResult itself.
TEST_F(GameMapResultTest, AWinIsSavedBeforeTheNumbersAndOnlyABossReplayCountsAndRollsItsStone) {
    struct Row {
        const char* name;
        int pos;
        bool clearedBefore;
        int bossReplays;
        bool stone;
    };
    const Row rows[] = {{"a first clear of boss 68", 68, false, 0, false},
                        {"a replay of boss 68", 68, true, 1, true},
                        {"a replay of an ordinary stage", 66, true, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SaveRecord& save = reopened();
        save.isPassBoss[80] = 1; // the stones drop only once the last boss is beaten
        // Set in each row, because the store keeps the clear that the row before has just saved.
        save.isPassBoss[row.pos] = row.clearedBefore ? 1 : 0;
        // The second row saves a stone; without this reset the third row would find it and fail.
        save.newMapOpen[0] = 0;
        const int32_t wins = save.winTimes;
        const int32_t passes = save.dayPass;
        const int32_t replays = save.daySpBoss;
        GameMap* map = open(row.pos);
        scriptRandomInts({1}); // the stone's roll passes (the map's clouds drew theirs)
        map->showResult(true, 101, 0, kEvenShares);
        ASSERT_FALSE(map->isResultShowing()) << "read back while the title still plays";

        const SaveRecord& stored = reopened();
        EXPECT_EQ(stored.isPassBoss[row.pos], 1);
        EXPECT_EQ(stored.playerPos, row.pos);
        EXPECT_EQ(stored.playingQuanqia, row.pos);
        EXPECT_EQ(stored.winTimes, wins + 1);
        EXPECT_EQ(stored.dayPass, passes + 1);
        EXPECT_EQ(stored.daySpBoss, replays + row.bossReplays);
        EXPECT_EQ(stored.newMapOpen[0] != 0, row.stone);
        releaseRandomSeed();
        // A row without a stone roll can leave the scripted 1 undrawn; the empty script drops it
        // before the next row's maps draw.
        scriptRandomInts({});
    }
}

// With this entry at 1 the same win that adds one to the counter elsewhere leaves it as it was.
TEST_F(GameMapResultTest, TheWinCounterRestsWhileTheWinBoxCountsDown) {
    SaveRecord& save = UserData::getInstance()->current();
    save.boxLayerTypeStage[4] = 1;
    const int32_t wins = save.winTimes;
    GameMap* map = open(5);
    map->showResult(true, 10, 0, kEvenShares);
    EXPECT_EQ(reopened().winTimes, wins);
}

// Each share is cut down to a whole number: 101 by 0.5, 0.25, 0.25 and 0 gives 50, 25, 25 and 0,
// and the odd point is lost. On the story's stage its award is added to the 101 before the
// sharing.
TEST_F(GameMapResultTest, TheExperienceGoesOutAfterTwoSecondsByShareWithTheStorysBonus) {
    struct Row {
        const char* name;
        bool storyHere;
    };
    for (const Row& row : {Row{"an ordinary stage", false}, Row{"the story's stage", true}}) {
        SCOPED_TRACE(row.name);
        _handedOut.clear();
        // Story 2 plays at position 4; at 5 none does.
        const int pos = row.storyHere ? 4 : 5;
        const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
        ASSERT_GT(stage->awardExp, 0);
        SaveRecord& save = reopened();
        // The saved index and the loaded story are both set, since reopened() has just dropped the
        // managers.
        save.storyIdx = 2;
        StoryMgr::getInstance()->loadStory(2);
        // The save keeps gold as text, so it is turned into a number for the sum below.
        const int32_t gold = std::stoi(save.gold);
        setChances(pos, {0, 0, 0, 0});
        GameMap* map = open(pos);
        const float shares[4] = {0.5f, 0.25f, 0.25f, 0.0f};
        // The third argument is the gold of the fight. It is 0 here, so whatever gold is gained
        // comes from the story's award.
        map->showResult(true, 101, 0, shares);
        ASSERT_TRUE(untilNumbers(map));
        Node* layout = layoutOf(map);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(findLayoutChild<tessel::ui::TextAtlas>(layout, "Node_2/num_0")->getString(), "101");
        EXPECT_EQ(findLayoutNode(layout, "Node_3")->isVisible(), row.storyHere) << "the bonus rows";
        // Runs on for a while after the numbers are up, still short of the hand-out.
        step(60);
        EXPECT_TRUE(_handedOut.empty()) << "nothing before the two seconds";
        ASSERT_TRUE(untilHandOut(map));
        ASSERT_EQ(_handedOut.size(), 1u);
        const int exp = 101 + (row.storyHere ? stage->awardExp : 0);
        EXPECT_EQ(_handedOut[0], (std::array<int, 4>{exp / 2, exp / 4, exp / 4, 0}));
        EXPECT_EQ(StoryMgr::getInstance()->getStoryIdx(), row.storyHere ? 3 : 2) << "the story finished";
        EXPECT_EQ(std::stoi(reopened().gold), gold + (row.storyHere ? stage->awardGold : 0));
        // Nothing dropped: the first tap after the hand-out closes the result and the map goes back.
        tapResult();
        EXPECT_EQ(map->getResultNode(), nullptr);
        EXPECT_FALSE(map->isResultShowing());
        // Closing also clears the shares, so none are left over for the next fight.
        EXPECT_EQ(map->getExpShares(), (std::array<float, 4>{}));
    }
}

// The kinds are tried in order and the first hit wins: chances 1, 1, 0, 0 with draws of 0 give
// kind 0 and no second box. A chance of 0 does not drop even at a draw of 0.
TEST_F(GameMapResultTest, ABoxDropsByTheStagesChancesAndItsTapsGoByState) {
    struct Row {
        const char* name;
        std::array<float, 4> chances;
        int kind; // -1: none
    };
    const Row rows[] = {{"chances 1, 1, 0, 0", {1, 1, 0, 0}, 0},
                        {"only the third kind", {0, 0, 1, 0}, 2},
                        {"all four 0", {0, 0, 0, 0}, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int pos = 5;
        SaveRecord& save = reopened();
        // Empties the slots, as the box of the row before was saved and would still hold the first
        // one.
        for (int slot = 0; slot < 4; ++slot) {
            save.boxLayerType[slot] = -1;
        }
        setChances(pos, row.chances);
        GameMap* map = open(pos);
        scriptRandomUnits({0.0f, 0.0f, 0.0f, 0.0f, 0.99f}); // the four kinds' draws, then the next one
        map->showResult(true, 20, 0, kEvenShares);
        ASSERT_TRUE(untilNumbers(map));
        // Four draws use up the four zeros, so 0.99 comes next. Had the roll stopped at its first
        // hit, a 0 would come instead.
        EXPECT_FLOAT_EQ(randomFloat(0.0f, 1.0f), 0.99f) << "every kind draws once";
        Node* boxRow = findLayoutNode(layoutOf(map), "Node_6");
        ASSERT_NE(boxRow, nullptr);
        ASSERT_EQ(boxRow->getChildren().size(), row.kind < 0 ? 0u : 2u) << "one box: its background and icon";
        if (row.kind >= 0) {
            EXPECT_TRUE(boxRow->isVisible());
            EXPECT_FLOAT_EQ(boxRow->getPositionY(), 150.0f) << "the bonus rows are hidden";
            for (Node* child : boxRow->getChildren()) {
                EXPECT_EQ(child->getPosition(), tessel::Vec2(-136, -436));
            }
        }
        tapResult();
        EXPECT_EQ(map->getResultState(), 0) << "taps before the hand-out do nothing";
        EXPECT_NE(map->getResultNode(), nullptr);
        ASSERT_TRUE(untilHandOut(map));
        tapResult();
        if (row.kind >= 0) {
            PopRewardLayer* popup = popupOf(map);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->getLocalZOrder(), 12);
            ASSERT_EQ(popup->rewards().size(), 1u);
            // The item id is 20000 plus the kind, so the third kind, 2, gives 20002.
            EXPECT_EQ(popup->rewards()[0].itemId, 20000 + row.kind);
            EXPECT_EQ(map->getResultState(), 2);
            EXPECT_EQ(UserData::getInstance()->current().boxLayerType[0], row.kind) << "the pop-up grants it";
            // Removing the pop-up does not close the result; that takes one more tap in state 2.
            popup->removeFromParent();
            EXPECT_NE(map->getResultNode(), nullptr);
            tapResult();
        }
        EXPECT_EQ(map->getResultNode(), nullptr) << "closed";
        EXPECT_EQ(popupOf(map), nullptr);
        releaseRandomSeed();
    }
}

// The level is the stage's tier, plus one in mode 2: stage 5 goes from 0 to 1 and stage 66 from 3
// to 4. The draws need no script, since the first kind has chance 1.
TEST_F(GameMapResultTest, AHardFightsBoxIsOneLevelAboveTheStagesTierUpToFour) {
    struct Row {
        int pos;
        int mode;
        int level;
    };
    // Stage 5 is of tier 0, stage 66 of tier 3.
    for (const Row& row : {Row{5, 0, 0}, Row{5, 2, 1}, Row{66, 0, 3}, Row{66, 2, 4}}) {
        SCOPED_TRACE(std::to_string(row.pos) + " in mode " + std::to_string(row.mode));
        SaveRecord& save = reopened();
        for (int slot = 0; slot < 4; ++slot) {
            save.boxLayerType[slot] = -1;
        }
        setChances(row.pos, {1, 0, 0, 0});
        GameMap* map = open(row.pos);
        // Has to come before showResult, which rolls the box and its level.
        map->setFightMode(row.mode);
        map->showResult(true, 20, 0, kEvenShares);
        ASSERT_TRUE(untilHandOut(map));
        tapResult();
        PopRewardLayer* popup = popupOf(map);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->rewards()[0].level, row.level);
    }
}

// A 0 in a slot is a box of the first kind, while -1 means empty. All chances are 1, so only the
// full slots can keep a box away, and the message comes once although four kinds would hit.
TEST_F(GameMapResultTest, FullBoxSlotsGiveTheMessageAndNoBox) {
    SaveRecord& save = UserData::getInstance()->current();
    for (int slot = 0; slot < 4; ++slot) {
        save.boxLayerType[slot] = 0;
    }
    setChances(5, {1, 1, 1, 1});
    GameMap* map = open(5);
    map->showResult(true, 20, 0, kEvenShares);
    ASSERT_TRUE(untilNumbers(map));
    ASSERT_EQ(_messages.size(), 1u);
    EXPECT_EQ(_messages[0], ResMgr::getInstance()->text("boxfull"));
    EXPECT_TRUE(findLayoutNode(layoutOf(map), "Node_6")->getChildren().empty());
    ASSERT_TRUE(untilHandOut(map));
    tapResult();
    EXPECT_EQ(map->getResultNode(), nullptr) << "no box: the first tap closes";
}

// The party sets out from 0 for 3 with 0 and 1 cleared, is stopped at 2 and loses there. It is put
// back on 1, both on the world map and in the store.
TEST_F(GameMapResultTest, ALostEncounterLeavesTheStageUnclearedAndThePartyBackOnTheLastClearedPoint) {
    SaveRecord& save = UserData::getInstance()->current();
    save.isPassBoss[0] = 1;
    save.isPassBoss[1] = 1;
    save.maxPos = 10;
    save.tiliNum = 50;
    const int32_t wins = save.winTimes;
    GameMap* map = open(0);
    // Stage 2 is not cleared: the walk to 3 stops there with its fight dialog, whose OK enters the fight.
    _world->startWalk(_world->pointAt(0), _world->pointAt(3));
    // The dialog is a sibling of the world map, so it is looked for among the scene's children,
    // known by its "numcost" child. The walk takes time, hence the search after each frame with a
    // limit of 1200.
    Node* dialog = nullptr;
    ASSERT_TRUE(stepUntil(
        [&] {
            for (Node* child : _world->getParent()->getChildren()) {
                dialog = child->getChildByName("numcost") ? child : dialog;
            }
            return dialog != nullptr;
        },
        60 * 20));
    auto* fight = dynamic_cast<tessel::ui::Button*>(dialog->getChildByName("btn_ok"));
    ASSERT_NE(fight, nullptr);
    const tessel::Vec2 at = worldPosition(fight);
    tap(at.x, at.y);
    step();
    ASSERT_TRUE(map->isInFight());

    // Both calls come in the same frame. If the second one counted, the stage would be cleared,
    // the wins would rise and the number shown would be 9 in place of 7.
    map->showResult(false, 7, 0, kEvenShares);
    map->showResult(true, 9, 0, kEvenShares); // ignored while a result shows
    EXPECT_EQ(_world->getCurPosId(), 1);
    const SaveRecord& stored = reopened();
    EXPECT_EQ(stored.isPassBoss[2], 0);
    EXPECT_EQ(stored.playerPos, 1);
    EXPECT_EQ(stored.winTimes, wins);

    ASSERT_TRUE(untilNumbers(map));
    Node* layout = layoutOf(map);
    EXPECT_EQ(findLayoutChild<tessel::ui::TextAtlas>(layout, "Node_2/num_0")->getString(), "7");
    // The three tip buttons carry their row and do nothing more; the result stays.
    for (int row = 4; row <= 6; ++row) {
        auto* tip = findLayoutChild<tessel::ui::Button>(layout, tessel::joinText("Node_", row, "/textbtn"));
        ASSERT_NE(tip, nullptr);
        step(40); // the rows have slid in
        const tessel::Vec2 tipAt = worldPosition(tip);
        tap(tipAt.x, tipAt.y);
        step();
        EXPECT_EQ(map->getLastTipButton(), row);
    }
    ASSERT_TRUE(untilHandOut(map));
    // A quarter of 7 is 1.75, which is cut down to 1 for each of the four.
    EXPECT_EQ(_handedOut.back(), (std::array<int, 4>{1, 1, 1, 1}));
    tapResult();
    EXPECT_EQ(map->getResultNode(), nullptr);
    EXPECT_FALSE(map->isInFight());
}

// The bundle is cut down before the maps are made. With no title to wait for, the numbers are up
// as soon as showResult returns, and the hand-out and the closing tap work without a layout.
TEST_F(GameMapResultTest, WithoutItsLayoutsAndTitleTheResultIsLoggedAndStillCloses) {
    useBundleWithout({"lyt", "effect"});
    GameMap* map = open(5);
    map->showResult(true, 20, 0, kEvenShares);
    EXPECT_TRUE(map->isResultShowing()) << "the numbers follow at once";
    const std::vector<std::string> lines = _log.takeLines();
    for (const char* expected :
         {"result: no armature 'scoretexteffect'", "result: no layout 'lyt/scorenode.lyt'"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(expected) != std::string::npos;
        })) << expected;
    }
    ASSERT_TRUE(untilHandOut(map));
    tapResult();
    EXPECT_EQ(map->getResultNode(), nullptr);
}

// What the fight's outcome changes in the save, read back from the disk.
struct Outcome {
    int32_t cleared = 0;
    int32_t wins = 0;
    int32_t passes = 0;
    int32_t gold = 0;
    int32_t story = 0;
    int32_t box = 0;
    // Compares all six fields, so a save with only part of the changes equals neither the state
    // before nor the whole outcome.
    bool operator==(const Outcome&) const = default;
};

// Spells out each field for the failure message, so that a half-written settlement shows which
// parts arrived.
std::string describe(const Outcome& o) {
    return tessel::joinText("cleared ", o.cleared, ", wins ", o.wins, ", passes ", o.passes, ", gold ",
                            o.gold, ", story ", o.story, ", box ", o.box);
}

// Prepares a save in which a win changes each field of Outcome: the stage is not cleared, its
// story is running, the slots are empty and the first kind of box is certain.
class GameMapSettlementTest : public GameMapResultTest {
protected:
    // Story 2 plays here: its finish (the story moves on and is saved) is part of the outcome.
    static constexpr int kPos = 4;
    static constexpr int kStory = 2;

    void SetUp() override {
        GameMapResultTest::SetUp();
        setChances(kPos, {1, 0, 0, 0});
        SaveRecord& save = reopened();
        save.storyIdx = kStory;
        for (int slot = 0; slot < 4; ++slot) {
            save.boxLayerType[slot] = -1;
        }
        save.isPassBoss[kPos] = 0;
        // Nothing is left only in memory: the save is written and the storage closed before a test
        // copies the files or counts writes.
        ASSERT_TRUE(UserData::getInstance()->saveAll(true));
        qxLocalStorageFree();
    }
    // The values stand in the order of Outcome's fields and have to follow any change there. The
    // storage is open again afterwards.
    Outcome onDisk() {
        const SaveRecord& r = reopened();
        return {r.isPassBoss[kPos], r.winTimes, r.dayPass, std::stoi(r.gold), r.storyIdx, r.boxLayerType[0]};
    }
    std::string database() const { return _writable + "test.db"; }
    // The save's files as they are now, to be put back before each round.
    void keepFiles() {
        // SQLite can hold committed data in its write-ahead log before it reaches the database
        // file, so the two are copied as a pair. An old copy is removed first, since a log missing
        // now must be missing after the restore too.
        for (const char* suffix : {"", "-wal"}) {
            std::filesystem::remove(_scratch.file(tessel::joinText("kept", suffix)));
            if (std::filesystem::exists(database() + suffix)) {
                std::filesystem::copy_file(database() + suffix,
                                           _scratch.file(tessel::joinText("kept", suffix)));
            }
        }
    }
    void restoreFiles() {
        // The files must not be swapped under an open connection. Removing the log matters as much
        // as copying the database, because SQLite would otherwise apply what a killed child left
        // there to the restored file.
        qxLocalStorageFree();
        for (const char* suffix : {"", "-wal"}) {
            std::filesystem::remove(database() + suffix);
            if (std::filesystem::exists(_scratch.file(tessel::joinText("kept", suffix)))) {
                std::filesystem::copy_file(_scratch.file(tessel::joinText("kept", suffix)),
                                           database() + suffix);
            }
        }
    }
    // The battle map of a won fight at the stage, from the save as it is on disk, its box roll scripted.
    GameMap* readyToSettle() {
        reopened();
        EXPECT_EQ(StoryMgr::getInstance()->getCurrent().posId, kPos) << "the story read from the save";
        GameMap* map = open(kPos);
        // Scripted after open(), so the making of the maps cannot use up the draws. The 0 hits the
        // first kind's chance of 1, and the other three kinds have chance 0.
        scriptRandomUnits({0.0f, 0.5f, 0.5f, 0.5f});
        // Closes the storage again, so the settlement opens it itself. An SQLite connection must
        // not be carried across a fork, and one test forks right after this.
        qxLocalStorageFree();
        return map;
    }
};

// The cleared stage, the counters, the gold, the story and the box have to reach the disk
// together. A second sync would mean a second commit, and a moment between the two at which only
// half of the outcome is saved.
TEST_F(GameMapSettlementTest, TheWholeOutcomeIsOneCommitWithOneSyncBeforeTheResultsFirstFrame) {
    const Outcome before = onDisk();
    const int32_t bonus = ParamMgr::getInstance()->getStage(kPos)->awardGold;
    GameMap* map = readyToSettle();
    {
        save_test::FaultDisk disk(true);
        disk.count();
        map->showResult(true, 20, 15, kEvenShares);
        EXPECT_EQ(disk.syncs(), 1) << "one commit";
        // Closed inside the block, while the counting disk still exists.
        qxLocalStorageFree();
    }
    ASSERT_FALSE(map->isResultShowing()) << "read back while the title still plays";
    const Outcome after = onDisk();
    EXPECT_EQ(after.cleared, 1);
    EXPECT_EQ(after.wins, before.wins + 1);
    EXPECT_EQ(after.passes, before.passes + 1);
    // Both sums of gold are in the one commit: the 15 passed to showResult and the story's award
    // for the stage.
    EXPECT_EQ(after.gold, before.gold + 15 + bonus) << "the fight's gold and the story's bonus";
    EXPECT_EQ(after.story, before.story + 1);
    EXPECT_EQ(after.box, 0) << "the box is in its slot";
    releaseRandomSeed();
}

// A first run without faults counts the writes and syncs and records the whole outcome. Then one
// child process for each of them repeats the same settlement from the same files and is killed at
// that point, and the parent reads what is left.
TEST_F(GameMapSettlementTest,
       AKillAtAnyWriteOrSyncOfTheSettlementLeavesTheStateBeforeTheFightOrItsWholeOutcome) {
    keepFiles();
    const Outcome before = onDisk();
    save_test::FaultDisk disk(true);
    // The whole outcome, and the writes and syncs that carry it.
    int writes = 0;
    int syncs = 0;
    {
        GameMap* map = readyToSettle();
        disk.count();
        map->showResult(true, 20, 15, kEvenShares);
        // Read before the storage is closed, so that only the settlement's own writes and syncs
        // are counted.
        writes = disk.writes();
        syncs = disk.syncs();
        disk.disarm();
        qxLocalStorageFree();
    }
    // The scripted draws make the outcome the same in every round, so one recorded result serves
    // for all comparisons.
    const Outcome whole = onDisk();
    ASSERT_NE(whole, before);
    // With a single write there would be no point between two writes at which to kill.
    ASSERT_GT(writes, 1);
    ASSERT_GE(syncs, 1);
    releaseRandomSeed();

    int keptBefore = 0;
    int keptWhole = 0;
    // Each kind of fault runs from 1 to its own count, so no write or sync of the first run is
    // left out.
    for (const auto& [fault, count] : {std::pair{save_test::FaultDisk::Fault::KillAtWrite, writes},
                                       std::pair{save_test::FaultDisk::Fault::KillAtSync, syncs}}) {
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(
                tessel::joinText(fault == save_test::FaultDisk::Fault::KillAtWrite ? "write " : "sync ", n));
            // The round before may have left a finished or broken settlement, and each child has
            // to start from the same state.
            restoreFiles();
            GameMap* map = readyToSettle();
            // The child has this thread only: an audio mixer holding its lock at the fork would leave the
            // child's first sound waiting for ever. Without an engine the child makes its own.
            Resonar::SimpleAudioEngine::end();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // Arming the fault here changes only the child's copy of memory, so the parent's later
            // reads meet no fault. Reaching the exit means the kill did not come; its code 3 then
            // fails the check for SIGKILL. _exit leaves without running the parent's exit handlers
            // a second time.
            if (child == 0) {
                // Killed inside the settlement's commit, before the result draws anything.
                disk.arm(fault, n);
                map->showResult(true, 20, 15, kEvenShares);
                ::_exit(3);
            }
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Polls without blocking, so a child that hangs ends this round after 20 seconds and
            // not the whole test run.
            while (::waitpid(child, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(child, SIGKILL);
                    ::waitpid(child, &status, 0);
                    // The parent's own kill also ends the child with SIGKILL, so the check after
                    // the loop would pass; this line is what records the hang.
                    ADD_FAILURE() << "the child did not end";
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            releaseRandomSeed();
            // Opening the storage lets SQLite recover from the log: a commit that is complete
            // there counts, and an unfinished one is ignored.
            const Outcome read = onDisk();
            EXPECT_TRUE(read == before || read == whole)
                << describe(read) << "; before: " << describe(before) << "; whole: " << describe(whole);
            keptBefore += read == before ? 1 : 0;
            keptWhole += read == whole ? 1 : 0;
        }
    }
    // Both ends have to occur over the rounds. If each kill left the old state, the loop would
    // pass without showing that a finished commit survives one.
    EXPECT_GT(keptBefore, 0);
    EXPECT_GT(keptWhole, 0) << "a kill after the log's sync keeps the outcome";
}

} // namespace
