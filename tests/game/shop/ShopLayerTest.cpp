// The shop frame: the dimming that deepens over half a second, the pages its buttons open (the skills
// page above the others) and the close that leaves no button behind.
#include "shop/ShopLayer.h"

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "data/ParamMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/WeaponMgr.h"
#include "scenes/ScreenTestSupport.h"
#include "shop/ItemsShop.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

class ShopLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        SkillEquipMgr::getInstance()->init();
        WeaponMgr::getInstance()->init();
        for (const char* sheet :
             {"ui/mainui.plist", "ui/comui.plist", "ui/comitems.plist", "ui/shopui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
    }
    ShopLayer* open() {
        Scene* scene = Scene::create();
        _scene = scene;
        ShopLayer* frame = ShopLayer::create(0);
        EXPECT_NE(frame, nullptr);
        // EXPECT_NE does not return, so a null frame reaches this point and must not be added. The
        // ASSERT_NE in each test then stops that test.
        if (frame) {
            scene->addChild(frame);
        }
        show(scene);
        return frame;
    }
    // The button is looked up under the frame's first child only. A missing one returns from press
    // alone, so the test carries on with the failure recorded.
    void press(ShopLayer* frame, const char* name) {
        Node* button = findLayoutNode(frame->getChildren().at(0), name);
        ASSERT_NE(button, nullptr);
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
    }
    Scene* _scene = nullptr;
};

TEST_F(ShopLayerTest, DimsFromOneHundredToTwoHundredInHalfASecond) {
    ShopLayer* frame = open();
    ASSERT_NE(frame, nullptr);
    // The bound is 110 rather than exactly 100, so a fade that has already moved a little by now
    // still passes.
    EXPECT_LT(frame->getOpacity(), 110);
    step(32);
    EXPECT_EQ(frame->getOpacity(), 200);
}

TEST_F(ShopLayerTest, OpensTheSkillsPageAboveTheOthers) {
    ShopLayer* frame = open();
    ASSERT_NE(frame, nullptr);
    press(frame, "Button_4");
    ItemsShop* skills = firstChildOf<ItemsShop>(frame);
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(skills->getPageType(), 1);
    EXPECT_EQ(skills->getLocalZOrder(), 1000);
    // Both pages are of type ItemsShop, so the skills page has to go first, or the lookup after
    // the next press could find it again.
    skills->removeFromParent();
    press(frame, "Button_3");
    ItemsShop* items = firstChildOf<ItemsShop>(frame);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->getPageType(), 0);
    EXPECT_EQ(items->getLocalZOrder(), 0);
}

TEST_F(ShopLayerTest, ClosingRemovesTheButtonsAtOnceAndTheFrameAfterItsFade) {
    ShopLayer* frame = open();
    ASSERT_NE(frame, nullptr);
    // The count includes the frame itself, so before - 1 further down means that the frame has
    // left the scene.
    const size_t before = _scene->getChildrenCount();
    press(frame, "Button_2");
    EXPECT_EQ(frame->getChildrenCount(), 0u);
    step(20);
    EXPECT_EQ(_scene->getChildrenCount(), before) << "still fading";
    // The wait looks only at the scene, because the frame may be destroyed during it and its
    // pointer must not be used.
    ASSERT_TRUE(stepUntil([this, before] { return _scene->getChildrenCount() == before - 1; }, 20));
}
