// The character page on the real bundle: its cards at rest, the list giving way to the details (and at
// once, from the bag), the way back with one character's card first, the menu's tabs driving it, the
// fifth character's buy card and unlock, the role buttons by touch, the panels at the last level and for
// a previewed weapon, listeners that end with the page, and the equipped weapon on both figures of a
// character after each refresh.
#include "pages/PlayersLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/Skin.h"
#include "fight/Role.h"
#include "figures/GameArmtr.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "pages/PageBoxes.h"
#include "pages/PageSheets.h"
#include "pages/PlayerPanel.h"
#include "scenes/ScreenTestSupport.h"
#include "store/PurchaseLayer.h"
#include "ui/Button.h"
#include "ui/LoadingBar.h"
#include "ui/Scale9Sprite.h"
#include "ui/ScrollView.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/QxPageView.h"

using namespace tessel;

class PlayersLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WeaponMgr::destroyInstance();
        TeamRosterMgr::destroyInstance();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        menuStandIns() = MenuStandIns{};
        loadPageSheets();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        menuStandIns() = MenuStandIns{};
    }
    static std::string atlas(Node* card, const std::string& path) {
        auto* label = findLayoutChild<ui::TextAtlas>(card, path);
        return label ? label->getString() : "<missing>";
    }
    /// The main menu, wired to the pages as the game wires it, running.
    MainLayer* openWiredMenu() {
        menuStandIns().real = kPagesReal;
        show(StandInMenu::createScene());
        return MainLayer::getInstance();
    }
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        const Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
        tap(at.x, at.y);
        step();
    }
    /// A sum over the pixels of a box of design points, one sample per pixel.
    uint64_t boxSum(float x0, float y0, float x1, float y1) {
        uint64_t sum = 0;
        for (float y = y0; y < y1; y += kPointsPerPixel) {
            for (float x = x0; x < x1; x += kPointsPerPixel) {
                sum = sum * 31 + pixelAt(x, y);
            }
        }
        return sum;
    }
    PlayersLayer* open() {
        Scene* scene = Scene::create();
        PlayersLayer* page = PlayersLayer::create();
        EXPECT_NE(page, nullptr);
        scene->addChild(page);
        show(scene);
        return page;
    }
    void seconds(float s) { step(int(s * 60.0f) + 2); }
    /// The weapon pictures a figure wears: the displays of its bones that come from "wuqi/".
    static std::vector<std::string> weaponPictures(GameArmtr* figure) {
        std::vector<std::string> pictures;
        if (!figure || !figure->getArmature()) {
            return pictures;
        }
        for (const auto& entry : figure->getArmature()->getBoneDic()) {
            auto* skin = dynamic_cast<mosaic::Skin*>(entry.second->getDisplayRenderNode());
            if (skin && skin->getDisplayName().rfind("wuqi/", 0) == 0) {
                pictures.push_back(skin->getDisplayName());
            }
        }
        std::sort(pictures.begin(), pictures.end());
        return pictures;
    }
    /// The pictures of one of the character's ten weapon ids: the weapon, and character 1's shield.
    static std::vector<std::string> picturesOf(int character, int weaponId) {
        static const char* const kNames[] = {"hap", "tor", "sil", "ruk", "mio"};
        const std::string n = std::to_string(weaponId - 500 - 10 * character + 1);
        std::vector<std::string> pictures{tessel::joinText("wuqi/", kNames[character], "_wuqi_", n, ".png")};
        if (character == 1) {
            pictures.push_back(tessel::joinText("wuqi/tor_dun_", n, ".png"));
        }
        std::sort(pictures.begin(), pictures.end());
        return pictures;
    }
    /// Both figures of every character wear their equipped weapon.
    void expectEquippedOnBothFigures(PlayersLayer* page, const char* when) {
        SCOPED_TRACE(when);
        for (int c = 0; c < PlayersLayer::kCharacters; ++c) {
            const std::vector<std::string> equipped = picturesOf(c, PlayerPanel::equippedWeaponId(c));
            EXPECT_EQ(weaponPictures(page->getListArmature(c)), equipped) << "list figure " << c;
            EXPECT_EQ(weaponPictures(page->getDetailArmature(c)), equipped) << "detail figure " << c;
        }
    }
    /// Dresses both figures of the character in another weapon, as a stale picture would be.
    static void dressStale(PlayersLayer* page, int character) {
        const int other = 500 + 10 * character + 9;
        changeWeaponSkin(page->getListArmature(character), character, other);
        changeWeaponSkin(page->getDetailArmature(character), character, other);
    }
};

TEST_F(PlayersLayerTest, TheListGivesWayToTheDetailsAndComesBackWithTheChosenCardFirst) {
    PlayersLayer* page = open();
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < PlayersLayer::kCharacters; ++i) {
        EXPECT_EQ(page->getEntry(i)->getPosition(), PlayersLayer::kListPositions[i]) << i;
        EXPECT_EQ(page->getEntryBox(i)->getPosition(), PlayersLayer::kBoxStart) << i;
    }
    EXPECT_FALSE(page->getDetails()->isVisible());

    page->showChangeToOtherLayer(0.4f);
    EXPECT_FALSE(page->getList()->isTouchEnabled());
    seconds(0.5f);
    // Entries 1..4 moved by four times their offset from entry 0, from where they were.
    const Vec2 p0 = PlayersLayer::kListPositions[0];
    const Vec2 p3 = PlayersLayer::kListPositions[3];
    EXPECT_EQ(page->getEntry(3)->getPosition(), p3 + (p3 - p0) * 4.0f);
    EXPECT_FALSE(page->getEntry(3)->isVisible());
    EXPECT_FALSE(page->getEntry(0)->isVisible());
    EXPECT_EQ(page->getEntryBox(0)->getPosition(), PlayersLayer::kBoxStart + Vec2(300, 185));
    EXPECT_TRUE(page->getDetails()->isVisible());

    page->showChangeBackTo(0.4f, 2);
    // At the start the chosen card sits 100 above its place, the others four times as far from it.
    EXPECT_EQ(page->getEntry(2)->getPosition(), PlayersLayer::kListPositions[2] + Vec2(0, 100));
    EXPECT_EQ(page->getEntryBox(2)->getPosition(), PlayersLayer::kBoxRaised);
    seconds(0.5f);
    for (int i = 0; i < PlayersLayer::kCharacters; ++i) {
        EXPECT_EQ(page->getEntry(i)->getPosition(), PlayersLayer::kListPositions[i]) << i;
        EXPECT_TRUE(page->getEntry(i)->isVisible()) << i;
    }
    EXPECT_EQ(page->getEntryBox(2)->getPosition(), PlayersLayer::kBoxRaised + Vec2(-300, -185));
    EXPECT_EQ(page->getEntryBox(0)->getPosition(), PlayersLayer::kBoxResting);
    EXPECT_FALSE(page->getDetails()->isVisible());
    EXPECT_TRUE(page->getList()->isTouchEnabled());

    // From the bag the change ends at once.
    page->showChangeToOtherLayer(0);
    EXPECT_TRUE(page->getDetails()->isVisible());
    EXPECT_FALSE(page->getEntry(1)->isVisible());
}

// The cards' rows follow each other as one list: each row's cards start below the lowest weapon box of
// the row above, with no band of empty ground between them.
TEST_F(PlayersLayerTest, TheRowsOfCardsFollowEachOtherWithoutOverlapOrAGap) {
    PlayersLayer* page = open();
    ASSERT_NE(page, nullptr);
    const auto worldBox = [](Node* node) {
        EXPECT_NE(node, nullptr);
        return page_boxes::worldBox(node);
    };
    // Each row's top (its cards' grounds) and bottom (the lowest of its weapon boxes).
    const std::vector<std::vector<int>> rows = {{0, 1}, {2, 3}, {4}};
    std::vector<float> tops, bottoms;
    for (const std::vector<int>& row : rows) {
        float top = -1e9f, bottom = 1e9f;
        for (int c : row) {
            const Rect card = worldBox(findLayoutNode(page->getEntry(c), "root/card_bg"));
            const Rect box = worldBox(findLayoutNode(page->getEntry(c), "root/wenpon_node/box_bg"));
            EXPECT_GE(card.getMinY(), box.getMaxY() - 1.0f) << "character " << c << "'s box under its card";
            top = std::max(top, card.getMaxY());
            bottom = std::min(bottom, box.getMinY());
        }
        tops.push_back(top);
        bottoms.push_back(bottom);
    }
    constexpr float kMostGround = 60.0f;
    for (size_t r = 1; r < rows.size(); ++r) {
        const float gap = bottoms[r - 1] - tops[r];
        EXPECT_GE(gap, 0.0f) << "row " << r << " runs into the row above";
        EXPECT_LE(gap, kMostGround) << "row " << r << " lies " << gap << " points below the row above";
    }
}

TEST_F(PlayersLayerTest, TheMenuTabsDriveTheCharacterPage) {
    MainLayer* menu = openWiredMenu();
    ASSERT_NE(menu, nullptr);
    PlayersLayer* page = firstChildOf<PlayersLayer>(menu->getPageContainer());
    ASSERT_NE(page, nullptr);
    menu->selectTab(0);
    seconds(0.6f);
    EXPECT_TRUE(page->getEntry(4)->isVisible());
    menu->selectTab(2);
    seconds(0.6f);
    EXPECT_TRUE(page->getDetails()->isVisible());
    EXPECT_FALSE(page->getEntry(4)->isVisible());
    menu->getWeaponPageView()->setCurPageIndex(3);
    menu->selectTab(1);
    seconds(0.6f);
    EXPECT_FALSE(page->getDetails()->isVisible());
    EXPECT_EQ(page->getEntryBox(3)->getPosition(), PlayersLayer::kBoxRaised + Vec2(-300, -185));
}

TEST_F(PlayersLayerTest, TheFifthCharacterShowsItsBuyCardUntilTheRosterUnlocksIt) {
    ASSERT_EQ(TeamRosterMgr::getInstance()->getRoleState(4), TeamRosterMgr::kNotOwned);
    // One purchase at a time: an offer an earlier test of the program left open would refuse this one.
    if (PurchaseLayer* left = PurchaseLayer::getInstance()) {
        left->removeFromParent();
    }
    ASSERT_EQ(PurchaseLayer::getInstance(), nullptr);
    MainLayer* menu = openWiredMenu();
    ASSERT_NE(menu, nullptr);
    menu->selectTab(0);
    seconds(0.6f);
    PlayersLayer* page = firstChildOf<PlayersLayer>(menu->getPageContainer());
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page->getListBuyCard(i), nullptr) << i;
        EXPECT_TRUE(page->getListCard(i)->isVisible()) << i;
    }
    ASSERT_NE(page->getListBuyCard(4), nullptr);
    ASSERT_NE(page->getDetailBuyCard(4), nullptr);
    EXPECT_FALSE(page->getListCard(4)->isVisible());
    EXPECT_FALSE(page->getDetailCard(4)->isVisible());

    page->getList()->jumpToBottom();
    step();
    ASSERT_EQ(PurchaseLayer::getInstance(), nullptr);
    tapNode(findLayoutNode(page->getListBuyCard(4), "equipbtn"));
    ASSERT_NE(PurchaseLayer::getInstance(), nullptr);
    EXPECT_EQ(PurchaseLayer::getInstance()->getItemId(), PlayersLayer::kFifthGoods);
    PurchaseLayer::getInstance()->removeFromParent();

    UserData::getInstance()->setPlayerLv(4, 7);
    TeamRosterMgr::getInstance()->unlockRole(4);
    EXPECT_FALSE(page->getListBuyCard(4)->isVisible());
    EXPECT_FALSE(page->getDetailBuyCard(4)->isVisible());
    EXPECT_TRUE(page->getListCard(4)->isVisible());
    EXPECT_TRUE(page->getDetailCard(4)->isVisible());
    const int level = UserData::getInstance()->getPlayerLv(4);
    EXPECT_EQ(atlas(page->getDetailCard(4), "text_lv"), std::to_string(level));
    EXPECT_EQ(atlas(page->getListCard(4), "player_hp"),
              std::to_string(ParamMgr::getInstance()->getPlayerLvAttr(4, level)->hp));
}

TEST_F(PlayersLayerTest, ARoleButtonTogglesTheTeamWithItsLookAndTheTopBarTotals) {
    MainLayer* menu = openWiredMenu();
    ASSERT_NE(menu, nullptr);
    menu->selectTab(0);
    seconds(0.6f);
    PlayersLayer* page = firstChildOf<PlayersLayer>(menu->getPageContainer());
    ASSERT_NE(page, nullptr);
    TeamRosterMgr* roster = TeamRosterMgr::getInstance();
    ASSERT_EQ(roster->getRoleState(1), TeamRosterMgr::kInTeam);
    ui::Button* button = page->getRoleButton(1);
    auto* des = findLayoutChild<Sprite>(button, "des");
    EXPECT_TRUE(shows(button->getRendererNormal()->getSprite(), "main_player_off_0.png"));
    EXPECT_TRUE(shows(des, "main_text_ljxx.png"));
    auto* totals = findLayoutChild<ui::TextAtlas>(menu->getTopInfoNode(), "AtlasLabel_1");
    ASSERT_NE(totals, nullptr);
    const std::string before = totals->getString();

    tapNode(button);
    EXPECT_EQ(roster->getRoleState(1), TeamRosterMgr::kIdle);
    EXPECT_TRUE(shows(button->getRendererNormal()->getSprite(), "main_playeron_0.png"));
    EXPECT_TRUE(shows(des, "main_text_ljcz.png"));
    EXPECT_EQ(totals->getString(), std::to_string(PlayerPanel::teamTotals().hp));
    EXPECT_NE(totals->getString(), before);

    tapNode(button);
    EXPECT_EQ(roster->getRoleState(1), TeamRosterMgr::kInTeam);
    EXPECT_TRUE(shows(des, "main_text_ljxx.png"));
    EXPECT_EQ(totals->getString(), before);
}

TEST_F(PlayersLayerTest, PanelsHideTheNextExperienceAtTheLastLevelAndPreviewCharacterThreesHpAdd) {
    UserData* data = UserData::getInstance();
    data->setPlayerLv(2, PlayerPanel::kMaxLevel);
    const int weapon = 537; // character 3's eighth weapon, not owned
    data->current().weaponAttack[37] = {1, 2, 3, 40};
    PlayersLayer* page = open();
    ASSERT_NE(page, nullptr);
    const PlayerLvAttr* last = ParamMgr::getInstance()->getPlayerLvAttr(2, PlayerPanel::kMaxLevel);
    for (Node* card : {page->getListCard(2), page->getDetailCard(2)}) {
        EXPECT_FALSE(findLayoutNode(card, "player_nextexp")->isVisible());
        EXPECT_FLOAT_EQ(findLayoutChild<ui::LoadingBar>(card, "expbar")->getPercent(),
                        PlayerPanel::expPercent(data->getPlayerExp(2), last->nextExp));
    }
    EXPECT_TRUE(findLayoutNode(page->getListCard(1), "player_nextexp")->isVisible());

    ASSERT_FALSE(WeaponMgr::getInstance()->isWeaponOwned(weapon));
    page->showWeaponInfo(3, weapon);
    const int hpAdd = ParamMgr::getInstance()->getPlayerLvAttr(3, data->getPlayerLv(3))->hpAdd;
    for (Node* card : {page->getListCard(3), page->getDetailCard(3)}) {
        EXPECT_EQ(atlas(card, "wenpon_node/attack_cur"), std::to_string(hpAdd));
        EXPECT_EQ(atlas(card, "wenpon_node/attack_next"), std::to_string(hpAdd + 40));
        EXPECT_TRUE(shows(findLayoutChild<Sprite>(card, "wenpon_node/weapon"),
                          ParamMgr::getInstance()->getEquip(weapon)->picName));
    }
    // A weapon of another character previews nothing.
    page->showWeaponInfo(3, 500);
    EXPECT_EQ(atlas(page->getListCard(3), "wenpon_node/attack_next"), std::to_string(hpAdd + 40));
}

TEST_F(PlayersLayerTest, ADestroyedPageIsNeverCalledBack) {
    WeaponMgr::getInstance()->obtainWeapon(511);
    PlayersLayer* page = PlayersLayer::create();
    ASSERT_NE(page, nullptr);
    page->retain();
    step();
    page->release(); // destroyed here
    WeaponMgr::getInstance()->equipWeapon(1, 511);
    TeamRosterMgr::getInstance()->toggleRole(1);
    TeamRosterMgr::getInstance()->unlockRole(4);
    EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponEquipped(1, 511));
}

TEST_F(PlayersLayerTest, BothFiguresOfACharacterWearItsEquippedWeaponAfterEveryRefresh) {
    MainLayer* menu = openWiredMenu();
    ASSERT_NE(menu, nullptr);
    PlayersLayer* page = firstChildOf<PlayersLayer>(menu->getPageContainer());
    ASSERT_NE(page, nullptr);
    expectEquippedOnBothFigures(page, "built");

    // Equipping another weapon dresses both figures of that character only.
    std::vector<std::vector<std::string>> before;
    for (int c = 0; c < PlayersLayer::kCharacters; ++c) {
        before.push_back(weaponPictures(page->getDetailArmature(c)));
    }
    WeaponMgr* weapons = WeaponMgr::getInstance();
    weapons->obtainWeapon(516);
    weapons->equipWeapon(1, 516);
    const std::vector<std::string> seventh = picturesOf(1, 516);
    EXPECT_EQ(weaponPictures(page->getListArmature(1)), seventh);
    EXPECT_EQ(weaponPictures(page->getDetailArmature(1)), seventh);
    for (int c = 0; c < PlayersLayer::kCharacters; ++c) {
        if (c != 1) {
            EXPECT_EQ(weaponPictures(page->getListArmature(c)), before[c]) << c;
            EXPECT_EQ(weaponPictures(page->getDetailArmature(c)), before[c]) << c;
        }
    }

    // An accepted tab tap dresses all five again.
    for (int c = 0; c < PlayersLayer::kCharacters; ++c) {
        dressStale(page, c);
    }
    step(40); // the menu bar's entry slide
    tapNode(menu->getTabItem(0));
    ASSERT_EQ(menu->getCurTab(), 1);
    expectEquippedOnBothFigures(page, "after a tab tap");

    // Experience reaches the panel through the menu's refresh of the one character.
    dressStale(page, 2);
    UserData::getInstance()->addPlayerExp(2, 1);
    expectEquippedOnBothFigures(page, "after experience");

    // The fifth character's unlock refreshes it as well.
    dressStale(page, 4);
    TeamRosterMgr::getInstance()->unlockRole(4);
    expectEquippedOnBothFigures(page, "after the unlock");
}

TEST_F(PlayersLayerTest, TheEquippedWeaponIsDrawnOnTheCharactersArmature) {
    WeaponMgr* weapons = WeaponMgr::getInstance();
    weapons->obtainWeapon(500);
    weapons->obtainWeapon(509);
    weapons->equipWeapon(0, 500);
    PlayersLayer* page = open();
    ASSERT_NE(page, nullptr);
    GameArmtr* figure = page->getListArmature(0);
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->getArmature(), nullptr);
    pauseNodeTree(page); // one pose for every picture
    step();
    const Vec2 at = worldPosition(figure);
    auto sum = [&] { return boxSum(at.x - 120, at.y - 40, at.x + 120, at.y + 260); };
    const uint64_t first = sum();
    weapons->equipWeapon(0, 509);
    step();
    const uint64_t other = sum();
    EXPECT_NE(other, first) << "the other weapon's picture is drawn";
    weapons->equipWeapon(0, 500);
    step();
    EXPECT_EQ(sum(), first) << "and the first one again";
}
