// The furnace on the real bundle: the result tables, the cell under a point, putting parts in by tap,
// hold and the all-in button (a drag puts none), the take-back guard, smelts of a few sizes with their
// rewards and messages, the parts kept until a smelt completes, the upgrade and the first visit.
#include "pages/BGLLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/ProgressTimer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "ground/PlatformBridge.h"
#include "pages/FurnaceTables.h"
#include "pages/PageBoxes.h"
#include "pages/PageTouches.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

TEST(FurnaceTables, ResultGradesAndPartsFollowTheThresholdsAndTheLevel) {
    struct Row {
        float experience;
        int level;
        int grade;
        int parts;
    };
    // The number of parts is the quotient cut to a whole number: 12 / 9.2 = 1.3 gives 1, 50000 /
    // 1400 = 35.7 gives 35 and 50001 / 2400 = 20.8 gives 20. Grade 0 means that the smelt yields
    // nothing. At level 10 the factor falls from 2.3 to 1.3, so the same 12 gives 12 / 5.2 = 2.3,
    // or 2 parts.
    const Row rows[] = {
        {12, 0, 1, 1},      // 12 / (4 x 2.3)
        {10, 0, 0, 0},      // not above the first threshold
        {11, 0, 1, 1},      // 11 / 9.2
        {50000, 0, 9, 35},  // 50000 / (400 x 3.5)
        {50001, 0, 10, 20}, // 50001 / (600 x 4.0)
        {12, 10, 1, 2},     // 12 / (4 x 1.3)
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.experience) + " at level " + std::to_string(row.level));
        EXPECT_EQ(furnace::resultGrade(row.experience), row.grade);
        EXPECT_EQ(furnace::partCount(row.experience, row.level), row.parts);
    }
}

TEST(FurnaceTables, TheRingFillsAQuarterPerStep) {
    EXPECT_FLOAT_EQ(furnace::ringPercent(0), 0.0f);
    // 250 is half of the first step of 500, hence half of a quarter. Past the last step the result
    // is not capped at 100, as the final check shows.
    EXPECT_FLOAT_EQ(furnace::ringPercent(250), 12.5f);
    EXPECT_FLOAT_EQ(furnace::ringPercent(4000), 50.0f);
    EXPECT_FLOAT_EQ(furnace::ringPercent(100000), 100.0f);
    EXPECT_GT(furnace::ringPercent(150000), 100.0f);
}

// Opens the furnace in a scene of its own over a known save and drives it by touches at design
// coordinates. Messages go to _messages instead of a box on the screen, so a test can count them
// and compare their text.
class BGLLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        for (const char* sheet :
             {"ui/mainui.plist", "ui/comui.plist", "ui/comitems.plist", "ui/wupui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        // The common starting point is a visit after the first, level 0 and no parts. Tests that
        // need something else change the save before open().
        SaveRecord& save = UserData::getInstance()->current();
        save.popBgl = 1;
        save.bgLvl = 0;
        std::fill(std::begin(save.weaponPartsNum), std::end(save.weaponPartsNum), 0);
        _previous = setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
    }
    void TearDown() override {
        ScreenTest::TearDown();
        // The presenter goes back after the base teardown, so a message raised while the screen
        // comes down still lands in _messages, which lives as long as the fixture.
        setMessageBoxPresenter(_previous);
    }
    BGLLayer* open() {
        Scene* scene = Scene::create();
        _scene = scene;
        BGLLayer* furnace = BGLLayer::create();
        EXPECT_NE(furnace, nullptr);
        if (furnace) {
            scene->addChild(furnace);
        }
        show(scene);
        step(20); // the content slides in
        return furnace;
    }
    // Looks up the current record on every call, so it stays right after UserData is destroyed and
    // loaded again. A reference kept across such a reload would dangle.
    static int& parts(int w) { return UserData::getInstance()->current().weaponPartsNum[w]; }
    void tapCell(int k) { tap(BGLLayer::cellPosition(k).x, BGLLayer::cellPosition(k).y); }
    void press(Node* button) {
        // The assertion leaves only this helper, not the calling test, which then goes on without
        // the tap.
        ASSERT_NE(button, nullptr);
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
    }
    // Press and release on the furnace, then the smelt's movement to its end.
    bool smelt(BGLLayer* furnace) {
        tap(330, 720);
        EXPECT_TRUE(furnace->isSmelting());
        // Returns false if the smelt still runs after 300 frames, so callers assert on the result
        // before they look at the rewards.
        return stepUntil([furnace] { return !furnace->isSmelting(); }, 300);
    }
    static int savedParts(int w) {
        // Saves, drops the instance and reads the count from a freshly loaded one, so the value
        // comes from storage and not from memory. UserData pointers taken earlier are invalid
        // afterwards.
        UserData::getInstance()->saveAll(true);
        UserData::destroyInstance();
        return UserData::getInstance()->current().weaponPartsNum[w];
    }
    // Weapons are laid out ten to a character, so index 10 x r + grade is that grade for character
    // r. Smelted parts go to random characters, so tests compare the sum over all five and not a
    // single weapon.
    static int gradeParts(int grade) {
        int total = 0;
        for (int r = 0; r < 5; ++r) {
            total += parts(10 * r + grade);
        }
        return total;
    }
    std::string text(const char* key) { return ResMgr::getInstance()->text(key); }
    Scene* _scene = nullptr;
    MessageBoxPresenter _previous;
    std::vector<std::string> _messages;
};

TEST_F(BGLLayerTest, FindsTheCellUnderAPoint) {
    struct Row {
        Vec2 at;
        int cell;
    };
    // The cells are 120 x 120 in two rows of five, from x 20 to 620 and y 50 to 290, with cells 0
    // to 4 in the upper row. Left and lower edges belong to a cell, right and upper ones do not: y
    // 170 is still cell 4's row, 169.9 is cell 5's, and x 620 or y 290 hits none.
    const Row rows[] = {{{20, 289.9f}, 0}, {{619.9f, 170}, 4}, {{20, 169.9f}, 5}, {{619.9f, 50}, 9},
                        {{620, 100}, -1},  {{19.9f, 100}, -1}, {{100, 290}, -1},  {{100, 49.9f}, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.at.x) + ", " + std::to_string(row.at.y));
        EXPECT_EQ(BGLLayer::cellAt(row.at), row.cell);
    }
}

TEST_F(BGLLayerTest, ASmeltOfTwelveGivesOnePartAndTheFirstBonusItemAndSpendsTheParts) {
    parts(0) = 5; // character 0's grade-0 weapon
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    for (int i = 0; i < 3; ++i) {
        tapCell(0);
    }
    EXPECT_EQ(furnace->workingCount(0), 2);
    EXPECT_FLOAT_EQ(furnace->pendingExperience(), 12.0f);
    // Three parts at 4 each make 12, and 12 / 500 of the first quarter is 0.6 percent. The bone
    // turns 3.6 degrees for each percent, here 2.16 degrees.
    EXPECT_FLOAT_EQ(furnace->getRing()->getPercentage(), 25.0f * 12.0f / 500.0f);
    EXPECT_NEAR(furnace->getFurnace()->getBone("Layer12")->getRotation(), 3.6f * 25.0f * 12.0f / 500.0f,
                1e-4);
    EXPECT_TRUE(furnace->getTakeBackButton(0)->isVisible());
    // Taps change only the working count; the save keeps all 5 until the smelt completes.
    EXPECT_EQ(parts(0), 5) << "nothing is spent before the smelt";
    const int before = gradeParts(0);
    ASSERT_TRUE(smelt(furnace));
    // Three parts go in and one of the same grade comes out, 5 - 3 + 1 = 3, whichever character
    // receives it.
    EXPECT_EQ(gradeParts(0), before - 3 + 1);
    EXPECT_TRUE(BagMgr::getInstance()->hasItem(1000));
    EXPECT_TRUE(_messages.empty());
    EXPECT_FLOAT_EQ(furnace->pendingExperience(), 0.0f);
    EXPECT_FALSE(furnace->getTakeBackButton(0)->isVisible());
    EXPECT_EQ(UserData::getInstance()->current().dayBgl, 1);
}

TEST_F(BGLLayerTest, ElevenSucceedsWhileTenAndTooLittleForAPartFail) {
    parts(0) = 1;
    parts(1) = 1;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    tapCell(0);
    tapCell(1);
    // The two weapons are worth 4 and 7, which together lie just above the threshold of 10.
    EXPECT_FLOAT_EQ(furnace->pendingExperience(), 11.0f);
    ASSERT_TRUE(smelt(furnace));
    EXPECT_TRUE(_messages.empty());
    EXPECT_EQ(gradeParts(0), 1) << "two parts in, one out";
    EXPECT_EQ(parts(1), 0);

    const int bag = static_cast<int>(BagMgr::getInstance()->hasItem(1000));
    // Calls the result step directly, since 10 is to be tried without finding parts that add up to
    // it.
    furnace->smeltResult(10.0f);
    ASSERT_EQ(_messages.size(), 1u);
    EXPECT_EQ(_messages[0], text("bgl_failed"));
    EXPECT_EQ(gradeParts(0), 1);
    EXPECT_EQ(static_cast<int>(BagMgr::getInstance()->hasItem(1000)), bag);
}

TEST_F(BGLLayerTest, TheLargestSmeltsDealTheirGradeToRandomCharactersWithTheLastBonusItems) {
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    furnace->smeltResult(50000.0f);
    // Result grade 9 deals parts of weapon grade 8, one lower, because result grade 0 is kept for
    // failure.
    EXPECT_EQ(gradeParts(8), 35);
    EXPECT_TRUE(BagMgr::getInstance()->hasItem(1011));
    // One more experience moves up a grade, where each part costs more: 20 parts come out instead
    // of 35.
    furnace->smeltResult(50001.0f);
    EXPECT_EQ(gradeParts(9), 20);
    EXPECT_TRUE(BagMgr::getInstance()->hasItem(1012));
    EXPECT_TRUE(_messages.empty());
}

TEST_F(BGLLayerTest, AtLevelTenAGradeZeroPartCostsOnePointThreeTimesItsExperience) {
    UserData::getInstance()->current().bgLvl = 10;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    EXPECT_FALSE(furnace->getUpgradeGroup()->isVisible());
    furnace->smeltResult(12.0f);
    // 12 / (4 x 1.3) = 2.3, so two parts come out where level 0 gives one.
    EXPECT_EQ(gradeParts(0), 2);
    const int gold = UserData::getInstance()->getGold();
    // Called directly because the button's group is hidden at the last level; upgrade() has to
    // refuse by itself and take no gold.
    furnace->upgrade();
    EXPECT_EQ(UserData::getInstance()->current().bgLvl, 10);
    EXPECT_EQ(UserData::getInstance()->getGold(), gold);
}

TEST_F(BGLLayerTest, HoldingACellPutsPartsInAfterHalfASecondAndADragPutsNone) {
    parts(2) = 20;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    const Vec2 at = BGLLayer::cellPosition(2);
    touchDown(at.x, at.y);
    step(30);
    EXPECT_EQ(furnace->workingCount(2), 20) << "half a second is not yet a hold";
    step(40); // 0.67 s past the hold's start: six repeats of 0.1 s, give or take the last frame
    // A range and not an exact count, because the repeats are timed by frames and the last may
    // fall on either side of the final one.
    const int in = 20 - furnace->workingCount(2);
    EXPECT_GE(in, 5);
    EXPECT_LE(in, 7);
    touchUp(at.x, at.y);
    EXPECT_EQ(20 - furnace->workingCount(2), in) << "the release of a hold is no tap";

    const int before = furnace->workingCount(2);
    touchDown(at.x, at.y);
    // A move of 11 already makes the touch a drag. It comes before the hold can start, and the 60
    // frames after it outlast the half second, so both the hold and the tap on release are shown
    // to be off.
    page_touches::move(at.x, at.y + 11);
    step(60);
    touchUp(at.x, at.y + 11);
    EXPECT_EQ(furnace->workingCount(2), before);
}

TEST_F(BGLLayerTest, TheAllInButtonPutsEveryPartInAndTakesThemBack) {
    parts(3) = 4;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    // With nothing put in, the button is disabled; the tap on the cell is what enables it.
    EXPECT_FALSE(furnace->getAllInButton()->isEnabled());
    tapCell(3);
    ASSERT_TRUE(furnace->getAllInButton()->isEnabled());
    press(furnace->getAllInButton());
    // Three parts were still outside after the tap, and the press puts them in with the first: 4 x
    // 25 = 100.
    EXPECT_EQ(furnace->workingCount(3), 0);
    EXPECT_FLOAT_EQ(furnace->pendingExperience(), 4 * 25.0f);
    press(furnace->getAllInButton());
    // The second press returns everything, the part tapped in by hand included.
    EXPECT_EQ(furnace->workingCount(3), 4);
    EXPECT_FLOAT_EQ(furnace->pendingExperience(), 0.0f);
}

TEST_F(BGLLayerTest, ATakeBackReturnsAPartWithoutTheCellTakingOneAndACancelledOneLowersTheGuard) {
    parts(0) = 3;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    tapCell(0);
    tapCell(0);
    ASSERT_EQ(furnace->workingCount(0), 1);
    ui::Button* takeBack = furnace->getTakeBackButton(0);
    ASSERT_TRUE(takeBack->isVisible());
    press(takeBack);
    // Had the same touch also counted as a tap on the cell, the part would have gone straight back
    // in and the count would be 1.
    EXPECT_EQ(furnace->workingCount(0), 2);
    EXPECT_FALSE(furnace->isGuardUp());

    const Vec2 at = worldPosition(takeBack);
    touchDown(at.x, at.y);
    // The guard goes up when the button is touched and must come down on release as well as on
    // cancel; left up, it would keep the cells from taking taps.
    EXPECT_TRUE(furnace->isGuardUp());
    page_touches::cancel(at.x, at.y);
    EXPECT_FALSE(furnace->isGuardUp());
    tapCell(0);
    // This also shows that the cancelled touch returned nothing: the count was still 2 before this
    // tap.
    EXPECT_EQ(furnace->workingCount(0), 1) << "taps work again after a cancelled take-back";
}

TEST_F(BGLLayerTest, PartsStayInTheSaveUntilASmeltCompletes) {
    parts(0) = 5;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    tapCell(0);
    tapCell(0);
    // Pressed on the furnace, released elsewhere: no smelt, nothing spent.
    touchDown(330, 720);
    // Only a touch that also ends on the furnace starts a smelt.
    touchUp(500, 500);
    EXPECT_FALSE(furnace->isSmelting());
    step(5);
    press(furnace->getCloseButton());
    EXPECT_EQ(firstChildOf<BGLLayer>(_scene), nullptr);
    // The two parts tapped in were never taken from the save, so closing has nothing to give back.
    EXPECT_EQ(savedParts(0), 5);
}

TEST_F(BGLLayerTest, AFurnaceTakenAwayDuringItsSmeltKeepsEveryPart) {
    parts(0) = 4;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    tapCell(0);
    tapCell(0);
    // Pressed and released on the furnace: the smelt runs, but nothing is spent until it completes.
    tap(330, 720);
    ASSERT_TRUE(furnace->isSmelting());
    furnace->removeFromParent();
    // As long as smelt() allows for a whole smelt, so a completion that outlived the layer would
    // have run by now. The furnace pointer is not used after the removal.
    step(300);
    EXPECT_EQ(savedParts(0), 4);
    EXPECT_EQ(gradeParts(0), 4) << "no part was dealt either";
}

TEST_F(BGLLayerTest, TheCloseButtonWaitsForASmeltToEnd) {
    parts(0) = 4;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    tapCell(0);
    tapCell(0);
    tapCell(0);
    tap(330, 720);
    ASSERT_TRUE(furnace->isSmelting());
    // Calls close() directly while the smelt runs; the layer must stay in its scene, or the reward
    // would be lost.
    furnace->close();
    EXPECT_NE(furnace->getParent(), nullptr);
    ASSERT_TRUE(stepUntil([furnace] { return !furnace->isSmelting(); }, 300));
    EXPECT_EQ(gradeParts(0), 1 + 1) << "one left, one smelted back";
}

TEST_F(BGLLayerTest, UpgradesCostGoldAndRefuseWithoutIt) {
    UserData* data = UserData::getInstance();
    // Brings the gold to exactly 400, whatever the save held. The first upgrade costs 500, so it
    // is refused now, and with 200 more it leaves 600 - 500 = 100.
    data->addGold(400 - data->getGold());
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    press(furnace->getUpgradeButton());
    ASSERT_EQ(_messages.size(), 1u);
    EXPECT_EQ(_messages[0], text("no_gold"));
    EXPECT_EQ(data->current().bgLvl, 0);
    data->addGold(200);
    press(furnace->getUpgradeButton());
    EXPECT_EQ(data->getGold(), 100);
    UserData::getInstance()->saveAll(true);
    UserData::destroyInstance();
    // The instance is fetched again, as data points to the destroyed one.
    EXPECT_EQ(UserData::getInstance()->current().bgLvl, 1);
}

TEST_F(BGLLayerTest, EachLevelCostsItsGoldAndTheLastLevelUpgradesNoFurther) {
    UserData* data = UserData::getInstance();
    data->addGold(-data->getGold());
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    for (int level = 0; level < furnace::kMaxLevel; ++level) {
        SCOPED_TRACE(level);
        const int32_t cost = furnace::kUpgradeCost[static_cast<size_t>(level)];
        // Each level starts from 0 gold. One below the cost must be refused with a message; the
        // one gold added after that makes the exact cost, which must be enough and leave 0.
        data->addGold(cost - 1);
        ASSERT_TRUE(furnace->getUpgradeGroup()->isVisible());
        press(furnace->getUpgradeButton());
        EXPECT_EQ(data->current().bgLvl, level) << "one gold short";
        data->addGold(1);
        press(furnace->getUpgradeButton());
        EXPECT_EQ(data->current().bgLvl, level + 1);
        EXPECT_EQ(data->getGold(), 0);
    }
    // One refusal for each level and none from the upgrades that went through.
    EXPECT_EQ(_messages.size(), static_cast<size_t>(furnace::kMaxLevel));
    EXPECT_FALSE(furnace->getUpgradeGroup()->isVisible());
    data->addGold(50000);
    // With plenty of gold at the last level, the call neither charges nor adds a message.
    furnace->upgrade();
    EXPECT_EQ(data->current().bgLvl, furnace::kMaxLevel);
    EXPECT_EQ(data->getGold(), 50000);
    EXPECT_EQ(_messages.size(), static_cast<size_t>(furnace::kMaxLevel));
}

TEST_F(BGLLayerTest, TheFirstVisitShowsTheDescriptionOnce) {
    // Overrides the fixture's 1 before the layer is made, so that this counts as a first visit.
    UserData::getInstance()->current().popBgl = 0;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    ASSERT_NE(furnace->getDescriptionPanel(), nullptr);
    press(findLayoutNode(furnace->getDescriptionPanel()->getChildren().at(0), "btn_get"));
    EXPECT_EQ(furnace->getDescriptionPanel(), nullptr);
    furnace->removeFromParent();
    // The test makes no saveAll() call here, so the 1 read back below was stored without its help.
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().popBgl, 1);
    BGLLayer* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getDescriptionPanel(), nullptr);
}

TEST_F(BGLLayerTest, ADamagedLevelAndNegativePartCountsAreReadInRange) {
    UserData::getInstance()->current().bgLvl = 42;
    parts(4) = -3;
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    // A negative count reads as 0, and the tap below can neither take it further down nor add
    // experience.
    EXPECT_EQ(furnace->workingCount(4), 0);
    EXPECT_FALSE(furnace->getUpgradeGroup()->isVisible()) << "read as the last level";
    tapCell(4);
    EXPECT_EQ(furnace->workingCount(4), 0);
    EXPECT_FLOAT_EQ(furnace->pendingExperience(), 0.0f);
}

// A cell's count lies within its weapon's picture, on its plate, whatever its length: a long count is
// drawn smaller rather than past the picture's edge.
TEST_F(BGLLayerTest, ACountOfAnyLengthLiesWithinItsWeaponsPictureOnItsPlate) {
    // The counts must differ, since each cell is found by the text of its label.
    const int counts[] = {7, 999, 1234567};
    for (int k = 0; k < 3; ++k) {
        parts(k) = counts[k];
    }
    BGLLayer* furnace = open();
    ASSERT_NE(furnace, nullptr);
    for (int count : counts) {
        SCOPED_TRACE(count);
        // The cell holding the count: its weapon's picture is its largest sprite, its plate an image.
        ui::TextAtlas* label = nullptr;
        // A walk over the node tree with its own stack, which stops at the first atlas label
        // showing the count. The name hides the fixture's open(), already called above.
        std::vector<Node*> open{furnace};
        while (!open.empty() && !label) {
            Node* node = open.back();
            open.pop_back();
            auto* atlas = dynamic_cast<ui::TextAtlas*>(node);
            if (atlas && atlas->getString() == std::to_string(count)) {
                label = atlas;
            }
            for (Node* child : node->getChildren()) {
                open.push_back(child);
            }
        }
        ASSERT_NE(label, nullptr);
        Node* cell = label->getParent();
        Sprite* picture = nullptr;
        Node* plate = nullptr;
        for (Node* child : cell->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            // A cell may hold several sprites, so the widest one is taken as the weapon's picture.
            if (sprite && (!picture || sprite->getContentSize().width > picture->getContentSize().width)) {
                picture = sprite;
            }
            if (dynamic_cast<ui::ImageView*>(child)) {
                plate = child;
            }
        }
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(plate, nullptr);
        // World boxes include the scale of the nodes, so the label is measured as drawn and a
        // count made smaller to fit passes.
        const Rect text = page_boxes::worldBox(label);
        // An empty box could lie within the others without showing anything, so the label must
        // have a width first.
        EXPECT_GT(text.size.width, 0.0f);
        EXPECT_TRUE(page_boxes::within(text, page_boxes::worldBox(picture)))
            << "count at " << text.getMinX() << ".." << text.getMaxX() << " past its picture";
        EXPECT_TRUE(page_boxes::within(text, page_boxes::worldBox(plate)));
    }
}
