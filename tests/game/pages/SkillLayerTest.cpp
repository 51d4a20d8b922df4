// The skill page on the real bundle: the slot under a world point (two rows of six, nothing beside
// them), selecting a slot with a skill, a slot without one, the check mark following the manager's
// equip, and the menu forwarding touches of the skill tab; equipping within a group by touch, a better
// skill replacing the icon, and the effects loaded and released on the way.
#include "pages/SkillLayer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "data/ParamMgr.h"
#include "data/SkillEquipMgr.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "pages/PageBoxes.h"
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
        menuStandIns() = MenuStandIns{};
        SkillLayer::effectLoader() = {[this](int id) {
                                          _loads.push_back({id, true});
                                      },
                                      [this](int id) {
                                          _loads.push_back({id, false});
                                      }};
        for (const char* sheet : {"ui/mainui.plist", "ui/skillicon.plist", "ui/newstoreui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
    }
    void TearDown() override {
        SkillLayer::resetEffectLoader();
        ScreenTest::TearDown();
        menuStandIns() = MenuStandIns{};
    }
    /// The character's skills in the list order.
    static const std::vector<SkillState>& skillsOf(int character) {
        return SkillEquipMgr::getInstance()->getSkills(character);
    }
    void tapAt(const Vec2& at) {
        tap(at.x, at.y);
        step();
    }

    /// Effect loads (true) and releases (false) by skill id, in order.
    std::vector<std::pair<int, bool>> _loads;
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
        {Vec2(7, first.y), -1}, // left of the rows
        {Vec2(625.9f, first.y), 5},
        {Vec2(626, first.y), -1}, // from 626 to 632 nothing
        {Vec2(628, second.y), -1},
        {Vec2(631.9f, first.y), -1},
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
        page->touchBegan(slotWorld(page, empty));
        EXPECT_EQ(page->getSelectedSlot(), -1);
    }
    page->touchBegan(slotWorld(page, 2));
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
    menuStandIns().real = kPagesReal;
    show(StandInMenu::createScene());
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

TEST_F(SkillLayerTest, EquippingByTouchWithinAGroupMovesTheMarkAndSwapsTheEffects) {
    // Two skills of one group in different slots of one character.
    int first = -1, second = -1, character = -1;
    for (int c = 0; c < SkillEquipMgr::kRoles && second < 0; ++c) {
        const auto& list = skillsOf(c);
        for (size_t i = 0; i < list.size() && second < 0; ++i) {
            for (size_t j = i + 1; j < list.size(); ++j) {
                if (list[i].group == list[j].group && list[i].slot != list[j].slot) {
                    first = list[i].skillId;
                    second = list[j].skillId;
                    character = c;
                    break;
                }
            }
        }
    }
    ASSERT_GE(second, 0);
    SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    skills->obtainSkill(first);
    skills->obtainSkill(second);
    const int a = skills->getSkillSlot(character, first);
    const int b = skills->getSkillSlot(character, second);
    ASSERT_EQ(skills->getBestSkill(character, a), first);
    ASSERT_EQ(skills->getBestSkill(character, b), second);
    skills->equipSkill(character, first);
    SkillLayer* page = open(character);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getIcon(a)->getChildByName("equipicon"), nullptr);
    _loads.clear();

    // Standing alone the page gets its slot touches as the menu forwards them; the button by touch.
    page->touchBegan(slotWorld(page, a));
    EXPECT_EQ(page->getSelectedSlot(), a);
    EXPECT_FALSE(findLayoutNode(page->getRoot(), "btn_node")->isVisible()) << "equipped: no equip button";
    page->touchBegan(slotWorld(page, b));
    ASSERT_EQ(page->getSelectedSlot(), b);
    Node* ok = findLayoutNode(page->getRoot(), "btn_node/btn_ok");
    ASSERT_TRUE(findLayoutNode(page->getRoot(), "btn_node")->isVisible());
    tapAt(ok->getParent()->convertToWorldSpace(ok->getPosition()));
    EXPECT_TRUE(skills->isSkillEquipped(character, second));
    EXPECT_FALSE(skills->isSkillEquipped(character, first));
    EXPECT_EQ(page->getIcon(a)->getChildByName("equipicon"), nullptr);
    EXPECT_NE(page->getIcon(b)->getChildByName("equipicon"), nullptr);
    // The mark stays on its icon's right side: not over the name at its foot, nor in the row below.
    const Rect icon = page_boxes::worldBox(page->getIcon(b));
    const Rect mark = page_boxes::worldBox(page->getIcon(b)->getChildByName("equipicon"));
    EXPECT_GE(mark.getMinY(), icon.getMinY() + icon.size.height / 4.0f);
    EXPECT_LE(mark.getMaxY(), icon.getMaxY());
    EXPECT_GE(mark.getMidX(), icon.getMidX());
    EXPECT_FALSE(findLayoutNode(page->getRoot(), "btn_node")->isVisible());
    EXPECT_EQ(_loads, (std::vector<std::pair<int, bool>>{{first, false}, {second, true}}));
}

TEST_F(SkillLayerTest, ABetterSkillReplacesTheIconTakesTheMarkAndTheOldEffectGoes) {
    // A slot with two skills: the lower owned and equipped, the better one obtained later.
    int lower = -1, better = -1, character = -1;
    for (int c = 0; c < SkillEquipMgr::kRoles && better < 0; ++c) {
        const auto& list = skillsOf(c);
        for (size_t i = 0; i < list.size() && better < 0; ++i) {
            for (size_t j = 0; j < list.size(); ++j) {
                if (list[i].slot == list[j].slot && list[j].skillId > list[i].skillId) {
                    lower = list[i].skillId;
                    better = list[j].skillId;
                    character = c;
                    break;
                }
            }
        }
    }
    ASSERT_GE(better, 0);
    SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    skills->obtainSkill(lower);
    skills->equipSkill(character, lower);
    const int slot = skills->getSkillSlot(character, lower);
    SkillLayer* page = open(character);
    ASSERT_NE(page, nullptr);
    Sprite* old = page->getIcon(slot);
    ASSERT_NE(old, nullptr);
    _loads.clear();

    skills->obtainSkill(better);
    Sprite* icon = page->getIcon(slot);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon, old);
    ItemInfo info;
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(better, info));
    EXPECT_TRUE(icon->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(info.icon)));
    EXPECT_NE(icon->getChildByName("equipicon"), nullptr);
    // The old skill is in no slot any more; its effect goes all the same.
    EXPECT_EQ(_loads, (std::vector<std::pair<int, bool>>{{lower, false}, {better, true}}));
}
