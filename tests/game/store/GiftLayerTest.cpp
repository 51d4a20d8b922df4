// The gift packs on the real bundle, headless: which packs are listed and in what order before and
// after position 32 is cleared and after the fifth character is bought, by touches.
#include "store/GiftLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "data/ParamMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/Button.h"
#include "ui/ListView.h"

using namespace tessel;

namespace {

// Shows the gift screen with the game's parameters loaded and reads the list back as widget names,
// so that both the choice of packs and their order can be compared.
class GiftLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        for (const char* sheet : {"ui/comui.plist", "ui/comitems.plist", "ui/wupui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        // Purchases may raise message boxes, so a presenter that ignores them is put in place for
        // the test; the previous one is kept and restored in TearDown.
        _previous = setMessageBoxPresenter([](const std::string&) {});
        _scene = Scene::create();
        show(_scene);
    }
    void TearDown() override {
        setMessageBoxPresenter(_previous);
        ScreenTest::TearDown();
    }
    GiftLayer* open() {
        GiftLayer* gifts = GiftLayer::create();
        EXPECT_NE(gifts, nullptr);
        if (gifts) {
            _scene->addChild(gifts);
            step(20);
        }
        return gifts;
    }
    // Names come in list order, so a pack in the wrong place fails the comparison just as a
    // missing one does.
    static std::vector<std::string> listed(GiftLayer* gifts) {
        std::vector<std::string> names;
        for (ui::Widget* item : gifts->list()->getItems()) {
            names.push_back(item->getName());
        }
        return names;
    }
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        const Vec2 p = node->convertToWorldSpace(
            Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
        tap(p.x, p.y);
        // Twelve frames are 0.2 s, time for the purchase started by the tap to finish and the list
        // to be rebuilt.
        step(12);
    }

    Scene* _scene = nullptr;
    MessageBoxPresenter _previous;
};

// Starts without btn_1, adds it by clearing the position, then buys two packs: one that leaves the
// list and one that stays.
TEST_F(GiftLayerTest, TheListFollowsPositionThirtyTwoAndThePacksBought) {
    GiftLayer* gifts = open();
    ASSERT_NE(gifts, nullptr);
    ASSERT_NE(gifts->list(), nullptr);
    EXPECT_EQ(listed(gifts), (std::vector<std::string>{"btn_0", "btn_3", "btn_2"}));
    // Marks the position as cleared straight in the record, which does not redraw the screen,
    // hence the updateList call.
    UserData::getInstance()->current().isPassBoss[GiftLayer::kSecondGiftPosition] = 1;
    gifts->updateList();
    EXPECT_EQ(listed(gifts), (std::vector<std::string>{"btn_0", "btn_1", "btn_3", "btn_2"}));
    EXPECT_NE(gifts->packButton(3)->getChildren().size(), 0u) << "the fifth character stands on its pack";

    UserData::getInstance()->addCrystal(1000);
    tapNode(gifts->packButton(3));
    // Roles count from 0, so index 4 is the fifth character.
    EXPECT_NE(TeamRosterMgr::getInstance()->getRoleState(4), 0) << "the fifth character is owned";
    EXPECT_EQ(listed(gifts), (std::vector<std::string>{"btn_0", "btn_1", "btn_2"}));
    tapNode(gifts->packButton(2));
    EXPECT_EQ(listed(gifts), (std::vector<std::string>{"btn_0", "btn_1", "btn_2"})) << "the daily gift stays";
    UserData::destroyInstance();
    // After the save is loaded again, both purchases must still be there: the character pack
    // counted once and one daily gift used.
    EXPECT_EQ(UserData::getInstance()->getItemCount("item_good_player_4", true), 1);
    EXPECT_EQ(UserData::getInstance()->current().dayGiftTimes, 1);
}

} // namespace
