// The purchase dialog on the real bundle, headless: the revive offer's countdown frame by frame, buying
// from it, immediate purchases 0.01 s after they are made, touches kept from the screen below, the
// weapon gift, the first gift with a full bag, and one purchase at a time.
#include "store/PurchaseLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/PlatformBridge.h"
#include "scenes/ScreenTestSupport.h"
#include "store/PurchaseOpener.h"
#include "store/StoreCatalog.h"
#include "ui/Button.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

// Is a node, as the opener argument requires, and a PurchaseOpener too, so the dialog can report
// back to it. Each answer is kept, so a test sees a repeated callback as well as a wrong one.
struct ShopSpy : Layer, PurchaseOpener {
    std::vector<bool> answers;
    void touchBuyCallBack(int, bool bought) override { answers.push_back(bought); }
};

// Opens purchase dialogs on an empty scene and records what they report: texts for the message box
// in _messages and revive answers in _reborn. Time is counted in frames, 60 to the second.
class PurchaseLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ParamMgr* params = ParamMgr::getInstance();
        // The && chain stops at the first table that fails to load, and the assertion then ends
        // the set-up.
        ASSERT_TRUE(params->loadShopItems() && params->loadSkills() && params->loadEquips() &&
                    params->loadWeaponUpgrades());
        _previous = setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        PurchaseLayer::setRebornAnswer([this](bool bought) { _reborn.push_back(bought); });
        _scene = Scene::create();
        show(_scene);
    }
    void TearDown() override {
        // Both hooks are global and capture this fixture, so they must be replaced before it is
        // destroyed.
        PurchaseLayer::setRebornAnswer(nullptr);
        setMessageBoxPresenter(_previous);
        ScreenTest::TearDown();
    }
    static UserData* data() { return UserData::getInstance(); }
    // Adds the difference to the present balance, so the result is exact whatever the save held:
    // from 10, asking for 4 adds -6.
    static void setCrystals(int32_t crystals) {
        data()->addCrystal(crystals - data()->getCrystal());
        data()->saveAll(true);
    }
    // Hands back null when the dialog is refused, and then adds nothing to the scene; callers
    // check the result.
    PurchaseLayer* open(const std::string& id, bool immediate, Node* opener = nullptr) {
        PurchaseLayer* layer = PurchaseLayer::create(id, "", opener, immediate);
        if (layer) {
            _scene->addChild(layer);
        }
        return layer;
    }
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        const Vec2 p = node->convertToWorldSpace(
            Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
        tap(p.x, p.y);
        step();
    }
    static std::string digits(PurchaseLayer* layer) {
        auto* atlas = findLayoutChild<ui::TextAtlas>(layer->dialogRoot(), "countdown_num");
        return atlas ? atlas->getString() : "(none)";
    }
    // Compares addresses and never follows the pointer, so it can be asked about a layer that has
    // already been removed and freed.
    bool onScene(PurchaseLayer* layer) {
        for (Node* child : _scene->getChildren()) {
            if (child == layer) {
                return true;
            }
        }
        return false;
    }

    Scene* _scene = nullptr;
    std::vector<std::string> _messages;
    std::vector<bool> _reborn;
    MessageBoxPresenter _previous;
};

TEST_F(PurchaseLayerTest, TheReviveOfferCountsDownEachSecondAndClosesAsNotBought) {
    PurchaseLayer* layer = open("item_good_reborn2", false);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->dialogRoot(), nullptr);
    EXPECT_EQ(digits(layer), "10");
    step(30); // 0.5 s: mid-second from here on
    // Ten rounds of 60 frames, read at half past each second, so a frame of delay cannot change
    // the digit seen. With the first 30 frames that makes 630, or 10.5 s.
    for (int shown = 10; shown >= 1; --shown) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(digits(layer), std::to_string(shown));
        EXPECT_TRUE(_reborn.empty());
        step(60);
    }
    // 10.5 s: "0" was shown at 10 s, the offer closed, and the layer went 0.1 s later.
    EXPECT_EQ(_reborn, std::vector<bool>{false});
    EXPECT_EQ(PurchaseLayer::getInstance(), nullptr);
    EXPECT_FALSE(onScene(layer));
}

TEST_F(PurchaseLayerTest, TheLastTickShowsZeroAndClearsTheInstanceAtOnce) {
    PurchaseLayer* layer = open("item_good_reborn1", false);
    ASSERT_NE(layer, nullptr);
    // 605 frames are about 10.08 s, after the offer has closed but before its 0.1 s delay has run
    // out.
    step(605); // a few frames past 10 s (an action starts on the frame after it is run)
    EXPECT_EQ(digits(layer), "0");
    EXPECT_EQ(PurchaseLayer::getInstance(), nullptr);
    EXPECT_TRUE(onScene(layer)) << "removed only 0.1 s after it closed";
    step(10);
    EXPECT_FALSE(onScene(layer));
}

// Four crystals pay for the offer exactly, so the balance ends at 0.
TEST_F(PurchaseLayerTest, BuyingTheReviveStopsTheCountdownAndRevives) {
    setCrystals(4);
    PurchaseLayer* layer = open("item_good_reborn2", false);
    ASSERT_NE(layer, nullptr);
    step(200);
    tapNode(layer->buyButton());
    step(2);
    EXPECT_EQ(_reborn, std::vector<bool>{true});
    EXPECT_EQ(data()->getCrystal(), 0);
    // 700 frames are more than 11 s, longer than the whole countdown, so a timer still running
    // would have added a second answer.
    step(700);
    EXPECT_EQ(_reborn, std::vector<bool>{true}) << "the stopped countdown never closes it as not bought";
}

// One crystal is too few: the player is told so, keeps the crystal, and the revive is answered as
// not bought instead of being left open.
TEST_F(PurchaseLayerTest, AReviveWithoutTheCrystalsIsDismissedAsNotBought) {
    setCrystals(1);
    PurchaseLayer* layer = open("item_good_reborn1", false);
    ASSERT_NE(layer, nullptr);
    tapNode(layer->buyButton());
    step(2);
    EXPECT_EQ(_reborn, std::vector<bool>{false});
    EXPECT_EQ(_messages, std::vector<std::string>{ResMgr::getInstance()->text("no_caystal")});
    EXPECT_EQ(data()->getCrystal(), 1);
}

TEST_F(PurchaseLayerTest, AnImmediatePurchaseBuysAfterTheFirstFrameAndTellsTheShop) {
    // The price of 30 is paid in gold, so the balance goes from 100 to 70.
    StoreCatalog::getInstance()->addGoods({"t_cheap", 0, 30, "", ""});
    data()->addGold(100);
    // Built by hand because the spy declares no create() of its own and the inherited one would
    // make a plain Layer.
    auto* shop = new ShopSpy();
    shop->init();
    shop->autorelease();
    _scene->addChild(shop);
    ASSERT_NE(open("t_cheap", true, shop), nullptr);
    EXPECT_EQ(data()->getGold(), 100) << "nothing is bought before 0.01 s have passed";
    step(2); // the action's first frame, then 1/60 s
    EXPECT_EQ(data()->getGold(), 70);
    EXPECT_EQ(shop->answers, std::vector<bool>{true});
    EXPECT_EQ(data()->getItemCount("t_cheap", true), 1);
}

// Taps the same point three times: before the purchase runs, after it has failed, and once the
// layer is gone. Just the last may reach the listener below.
TEST_F(PurchaseLayerTest, NothingBelowReactsUntilTheLayerIsGone) {
    int touches = 0;
    auto* below = Layer::create();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](Touch*, Event*) {
        ++touches;
        return true;
    };
    below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    _scene->addChild(below);
    // An id the catalogue lacks raises no event: the layer must still go, or the screen stays blocked.
    PurchaseLayer* layer = open("t_unknown", true);
    ASSERT_NE(layer, nullptr);
    tap(320, 480);
    EXPECT_EQ(touches, 0);
    step(2);
    EXPECT_EQ(_messages, std::vector<std::string>{"no find itemid"});
    tap(320, 480);
    EXPECT_EQ(touches, 0) << "still there within its 0.1 s";
    // Ten more frames are about 0.17 s, past the 0.1 s the layer waits before it goes.
    step(10);
    EXPECT_FALSE(onScene(layer));
    tap(320, 480);
    EXPECT_EQ(touches, 1);
}

// No money is added first, so the price of 30 cannot be met and the shop must hear false, once.
TEST_F(PurchaseLayerTest, AFailedShopPurchaseTellsTheShopNotBought) {
    StoreCatalog::getInstance()->addGoods({"t_dear", 2, 30, "", ""});
    auto* shop = new ShopSpy();
    shop->init();
    shop->autorelease();
    _scene->addChild(shop);
    ASSERT_NE(open("t_dear", true, shop), nullptr);
    step(2);
    EXPECT_EQ(shop->answers, std::vector<bool>{false});
}

// With weapon 524 owned beforehand, the gift must turn that one into parts and hand out the other
// characters' weapons as usual.
TEST_F(PurchaseLayerTest, TheWeaponGiftGivesPartsForAnOwnedWeaponAndTheWeaponElsewhere) {
    WeaponMgr::getInstance()->obtainWeapon(524);
    const int32_t partsCost = ParamMgr::getInstance()->weaponUpgrades()[1].front().partsNeeded;
    ASSERT_GT(partsCost, 0);
    // Parts are indexed by the weapon id less 500, so weapon 524 has entry 24. The difference is
    // checked, so parts already in the save do not matter.
    const int32_t partsBefore = data()->current().weaponPartsNum[24];
    setCrystals(1000);
    ASSERT_NE(open("item_good_wpgift0", true), nullptr);
    step(2);
    EXPECT_EQ(data()->current().weaponPartsNum[24] - partsBefore, partsCost);
    // Character 2 is left out because 504 + 10 * 2 = 524 is the weapon owned from the start; the
    // others give 504, 514, 534 and 544.
    for (int character : {0, 1, 3, 4}) {
        SCOPED_TRACE(character);
        EXPECT_TRUE(WeaponMgr::getInstance()->isWeaponOwned(504 + 10 * character));
    }
    UserData::destroyInstance();
    EXPECT_EQ(data()->getItemCount("item_good_wpgift0", true), 1);
    EXPECT_EQ(data()->getItemCount("itemid_good_weapon_514", true), 1);
}

// Fills every bag page and then frees five slots, one fewer than the gift needs. The purchase must
// be refused without a charge, and succeed when a sixth slot is freed.
TEST_F(PurchaseLayerTest, TheFirstGiftNeedsSixFreeBagSlotsBeforeItCharges) {
    BagMgr* bag = BagMgr::getInstance();
    for (int page = 0; page < BagMgr::kPages; ++page) {
        for (int slot = 0; slot < BagMgr::kSlotsPerPage; ++slot) {
            bag->setItem(slot, 1000, page);
        }
    }
    for (int slot = 0; slot < 5; ++slot) {
        bag->setItem(slot, BagMgr::kEmpty, 0);
    }
    setCrystals(100);
    PurchaseLayer* layer = open("item_good_firstgift", false);
    ASSERT_NE(layer, nullptr);
    step(20);
    tapNode(layer->buyButton());
    step(2);
    EXPECT_EQ(_messages, std::vector<std::string>{ResMgr::getInstance()->text("pop_toast_1")});
    EXPECT_EQ(data()->getCrystal(), 100);
    EXPECT_EQ(PurchaseLayer::getInstance(), layer) << "the offer stays for its cancel button";
    bag->setItem(5, BagMgr::kEmpty, 0);
    _messages.clear();
    tapNode(layer->buyButton());
    step(2);
    // The gift costs 10, so 100 becomes 90, charged once although the button was tapped twice.
    EXPECT_EQ(data()->getCrystal(), 90);
    // Slots 0 to 4 were free already and take the elixirs, so the item that follows lands in the
    // slot freed last.
    EXPECT_EQ(bag->getItem(5, 0), 14) << "the skill after the five elixirs";
    EXPECT_EQ(_messages, std::vector<std::string>{ResMgr::getInstance()->text("buy_succeed")});
}

TEST_F(PurchaseLayerTest, ASecondPurchaseIsRefusedWhileOneIsOpen) {
    PurchaseLayer* first = open("item_good_reborn1", false);
    ASSERT_NE(first, nullptr);
    // The refused dialog must not take the first one's place: create returns null, the refusal is
    // logged and getInstance still gives the first.
    EXPECT_EQ(PurchaseLayer::create("item_good_storebox_0", "", nullptr, true), nullptr);
    EXPECT_TRUE(_log.sawLineContaining("refused"));
    EXPECT_EQ(PurchaseLayer::getInstance(), first);
    // Cancelling a revive offer answers false and frees the single place at once, which the last
    // check uses to open another.
    tapNode(first->cancelButton());
    EXPECT_EQ(_reborn, std::vector<bool>{false});
    EXPECT_EQ(PurchaseLayer::getInstance(), nullptr);
    EXPECT_NE(open("item_good_reborn1", false), nullptr) << "free again once the first has ended";
}

} // namespace
