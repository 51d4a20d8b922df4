// The level screen's quick-use items, combo counter, stage title and dungeon target row on the headless
// surface, with the bundle's shop table and the bag of a save in the test's folder; buttons pressed by
// touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/ItemRoundState.h"
#include "board/WaitMoveState.h"
#include "board/WaitTouchState.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "fight/FightLayer.h"
#include "fight/Player.h"
#include "figures/GameArmtr.h"
#include "ground/PlatformBridge.h"
#include "level/GameLayer.h"
#include "level/RoundSceneListener.h"
#include "platform/FileUtils.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/MagPieMgr.h"
#include "support/LogCapture.h"
#include "ui/TextAtlas.h"
#include "widgets/QxSlidBar.h"

using namespace board;

namespace {

constexpr int kGreatPotion = 1010; // typeid 0, 400 hit points
constexpr int kShieldCharm = 1001; // typeid 1
constexpr int kRainbowGem = 1008;  // typeid 6
constexpr int kNoRecord = 1499;    // a shop-item id the table lacks

// Fixture for a press on the item row. enterFight fills the bag and lays a level and a board that
// would accept a press, pressItem makes the press, and equippedItem and itemEffects read back what
// it spent and what it played. A test that expects a refusal changes one thing between enterFight
// and pressItem.
class LevelItems : public BoardScreenTest {
protected:
    void SetUp() override {
        BoardScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadShopItems());
        ASSERT_TRUE(ParamMgr::getInstance()->loadPlayerAttrs());
        tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/comitems.plist");
        // The presenter captures this fixture, so message boxes land in messages instead of on the
        // screen. TearDown has to put the previous presenter back before the fixture goes, or a
        // later message box would call into a dead object.
        previousPresenter =
            setMessageBoxPresenter([this](const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override {
        setMessageBoxPresenter(previousPresenter);
        // The tests' listeners are locals of their bodies and are already gone here, also when an
        // ASSERT left the body early. The pointer is cleared before the base tears down, so
        // nothing that runs there can reach one.
        RoundSceneListener::set(nullptr);
        BoardScreenTest::TearDown();
    }

    /// The bag's equipped slots (-1 empty), then the level screen over a board waiting for a touch.
    void enterFight(std::vector<int> equipped, int mode = 0) {
        // The slots are filled before the level is created, because the level lays its buttons
        // from the bag without a call to updateItemButtons. equipped must hold four entries: the
        // index is not checked, and a shorter list would be read past its end.
        BagMgr* bag = BagMgr::getInstance();
        for (int slot = 0; slot < 4; ++slot) {
            bag->setItem(BagMgr::kFirstEquipSlot + slot, equipped[size_t(slot)], 0);
        }
        bag->save();
        level = GameLayer::create();
        ASSERT_NE(level, nullptr);
        level->setFightMode(mode);
        scene->addChild(level);
        // As a fight lays it: the board under the HUD, which takes its touches first.
        crush = CrushLayer::create(level);
        ASSERT_NE(crush, nullptr);
        level->addChildWithZ(crush, 1);
        // A visible overlay makes the level refuse items, and so does a board in another state
        // than waiting for a touch. Both are set here so that a plain press after enterFight is
        // accepted.
        crush->getOverlay()->setVisible(false);
        crush->getStateMachine()->changeState(WaitTouchState::instance());
        stepSeconds(0.6f); // the item row's slide-in
    }
    // Presses and releases at the centre of the slot's button, 78 apart from x 360: slot 0 is at
    // 360, slot 1 at 438, slot 3 at 594. An empty slot can be pressed too, as the point comes from
    // the slot number and not from a button.
    void pressItem(int slot) {
        const tessel::Vec2 at{360.0f + 78.0f * float(slot), 614.0f};
        down(at);
        up(at);
        step();
    }
    // Asks for the manager anew at each call instead of keeping a pointer, so it also works after
    // a test has destroyed the bag to read the saved one.
    int equippedItem(int slot) const {
        return BagMgr::getInstance()->getItem(BagMgr::kFirstEquipSlot + slot, 0);
    }
    /// The item effect armatures on the level screen and their movements.
    std::vector<std::string> itemEffects() const {
        // Looks through the level's direct children alone. A GameArmtr whose armature did not load
        // is left out, so an empty list means that no effect is on the screen.
        std::vector<std::string> movements;
        for (tessel::Node* child : level->getChildren()) {
            auto* effect = dynamic_cast<GameArmtr*>(child);
            if (effect && effect->getArmature()) {
                movements.push_back(effect->getArmature()->getAnimation()->getCurrentMovementID());
            }
        }
        return movements;
    }

    // The scene keeps the level alive once enterFight has added it. After
    // scene->removeAllChildren() this pointer and crush must not be used until the next enterFight
    // sets them again.
    GameLayer* level = nullptr;
    std::vector<std::string> messages;
    MessageBoxPresenter previousPresenter;
};

// Slot 1 is empty and slot 3 holds an id without a record: both give no button, and slot 2 still
// stands at 360 + 2 * 78 = 516 instead of moving up.
TEST_F(LevelItems, ButtonsStandAtTheirSlotsLeavingGapsAndAnItemWithoutARecordGetsNone) {
    enterFight({kGreatPotion, -1, kShieldCharm, kNoRecord});
    struct Row {
        int slot;
        bool button;
    };
    for (const Row& row : {Row{0, true}, Row{1, false}, Row{2, true}, Row{3, false}}) {
        SCOPED_TRACE(row.slot);
        tessel::ui::Widget* button = level->getItemButton(row.slot);
        tessel::Sprite* shadow = level->getItemShadow(row.slot);
        // Asserted and not just expected, since the lines below go through the pointer when a
        // button is due.
        ASSERT_EQ(button != nullptr, row.button);
        if (row.button) {
            EXPECT_EQ(button->getPosition(), (tessel::Vec2{360.0f + 78.0f * float(row.slot), 614.0f}));
            ASSERT_NE(shadow, nullptr);
            EXPECT_EQ(shadow->getPosition(), (tessel::Vec2{360.0f + 78.0f * float(row.slot), 586.0f}));
        }
    }
    // The id without a record is not dropped silently: the log names it.
    EXPECT_TRUE(log.sawLineContaining("1499"));

    // The bag changes: the row follows it.
    BagMgr::getInstance()->setItem(BagMgr::kFirstEquipSlot + 1, kRainbowGem, 0);
    // The bag alone does not move the row; it is laid again by updateItemButtons. Slot 0 loses its
    // button and shadow, and slot 1 gets a button at 360 + 78 = 438.
    BagMgr::getInstance()->setItem(BagMgr::kFirstEquipSlot + 0, -1, 0);
    level->updateItemButtons();
    EXPECT_EQ(level->getItemButton(0), nullptr);
    EXPECT_EQ(level->getItemShadow(0), nullptr);
    ASSERT_NE(level->getItemButton(1), nullptr);
    EXPECT_EQ(level->getItemButton(1)->getPositionX(), 438.0f);
}

TEST_F(LevelItems, AHitPointItemHealsSpendsItsSlotAndHandsTheBoardToTheItemRound) {
    enterFight({kGreatPotion, -1, -1, -1});
    Player* party = Player::getInstance();
    ASSERT_NE(party, nullptr);
    // With more than 450 points the party outlives the hit, and the 400 healed still end 50 or
    // more below the maximum, so the cap cannot hide a wrong amount.
    ASSERT_GT(party->getMaxHp(), 450.0f);
    level->getFightLayer()->setResult(FightLayer::kResultRunning); // a hit lands only in a running fight
    party->hurtDirect(450.0f);
    level->getFightLayer()->setResult(FightLayer::kResultStopped);
    // Read after the hit, so the check measures the healing alone, whatever part of the 450 got
    // through.
    const float hurt = party->getHp();
    pressItem(0);
    EXPECT_FLOAT_EQ(party->getHp(), hurt + 400.0f);
    EXPECT_EQ(equippedItem(0), -1);
    EXPECT_EQ(level->getItemButton(0), nullptr);
    EXPECT_EQ(level->getItemShadow(0), nullptr);
    EXPECT_EQ(itemEffects(), std::vector<std::string>{"hongsegq"});
    // Nothing was emptied on the board, so the item round may hand back to waiting within the one
    // frame pressItem steps. Either state is right here.
    EXPECT_TRUE(inState(ItemRoundState::instance()) || inState(WaitTouchState::instance()));
    EXPECT_EQ(DayActivityMgr::getInstance()->getTaskProgress(2), 1);
    stepSeconds(2.1f);
    EXPECT_TRUE(itemEffects().empty()) << "the effect is gone after 2 s";
    EXPECT_TRUE(inState(WaitTouchState::instance()));

    // Spent for good: the bag and the daily counter as saved.
    BagMgr::destroyInstance();
    GameSingletons::resetAll();
    UserData::destroyInstance();
    // With the managers destroyed, these calls load from the save. The test saved nothing after
    // the press, so the item's use itself must have written both the empty slot and the counter.
    EXPECT_EQ(equippedItem(0), -1);
    EXPECT_EQ(DayActivityMgr::getInstance()->getTaskProgress(2), 1);
}

TEST_F(LevelItems, EachEffectKindDoesItsWorkAndIsReportedAndAnUnknownKindIsSpentWithNoEffect) {
    constexpr int kGreatElixir = 1011; // typeid 2, 300 hit and shield points
    constexpr int kGuardPlate = 1012;  // typeid 1, 300 shield points
    constexpr int kLuckyScroll = 1009; // typeid 7
    constexpr int kColourStone = 1016; // typeid 8: no such effect
    struct Row {
        const char* name;
        int item;
        float hurt;
        float hpAdded; // before the party's cap
        float defAdded;
        int expRate;
        const char* movement; // null: none plays
    };
    // The two elixir rows differ in the hit: after 450 the 300 healed fit in whole, after 100 they
    // would pass the maximum by 200 and are cut off. Each other row leaves at zero, or at rate 1,
    // what its item must not touch.
    const Row rows[] = {
        {"300 hit points and shield", kGreatElixir, 450.0f, 300.0f, 300.0f, 1, "zisegq"},
        {"hit points capped by the party", kGreatElixir, 100.0f, 300.0f, 300.0f, 1, "zisegq"},
        {"shield only", kGuardPlate, 450.0f, 0.0f, 300.0f, 1, "lvsegq"},
        {"experience doubled", kLuckyScroll, 450.0f, 0.0f, 0.0f, 2, "suijis"},
        {"an unknown kind", kColourStone, 450.0f, 0.0f, 0.0f, 1, nullptr},
    };
    const std::string reports = tessel::FileUtils::getInstance()->getWritablePath() + "analytics.log";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.takeLines();
        enterFight({row.item, -1, -1, -1});
        // Task 2 has to be the magpie's current one before the item is used, or the use would not
        // be counted for it. The counters run on from row to row, so each row compares with the
        // values read here.
        MagPieMgr::getInstance()->setCurTask(2);
        const int magpieBefore = MagPieMgr::getInstance()->getTaskProgress(2);
        const int dailyBefore = DayActivityMgr::getInstance()->getTaskProgress(2);
        Player* party = Player::getInstance();
        ASSERT_NE(party, nullptr);
        level->getFightLayer()->setResult(FightLayer::kResultRunning); // a hit lands only in a running fight
        party->hurtDirect(row.hurt);
        level->getFightLayer()->setResult(FightLayer::kResultStopped);
        // The shield is drained to 0, so what the party has after the press is just what the item
        // added, up to the maximum.
        party->addDef(-party->getDef());
        const float hp = party->getHp();
        pressItem(0);
        // For the row with a hit of 100, hp is at most 100 below the maximum; hp + 300 passes it,
        // and min gives the maximum as the expected value.
        EXPECT_FLOAT_EQ(party->getHp(), std::min(hp + row.hpAdded, party->getMaxHp()));
        EXPECT_FLOAT_EQ(party->getDef(), std::min(row.defAdded, party->getMaxDef()));
        EXPECT_EQ(level->getExpRate(), row.expRate);
        EXPECT_EQ(itemEffects(),
                  row.movement ? std::vector<std::string>{row.movement} : std::vector<std::string>{});
        EXPECT_EQ(equippedItem(0), -1) << "spent whatever it did";
        EXPECT_EQ(level->getItemButton(0), nullptr);
        EXPECT_TRUE(inState(ItemRoundState::instance()) || inState(WaitTouchState::instance()));
        // The line with kind 8 must appear in the row without a movement and in no other, so both
        // a missing log line and a needless one fail.
        EXPECT_EQ(log.sawLineContaining("kind 8"), row.movement == nullptr);
        // A shop item's use is reported and counts for the magpie's item task.
        std::ifstream file(reports);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // For item 1011 the line looked for is use, a tab, itemid_good_item_1011, a tab, 1, a tab,
        // 0 and a line end. The line end keeps a longer last number from matching.
        EXPECT_NE(text.find(tessel::joinText("use\titemid_good_item_", row.item, "\t1\t0\n")),
                  std::string::npos)
            << text;
        EXPECT_EQ(MagPieMgr::getInstance()->getTaskProgress(2), magpieBefore + 1);
        EXPECT_EQ(DayActivityMgr::getInstance()->getTaskProgress(2), dailyBefore + 1);
        // The old level leaves the scene before the next row builds its own. Otherwise two item
        // rows would lie at the same place and compete for the touch.
        scene->removeAllChildren();
        step();
    }
}

// Each case puts one obstacle on a screen that would otherwise take the press, then checks that
// item, button, board state and shield stay as they were. The lesson alone answers with a message
// box.
TEST_F(LevelItems, AnItemIsRefusedWhileTheBoardIsBusyHiddenOrInADungeonAndTheLessonSaysWhy) {
    enum Case { kOverlay, kSwapping, kHidden, kDungeon, kNotInFight, kLesson };
    // The battle map that has left its fight.
    struct LeftFight : RoundSceneListener {
        bool outOfFight() override { return true; }
    } leftFight;
    for (const Case which : {kOverlay, kSwapping, kHidden, kDungeon, kNotInFight, kLesson}) {
        SCOPED_TRACE(int(which));
        messages.clear();
        enterFight({kShieldCharm, -1, -1, -1}, which == kDungeon ? 3 : 0);
        const float shield = Player::getInstance()->getDef();
        if (which == kOverlay) {
            crush->getOverlay()->setVisible(true);
        } else if (which == kSwapping) {
            crush->getStateMachine()->changeState(WaitMoveState::instance()); // a finger on the board
        } else if (which == kHidden) {
            crush->setVisible(false);
        } else if (which == kNotInFight) {
            RoundSceneListener::set(&leftFight);
        } else if (which == kLesson) {
            level->setGuideFight(true);
        }
        // Taken after the case is set up, as the swapping case changes the state itself; an
        // accepted item would move the board on to the item round.
        const void* before = crush->getStateMachine()->getCurrentState();
        pressItem(0);
        EXPECT_EQ(equippedItem(0), kShieldCharm);
        EXPECT_NE(level->getItemButton(0), nullptr);
        EXPECT_EQ(crush->getStateMachine()->getCurrentState(), before);
        EXPECT_EQ(Player::getInstance()->getDef(), shield);
        EXPECT_EQ(messages.size(), which == kLesson ? 1u : 0u);
        // The lesson row follows the row that sets leftFight. With that listener still in place
        // the lesson's press could be refused for the wrong reason.
        RoundSceneListener::set(nullptr);
        scene->removeAllChildren();
        step();
    }
}

TEST_F(LevelItems, TheRainbowGemOnABoardOfNoPlainIconTriesTwentyTimesAndIsStillSpent) {
    enterFight({kRainbowGem, -1, -1, -1});
    const char* const stones[kRows] = {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx",
                                       "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"};
    layOut(stones);
    // No cell of this board can become the any-colour piece, so the comparison shows the gem
    // giving up and leaving the board as it was, while its slot is emptied all the same.
    const std::vector<int32_t> before = boardTypes();
    pressItem(0);
    EXPECT_EQ(boardTypes(), before);
    EXPECT_EQ(equippedItem(0), -1);

    // With plain icons it makes one any-colour piece.
    BagMgr::getInstance()->setItem(BagMgr::kFirstEquipSlot, kRainbowGem, 0);
    level->updateItemButtons();
    const char* const plain[kRows] = {"01230123", "23012301", "01230123", "23012301",
                                      "01230123", "23012301", "01230123"};
    layOut(plain);
    stepSeconds(0.5f);
    // An item is taken only while the board waits for a touch, so the state is set again after the
    // first gem's round and the new layout.
    crush->getStateMachine()->changeState(WaitTouchState::instance());
    pressItem(0);
    const std::vector<int32_t> after = boardTypes();
    // The layout holds the types 0 to 3 alone, so the single 4 found afterwards is the gem's work.
    EXPECT_EQ(std::count(after.begin(), after.end(), 4), 1);
}

TEST_F(LevelItems, TheComboShowsFromTheSecondHitAndFadesAway) {
    enterFight({-1, -1, -1, -1});
    tessel::Node* combo = level->getComboNode();
    ASSERT_NE(combo, nullptr);
    auto* number = dynamic_cast<tessel::ui::TextAtlas*>(combo->getChildByName("combonum"));
    ASSERT_NE(number, nullptr);
    level->addCombo();
    EXPECT_FALSE(combo->isVisible()) << "one hit is no combo";
    level->addCombo();
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(number->getString(), "2");
    // Checked with no frame stepped: the hit itself sets the number to 1.3, and the steps below
    // shrink it back to 1 within 0.25 s.
    EXPECT_FLOAT_EQ(number->getScale(), 1.3f);
    stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(number->getScale(), 1.0f);
    // 0.25 + 1.9 = 2.15 s since the last hit, just past the 2 s of the fade.
    stepSeconds(1.9f);
    EXPECT_EQ(number->getOpacity(), 0) << "faded 2 s after the last hit";
    level->resetCombo();
    level->addCombo();
    // After the reset the count starts over: the hit is written as 1 and not as 3.
    EXPECT_EQ(number->getString(), "1");
}

TEST_F(LevelItems, TheTitleBarJumpsToTheFirstWaveMovesToTheNextAndTheEndlessModeShowsItsFloor) {
    enterFight({-1, -1, -1, -1});
    tessel::Node* title = level->getTitleNode();
    ASSERT_NE(title, nullptr);
    auto* bar = dynamic_cast<qxui::QxSlidBar*>(title->getChildByName("glbar"));
    ASSERT_NE(bar, nullptr);
    level->setCurFightIndex(0, 5, 1.0f);
    // The first wave ignores the 1 s it is given: the bar stands at 0 with no frame stepped.
    EXPECT_EQ(bar->getPercent(), 0.0f);
    level->setCurFightIndex(2, 5, 2.0f);
    stepSeconds(1.0f);
    // Wave 2 of 5 is 2 / 5 = 40 percent, reached over 2 s. Half-way, after 1 s, the bar is near
    // 20; the tolerance of 2 allows for the frame steps.
    EXPECT_NEAR(bar->getPercent(), 20.0f, 2.0f);
    stepSeconds(1.1f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.0f);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(level->getTitleLabel()->isVisible());

    level->setFightMode(1);
    // In mode 1 the index is shown as the floor itself and the bar is hidden, so a total of 0
    // waves is a valid argument.
    level->setCurFightIndex(7, 0, 1.0f);
    EXPECT_TRUE(level->getTitleLabel()->isVisible());
    EXPECT_EQ(level->getTitleLabel()->getString(), "Floor 7");
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(LevelItems, TheShieldFigureStandsOnTheShieldBarAndShowsOnlyWhileTheShieldIsFull) {
    enterFight({kShieldCharm, -1, -1, -1});
    tessel::Node* shield = level->getShieldArmature();
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getParent(), level->getBottomLayer());
    // Both are children of the bottom layer, so their positions can be compared directly.
    EXPECT_EQ(shield->getPosition(), level->getBottomLayer()->getChildByName("bar_def")->getPosition());
    Player* party = Player::getInstance();
    // With a maximum of 0 an empty shield would also be a full one, and the checks below would
    // contradict each other.
    ASSERT_GT(party->getMaxDef(), 0.0f);
    party->addDef(-party->getDef());
    EXPECT_FALSE(shield->isVisible());
    party->addDef(party->getMaxDef());
    EXPECT_TRUE(shield->isVisible());
    // One point below the maximum is enough to hide the figure. No frame is stepped between these
    // checks, so it must follow the change of the shield at once.
    party->addDef(-1.0f);
    EXPECT_FALSE(shield->isVisible());
}

} // namespace

namespace {

TEST_F(LevelItems, TheDungeonTargetRowPlacesItsMissionsShowsTheirProgressAndPulsesTheMovesLeft) {
    // The dungeon's mission icons: a node tagged with its kind, and the progress shown on each.
    struct MissionIcons : RoundSceneListener {
        // Gives a fresh node for each call, so two missions of the same kind get icons that can be
        // told apart by pointer.
        tessel::Node* missionItem(int kind) override {
            tessel::Node* item = tessel::Node::create();
            item->setTag(kind);
            return item;
        }
        void showMissionProgress(tessel::Node* item, int done, int goal) override {
            shown.emplace_back(item, done, goal);
        }
        std::vector<std::tuple<tessel::Node*, int, int>> shown;
    } missions;
    std::vector<std::tuple<tessel::Node*, int, int>>& shown = missions.shown;
    RoundSceneListener::set(&missions);
    enterFight({-1, -1, -1, -1}, 3);
    tessel::Node* row = level->getTargetNode();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(row->getPosition(), (tessel::Vec2{60.0f, float(kHeight) - 40.0f}));

    level->setDungeonTargets({3, 5});
    EXPECT_TRUE(row->isVisible());
    level->setDungeonTargets({4, 6, 4});
    // A reference to the level's own list: laying targets again would change what icons shows. The
    // second call replaces the first one's two icons, so there are three and not five.
    const std::vector<tessel::Node*>& icons = level->getTargetIcons();
    ASSERT_EQ(icons.size(), 3u) << "the old icons went";
    for (size_t n = 0; n < icons.size(); ++n) {
        EXPECT_EQ(icons[n]->getParent(), row);
        // The icons stand 80 apart from x 100, measured in the row: 100, 180 and 260.
        EXPECT_EQ(icons[n]->getPosition(), (tessel::Vec2{100.0f + 80.0f * float(n), -35.0f}));
    }
    level->updateDungeonTarget(4, 1, 3);
    level->updateDungeonTarget(9, 1, 3); // no icon of that kind: ignored
    // Kind 4 is there twice, at 0 and 2, yet one call is recorded: the later icon of the same kind
    // gets no progress.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_tuple(icons[0], 1, 3)) << "the first icon of the kind";

    level->setTargetNum(12);
    EXPECT_EQ(level->getTargetNum()->getString(), "12");
    stepSeconds(0.2f);
    // The pulse is near its peak of 1.1 after 0.2 s and back at 1 after 0.45 s.
    EXPECT_NEAR(level->getTargetNum()->getScale(), 1.1f, 0.01f);
    stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(level->getTargetNum()->getScale(), 1.0f);
    level->hideDungeonTargets();
    EXPECT_FALSE(row->isVisible());
}

} // namespace
