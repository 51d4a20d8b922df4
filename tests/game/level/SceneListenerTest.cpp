// The listeners through which the fight, a round and a story reach the scene around the battle: with
// none set, every call answers harmlessly and is logged the first time only; a listener set hears the
// calls it answers, and setting one (or none) again starts the record of logged calls over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fight/FightMode.h"
#include "fight/FightSceneListener.h"
#include "level/RoundSceneListener.h"
#include "level/StorySceneListener.h"
#include "support/LogCapture.h"

namespace {

// Counts lines, not occurrences: a line that holds the text twice still adds one.
int linesNaming(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The listeners are reached through static calls, so one left set would be heard by the next test.
// Clearing on both sides starts each test with none and leaves behind no pointer to a listener
// that lived on a test's stack.
class SceneListenerTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }
    static void clearAll() {
        FightSceneListener::set(nullptr);
        RoundSceneListener::set(nullptr);
        StorySceneListener::set(nullptr);
    }
};

TEST_F(SceneListenerTest, WithNoneSetEveryCallAnswersHarmlesslyAndIsLoggedOnceUnderItsFloor) {
    // One signature has to fit calls of different return types. Void calls end in a comma and 0,
    // so for them the answer always matches and only the log proves anything; bools are cast, and
    // a pointer becomes 0 when null.
    struct Row {
        const char* line; // what the log line names
        std::function<int()> call;
        int answer;
    };
    FightSceneListener& fight = FightSceneListener::current();
    RoundSceneListener& round = RoundSceneListener::current();
    StorySceneListener& story = StorySceneListener::current();
    const Row rows[] = {
        {"fight: nothing answers 'startScroll'", [&] { return fight.startScroll(-60.0f, 1.0f), 0; }, 0},
        {"fight: nothing answers 'hasStory'", [&] { return int(fight.hasStory(2)); }, 0},
        {"fight: nothing answers 'runStoryPart'", [&] { return fight.runStoryPart(0), 0; }, 0},
        {"fight: nothing answers 'dungeonIndex'", [&] { return fight.dungeonIndex(); }, 0},
        {"fight: nothing answers 'markPlaceBoxTaken'", [&] { return fight.markPlaceBoxTaken(), 0; }, 0},
        {"fight: nothing answers 'isBossStage'", [&] { return int(fight.isBossStage(10)); }, 0},
        {"fight: nothing answers 'tryStoneDrop'", [&] { return fight.tryStoneDrop(7), 0; }, 0},
        {"fight: nothing answers 'showWaitingStones'", [&] { return fight.showWaitingStones(), 0; }, 0},
        {"round: nothing answers 'showResult'", [&] { return round.showResult(true, 40, 0, {}), 0; }, 0},
        {"round: nothing answers 'outOfFight'", [&] { return int(round.outOfFight()); }, 0},
        {"round: nothing answers 'missionItem'", [&] { return int(round.missionItem(3) != nullptr); }, 0},
        {"round: nothing answers 'showMissionProgress'",
         [&] { return round.showMissionProgress(nullptr, 1, 5), 0; }, 0},
        {"story: nothing answers 'storyEnd'", [&] { return story.storyEnd(0), 0; }, 0},
        {"story: nothing answers 'showSkipButton'", [&] { return story.showSkipButton(true), 0; }, 0},
        {"story: nothing answers 'isInFight'", [&] { return int(story.isInFight()); }, 0},
        {"story: nothing answers 'fightMode'", [&] { return story.fightMode(); }, int(kStageMode)},
        {"story: nothing answers 'currentPosition'", [&] { return story.currentPosition(); }, 0},
        {"story: nothing answers 'clearStoryMarks'", [&] { return story.clearStoryMarks(), 0; }, 0},
        {"story: nothing answers 'placeStoryMark'", [&] { return story.placeStoryMark(4), 0; }, 0},
        {"story: nothing answers 'showEnterStoryDialog'", [&] { return story.showEnterStoryDialog(1, 4), 0; },
         0},
        {"story: nothing answers 'createGuideOverlay'",
         [&] { return int(story.createGuideOverlay() != nullptr); }, 0},
    };
    // Building the table only stores the calls, so nothing has been asked, or marked as logged,
    // before the capture begins.
    tessel::test::LogCapture log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The same call is made twice: the second must give the same answer and add no line.
        EXPECT_EQ(row.call(), row.answer);
        EXPECT_EQ(row.call(), row.answer);
        // Taking the lines empties the capture, so each row counts its own. The two checks
        // together mean exactly one line, and that one naming this call; an extra line of any
        // other text fails the second.
        const std::vector<std::string> lines = log.takeLines();
        EXPECT_EQ(linesNaming(lines, row.line), 1) << "the first miss only";
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST_F(SceneListenerTest, AListenerSetHearsWhatItAnswersAndTheRestStaysLoggedOnce) {
    // Overrides two calls and inherits the rest, which shows that a listener may answer only part
    // of the interface.
    struct BattleMap : FightSceneListener {
        bool isBossStage(int stageId) override { return stageId == 10; }
        // Adds up instead of storing, so a scroll delivered twice would give -120 and fail the
        // check for -60.
        void startScroll(float dx, float) override { scrolled += dx; }
        float scrolled = 0.0f;
    } battle;
    tessel::test::LogCapture log;
    EXPECT_EQ(FightSceneListener::set(&battle), nullptr) << "the stand-in was the one before";
    EXPECT_EQ(&FightSceneListener::current(), &battle);
    EXPECT_TRUE(FightSceneListener::current().isBossStage(10));
    EXPECT_FALSE(FightSceneListener::current().isBossStage(9));
    FightSceneListener::current().startScroll(-60.0f, 1.0f);
    EXPECT_FLOAT_EQ(battle.scrolled, -60.0f);
    EXPECT_TRUE(log.takeLines().empty()) << "what the listener answers is not a miss";

    // What it leaves to the defaults is still missed, once.
    EXPECT_EQ(FightSceneListener::current().dungeonIndex(), 0);
    EXPECT_EQ(FightSceneListener::current().dungeonIndex(), 0);
    EXPECT_EQ(linesNaming(log.takeLines(), "fight: nothing answers 'dungeonIndex'"), 1);

    // Back to none: the stand-in answers, and a miss is logged afresh.
    EXPECT_EQ(FightSceneListener::set(nullptr), &battle);
    // The listener is unset inside the body because battle is destroyed when the body ends, before
    // TearDown runs.
    EXPECT_NE(&FightSceneListener::current(), &battle);
    EXPECT_FALSE(FightSceneListener::current().isBossStage(10));
    // This call was already logged while battle was set, so a line for it now can only come from a
    // restarted record.
    EXPECT_EQ(FightSceneListener::current().dungeonIndex(), 0);
    const std::vector<std::string> lines = log.takeLines();
    EXPECT_EQ(linesNaming(lines, "'isBossStage'"), 1);
    EXPECT_EQ(linesNaming(lines, "'dungeonIndex'"), 1);
}

} // namespace
