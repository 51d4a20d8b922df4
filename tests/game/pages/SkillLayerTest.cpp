// The skill page on the real bundle: the slot under a world point (two rows of six, nothing beside
// them), selecting a slot with a skill, a slot without one, the check mark following the manager's
// equip, and the menu forwarding touches of the skill tab.
#include "pages/SkillLayer.h"

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "app/MainMenuWiring.h"
#include "data/ParamMgr.h"
#include "data/SkillEquipMgr.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/Text.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxPageView.h"

using namespace tessel;

class SkillLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        SkillEquipMgr::getInstance()->init();
        MainMenuHooks::get() = MainMenuHooks{};
        for (const char* sheet : {"ui/mainui.plist", "ui/skillicon.plist", "ui/newstoreui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
    }
    void TearDown() override {
        ScreenTest::TearDown();
        MainMenuHooks::get() = MainMenuHooks{};
    }
    // The page where the menu shows it: at the page view's place, (0, 960 / 2 - 350).
    SkillLayer* open(int character) {
        Scene* scene = Scene::create();
        SkillLayer* page = SkillLayer::create(character);
        EXPECT_NE(page, nullptr);
        if (page) {
            page->setPositionXY(0, 130);
            scene->addChild(page);
        }
        show(scene);
        return page;
    }
    static Vec2 slotWorld(SkillLayer* page, int slot) {
        return page->getRoot()->convertToWorldSpace(page->getSlotPosition(slot));
    }
    // A skill of the character for the slot, owned from now on.
    static int ownSkillOf(int character, int slot) {
        for (int id = 0; id < 500; ++id) {
            const SkillParam* skill = ParamMgr::getInstance()->findSkill(id);
            if (skill && SkillEquipMgr::getInstance()->getSkillRole(id) == character &&
                SkillEquipMgr::getInstance()->getSkillSlot(character, id) == slot) {
                SkillEquipMgr::getInstance()->obtainSkill(id);
                return id;
            }
        }
        return -1;
    }
};

TEST_F(SkillLayerTest, TheSlotUnderAPointIsFoundInTwoRowsOfSix) {
    SkillLayer* page = open(0);
    ASSERT_NE(page, nullptr);
    struct Row {
        Vec2 at;
        int slot;
    };
    const Vec2 first = slotWorld(page, 0);
    const Vec2 second = slotWorld(page, 6);
    const Row rows[] = {
        {first, 0},
        {slotWorld(page, 5), 5},
        {second, 6},
        {slotWorld(page, 11), 11},
        {Vec2(7, first.y), -1},             // left of the rows
        {Vec2(628, first.y), -1},           // between 626 and 632
        {Vec2(first.x, first.y - 60), -1},  // under row 0
        {Vec2(first.x, second.y + 60), -1}, // above row 1
    };
    for (const Row& row : rows) {
        EXPECT_EQ(page->hitTestSlot(row.at), row.slot) << row.at.x << "," << row.at.y;
    }
}

TEST_F(SkillLayerTest, ATouchSelectsASlotWithASkillAndTheCheckMarkFollowsTheEquip) {
    const int skill = ownSkillOf(1, 2);
    ASSERT_GE(skill, 0);
    SkillLayer* page = open(1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getIcon(2), nullptr);

    // A slot without a skill cannot be selected.
    const int empty = SkillEquipMgr::getInstance()->getBestSkill(1, 10) < 0 ? 10 : -1;
    if (empty >= 0) {
        page->touchSlot(slotWorld(page, empty));
        EXPECT_EQ(page->getSelectedSlot(), -1);
    }
    page->touchSlot(slotWorld(page, 2));
    EXPECT_EQ(page->getSelectedSlot(), 2);
    ItemInfo info;
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(skill, info));
    EXPECT_EQ(findLayoutChild<ui::Text>(page->getRoot(), "text_title")->getString(), info.name);
    const bool equipped = SkillEquipMgr::getInstance()->isSkillEquipped(1, skill);
    EXPECT_EQ(findLayoutNode(page->getRoot(), "btn_node")->isVisible(), !equipped);
    if (!equipped) {
        SkillEquipMgr::getInstance()->equipSkill(1, skill);
        EXPECT_NE(page->getIcon(2)->getChildByName("equipicon"), nullptr);
        EXPECT_FALSE(findLayoutNode(page->getRoot(), "btn_node")->isVisible());
    }
}

TEST_F(SkillLayerTest, TheMenuForwardsSkillTabTouchesToThePageShown) {
    ASSERT_GE(ownSkillOf(0, 1), 0);
    wireMainMenu();
    show(MainLayer::createScene());
    MainLayer* menu = MainLayer::getInstance();
    ASSERT_NE(menu, nullptr);
    menu->selectTab(0);
    step(40);
    menu->selectTab(3);
    step(40);
    ASSERT_EQ(menu->getCurTab(), 3);
    auto* page = dynamic_cast<SkillLayer*>(menu->getSkillPageView()->getPage(0)->getChildren().at(0));
    ASSERT_NE(page, nullptr);
    const Vec2 at = slotWorld(page, 1);
    tap(at.x, at.y);
    step();
    EXPECT_EQ(page->getSelectedSlot(), 1);
}
