// The weapon page and its upgrade dialog on the real bundle, driven through the main menu's weapon tab:
// the slot under a point, the parts bar and red point, composing short of gold and with enough, equipping
// under and at the level limit, and the upgrade's chance words, cost, seeded success and last row; saves
// read back after the store is reopened.
#include "pages/EquipLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/TextJoin.h"
#include "data/AchieveMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/PlatformBridge.h"
#include "guide/RecordingGuide.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "pages/PageBoxes.h"
#include "pages/PageSheets.h"
#include "pages/PlayersLayer.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameButton.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxPageView.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

// Runs the weapon page inside the main menu, with message boxes collected instead of shown. Tests
// write the save record directly, open the tab, tap by world position and then compare the page,
// the record and, after reopenStore(), the stored save. Weapons are numbered character * 10 +
// slot, and a weapon's id is 500 plus that number: character 2's slot 1 is number 21, id 521.
class EquipLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The manager is a singleton, so one left by an earlier test would bring its state into
        // this one.
        WeaponMgr::destroyInstance();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        menuStandIns() = MenuStandIns{};
        loadPageSheets();
        // The presenter captures this fixture, so TearDown has to put the previous one back before
        // the fixture is gone.
        _previous = setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
    }
    void TearDown() override {
        setMessageBoxPresenter(_previous);
        ScreenTest::TearDown();
        menuStandIns() = MenuStandIns{};
    }
    // Refers into the current store. Ask for it again after reopenStore() and never keep the
    // reference across that call.
    static SaveRecord& record() { return UserData::getInstance()->current(); }
    // Saves, then drops the store and the weapon manager, so that later reads come from what was
    // written and not from memory.
    static void reopenStore() {
        UserData::getInstance()->saveAll(true);
        UserData::destroyInstance();
        WeaponMgr::destroyInstance();
    }
    // The upgrade row for a weapon number at its present level; set weaponLv before calling when a
    // test needs another level. The row is needed as a return value, so the null check can only be
    // an EXPECT.
    static const WeaponUpgrade& row(int number) {
        const WeaponUpgrade* r = EquipLayer::upgradeRowOf(number);
        EXPECT_NE(r, nullptr);
        return *r;
    }
    /// The main menu on the weapon tab at the character's page.
    EquipLayer* openTab(int character) {
        // Replaces the whole set of real parts, so a test that also needs the guide must insert
        // kGuideReal after opening the tab, not before.
        menuStandIns().real = kPagesReal;
        show(StandInMenu::createScene());
        MainLayer* menu = MainLayer::getInstance();
        EXPECT_NE(menu, nullptr);
        if (!menu) {
            return nullptr;
        }
        menu->selectTab(0);
        // Forty frames, two thirds of a second, let each change of tab settle before the next
        // input.
        step(40);
        menu->selectTab(2);
        step(40);
        menu->getWeaponPageView()->setCurPageIndex(character);
        step(2);
        // The page view wraps each character's page in a container whose first child is the layer
        // itself. Another type there gives null, which the callers assert on.
        return dynamic_cast<EquipLayer*>(menu->getWeaponPageView()->getPage(character)->getChildren().at(0));
    }
    // Slot positions are in the root's own space, while touches need world coordinates.
    static Vec2 slotWorld(EquipLayer* page, int slot) {
        return page->getRoot()->convertToWorldSpace(page->getSlotPosition(slot));
    }
    void tapAt(const Vec2& world) {
        tap(world.x, world.y);
        step();
    }
    void tapNode(Node* node) {
        // A failed ASSERT here leaves only this helper; the test that called it goes on.
        ASSERT_NE(node, nullptr);
        // A node's position is given in its parent's space, so the parent does the conversion.
        tapAt(node->getParent()->convertToWorldSpace(node->getPosition()));
    }
    // Looks below the dialog's "wuplayer" node and gives null while no dialog is open.
    static Node* dialogChild(EquipLayer* page, const std::string& path) {
        return page->getDialog() ? findLayoutNode(page->getDialog()->getChildByName("wuplayer"), path)
                                 : nullptr;
    }
    static std::string dialogText(EquipLayer* page, const std::string& path) {
        auto* text = dynamic_cast<ui::Text*>(dialogChild(page, path));
        // A missing label yields a text that no check expects, so the comparison fails with a
        // readable message instead of crashing.
        return text ? text->getString() : "<missing>";
    }
    /// Character 0's first weapon owned and selected, with the dialog open.
    EquipLayer* openDialog(int parts, int gold) {
        WeaponMgr::getInstance()->obtainWeapon(500);
        // Parts and gold go into the record before the tab is opened, because the page takes them
        // up when it builds its slots; a later change needs updateSlot. Gold is stored as text.
        record().weaponPartsNum[0] = parts;
        record().gold = std::to_string(gold);
        EquipLayer* page = openTab(0);
        EXPECT_NE(page, nullptr);
        if (!page) {
            return nullptr;
        }
        EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(500));
        tapAt(slotWorld(page, 0));
        EXPECT_EQ(page->getSelectedSlot(), 0);
        // For an owned weapon the action button opens the upgrade dialog; for one not owned yet
        // the same button composes it.
        tapNode(page->getActionButton());
        EXPECT_NE(page->getDialog(), nullptr);
        return page;
    }

    // The texts shown so far, in order. They add up over a test unless it clears them.
    std::vector<std::string> _messages;
    MessageBoxPresenter _previous;
};

TEST_F(EquipLayerTest, TheSlotUnderAPointFollowsTheTwoRowsAndStopsAtTheFifthColumn) {
    EquipLayer* page = openTab(0);
    ASSERT_NE(page, nullptr);
    // The two rows keep a fixed distance from the middle of the screen's height, so the expected
    // points move with the screen. At a height of 960 the base would be 130.
    const float base = ScreenAnchors::top().y / 2.0f - 350.0f;
    struct Row {
        float x, y;
        int slot;
    };
    // Five columns of 128 points fill the width of 640, so x = 130 is column 1 and x = 640 is
    // already outside. The upper row answers from base + 372 to base + 498 and the lower one from
    // base + 244; one point beyond these edges, as at 371 between the rows, there is no slot.
    const Row rows[] = {
        {64, base + 435, 0},     {0, base + 372, 0},    {639.9f, base + 498, 4}, {640, base + 435, -1},
        {-0.1f, base + 435, -1}, {130, base + 307, 6},  {600, base + 244, 9},    {300, base + 371, -1},
        {300, base + 499, -1},   {300, base + 243, -1},
    };
    for (const Row& r : rows) {
        // Printed relative to the base, so a failure can be matched with its row in the table.
        EXPECT_EQ(page->hitTestSlot(Vec2(r.x, r.y)), r.slot) << r.x << "," << r.y - base;
    }
    // The slots' own centres, as the layout places them, are found by their touches.
    for (int s = 0; s < EquipLayer::kSlots; ++s) {
        EXPECT_EQ(page->hitTestSlot(slotWorld(page, s)), s) << s;
    }
}

TEST_F(EquipLayerTest, TheBarAndRedPointFollowThePartsAndAnEmptySlotCannotBeSelected) {
    const int need = row(12).partsNeeded;
    // With a need of 1, one part fewer would be none at all and slot 2 would count as empty.
    ASSERT_GT(need, 1);
    // Four states on character 1's page: slot 2 one part short, slot 3 with just enough, slot 4
    // with none and slot 5 with a negative count that must read as 0.
    record().weaponPartsNum[12] = need - 1;
    record().weaponPartsNum[13] = row(13).partsNeeded;
    record().weaponPartsNum[14] = 0;
    record().weaponPartsNum[15] = -4; // damaged: read as none
    ASSERT_FALSE(WeaponMgr::getInstance()->isWeaponOwned(512));
    EquipLayer* page = openTab(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPartsLabel(2)->getString(), std::to_string(need - 1) + "/" + std::to_string(need));
    EXPECT_FLOAT_EQ(page->getPartsBar(2)->getPercent(), 100.0f * float(need - 1) / float(need));
    EXPECT_EQ(page->getRoot()->getChildByName("point_2"), nullptr);
    // The red point appears only once the parts suffice. Slot 3's weapon is still not owned, so
    // its level stays hidden.
    EXPECT_NE(page->getRoot()->getChildByName("point_3"), nullptr);
    EXPECT_FALSE(page->getLevelNode(3)->isVisible());
    EXPECT_EQ(page->getPartsLabel(5)->getString(), tessel::joinText("0/", row(15).partsNeeded));
    for (int empty : {4, 5}) {
        EXPECT_FALSE(page->getBarNode(empty)->isVisible());
        tapAt(slotWorld(page, empty));
        EXPECT_EQ(page->getSelectedSlot(), -1);
    }
    // Parts falling below the need take the red point away again.
    record().weaponPartsNum[13] = 0;
    // The page does not watch the record; a slot shows a changed count only after it is updated.
    page->updateSlot(3);
    EXPECT_EQ(page->getRoot()->getChildByName("point_3"), nullptr);

    // On character 1's page a selection shows all three bonus rows.
    tapAt(slotWorld(page, 2));
    EXPECT_EQ(page->getSelectedSlot(), 2);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(findLayoutNode(page->getRoot(), tessel::joinText("attacknode_", k))->isVisible()) << k;
    }
    EXPECT_FALSE(page->getActionButton()->isVisible()) << "short of parts: no compose";
    // A need of 0 must not be divided by.
    EXPECT_FLOAT_EQ(EquipLayer::partsPercent(3, 0), 100.0f) << "nothing needed shows a full bar";
}

TEST_F(EquipLayerTest, ComposingShortOfGoldChangesNothingAndWithEnoughPaysAndGrantsTheWeapon) {
    const int number = 21; // character 2, slot 1
    const WeaponUpgrade cost = row(number);
    // Two parts more than needed, so the 2 left at the end show that exactly the need was taken.
    record().weaponPartsNum[number] = cost.partsNeeded + 2;
    // One coin short, the closest case that must still be refused.
    record().gold = std::to_string(cost.gold - 1);
    ASSERT_FALSE(WeaponMgr::getInstance()->isWeaponOwned(500 + number));
    EquipLayer* page = openTab(2);
    ASSERT_NE(page, nullptr);
    tapAt(slotWorld(page, 1));
    ASSERT_EQ(page->getSelectedSlot(), 1);
    ASSERT_TRUE(page->getActionButton()->isVisible());
    EXPECT_TRUE(page->getCostNode()->isVisible());
    EXPECT_EQ(findLayoutChild<ui::Text>(page->getCostNode(), "goldnum")->getString(),
              std::to_string(cost.gold));

    tapNode(page->getActionButton());
    ASSERT_EQ(_messages, std::vector<std::string>{ResMgr::getInstance()->text("no_gold")});
    // The refusal has to come before anything is taken: parts, weapon and gold stay as they were.
    EXPECT_EQ(record().weaponPartsNum[number], cost.partsNeeded + 2);
    EXPECT_FALSE(WeaponMgr::getInstance()->isWeaponOwned(500 + number));

    // Makes the gold match the price exactly, which must be enough and leaves a balance of 0.
    UserData::getInstance()->addGold(1);
    tapNode(page->getActionButton());
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(500 + number));
    EXPECT_NE(page->getRoot()->getChildByName("wuqishengji"), nullptr) << "the compose effect plays";
    EXPECT_TRUE(page->getCostNode()->isVisible() == false);
    EXPECT_TRUE(page->getEquipNode()->isVisible());
    // Once the weapon is owned the equip controls appear, and the action button moves 90 points to
    // their left to make room.
    EXPECT_EQ(page->getActionButton()->getPositionX(), page->getEquipNode()->getPositionX() - 90.0f);
    // About 126 frames at 60 a second, a little more than the effect's two seconds.
    step(int(2.1f * 60));
    EXPECT_EQ(page->getRoot()->getChildByName("wuqishengji"), nullptr) << "gone after 2 s";

    reopenStore();
    EXPECT_EQ(record().weaponPartsNum[number], 2);
    EXPECT_EQ(UserData::getInstance()->getGold(), 0);
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(500 + number));
}

TEST_F(EquipLayerTest, EquippingBelowTheLevelLimitSaysTheLimitAndAtItMovesTheCheckMark) {
    // The first weapon of character 0 with a level limit above 1.
    int slot = -1;
    // Starts at slot 1, as slot 0 holds the weapon that is equipped from the beginning. A limit
    // above 1 is needed so that limit - 1 is still a valid level.
    for (int s = 1; s < 10 && slot < 0; ++s) {
        if (ParamMgr::getInstance()->getEquip(500 + s)->levelLimit > 1) {
            slot = s;
        }
    }
    ASSERT_GT(slot, 0);
    const int limit = ParamMgr::getInstance()->getEquip(500 + slot)->levelLimit;
    WeaponMgr::getInstance()->obtainWeapon(500);
    // Something has to be equipped before the page opens, so that there is a check mark to watch
    // moving.
    WeaponMgr::getInstance()->equipWeapon(0, 500);
    WeaponMgr::getInstance()->obtainWeapon(500 + slot);
    UserData::getInstance()->setPlayerLv(0, limit - 1);
    EquipLayer* page = openTab(0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getCheckMark(), nullptr);
    const Vec2 firstMark = page->getCheckMark()->getPosition();
    tapAt(slotWorld(page, slot));
    ASSERT_TRUE(page->getEquipNode()->isVisible());
    Node* ok = findLayoutNode(page->getEquipNode(), "btn_ok");
    tapNode(ok);
    const std::string expected = formatTextWithInt(ResMgr::getInstance()->text("lv_limit"), limit);
    ASSERT_EQ(_messages, std::vector<std::string>{expected});
    // The expected text comes from the game's own formatter, so equality alone would not show a
    // number that was never filled in.
    EXPECT_NE(expected.find(std::to_string(limit)), std::string::npos);
    EXPECT_FALSE(WeaponMgr::getInstance()->isWeaponEquipped(0, 500 + slot));

    // Exactly at the limit is enough: the limit is the lowest level allowed.
    UserData::getInstance()->setPlayerLv(0, limit);
    tapNode(ok);
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponEquipped(0, 500 + slot));
    EXPECT_EQ(page->getCheckMark()->getPosition(), page->getSlotPosition(slot) + Vec2(35, 0));
    // Clear of the slot's parts count under it.
    EXPECT_FALSE(page_boxes::overlap(page_boxes::worldBox(page->getCheckMark()),
                                     page_boxes::worldBox(page->getPartsLabel(slot))));
    EXPECT_NE(page->getCheckMark()->getPosition(), firstMark);
    EXPECT_FALSE(page->getEquipNode()->isVisible());
}

TEST_F(EquipLayerTest, ChanceWordsGoByTheirThresholdsAndTheLowestBelowThemAll) {
    struct Row {
        float rate;
        int word;
    };
    // The index grows as the rate falls. A rate equal to a threshold already earns its word, so
    // 1.0 gives 0 and 0.01 gives 6. Rates above 1 keep the first word, and anything under the last
    // threshold, 0 included, keeps word 6.
    for (const Row r : {Row{2.0f, 0}, Row{1.0f, 0}, Row{0.8f, 1}, Row{0.5f, 3}, Row{0.1f, 5}, Row{0.01f, 6},
                        Row{0.005f, 6}, Row{0.0f, 6}}) {
        EXPECT_EQ(EquipLayer::chanceWordIndex(r.rate), r.word) << r.rate;
    }
}

TEST_F(EquipLayerTest, AFailedUpgradeCostsGoldAndPartsAndCountsForTheDay) {
    // The first level of grade 0 whose step can fail.
    const auto& steps = ParamMgr::getInstance()->weaponUpgrades()[0];
    int chancy = 0;
    // Steps at 0.99 or more are passed over, so that the draw of 0.999 used below lies clearly
    // above the chosen step's rate.
    while (chancy < int(steps.size()) && steps[chancy].successRate >= 0.99f) {
        ++chancy;
    }
    ASSERT_LT(chancy, int(steps.size()));
    // Has to come before row(0), which picks the row by the weapon's level.
    record().weaponLv[0] = chancy;
    const WeaponUpgrade cost = row(0);
    // One part and seven coins too many, so the remainders 1 and 7 prove the exact price was paid.
    EquipLayer* page = openDialog(cost.partsNeeded + 1, cost.gold + 7);
    ASSERT_NE(page, nullptr);
    // Read after openDialog, which obtains the weapon again; what stands here now is what a failed
    // attempt must leave alone.
    const int level = record().weaponLv[0];
    const SaveQuad bonus = record().weaponAttack[0];
    EXPECT_EQ(dialogText(page, "panel_propety/panel_property_5/chance"),
              ResMgr::getInstance()->text(
                  tessel::joinText("p_name_", EquipLayer::chanceWordIndex(cost.successRate))));
    const int dayBefore = record().dayWeaponUp;
    // A draw above the success rate fails the upgrade.
    scriptRandomUnits({0.999f});
    tapNode(dialogChild(page, "bt_lv_up"));
    EXPECT_EQ(_messages, std::vector<std::string>{ResMgr::getInstance()->text("up_failed")});
    reopenStore();
    EXPECT_EQ(UserData::getInstance()->getGold(), 7);
    EXPECT_EQ(record().weaponPartsNum[0], 1);
    EXPECT_EQ(record().weaponLv[0], level);
    EXPECT_EQ(record().weaponAttack[0], bonus);
    // The day's counter goes by attempts, not successes, so it rises although the level did not.
    EXPECT_EQ(record().dayWeaponUp, dayBefore + 1);
}

TEST_F(EquipLayerTest, ASeededSuccessRaisesTheLevelAndDrawsTheBonusesInTheirOrder) {
    WeaponMgr::getInstance()->obtainWeapon(500);
    // Obtained first, so that the price is read for the weapon as the dialog will find it.
    const WeaponUpgrade cost = row(0);
    EquipLayer* page = openDialog(cost.partsNeeded, cost.gold);
    ASSERT_NE(page, nullptr);
    const EquipParam* weapon = ParamMgr::getInstance()->getEquip(500);
    const int level = record().weaponLv[0];
    const SaveQuad b = record().weaponAttack[0];
    const int dayBefore = record().dayWeaponUp;
    const int achieved = AchieveMgr::getInstance()->getProgress(5);
    // Draws in the order attack, defence, hp-add, defence-add: lowest, highest, lowest, highest.
    scriptRandomUnits({0.0f});
    // Each draw is the new total, not the increase: the present bonus plus the least or the
    // greatest step. The third draw belongs to index 3 and the fourth to index 2.
    scriptRandomInts({b[0] + weapon->lvAddMin[0], b[1] + weapon->lvAddMax[1], b[3] + weapon->lvAddMin[3],
                      b[2] + weapon->lvAddMax[2]});
    tapNode(dialogChild(page, "bt_lv_up"));
    EXPECT_EQ(_messages, std::vector<std::string>{ResMgr::getInstance()->text("up_succeed")});
    EXPECT_EQ(record().weaponLv[0], level + 1);
    // The same four values in the order of the array. A page that drew index 2 before index 3
    // would store the last two the wrong way round.
    const SaveQuad expected{b[0] + weapon->lvAddMin[0], b[1] + weapon->lvAddMax[1],
                            b[2] + weapon->lvAddMax[2], b[3] + weapon->lvAddMin[3]};
    EXPECT_EQ(record().weaponAttack[0], expected);
    // The dialog, the slot and the character page show the new values.
    EXPECT_EQ(dynamic_cast<ui::TextAtlas*>(dialogChild(page, "wup_itembg_0/lv_num"))->getString(),
              std::to_string(level + 1));
    EXPECT_EQ(dialogText(page, "panel_propety/panel_property_1/num_0"), std::to_string(expected[0]));
    // Panels 3 and 4 show the bonuses crosswise to the array: panel 3 takes index 3 and panel 4
    // takes index 2.
    EXPECT_EQ(dialogText(page, "panel_propety/panel_property_3/num_0"), std::to_string(expected[3]));
    EXPECT_EQ(dialogText(page, "panel_propety/panel_property_4/num_0"), std::to_string(expected[2]));
    EXPECT_EQ(findLayoutChild<ui::TextAtlas>(page->getLevelNode(0), "lablv")->getString(),
              std::to_string(level + 1));
    // The character page lives in the same menu and must have been refreshed by the upgrade
    // without being opened again.
    PlayersLayer* players = firstChildOf<PlayersLayer>(MainLayer::getInstance()->getPageContainer());
    ASSERT_NE(players, nullptr);
    // The card shows the character's attack at the present level and the weapon's bonus as one
    // sum.
    const int attack =
        ParamMgr::getInstance()->getPlayerLvAttr(0, UserData::getInstance()->getPlayerLv(0))->attack;
    EXPECT_EQ(
        findLayoutChild<ui::TextAtlas>(players->getDetailCard(0), "wenpon_node/attack_next")->getString(),
        std::to_string(attack + expected[0]));
    EXPECT_NE(dialogChild(page, "wuqishengji"), nullptr);
    EXPECT_EQ(AchieveMgr::getInstance()->getProgress(5), achieved + 1) << "the weapon upgrades' achievement";

    reopenStore();
    EXPECT_EQ(record().weaponLv[0], level + 1);
    EXPECT_EQ(record().weaponAttack[0], expected);
    EXPECT_EQ(record().weaponPartsNum[0], 0);
    EXPECT_EQ(record().dayWeaponUp, dayBefore + 1);
}

TEST_F(EquipLayerTest, PastTheGradesLastRowTheLastCostsApplyAndTheRealLevelShows) {
    const auto& rows = ParamMgr::getInstance()->weaponUpgrades()[0];
    ASSERT_FALSE(rows.empty());
    // Five levels past the table's size, so taking the level as an index without a bound would
    // read outside it.
    const int beyond = static_cast<int>(rows.size()) + 5;
    WeaponMgr::getInstance()->obtainWeapon(500);
    record().weaponLv[0] = beyond;
    EquipLayer* page = openDialog(0, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dynamic_cast<ui::TextAtlas*>(dialogChild(page, "wup_itembg_0/lv_num"))->getString(),
              std::to_string(beyond));
    EXPECT_EQ(dialogText(page, "cost_num"), std::to_string(rows.back().gold));
    EXPECT_EQ(dialogText(page, "wup_itembg_0/num"), tessel::joinText("0/", rows.back().partsNeeded));
    // The next level is the real one plus 1, not the number of the last row.
    EXPECT_EQ(dialogText(page, "panel_propety/panel_property_0/num_1"), std::to_string(beyond + 1));
}

TEST_F(EquipLayerTest, ShortOfPartsTheTutorialGrantsNoGoldAndClosingForgetsTheDialog) {
    int stepsEnded = 0;
    WeaponMgr::getInstance()->obtainWeapon(500);
    const WeaponUpgrade cost = row(0);
    // One part short and no gold at all, so both shortages are reported, parts first.
    EquipLayer* page = openDialog(cost.partsNeeded - 1, 0);
    auto* overlay = new RecordingGuide();
    overlay->onStepEnd = [&stepsEnded] { ++stepsEnded; };
    // Only now, because openDialog assigns the set of real parts anew.
    menuStandIns().real.insert(kGuideReal.begin(), kGuideReal.end());
    ASSERT_NE(page, nullptr);
    tapNode(dialogChild(page, "bt_lv_up"));
    // Without the tutorial's grant the gold is short as well.
    EXPECT_EQ(_messages, (std::vector<std::string>{ResMgr::getInstance()->text("no_parts"),
                                                   ResMgr::getInstance()->text("no_gold")}));
    EXPECT_EQ(UserData::getInstance()->getGold(), 0) << "no grant for an attempt refused";

    // With the parts the tutorial pays for its upgrade.
    record().weaponPartsNum[0] = cost.partsNeeded;
    _messages.clear();
    scriptRandomUnits({0.0f});
    tapNode(dialogChild(page, "bt_lv_up"));
    EXPECT_EQ(_messages, std::vector<std::string>{ResMgr::getInstance()->text("up_succeed")});
    // Started at 0 and ends at 0: the grant covers the price of the upgrade and leaves nothing
    // over.
    EXPECT_EQ(UserData::getInstance()->getGold(), 0);

    // Taken just before closing, so that only the step ended by the close button is counted.
    const int before = stepsEnded;
    // Kept for its address alone. After the dialog closes it is compared with the menu's children
    // and must not be used in any other way.
    LayerColor* dialog = page->getDialog();
    tapNode(dialogChild(page, "bt_close"));
    EXPECT_EQ(page->getDialog(), nullptr);
    EXPECT_EQ(stepsEnded, before + 1);
    for (Node* child : MainLayer::getInstance()->getChildren()) {
        EXPECT_NE(child, static_cast<Node*>(dialog));
    }
    menuStandIns() = MenuStandIns{};
    overlay->release();
}

TEST_F(EquipLayerTest, TheFirstPageAnswersTheTutorialAndTakesOnlyItsOwnGuideListenerAlong) {
    std::vector<Vec2> tips;
    int ended = 0;
    EquipLayer* page = openTab(0);
    ASSERT_NE(page, nullptr);
    auto* overlay = new RecordingGuide();
    // Added after openTab, which would otherwise overwrite it.
    menuStandIns().real.insert(kGuideReal.begin(), kGuideReal.end());
    // Kind 1 at step 3 is the state in which the page answers the event by pointing at its first
    // slot.
    overlay->setKind(1);
    overlay->setStep(3);
    overlay->onStepEnd = [&ended] { ++ended; };
    overlay->onTip = [&tips](int mode, const Vec2& at) {
        EXPECT_EQ(mode, 1);
        tips.push_back(at);
    };
    EventDispatcher* events = page->getEventDispatcher();
    events->dispatchCustomEvent("guide_end");
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], slotWorld(page, 0));
    overlay->setStep(4);
    events->dispatchCustomEvent("guide_end");
    EXPECT_EQ(tips.size(), 1u) << "only step 3 points at the first slot";

    // Slot 0 under the tutorial ends the step and points at the action button half a second later.
    WeaponMgr::getInstance()->obtainWeapon(500);
    // The page was built while the weapon was not owned, and an empty slot takes no selection, so
    // the slot has to be updated before the tap.
    page->updateSlot(0);
    tapAt(slotWorld(page, 0));
    EXPECT_EQ(ended, 1);
    // Forty frames are about 0.67 s, enough for the half second's delay to pass.
    step(40);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[1], page->getActionButton()->convertToWorldSpace(Vec2(47, 47)));

    // Another screen's listener of the event outlives the page.
    int heard = 0;
    // Registered for the same event as the page's own listener. If the page removed listeners by
    // the event's name when it goes, this one would go too and heard would stay 0.
    auto* other = events->addCustomEventListener("guide_end", [&heard](EventCustom*) { ++heard; });
    show(Scene::create()); // the menu goes, and its pages with it
    step();
    events->dispatchCustomEvent("guide_end");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(tips.size(), 2u) << "the page gone hears nothing";
    // The listener refers to a local counter, so it has to be removed before the test returns.
    events->removeEventListener(other);
    menuStandIns() = MenuStandIns{};
    overlay->release();
}

// Each owned slot's level keeps to its slot's column, so that the first slot's level stays on the page
// and no slot's level runs into its neighbour's; the equipped slot's check mark keeps clear of both
// the level and the parts count.
TEST_F(EquipLayerTest, ASlotsLevelKeepsToItsColumnAndTheCheckMarkClearOfItsTexts) {
    // Each slot gets a two-digit level and parts to spare, so that level, red point and parts
    // count show together, which is the most crowded a slot is tested.
    for (int s = 0; s < EquipLayer::kSlots; ++s) {
        WeaponMgr::getInstance()->obtainWeapon(500 + s);
        record().weaponLv[s] = 20;
        // Enough parts for the next level: the slot's red point shows at its corner.
        record().weaponPartsNum[s] = 999;
    }
    WeaponMgr::getInstance()->equipWeapon(0, 500);
    EquipLayer* page = openTab(0);
    ASSERT_NE(page, nullptr);
    for (int s = 0; s < EquipLayer::kSlots; ++s) {
        SCOPED_TRACE(s);
        Node* level = page->getLevelNode(s);
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(level->isVisible());
        const float middle = slotWorld(page, s).x;
        const float half = EquipLayer::kSlotWidth / 2.0f;
        // Each part of the level is measured by its own world box, since a label and its number
        // could leave the column separately.
        for (Node* part : level->getChildren()) {
            const Rect box = page_boxes::worldBox(part);
            EXPECT_GE(box.getMinX(), middle - half) << "past the slot's left";
            EXPECT_LE(box.getMaxX(), middle + half) << "past the slot's right";
        }
        Node* point = page->getRoot()->getChildByName(tessel::joinText("point_", s));
        ASSERT_NE(point, nullptr);
        // The red point sits at the slot's corner, near the level's digits, and must not cover
        // them.
        EXPECT_FALSE(page_boxes::overlap(page_boxes::worldBox(point),
                                         page_boxes::worldBox(findLayoutNode(level, "lablv"))));
    }
    ASSERT_NE(page->getCheckMark(), nullptr);
    // Only slot 0 carries the mark, as weapon 500 is the one equipped, so it is checked against
    // that slot's texts alone.
    const Rect mark = page_boxes::worldBox(page->getCheckMark());
    EXPECT_FALSE(page_boxes::overlap(mark, page_boxes::worldBox(page->getPartsLabel(0))));
    for (Node* part : page->getLevelNode(0)->getChildren()) {
        EXPECT_FALSE(page_boxes::overlap(mark, page_boxes::worldBox(part)));
    }
}
