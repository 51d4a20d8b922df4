// The bag page, the furnace and the shops opened from the real game, headless: the main menu's bag tab
// with its touches switched by the tab, the furnace from the left side menu at z-order 9, and the
// shop frame the world map asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "pages/BGLLayer.h"
#include "pages/BagLayer.h"
#include "scenes/ScreenTestSupport.h"
#include "shop/ShopLayer.h"

using namespace tessel;

namespace {

class ShopsFromMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        menuStandIns() = MenuStandIns{};
        _previous = setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        menuStandIns().createWordMap = [] { return LayerColor::createWithColor(ColorRGBA(0, 0, 0, 255)); };
        // The bag page and the side menus' screens as the game makes them.
        menuStandIns().real = {"createBagPage", "setBagTouchListening", "createScreen"};
        Scene* scene = StandInMenu::createScene();
        ASSERT_NE(scene, nullptr);
        show(scene);
        _menu = MainLayer::getInstance();
        ASSERT_NE(_menu, nullptr);
        step(40);
    }
    void TearDown() override {
        setMessageBoxPresenter(_previous);
        ScreenTest::TearDown();
        menuStandIns() = MenuStandIns{};
    }
    MainLayer* _menu = nullptr;
    MessageBoxPresenter _previous;
    std::vector<std::string> _messages;
};

TEST_F(ShopsFromMenuTest, TheBagTabShowsTheBagPageAndSwitchesItsTouches) {
    BagLayer* bag = firstChildOf<BagLayer>(_menu);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->getLocalZOrder(), 6);
    EXPECT_FALSE(bag->isListening());
    _menu->selectTab(4);
    step(40); // past the menu's half-second guard against quick taps
    EXPECT_TRUE(bag->isVisible());
    EXPECT_TRUE(bag->isListening());
    _menu->selectTab(1);
    step(40);
    EXPECT_FALSE(bag->isListening());
}

TEST_F(ShopsFromMenuTest, TheLeftMenuOpensTheFurnaceOnceStageTwentyIsWon) {
    UserData::getInstance()->current().isPassBoss[19] = 1;
    UserData::getInstance()->current().popBgl = 1;
    tap(50, 960 - 420);
    step(2);
    BGLLayer* furnace = firstChildOf<BGLLayer>(_menu);
    ASSERT_NE(furnace, nullptr);
    EXPECT_EQ(furnace->getLocalZOrder(), 9);
}

TEST_F(ShopsFromMenuTest, TheWorldMapGetsTheShopFrameOfAPlace) {
    Node* frame = ShopLayer::create(0);
    EXPECT_NE(dynamic_cast<ShopLayer*>(frame), nullptr);
    EXPECT_EQ(MainLayer::makeScreen("NoSuchScreen"), nullptr);
}

} // namespace
