// The weapon page on the real bundle: the slot under a touch (two rows of five, nothing between or
// beside them), the selected weapon's texts and rows per character, a weapon neither owned nor begun,
// the selected slot touched again, and the menu forwarding touches of the weapon tab to the page shown.
#include "pages/EquipLayer.h"

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "app/MainMenuWiring.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxPageView.h"

using namespace tessel;

class EquipLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        MainMenuHooks::get() = MainMenuHooks{};
        for (const char* sheet : {"ui/mainui.plist", "ui/wupui.plist", "ui/newstoreui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
    }
    void TearDown() override {
        ScreenTest::TearDown();
        MainMenuHooks::get() = MainMenuHooks{};
    }
    EquipLayer* open(int character) {
        Scene* scene = Scene::create();
        EquipLayer* page = EquipLayer::create(character);
        EXPECT_NE(page, nullptr);
        if (page) {
            scene->addChild(page);
        }
        show(scene);
        return page;
    }
    static Vec2 slotPoint(EquipLayer* page, int slot) {
        const Vec2 row = findLayoutNode(page->getLayout(), slot < 5 ? "btn_0" : "btn_5")->getPosition();
        return page->getLayout()->convertToWorldSpace(row + Vec2(128.0f * float(slot % 5), 0));
    }
    static std::string text(EquipLayer* page, const char* name) {
        auto* t = findLayoutChild<ui::Text>(page->getLayout(), name);
        return t ? t->getString() : "<missing>";
    }
};

TEST_F(EquipLayerTest, TheSlotUnderAPointIsFoundInTwoRowsOfFive) {
    EquipLayer* page = open(0);
    ASSERT_NE(page, nullptr);
    const Vec2 lower = findLayoutNode(page->getLayout(), "btn_0")->getPosition();
    const Vec2 upper = findLayoutNode(page->getLayout(), "btn_5")->getPosition();
    struct Row {
        Vec2 at;
        int slot;
    };
    const Row rows[] = {
        {lower, 0},
        {lower + Vec2(128 * 4 + 63, 0), 4},
        {lower + Vec2(-65, 0), -1},     // left of the rows
        {lower + Vec2(128 * 5, 0), -1}, // right of them
        {upper + Vec2(128 * 2, 62), 7},
        {(lower + upper) / 2, -1},  // between the rows
        {lower + Vec2(0, -64), -1}, // under the lower row
    };
    for (const Row& row : rows) {
        EXPECT_EQ(page->slotAt(row.at), row.slot) << row.at.x << "," << row.at.y;
    }
}

TEST_F(EquipLayerTest, ATouchShowsTheWeaponWithItsLevelAndTheRowsOfItsCharacter) {
    UserData* data = UserData::getInstance();
    WeaponMgr* weapons = WeaponMgr::getInstance();
    struct Row {
        int character, slot, rows, firstValue;
        const char* icon;
    };
    for (const Row row :
         {Row{0, 0, 1, 0, "mainui_shuxinicon_3.png"}, Row{1, 0, 3, 0, nullptr},
          Row{3, 0, 1, 3, "mainui_shuxinicon_10.png"}, Row{4, 0, 1, 0, "mainui_shuxinicon_2.png"}}) {
        SCOPED_TRACE(row.character);
        const int number = row.character * 10 + row.slot;
        data->current().weaponLv[number] = 4;
        data->current().weaponAttack[number] = {21, 22, 23, 24};
        data->current().weaponPartsNum[number] = 1; // begun, so it can be looked at
        EquipLayer* page = open(row.character);
        ASSERT_NE(page, nullptr);
        const Vec2 at = slotPoint(page, row.slot);
        page->touchBegan(at);
        EXPECT_EQ(page->getSelectedSlot(), row.slot);
        EXPECT_EQ(text(page, "text_title"), ParamMgr::getInstance()->getEquip(500 + number)->name);
        EXPECT_EQ(text(page, "text_wenpon_lv"), "LV.4");
        EXPECT_EQ(text(page, "text_wenpon_rare"), ResMgr::getInstance()->text("wenpon_lv_pos_0"));
        EXPECT_TRUE(page->getMarker()->isVisible());
        EXPECT_EQ(page->getMarker()->getPosition(),
                  findLayoutNode(page->getLayout(), "btn_0")->getPosition());
        // Equip button: owned and not equipped only.
        const bool owned = weapons->isWeaponOwned(500 + number);
        EXPECT_EQ(findLayoutNode(page->getLayout(), "btn_node/btn_ok")->isVisible(),
                  owned && !weapons->isWeaponEquipped(row.character, 500 + number));
        for (int r = 0; r < 3; ++r) {
            Node* node = findLayoutNode(page->getLayout(), "attacknode_" + std::to_string(r));
            EXPECT_EQ(node->isVisible(), r < row.rows) << r;
            if (r < row.rows) {
                EXPECT_EQ(findLayoutChild<ui::TextAtlas>(node, "attack_next")->getString(),
                          std::to_string(21 + row.firstValue + r));
            }
        }
        show(Scene::create());
    }
}

TEST_F(EquipLayerTest, AnUnknownWeaponOrTheSelectedSlotAgainChangesNothing) {
    UserData* data = UserData::getInstance();
    EquipLayer* page = open(2);
    ASSERT_NE(page, nullptr);
    const int unknown = 2 * 10 + 9;
    ASSERT_FALSE(WeaponMgr::getInstance()->isWeaponOwned(500 + unknown));
    data->current().weaponPartsNum[unknown] = 0;
    page->touchBegan(slotPoint(page, 9));
    EXPECT_EQ(page->getSelectedSlot(), -1);
    EXPECT_FALSE(page->getMarker()->isVisible());
    EXPECT_LT(page->getSlotPicture(9)->getOpacity(), 255);

    // With parts it can be looked at.
    data->current().weaponPartsNum[unknown] = 1;
    page->updateSlot(9);
    EXPECT_EQ(page->getSlotPicture(9)->getOpacity(), 255);
    page->touchBegan(slotPoint(page, 9));
    EXPECT_EQ(page->getSelectedSlot(), 9);
    EXPECT_FALSE(findLayoutNode(page->getLayout(), "btn_node/btn_ok")->isVisible()) << "not owned: no equip";
    EXPECT_FALSE(findLayoutNode(page->getLayout(), "text_wenpon_lv")->isVisible());

    // The selected slot again: its texts stay as they are.
    auto* title = findLayoutChild<ui::Text>(page->getLayout(), "text_title");
    title->setString("kept");
    page->touchBegan(slotPoint(page, 9));
    EXPECT_EQ(title->getString(), "kept");
}

TEST_F(EquipLayerTest, TheMenuForwardsWeaponTabTouchesToThePageShown) {
    wireMainMenu();
    UserData::getInstance()->current().weaponPartsNum[0] = 1;
    show(MainLayer::createScene());
    MainLayer* menu = MainLayer::getInstance();
    ASSERT_NE(menu, nullptr);
    menu->selectTab(0);
    step(40);
    menu->selectTab(2);
    step(40);
    ASSERT_EQ(menu->getCurTab(), 2);
    auto* view = menu->getWeaponPageView();
    auto* page = dynamic_cast<EquipLayer*>(view->getPage(0)->getChildren().at(0));
    ASSERT_NE(page, nullptr);
    const Vec2 at = slotPoint(page, 0);
    tap(at.x, at.y);
    step();
    EXPECT_EQ(page->getSelectedSlot(), 0);
}
