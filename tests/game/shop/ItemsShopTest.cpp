// The item shop pages on the real bundle: the goods of each page type, the skills page's refill, the
// bag grid's hit test, buying by button and by drag, selling, the full page, crystal items, and the
// drops that fly back, with the store's own purchase dialog doing the paying.
#include "shop/ItemsShop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "figures/GameArmtr.h"
#include "ground/PlatformBridge.h"
#include "pages/PageSelecter.h"
#include "pages/PageTouches.h"
#include "scenes/ScreenTestSupport.h"
#include "store/PurchaseLayer.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

constexpr int kShop = 0; // medical 1000, 1001, 1003
constexpr int kCrystalItem = 1008;

// The middle of a bag slot on the screen: seven to a row, 90 apart, the second row below the
// first. Slot 10 is column 3 of row 1, so (50 + 270, 315 - 90) = (320, 225).
Vec2 bagSlot(int slot) {
    return Vec2(50.0f + static_cast<float>(slot % 7) * 90.0f, 315.0f - static_cast<float>(slot / 7) * 90.0f);
}

} // namespace

// Opens a shop page on an emptied bag, with every character unlocked and 10000 gold, so each test
// states only what differs. Touches go through the real page and the store's purchase dialog.
// Results are checked in three places: the icons on the page, BagMgr's slots, and the save after
// it has been written and read again.
class ItemsShopTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        SkillEquipMgr::getInstance()->init();
        WeaponMgr::getInstance()->init();
        for (const char* sheet : {"ui/mainui.plist", "ui/comui.plist", "ui/comitems.plist",
                                  "ui/skillicon.plist", "ui/shopui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        BagMgr* bag = BagMgr::getInstance();
        // Every page is emptied, not just the first, since a purchase may move on to the next page
        // and the skills list looks through the bag too.
        for (int page = 0; page < BagMgr::kPages; ++page) {
            for (int slot = 0; slot < BagMgr::kSlotsPerPage; ++slot) {
                bag->setItem(slot, BagMgr::kEmpty, page);
            }
        }
        SaveRecord& save = UserData::getInstance()->current();
        // Goods of a locked character are left out of the lists, so everyone is unlocked here and
        // a test locks the one it needs.
        for (int32_t& on : save.playerIsOn) {
            on = 1;
        }
        // Adds the difference, so the gold ends at 10000 whatever it was: 300 gets 9700 more,
        // 12000 loses 2000.
        UserData::getInstance()->addGold(10000 - UserData::getInstance()->getGold());
        // The presenter that was set before is kept and put back in TearDown. Left in place, this
        // callback would point at a fixture that no longer exists.
        _previousPresenter =
            setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
    }
    void TearDown() override {
        ScreenTest::TearDown();
        setMessageBoxPresenter(_previousPresenter);
    }
    // Each call shows a new scene with its own page, while the bag and the save carry over. Null
    // comes back when the page cannot be made, so the callers check it.
    ItemsShop* open(int pageType, int shop = kShop) {
        Scene* scene = Scene::create();
        ItemsShop* page = ItemsShop::create(pageType, shop);
        EXPECT_NE(page, nullptr);
        if (page) {
            scene->addChild(page);
        }
        show(scene);
        return page;
    }
    // The slot positions list the bag page's 14 slots first and the goods after them, so good 2
    // has index 16. The same numbering comes back from slotAtPoint() and getSelectedIndex().
    static Vec2 good(ItemsShop* page, int k) { return page->getSlotPositions()[static_cast<size_t>(14 + k)]; }
    // Moves through the halfway point before the end, so that the page sees a real movement and
    // not a jump. No frame is run here, so the state right after the drop can be checked.
    void drag(Vec2 from, Vec2 to) {
        touchDown(from.x, from.y);
        page_touches::move((from.x + to.x) / 2, (from.y + to.y) / 2);
        page_touches::move(to.x, to.y);
        touchUp(to.x, to.y);
    }
    void press(Node* button) {
        ASSERT_NE(button, nullptr);
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
    }
    // The layout is the dialog's first child, and the button is searched for inside it. Waiting
    // until the purchase layer has gone means that the page has its answer when this returns.
    void pressDialog(ItemsShop* page, const char* name) {
        ASSERT_NE(page->getDialog(), nullptr);
        press(findLayoutNode(page->getDialog()->getChildren().at(0), name));
        // The purchase dialog buys after its first frame and goes.
        ASSERT_TRUE(stepUntil([] { return PurchaseLayer::getInstance() == nullptr; }, 10));
    }
    static int timesBought(const std::string& goods) {
        return UserData::getInstance()->getItemCount(goods, true);
    }
    // Writes the save and drops both singletons, so the bag is built again from what was stored.
    // Pointers to either that were taken earlier are dead after this call; fetch them again with
    // getInstance().
    static int savedItem(int slot, int page) {
        UserData::getInstance()->saveAll(true);
        UserData::destroyInstance();
        BagMgr::destroyInstance();
        return BagMgr::getInstance()->getItem(slot, page);
    }
    // Asks for each id below 500 and keeps those that exist and belong to the role, so the tests
    // need no fixed skill ids.
    static std::vector<int> skillsOfRole(int role) {
        std::vector<int> ids;
        for (int id = 0; id < 500; ++id) {
            const SkillState* skill = SkillEquipMgr::getInstance()->findSkill(id);
            if (skill && skill->roleId == role) {
                ids.push_back(id);
            }
        }
        return ids;
    }
    MessageBoxPresenter _previousPresenter;
    std::vector<std::string> _messages;
};

TEST_F(ItemsShopTest, EachPageTypeShowsItsListOfTheShopCentredInARow) {
    struct Row {
        const char* name;
        int pageType;
        int lockedRole;
        std::vector<int> goods;
    };
    const std::vector<int> kill = ParamMgr::getInstance()->shopAttrs()[kShop].kill;
    ASSERT_GE(kill.size(), 4u);
    // In the third row character 1's weapons 510 and 511 drop out and 520 and 521 move up. Locked
    // goods are therefore left out before the list is cut to four, and the row stays full. A
    // lockedRole of -1 locks nobody.
    const Row rows[] = {
        {"items: every medical id", 0, -1, {1000, 1001, 1003}},
        {"weapons: the first four", 2, -1, {500, 501, 510, 511}},
        {"weapons without character 1's", 2, 1, {500, 501, 520, 521}},
        {"skills: the first four", 1, -1, {kill[0], kill[1], kill[2], kill[3]}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SaveRecord& save = UserData::getInstance()->current();
        for (int role = 0; role < 5; ++role) {
            save.playerIsOn[role] = role == row.lockedRole ? 0 : 1;
        }
        ItemsShop* page = open(row.pageType);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getGoodsIds(), row.goods);
        const float n = static_cast<float>(row.goods.size());
        EXPECT_FLOAT_EQ(page->getGoodsRow()->getPositionX(), 320.0f - n * 75.0f);
        for (size_t k = 0; k < row.goods.size(); ++k) {
            // Cells are 150 wide and the row is centred on 320. Three goods begin at 95 and stand
            // at 170, 320 and 470; four begin at 20 and stand at 95, 245, 395 and 545.
            const float x = 320.0f - n * 75.0f + static_cast<float>(k) * 150.0f + 75.0f;
            EXPECT_NEAR(good(page, static_cast<int>(k)).x, x, 0.01f);
            Node* shadow = findLayoutNode(page->goodsCell(static_cast<int>(k)), "shadow");
            ASSERT_NE(shadow, nullptr);
            // The shadow belongs to items, whose ids start at 1000; weapons and skills have none.
            EXPECT_EQ(shadow->isVisible(), row.goods[k] >= 1000);
        }
    }
}

TEST_F(ItemsShopTest, ASkillsListOfOnlyALockedCharactersSkillsLeavesThePageEmpty) {
    const std::vector<int> onlyFourth = skillsOfRole(4);
    ASSERT_FALSE(onlyFourth.empty());
    auto& shops = const_cast<std::vector<ShopAttr>&>(ParamMgr::getInstance()->shopAttrs());
    // The shop's list is replaced in the loaded table before the page opens, as the page builds
    // its goods from it.
    shops[kShop].kill = onlyFourth;
    UserData::getInstance()->current().playerIsOn[4] = 0;
    ItemsShop* page = open(1);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->getGoodsIds().empty());
    // An empty row must not leave a touchable place behind. The point is far above the bag, which
    // ends at 360.
    EXPECT_EQ(page->slotAtPoint(Vec2(320, 760)), -1);
}

TEST_F(ItemsShopTest, TheSkillsPageReplacesAnOwnedSkillByTheFirstFreeCandidate) {
    ItemsShop* page = open(1);
    ASSERT_NE(page, nullptr);
    const std::vector<int> candidates = page->getCandidateIds();
    // Four candidates are on show, the fifth is put in the bag, and a sixth must be left to step
    // in.
    ASSERT_GE(candidates.size(), 6u);
    SkillEquipMgr::getInstance()->obtainSkill(candidates[1]);
    // Slot 9 of page 3: a skill lying on any page of the bag, not just the open one, is no free
    // candidate.
    BagMgr::getInstance()->setItem(9, candidates[4], 3); // in the bag: passed over
    page->refreshSkillGoods();
    // The replacement takes the place of the owned skill, and the other three keep theirs.
    const std::vector<int> expected = {candidates[0], candidates[5], candidates[2], candidates[3]};
    EXPECT_EQ(page->getGoodsIds(), expected);
    auto* price = findLayoutChild<ui::Text>(page->goodsCell(1), "price");
    ItemInfo info;
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(candidates[5], info));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), std::to_string(info.price));
}

TEST_F(ItemsShopTest, TheBagAreaEndsBeforeItsUpperAndRightEdges) {
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    const float base = page->bagBaseY();
    ASSERT_FLOAT_EQ(base, 180.0f);
    struct Row {
        const char* name;
        Vec2 at;
        int index;
    };
    // The area covers x from 5 up to 635 and y from 180 up to 360, in cells of 90, with the lower
    // and left edges included. (95, 270) is one cell to the right in the upper row, so slot 1;
    // 634.9 gives 629.9 / 90, cut to column 6.
    const Row rows[] = {
        {"lower edge, left", {5, base}, 7},
        {"upper row", {95, base + 90}, 1},
        {"under the upper edge, right", {634.9f, base + 179.9f}, 6},
        {"upper edge", {50, base + 180}, -1},
        {"right edge", {635, base + 10}, -1},
        {"left of the bag", {4.9f, base + 10}, -1},
        {"a good", good(page, 2), 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(page->slotAtPoint(row.at), row.index);
    }
}

TEST_F(ItemsShopTest, AButtonPurchaseFliesTheGoodIntoTheFirstFreeSlot) {
    // Slot 0 is taken, so the first free slot is 1.
    BagMgr::getInstance()->setItem(0, 1002, 0);
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    const Vec2 at = good(page, 1);
    tap(at.x, at.y);
    ASSERT_TRUE(page->getOkButton()->isVisible());
    EXPECT_EQ(page->getPriceText()->getString(), "60");
    // Selecting a good starts a movement that keeps the page busy; the purchase begins once it has
    // ended.
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 60));
    press(page->getOkButton());
    pressDialog(page, "btn_ok");
    EXPECT_EQ(timesBought("itemid_good_item_1001"), 1);
    // The item is in the bag at once, while its icon is still on the way. The page stays busy
    // until the icon reaches the slot.
    EXPECT_EQ(BagMgr::getInstance()->getItem(1, 0), 1001);
    Sprite* flying = page->itemSprite(0, 1);
    ASSERT_NE(flying, nullptr);
    EXPECT_TRUE(page->isBusy());
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 60));
    EXPECT_EQ(flying->getPosition(), bagSlot(1));
    EXPECT_EQ(UserData::getInstance()->getGold(), 10000 - 60);
    EXPECT_EQ(savedItem(1, 0), 1001);
}

TEST_F(ItemsShopTest, ADraggedPurchaseStaysInTheSlotWhereItWasDropped) {
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    drag(good(page, 0), bagSlot(10));
    pressDialog(page, "btn_ok");
    EXPECT_EQ(BagMgr::getInstance()->getItem(10, 0), 1000);
    ASSERT_NE(page->itemSprite(0, 10), nullptr);
    EXPECT_EQ(page->itemSprite(0, 10)->getPosition(), bagSlot(10));
    // The icon already lies where it belongs, so no flight follows, unlike a purchase by the
    // button.
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(savedItem(10, 0), 1000);
}

TEST_F(ItemsShopTest, ACancelledDraggedPurchaseFliesBackAndBuysNothing) {
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    drag(good(page, 0), bagSlot(10));
    pressDialog(page, "btn_cancle");
    EXPECT_EQ(timesBought("itemid_good_item_1000"), 0);
    EXPECT_EQ(BagMgr::getInstance()->getItem(10, 0), BagMgr::kEmpty);
    // The page is busy because the icon is flying back to its good.
    EXPECT_TRUE(page->isBusy());
}

TEST_F(ItemsShopTest, ASaleOfAnItemPricedNinetyFivePaysNineAndEmptiesTheSlot) {
    // 95 does not divide evenly: a sale pays a tenth and drops the rest, so 9 and not 9.5 or 10.
    const_cast<ShopItemParam*>(ParamMgr::getInstance()->getShopItem(1003))->price = 95;
    BagMgr::getInstance()->setItem(4, 1003, 0);
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    const int gold = UserData::getInstance()->getGold();
    tap(bagSlot(4).x, bagSlot(4).y);
    EXPECT_EQ(page->getPriceText()->getString(), "9");
    // The drop point is above the bag area. For a bag item that means a sale; a good dropped on
    // the same point flies back instead.
    drag(bagSlot(4), Vec2(320, 600));
    pressDialog(page, "btn_ok");
    EXPECT_EQ(UserData::getInstance()->getGold(), gold + 9);
    EXPECT_EQ(page->itemSprite(0, 4), nullptr);
    EXPECT_EQ(savedItem(4, 0), BagMgr::kEmpty);
}

TEST_F(ItemsShopTest, AFullBagPageRefusesTheButtonPurchaseAndAnotherPageAllowsIt) {
    for (int slot = 0; slot < 14; ++slot) {
        BagMgr::getInstance()->setItem(slot, 1000, 0);
    }
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    const Vec2 at = good(page, 2);
    tap(at.x, at.y);
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 60));
    press(page->getOkButton());
    // The full page is noticed before the purchase dialog opens, so nothing can be paid for
    // without a place to put it.
    EXPECT_EQ(page->getDialog(), nullptr);
    ASSERT_EQ(_messages.size(), 1u);
    EXPECT_EQ(_messages[0], ResMgr::getInstance()->text("pop_toast_1"));
    // The good stays selected when the bag is turned to its next page, so the same button now buys
    // it into slot 0 there.
    page->getSelector()->nextPage();
    press(page->getOkButton());
    pressDialog(page, "btn_ok");
    EXPECT_EQ(BagMgr::getInstance()->getItem(0, 1), 1003);
}

TEST_F(ItemsShopTest, CrystalItemsAreNeverSold) {
    BagMgr::getInstance()->setItem(2, kCrystalItem, 0);
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    tap(bagSlot(2).x, bagSlot(2).y);
    EXPECT_FALSE(page->getOkButton()->isVisible());
    EXPECT_EQ(page->getPriceText()->getString(), "");
    // Dragging is the second way to sell, and it is refused too: no dialog opens and the icon
    // returns to its own slot.
    drag(bagSlot(2), Vec2(320, 600));
    EXPECT_EQ(page->getDialog(), nullptr);
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 60));
    EXPECT_EQ(page->itemSprite(0, 2)->getPosition(), bagSlot(2));
    EXPECT_EQ(BagMgr::getInstance()->getItem(2, 0), kCrystalItem);
}

TEST_F(ItemsShopTest, GoodsDroppedOnATakenSlotAnotherGoodOrOutsideFlyBackAndVanish) {
    BagMgr::getInstance()->setItem(5, 1002, 0);
    const char* targets[] = {"a taken slot", "another good", "outside"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(targets[row]);
        ItemsShop* page = open(0);
        ASSERT_NE(page, nullptr);
        const Vec2 to = row == 0 ? bagSlot(5) : row == 1 ? good(page, 2) : Vec2(320, 600);
        // The flying icon is a child of the page, so the number of children returning to this
        // value shows that it has been removed and not just hidden.
        const size_t children = page->getChildrenCount();
        drag(good(page, 0), to);
        EXPECT_EQ(page->getDialog(), nullptr);
        EXPECT_TRUE(page->isBusy());
        ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 60));
        // One more frame, since the icon may leave the page only after the busy state has ended.
        step(1);
        EXPECT_EQ(page->getChildrenCount(), children) << "the flying icon is gone";
        EXPECT_EQ(BagMgr::getInstance()->getItem(5, 0), 1002);
        EXPECT_EQ(timesBought("itemid_good_item_1000"), 0);
    }
}

TEST_F(ItemsShopTest, ABusyPageSelectsAGoodButMakesNoIconToDrag) {
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    tap(good(page, 0).x, good(page, 0).y);
    ASSERT_TRUE(page->isBusy());
    const size_t children = page->getChildrenCount();
    touchDown(good(page, 1).x, good(page, 1).y);
    // Index 15 is good 1, after the 14 bag slots. The selection moves although the page is busy,
    // but with no icon made, letting go over a free slot offers nothing to buy.
    EXPECT_EQ(page->getSelectedIndex(), 15);
    EXPECT_EQ(page->getChildrenCount(), children);
    touchUp(bagSlot(3).x, bagSlot(3).y);
    EXPECT_EQ(page->getDialog(), nullptr);
}

TEST_F(ItemsShopTest, SwappingBagItemsJumpsOneAndGlidesTheOther) {
    BagMgr::getInstance()->setItem(0, 1000, 0);
    BagMgr::getInstance()->setItem(1, 1002, 0);
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    // The two sprites are kept from before the swap, so the checks can follow each icon instead of
    // whatever lies in a slot afterwards.
    Sprite* first = page->itemSprite(0, 0);
    Sprite* second = page->itemSprite(0, 1);
    drag(bagSlot(0), bagSlot(1));
    EXPECT_EQ(first->getPosition(), bagSlot(1));
    // The grid's entries change places at once, before the second icon has arrived, so grid and
    // bag agree during the glide.
    EXPECT_EQ(page->itemSprite(0, 1), first);
    EXPECT_EQ(page->itemSprite(0, 0), second);
    EXPECT_TRUE(page->isBusy());
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 60));
    EXPECT_EQ(second->getPosition(), bagSlot(0));
    EXPECT_EQ(savedItem(0, 0), 1002);
    EXPECT_EQ(BagMgr::getInstance()->getItem(1, 0), 1000);
}

TEST_F(ItemsShopTest, AButtonPurchaseWhosePageFilledMeanwhileGoesToTheBagsFirstFreeSlot) {
    for (int slot = 0; slot < 13; ++slot) {
        BagMgr::getInstance()->setItem(slot, 1002, 0);
    }
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    tap(good(page, 0).x, good(page, 0).y);
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 60));
    press(page->getOkButton());
    ASSERT_NE(page->getDialog(), nullptr);
    BagMgr::getInstance()->putItemAt(1003, 13, 0); // the last free slot of the page goes meanwhile
    pressDialog(page, "btn_ok");
    EXPECT_EQ(BagMgr::getInstance()->getItem(13, 0), 1003);
    // The purchase was confirmed after the last slot had gone. It goes to the first free slot of
    // the whole bag, page 1 slot 0, and neither overwrites item 1003 nor is lost.
    EXPECT_EQ(BagMgr::getInstance()->getItem(0, 1), 1000);
    EXPECT_NE(page->itemSprite(1, 0), nullptr);
}

TEST_F(ItemsShopTest, IconsOfItemsTheBagGaveUpLeaveTheGrid) {
    BagMgr::getInstance()->setItem(3, 500, 0);
    ItemsShop* page = open(2);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->itemSprite(0, 3), nullptr);
    // The item is removed behind the page's back, so the icon stays until refreshBagSprites()
    // compares the grid with the bag. It then goes without a flight.
    BagMgr::getInstance()->removeItem(3, 0);
    page->refreshBagSprites();
    EXPECT_EQ(page->itemSprite(0, 3), nullptr);
    EXPECT_FALSE(page->isBusy());
}

TEST_F(ItemsShopTest, UnknownIdsInTheBagAndTheShopListAreLoggedAndSkipped) {
    BagMgr::getInstance()->setItem(0, 1499, 0);
    auto& shops = const_cast<std::vector<ShopAttr>&>(ParamMgr::getInstance()->shopAttrs());
    shops[kShop].medical = {1000, 1498, 1001};
    ItemsShop* page = open(0);
    ASSERT_NE(page, nullptr);
    // The unknown id leaves no gap: 1001 moves up beside 1000.
    EXPECT_EQ(page->getGoodsIds(), (std::vector<int>{1000, 1001}));
    EXPECT_EQ(page->itemSprite(0, 0), nullptr);
    std::string lines;
    // The lines are taken from the log once and joined, so that both messages can be looked for in
    // the same text.
    for (const std::string& line : _log.takeLines()) {
        lines += line;
    }
    EXPECT_NE(lines.find("unknown item 1498"), std::string::npos) << lines;
    EXPECT_NE(lines.find("unknown item 1499"), std::string::npos) << lines;
    // There is no shop 99, and the page types end at 2, so both calls give null instead of a
    // half-built page.
    EXPECT_EQ(ItemsShop::create(0, 99), nullptr);
    EXPECT_EQ(ItemsShop::create(3, 0), nullptr);
}

TEST_F(ItemsShopTest, AWeaponGoodShowsItsRowsAndCheersItsOwner) {
    ItemsShop* page = open(2);
    ASSERT_NE(page, nullptr);
    const int weapon = page->getGoodsIds()[2]; // 510: character 1's
    const int owner = WeaponMgr::getInstance()->getWeaponRole(weapon);
    tap(good(page, 2).x, good(page, 2).y);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        GameArmtr* figure = page->character(i);
        ASSERT_NE(figure, nullptr);
        // Only the owner of the selected weapon cheers; the other figures keep standing.
        EXPECT_EQ(figure->getArmature()->getAnimation()->getCurrentMovementID(),
                  i == owner ? "win" : "stand");
    }
    Node* rows = findLayoutNode(page->getRoot(), "node_1/wenponinfo");
    ASSERT_NE(rows, nullptr);
    // The number of rows depends on the owner: three for character 1, one for the others.
    EXPECT_EQ(rows->getChildrenCount(), owner == 1 ? 3u : 1u);
    tap(320, 600); // nothing: everyone stands again
    EXPECT_EQ(page->character(owner)->getArmature()->getAnimation()->getCurrentMovementID(), "stand");
}
