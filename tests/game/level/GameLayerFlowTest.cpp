// The level screen's fight flow: the start (the tutorial test, the board, the music), the end, the
// endless turn timer and the reborn offers.
#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "board/BoardText.h"
#include "board/CrushLayer.h"
#include "board/WaitTouchState.h"
#include "data/ParamMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "fight/FightLayer.h"
#include "fight/FightSceneListener.h"
#include "fight/Player.h"
#include "level/BuffRoundState.h"
#include "level/GameLayer.h"
#include "level/MonsterAttState.h"
#include "level/StoryFixture.h"
#include "ui/LoadingBar.h"
#include "ui/Widget.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

// Also the fight's scene, which calls every stage a boss stage or none; the tutorial's overlay, when
// asked for, is a plain node.
class FightFlowTest : public StoryTest, public FightSceneListener {
public:
    // Ignores the stage number, so bossStages alone decides which of the two reborn lists the
    // level screen walks through.
    bool isBossStage(int) override { return bossStages; }
    // A plain node is enough for tests that only ask whether an overlay exists and at what z
    // order; with guideOverlays off the base fixture's answer stands.
    Node* createGuideOverlay() override {
        return guideOverlays ? Node::create() : StoryTest::createGuideOverlay();
    }

protected:
    // The base fixture goes first; the test then registers itself as the listener, so the fight's
    // questions reach the two overrides above.
    void SetUp() override {
        StoryTest::SetUp();
        FightSceneListener::set(this);
    }
    // The listener is cleared while this object still exists, so nothing torn down later can call
    // it through a stale pointer. The weapon manager goes too, so that its state does not carry
    // over to the next test.
    void TearDown() override {
        FightSceneListener::set(nullptr);
        WeaponMgr::destroyInstance();
        StoryTest::TearDown();
    }

    bool bossStages = false;
    bool guideOverlays = false;
};

} // namespace

TEST_F(FightFlowTest, TheFirstFightAtStageZeroIsTheTutorialUntilThePartyHasGrown) {
    // tutorial is whether startFight makes a tutorial fight, guideStillNeeded whether the save's
    // guide value is still 0 afterwards. They differ in one case: at stage 3 no tutorial runs, yet
    // the need for it remains.
    struct Row {
        const char* name;
        int position;
        int levelOf;  // the character given level 1, or -1
        int weaponOf; // the character given its weapon number 3, or -1
        bool fifthOwned;
        bool guideDone;
        bool tutorial;
        bool guideStillNeeded;
    };
    // Each later row departs from the new game in one thing. At stage 0 a grown party settles the
    // matter: guide goes in as 0 and is no longer 0 after startFight, though no tutorial ran.
    const Row rows[] = {
        {"a new game", 0, -1, -1, false, false, true, true},
        {"another stage", 3, -1, -1, false, false, false, true},
        {"a character with a level", 0, 2, -1, false, false, false, false},
        {"a better weapon", 0, -1, 1, false, false, false, false},
        {"the fifth character bought", 0, -1, -1, true, false, false, false},
        {"the tutorial done", 0, -1, -1, false, true, false, false},
    };
    guideOverlays = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one save and one level, and startFight may have changed guide in the row
        // before, so each row writes again everything it depends on.
        SaveRecord& record = UserData::getInstance()->current();
        record.guide = row.guideDone ? 1 : 0;
        // Rows that leave levelOf or weaponOf at -1 match no c, so all five characters then get
        // level 0 and their weapon 0.
        for (int c = 0; c < 5; ++c) {
            UserData::getInstance()->setPlayerLv(c, c == row.levelOf ? 1 : 0);
            for (int n = 0; n < WeaponMgr::kWeaponsPerRole; ++n) {
                // Each role has a run of kWeaponsPerRole entries, with one of them set. For
                // weaponOf 1 that is entry 1 * kWeaponsPerRole + 3, and the role's entry 0 becomes
                // 0.
                record.weaponConfig[c * WeaponMgr::kWeaponsPerRole + n] =
                    n == (c == row.weaponOf ? 3 : 0) ? 1 : 0;
            }
        }
        UserData::getInstance()->setIntItem("item_good_player_4", row.fifthOwned ? 1 : 0);
        // The record was edited directly, so the manager is destroyed to leave no weapon state
        // from before the edit for startFight to use.
        WeaponMgr::destroyInstance();
        position = row.position;
        level->startFight();
        EXPECT_EQ(level->isGuideFight(), row.tutorial);
        EXPECT_EQ(UserData::getInstance()->current().guide == 0, row.guideStillNeeded);
        EXPECT_EQ(level->getStageId(), row.position);
        EXPECT_FALSE(level->isNonStageFight());
        // The overlay is looked for only after story part 0 is reported done, the point where the
        // fight proper begins.
        level->onStoryPartDone(0);
        if (row.tutorial) {
            ASSERT_NE(level->getGuideOverlay(), nullptr);
            EXPECT_EQ(level->getGuideOverlay()->getLocalZOrder(), GameLayer::kGuideZOrder);
        } else {
            EXPECT_EQ(level->getGuideOverlay(), nullptr);
        }
        // Ending the fight also readies the shared level for the next row's startFight.
        level->endFight();
        EXPECT_EQ(level->getGuideOverlay(), nullptr);
        EXPECT_FALSE(level->isGuideFight());
    }
}

TEST_F(FightFlowTest, AFightStartsOnlyInTheMapsFightAndEndsOnce) {
    // The refusal is tried first, on a level that has had no fight, so the missing board cannot be
    // the work of an earlier endFight.
    inFight = false;
    level->startFight();
    EXPECT_FALSE(level->isFightRunning());
    EXPECT_EQ(level->getBoard(), nullptr);

    inFight = true;
    // Mode 2 is a non-stage fight, yet the stage id still follows the position, 6; the mode 1 test
    // below gets -1.
    mode = 2;
    position = 6;
    // Forgotten first, so the name read back below was set by this start. Either of two tracks is
    // accepted.
    forgetMusicFile();
    level->startFight();
    ASSERT_TRUE(level->isFightRunning());
    ASSERT_NE(level->getBoard(), nullptr);
    EXPECT_EQ(CrushLayer::getInstance(), level->getBoard());
    EXPECT_FALSE(level->getBoard()->isVisible()) << "the board waits for the fight proper";
    EXPECT_EQ(level->getStageId(), 6);
    EXPECT_TRUE(level->isNonStageFight());
    const std::string music = rememberedMusicFile();
    EXPECT_TRUE(music == "zhandou1.mp3" || music == "zhandou2.mp3") << music;

    level->onStoryPartDone(0);
    EXPECT_TRUE(level->getBoard()->isVisible());
    EXPECT_EQ(level->getFightLayer()->getPhase(), FightLayer::kPhaseFighting);
    // Part 2 is reported directly, without fighting any monsters, and the fight layer counts it as
    // a win.
    level->onStoryPartDone(2);
    EXPECT_EQ(level->getFightLayer()->getResult(), FightLayer::kResultWon);

    // The button marks whether endFight did its work. The first call enables it again; disabled
    // once more, it must stay so, which shows that the second call left it alone.
    ui::Widget* button = ui::Widget::create();
    level->addChild(button);
    level->setItemButton(0, button);
    button->setEnabled(false);
    level->endFight();
    step();
    EXPECT_EQ(level->getBoard(), nullptr);
    EXPECT_EQ(CrushLayer::getInstance(), nullptr);
    EXPECT_TRUE(button->isEnabled());
    button->setEnabled(false);
    level->endFight();
    EXPECT_FALSE(button->isEnabled()) << "a second end does nothing";
    EXPECT_FALSE(level->isFightRunning());
}

TEST_F(FightFlowTest, TheEndlessTurnPassesToTheMonstersAfterSixSecondsUnlessASwapComesFirst) {
    mode = 1;
    level->startFight();
    crush = level->getBoard();
    ASSERT_NE(crush, nullptr);
    EXPECT_EQ(level->getStageId(), -1);
    layOut(kPlayable);
    level->onStoryPartDone(0);
    ASSERT_NE(level->getTurnBar(), nullptr);
    EXPECT_TRUE(level->getTurnBar()->isVisible());
    EXPECT_TRUE(level->isTurnTimerRunning());
    // The field starts the timer again when the party reaches the floor: time the turn from then.
    stepSeconds(4.0f);
    // The state and the timer are both set by hand, so the turn starts from a known zero. After
    // 5.8 of 6 s about 0.2 / 6, or 3 percent, of the bar should be left, within the limit of 10
    // checked below.
    crush->getStateMachine()->changeState(WaitTouchState::instance());
    level->startTurnTimer();
    stepSeconds(5.8f);
    EXPECT_TRUE(inState(WaitTouchState::instance()));
    EXPECT_LT(level->getTurnBar()->getPercent(), 10.0f);
    bool monstersTurn = false;
    // Some frames of slack cover the remaining 0.2 s. The loop stops at the first frame that shows
    // the hand-over, because the states move on by themselves.
    for (int frame = 0; frame < 24 && !monstersTurn; ++frame) {
        step();
        // The monsters' state hands on to the buff round in the frame it starts when none is busy.
        monstersTurn = inState(MonsterAttState::instance()) || inState(BuffRoundState::instance());
    }
    EXPECT_TRUE(monstersTurn) << "the untouched turn went to the monsters";
    EXPECT_FALSE(level->isTurnTimerRunning());

    crush->getStateMachine()->changeState(WaitTouchState::instance());
    level->startTurnTimer();
    // Three seconds is half the turn, so a timer found stopped after the swap cannot simply have
    // run out.
    stepSeconds(3.0f);
    tap(0, 2);
    tap(0, 3);
    step(13);
    EXPECT_FALSE(level->getTurnBar()->isVisible()) << "a swap in time hides the bar";
    EXPECT_FALSE(level->isTurnTimerRunning());
    level->endFight();
}

TEST_F(FightFlowTest, RebornOffersRotateByStageKindAndAnOfferThatCannotOpenIsDeclined) {
    struct Row {
        bool boss;
        int offers;
        std::vector<std::string> packs;
    };
    // Each list is one offer longer than its cycle: boss stages repeat after four, other stages
    // after five, so the last pack equals the first. Both saved indices therefore end at 1. Each
    // kind has its own index, so the first row does not shift the second.
    const Row rows[] = {
        {true,
         5,
         {"item_good_reborn4", "item_good_reborn2", "item_good_reborn2", "item_good_reborn1",
          "item_good_reborn4"}},
        {false,
         6,
         {"item_good_reborn4", "item_good_reborn1", "item_good_reborn2", "item_good_reborn1",
          "item_good_reborn2", "item_good_reborn4"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.boss ? "boss stages" : "other stages");
        bossStages = row.boss;
        packs.clear();
        for (int i = 0; i < row.offers; ++i) {
            level->offerReborn();
        }
        EXPECT_EQ(packs, row.packs);
    }
    // The save is opened again before the indices are read, to show that they were written and not
    // merely held in memory.
    reopenSave();
    EXPECT_EQ(UserData::getInstance()->current().bossStagesRebornIdx, 1);
    EXPECT_EQ(UserData::getInstance()->current().comStagesRebornIdx, 1);

    // A save edited out of range starts from the list's last entry.
    UserData::getInstance()->current().bossStagesRebornIdx = 9;
    bossStages = true;
    packs.clear();
    // Earlier lines are dropped, so the key found below was logged by this offer. Index 9 lies
    // past the four boss entries, and the fourth, reborn1, is what gets offered.
    log.takeLines();
    level->offerReborn();
    EXPECT_EQ(packs, std::vector<std::string>{"item_good_reborn1"});
    EXPECT_TRUE(log.sawLineContaining("key_bossstages_rebornidx"));

    Player* party = Player::getInstance();
    ASSERT_NE(party, nullptr);
    // The pending flag holds the fight up during an offer. When the purchase cannot open, no
    // dialog is left to clear it, so offerReborn has to.
    party->setRebornPending(true);
    purchaseOpens = false;
    level->offerReborn();
    EXPECT_FALSE(party->isRebornPending()) << "the fight does not wait for a dialog that never opened";
}
