// The store's screens opened from the real main menu, headless, by touches on its right-hand column:
// the store, the treasure boxes, the gift packs and the first-gift offer, each at z-order 9, and the
// treasure-box screen reaching the menu's clock and countdowns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "data/ParamMgr.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "scenes/ScreenTestSupport.h"
#include "store/BoxLayer.h"
#include "store/GiftLayer.h"
#include "store/PurchaseLayer.h"
#include "store/StoreLayer2.h"
#include "widgets/GameButton.h"

using namespace tessel;

namespace {

// Each test starts on a freshly built main menu and finds an opened screen by its type among the
// menu's direct children, so a screen attached anywhere else counts as not opened.
class StoreFromMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        menuStandIns() = MenuStandIns{};
        // The lambda captures this fixture, so it must not outlive it; the presenter it replaces
        // is kept for TearDown to put back.
        _previous = setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        // A plain black layer takes the world map's place. It has to be set after the reset above,
        // which would wipe it, and before createScene builds the menu.
        menuStandIns().createWordMap = [] { return LayerColor::createWithColor(ColorRGBA(0, 0, 0, 255)); };
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/newstoreui.plist");
        // The store's screens as the game makes them.
        menuStandIns().real = {"createScreen", "createStore"};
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
        // Cleared only after the base teardown, so the settings stay in place while that runs and
        // none carry over into the next test.
        menuStandIns() = MenuStandIns{};
    }
    // The index counts down the right-hand column: 0 the store, 1 the boxes, 2 the gifts, 3 the
    // first gift. It must lie within the button list, since the lookup has no range check.
    void tapButton(int index) {
        GameButton* button = _menu->getRightMenuButtons()[static_cast<size_t>(index)];
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
        step(2);
    }
    template <class T> T* openedAtZ9() {
        T* screen = firstChildOf<T>(_menu);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The result may therefore be null, and the caller has to assert on it
        // before using it.
        EXPECT_NE(screen, nullptr);
        if (screen) {
            EXPECT_EQ(screen->getLocalZOrder(), 9);
        }
        return screen;
    }

    MainLayer* _menu = nullptr;
    std::vector<std::string> _messages;
    MessageBoxPresenter _previous;
};

TEST_F(StoreFromMenuTest, TheRightColumnOpensTheStoreTheBoxesTheGiftsAndTheFirstGift) {
    tapButton(0);
    StoreLayer2* store = openedAtZ9<StoreLayer2>();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->currentPage(), 0);
    store->removeFromParent();

    // Set before the tap, so the clock already reads ready at 3600 seconds when the box screen is
    // created.
    _menu->setOnlineTimeReady(true);
    _menu->setOnlineSeconds(3600);
    tapButton(1);
    BoxLayer* boxes = openedAtZ9<BoxLayer>();
    ASSERT_NE(boxes, nullptr);
    // What the box screen reads of the menu.
    const GameMenu* menu = GameMenu::current();
    ASSERT_EQ(menu, _menu);
    EXPECT_TRUE(menu->isOnlineTimeReady());
    EXPECT_EQ(menu->getOnlineSeconds(), 3600);
    EXPECT_EQ(menu->getBoxCountdown(), _menu->getBoxCountdown());
    EXPECT_EQ(menu->getDayTicker(), _menu->getDayTicker());
    EXPECT_NE(menu->getDayTicker(), nullptr);
    boxes->removeFromParent();

    tapButton(2);
    GiftLayer* gifts = openedAtZ9<GiftLayer>();
    ASSERT_NE(gifts, nullptr);
    gifts->removeFromParent();

    tapButton(3);
    PurchaseLayer* offer = openedAtZ9<PurchaseLayer>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getItemId(), "item_good_firstgift");
    EXPECT_NE(offer->dialogRoot(), nullptr) << "the first gift is offered in a dialog";
    EXPECT_EQ(offer->opener(), _menu);
}

TEST_F(StoreFromMenuTest, ALostFightsReviveOfferOpensOverTheMenuOneAtATime) {
    // As the level screen asks it of the current menu.
    const auto open = [](const std::string& pack) {
        // False can mean either that there is no current menu or that the menu refused the pack;
        // the true result of the first call rules out the former here.
        GameMenu* menu = GameMenu::current();
        return menu && menu->showPurchase(pack, false);
    };
    EXPECT_TRUE(open("item_good_reborn2"));
    PurchaseLayer* offer = openedAtZ9<PurchaseLayer>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getItemId(), "item_good_reborn2");
    EXPECT_EQ(offer->opener(), _menu);
    EXPECT_FALSE(open("item_good_reborn4"))
        << "refused while the first is open, so the fight counts it declined";
}

TEST_F(StoreFromMenuTest, TheTopBarOpensTheStoreOnItsPages) {
    // Page 0 is what the column's button opens in the test above. These stores are made directly
    // and never attached to the menu.
    for (int page : {1, 2, 3}) {
        SCOPED_TRACE(page);
        tessel::Node* made = MainLayer::makeStore(page);
        auto* store = dynamic_cast<StoreLayer2*>(made);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->currentPage(), page);
    }
}

} // namespace
