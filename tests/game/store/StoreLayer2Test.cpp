// The store screen on the real bundle, headless, driven by touches: the refresh's costs in sequence, a
// scripted deal of the hot goods, sold-out cells and skills already owned, the four-hour countdown (also
// run out while the store was closed), the store boxes, a crystal pack this build does not sell, the
// tabs' words and the hot goods' counts on their icons.
// The online clock is the test's; saves are read back after the store is reopened.
#include "store/StoreLayer2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "data/DataFileCipher.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/PlatformBridge.h"
#include "net/TimeCountDownNode.h"
#include "net/TimeMgr.h"
#include "rewards/PopRewardLayer.h"
#include "scenes/ScreenTestSupport.h"
#include "storage/FaultDisk.h"
#include "storage/QxLocalStorage.h"
#include "store/PurchaseLayer.h"
#include "store/StoreCatalog.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

// The starting time of the test clock, in seconds. It is large enough that a countdown begun more
// than four hours earlier still has a positive start time.
constexpr int32_t kNow = 1000000;

// The tests here share one course: put cells, money and countdown into the save, open the store,
// touch it, then compare the live record, the nodes and often the save read again. Messages are
// gathered in _messages instead of being shown.
class StoreLayer2Test : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        startGame();
    }
    // Kept apart from SetUp so that a derived fixture can replace a table in the bundle first. The
    // tables are read here, so a replacement made after this call would come too late for them.
    void startGame() {
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        for (const char* sheet :
             {"ui/comui.plist", "ui/comitems.plist", "ui/newstoreui.plist", "ui/wupui.plist",
              "ui/mainui.plist", "ui/boxlayerui.plist", "ui/skillicon.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        // The source gives "error" instead of a time, so the clock is the one set by hand on the
        // next line, and the tests move it with setSeconds().
        TimeMgr::setTimeSource([] { return std::string("error"); });
        TimeMgr::getInstance()->setSeconds(kNow);
        _previous = setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        _scene = Scene::create();
        show(_scene);
    }
    void TearDown() override {
        setMessageBoxPresenter(_previous);
        ScreenTest::TearDown();
        // The time manager is a singleton, so it is destroyed and its source reset here; otherwise
        // the next test would start with this one's time.
        TimeMgr::destroyInstance();
        TimeMgr::setTimeSource(nullptr);
    }
    static UserData* data() { return UserData::getInstance(); }
    // Refers into the live UserData, so it has to be asked for again after destroyInstance(). What
    // a test writes through it stays in memory until a save.
    static SaveRecord& record() { return data()->current(); }
    static void setMoney(int32_t gold, int32_t crystals) {
        data()->addGold(gold - data()->getGold());
        data()->addCrystal(crystals - data()->getCrystal());
        data()->saveAll(true);
    }
    // The 20 frames let the slide finish, so touches land where the nodes come to rest, yet end
    // before the countdown's first tick. Failure is an EXPECT because a function returning a value
    // cannot use ASSERT; callers check the pointer themselves.
    StoreLayer2* open() {
        StoreLayer2* store = StoreLayer2::create();
        EXPECT_NE(store, nullptr);
        if (store) {
            _scene->addChild(store);
            step(20); // the slide of 0.3 s
        }
        return store;
    }
    // Touches the middle of the node. The point is given in the node's own space, which starts at
    // its lower left corner, so half the size is the centre whatever the anchor. A null node fails
    // the test but only leaves this helper.
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        const Vec2 p = node->convertToWorldSpace(
            Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
        tap(p.x, p.y);
        step();
    }
    void tapTab(StoreLayer2* store, int page) {
        tapNode(findLayoutNode(store->root(), tessel::joinText("Node_2/selectbtn_", page)));
        step(2);
    }
    // A purchase runs 0.01 s after it is made and goes 0.1 s after it ends.
    void settle() { step(12); }
    static std::string text(const char* key) { return ResMgr::getInstance()->text(key); }
    // Looks at the direct children only, so a popup placed deeper in the tree would not be
    // counted.
    static int popups(Node* parent) {
        int count = 0;
        for (Node* child : parent->getChildren()) {
            count += dynamic_cast<PopRewardLayer*>(child) ? 1 : 0;
        }
        return count;
    }
    // Puts references into the saved cells, as a deal would have left them.
    static void saveCells(const std::vector<int32_t>& references, const std::vector<int32_t>& stages) {
        // Both lists need kCells entries, as they are indexed without a check. Stage 1 means on
        // sale and 0 sold out. Cells 0, 7 and 8 hold the index of a store page record; cells 1 to
        // 6 hold a weapon's number such as 524, or a record's index such as 0.
        for (int cell = 0; cell < StoreLayer2::kCells; ++cell) {
            record().storePage[cell] = references[static_cast<size_t>(cell)];
            record().storePageStage[cell] = stages[static_cast<size_t>(cell)];
        }
        data()->saveAll(true);
    }

    Scene* _scene = nullptr;
    std::vector<std::string> _messages;
    MessageBoxPresenter _previous;
};

TEST_F(StoreLayer2Test, TheRefreshCostsRiseThroughTheTableOnceEachAndDealAnew) {
    setMoney(0, 200);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    tapTab(store, 1);
    EXPECT_EQ(store->currentPage(), 1);
    // The last cost stands twice because the price stays at 40 once the table is used up. The
    // seven add up to 149, so 200 crystals pay for them and leave 51.
    const int32_t expected[] = {6, 8, 12, 18, 25, 40, 40};
    auto* price = findLayoutChild<ui::TextAtlas>(store->refreshButton(), "AtlasLabel_22");
    ASSERT_NE(price, nullptr);
    int32_t crystals = 200;
    for (int32_t cost : expected) {
        SCOPED_TRACE(cost);
        // Read before each tap, so the label is shown to move on to the next cost after the
        // previous refresh.
        EXPECT_EQ(price->getString(), std::to_string(cost));
        record().storePageStage[0] = 0; // sold out: the deal makes it buyable again
        tapNode(store->refreshButton());
        settle();
        crystals -= cost;
        EXPECT_EQ(data()->getCrystal(), crystals) << "charged once, at the table's cost";
        EXPECT_EQ(record().storePageStage[0], 1);
    }
    UserData::destroyInstance();
    EXPECT_EQ(record().refashTimes, 7);
    EXPECT_EQ(data()->getCrystal(), crystals);
    // Too few crystals: the message, and nothing else.
    setMoney(0, 39);
    // 39 is one short of the 40 now asked. The store screen has stayed open across the new
    // UserData, so this tap also works on the reloaded record.
    tapNode(store->refreshButton());
    settle();
    EXPECT_EQ(_messages.back(), text("no_caystal"));
    EXPECT_EQ(data()->getCrystal(), 39);
    EXPECT_EQ(record().refashTimes, 7);
}

TEST_F(StoreLayer2Test, AScriptedDealFollowsTheCandidatesAndTheOwnedWeapons) {
    WeaponMgr* weapons = WeaponMgr::getInstance();
    // The numbers fall to the characters by tens: 501 and 503 to character 0, 512 to 1, 520 to 2,
    // 531 and 533 to 3, 545 and 547 to 4.
    for (int weapon : {501, 503, 512, 520, 531, 533, 545, 547}) {
        weapons->obtainWeapon(weapon);
    }
    std::vector<std::vector<int>> owned(5);
    for (int c = 0; c < 5; ++c) {
        // The expected weapons are taken from the manager's own lists, since a drawn place is an
        // index into that order.
        weapons->getOwnedWeapons(c, owned[static_cast<size_t>(c)]);
    }
    ASSERT_TRUE(ParamMgr::getInstance()->loadStoreBoxConfig());
    const auto& lists = ParamMgr::getInstance()->storeBoxLists();
    ASSERT_EQ(lists.size(), 9u);
    // Per cell: the candidate, then (cells 1 to 5) the weapon's place, (cell 6) the character.
    // Characters 1 and 2 own one weapon each, so their draws are over a single place.
    scriptRandomInts({2, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 3, 1, 0});
    // The script splits into 2 for cell 0, then the pairs 0,1 and 0,0 and 0,0 and 0,1 and 0,1 for
    // cells 1 to 5, 0,3 for cell 6, 1 for cell 7 and 0 for cell 8: fifteen draws. One draw more or
    // less in the deal shifts every later cell.
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    // The lists count records from 1 and the cells from 0, hence the - 1 here and for cells 7 and
    // 8.
    EXPECT_EQ(store->cellItem(0), lists[0][2].itemId - 1);
    EXPECT_EQ(store->cellItem(1), owned[0][1]);
    EXPECT_EQ(store->cellItem(2), owned[1][0]);
    EXPECT_EQ(store->cellItem(3), owned[2][0]);
    EXPECT_EQ(store->cellItem(4), owned[3][1]);
    EXPECT_EQ(store->cellItem(5), owned[4][1]);
    // Cell 6 draws a character, here 3, and takes the last weapon that character owns; no place is
    // drawn for it.
    EXPECT_EQ(store->cellItem(6), owned[3].back());
    EXPECT_EQ(store->cellItem(7), lists[7][1].itemId - 1);
    EXPECT_EQ(store->cellItem(8), lists[8][0].itemId - 1);
    // The deal is kept: a reopened store shows the same cells without drawing.
    std::vector<int32_t> dealt;
    for (int cell = 0; cell < 9; ++cell) {
        dealt.push_back(store->cellItem(cell));
    }
    store->removeFromParent();
    // With the screen and the live save both gone, the second store can only take its cells from
    // storage.
    UserData::destroyInstance();
    StoreLayer2* again = open();
    ASSERT_NE(again, nullptr);
    for (int cell = 0; cell < 9; ++cell) {
        EXPECT_EQ(again->cellItem(cell), dealt[static_cast<size_t>(cell)]) << cell;
        EXPECT_EQ(record().storePage[cell], dealt[static_cast<size_t>(cell)]) << cell;
    }
}

TEST_F(StoreLayer2Test, ACharacterWithoutWeaponsKeepsItsCellsCandidateRecord) {
    // No weapon is owned at all: cells 1 to 6 keep the store page records they drew.
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    // Read after the store has opened. The scripted deal above needs the lists beforehand and so
    // loads the box configuration itself.
    const auto& lists = ParamMgr::getInstance()->storeBoxLists();
    for (int cell = 1; cell <= 6; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(store->cellItem(cell), lists[static_cast<size_t>(cell)][0].itemId - 1);
        EXPECT_EQ(record().storePageStage[cell], 1);
        EXPECT_FALSE(store->soldOutNode(cell)->isVisible());
    }
}

TEST_F(StoreLayer2Test, ABoughtCellIsSoldOutAndIgnoresTapsUntilTheNextDeal) {
    // Cell 0 holds record 8 (a gem for 7 crystals), cell 1 weapon 524's parts (4 for 500 gold).
    saveCells({8, 524, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0, 1});
    // Enough for one purchase of each kind: 10 - 7 leaves 3 crystals and 600 - 500 leaves 100
    // gold.
    setMoney(600, 10);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    tapTab(store, 1);
    EXPECT_TRUE(store->soldOutNode(7)->isVisible());
    // Cell 7 was saved with stage 0, so it is sold out from the moment the store opens, without a
    // purchase in this session.
    tapNode(store->cellButton(7));
    EXPECT_EQ(data()->getGold(), 600);
    tapNode(store->cellButton(0));
    // A hot good is paid within the tap itself, so no settle() is needed here, unlike the refresh
    // and the store boxes.
    EXPECT_EQ(data()->getCrystal(), 3);
    EXPECT_TRUE(store->soldOutNode(0)->isVisible());
    EXPECT_EQ(popups(store), 1);
    tapNode(store->cellButton(0));
    EXPECT_EQ(data()->getCrystal(), 3) << "a sold-out cell is not sold twice";
    tapNode(store->cellButton(1));
    EXPECT_EQ(data()->getGold(), 100);
    UserData::destroyInstance();
    EXPECT_EQ(record().storePageStage[0], 0);
    EXPECT_EQ(record().storePageStage[1], 0);
    // Parts are stored by the weapon's number less 500, so weapon 524 is at place 24.
    EXPECT_EQ(record().weaponPartsNum[24], 4);
    // Both purchases count as items bought, but only the gem, paid in crystals, moves the crystal
    // counter.
    EXPECT_EQ(record().dayBuyItem, 2);
    EXPECT_EQ(record().dayBuyZuanshi, 1);
}

// Every hot good of the tables, in the cells that can hold it: the currency beside its price is the one
// it is paid in (the gold bag for gold, the crystal for crystals), and the price is its own.
TEST_F(StoreLayer2Test, EachHotGoodShowsTheCurrencyItIsPaidInBesideItsPrice) {
    struct Shown {
        int32_t reference;
        int32_t price;
        int32_t paytype;
    };
    // Cells 0, 7 and 8 hold store page records; cells 1 to 6 weapons' parts.
    std::vector<Shown> records;
    const auto& items = ParamMgr::getInstance()->storePageItems();
    for (size_t r = 0; r < items.size(); ++r) {
        records.push_back({int32_t(r), items[r].price, items[r].type});
    }
    std::vector<Shown> weapons;
    for (int32_t weapon = 500; weapon < 550; ++weapon) {
        // Numbers without a weapon in the tables give null and are left out of the pool.
        if (const InsEquip* equip = ParamMgr::getInstance()->getInsEquip(weapon)) {
            weapons.push_back({weapon, equip->price, equip->priceType});
        }
    }
    ASSERT_FALSE(records.empty());
    ASSERT_FALSE(weapons.empty());
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    SpriteFrame* gold = frames->getSpriteFrameByName("com_goldbag.png");
    SpriteFrame* crystal = frames->getSpriteFrameByName("com_crystal.png");
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(crystal, nullptr);
    int goldShown = 0;
    int crystalShown = 0;
    // Each deal shows three records and six weapons, so this is the larger of the two quotients,
    // rounded up. With 18 records, (18 + 2) / 3 = 6 deals are needed to show them all.
    const size_t deals = std::max((records.size() + 2) / 3, (weapons.size() + 5) / 6);
    for (size_t deal = 0; deal < deals; ++deal) {
        std::vector<Shown> cells(StoreLayer2::kCells);
        for (int cell = 0; cell < StoreLayer2::kCells; ++cell) {
            const bool record = cell == 0 || cell >= 7;
            const std::vector<Shown>& pool = record ? records : weapons;
            // Numbers the cells within their own pool: cells 0, 7 and 8 become 0, 1 and 2, and
            // cells 1 to 6 become 0 to 5.
            const size_t slot = record ? (cell == 0 ? 0 : size_t(cell) - 6) : size_t(cell) - 1;
            // Walks through the pool without gaps from deal to deal: cell 8 of deal 2 takes entry
            // 2 * 3 + 2 = 8. The remainder starts the shorter pool again while the longer one is
            // finished.
            cells[size_t(cell)] = pool[(deal * (record ? 3 : 6) + slot) % pool.size()];
        }
        std::vector<int32_t> references;
        for (const Shown& shown : cells) {
            references.push_back(shown.reference);
        }
        saveCells(references, std::vector<int32_t>(StoreLayer2::kCells, 1));
        StoreLayer2* store = open();
        ASSERT_NE(store, nullptr);
        for (int cell = 0; cell < StoreLayer2::kCells; ++cell) {
            const Shown& shown = cells[size_t(cell)];
            SCOPED_TRACE(tessel::joinText("cell ", cell, " reference ", shown.reference));
            auto* icon = findLayoutChild<Sprite>(store->cellButton(cell), "Sprite_2");
            auto* price = findLayoutChild<ui::Text>(store->cellButton(cell), "Text_2");
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(price, nullptr);
            EXPECT_TRUE(icon->isFrameDisplayed(shown.paytype == 0 ? gold : crystal))
                << "paytype " << shown.paytype;
            EXPECT_EQ(price->getString(), std::to_string(shown.price));
            (shown.paytype == 0 ? goldShown : crystalShown) += 1;
        }
        // The refresh is paid in crystals.
        auto* refreshIcon = findLayoutChild<Sprite>(store->refreshButton(), "Sprite_1");
        ASSERT_NE(refreshIcon, nullptr);
        EXPECT_TRUE(refreshIcon->isFrameDisplayed(crystal));
        // The old screen goes before the save is dropped, so the next round opens on the cells
        // saved for it.
        store->removeFromParent();
        UserData::destroyInstance();
    }
    // Both currencies were met: the table checked pairs of each kind.
    EXPECT_GT(goldShown, 0);
    EXPECT_GT(crystalShown, 0);
}

TEST_F(StoreLayer2Test, AShortageSaysSoAndChangesNothing) {
    saveCells({8, 524, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // One short of each price: 499 gold against 500 and 6 crystals against 7.
    setMoney(499, 6);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    tapTab(store, 1);
    tapNode(store->cellButton(0));
    tapNode(store->cellButton(1));
    // The order follows the taps: cell 0 asks for crystals first, cell 1 for gold after it.
    EXPECT_EQ(_messages, (std::vector<std::string>{text("no_caystal"), text("no_gold")}));
    EXPECT_EQ(data()->getGold(), 499);
    EXPECT_EQ(data()->getCrystal(), 6);
    EXPECT_EQ(record().storePageStage[0], 1);
}

TEST_F(StoreLayer2Test, SavedCellsTheTablesLackAreDealtAnew) {
    // Index 99 lies beyond the store page table, and this one bad cell is enough to bring on a new
    // deal.
    saveCells({99, 524, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(_log.sawLineContaining("dealt anew"));
    // The deal is not scripted here, so only the range of the new index can be checked.
    EXPECT_LT(store->cellItem(0), static_cast<int32_t>(ParamMgr::getInstance()->storePageItems().size()));
    EXPECT_GE(store->cellItem(0), 0);
}

TEST_F(StoreLayer2Test, TheCountdownShowsTheTimeLeftAndDealsAnewWhenItRunsOut) {
    saveCells({8, 524, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    record().boxCountdown[StoreLayer2::kRefreshSlot] = StoreLayer2::kRefreshSeconds;
    // Started so long ago that three seconds are left at kNow. One second later the label must say
    // two.
    record().boxCountdownStart[StoreLayer2::kRefreshSlot] = kNow - (StoreLayer2::kRefreshSeconds - 3);
    StoreLayer2* store = open(); // 20 frames: no tick yet
    ASSERT_NE(store, nullptr);
    auto* left = findLayoutChild<ui::Text>(store->pageRoot(1), "Text_1");
    ASSERT_NE(left, nullptr);
    TimeMgr::getInstance()->setSeconds(kNow + 1);
    step(60);
    EXPECT_EQ(left->getString(), "New goods in 00:00:02");
    EXPECT_EQ(record().storePageStage[0], 0);
    // The time runs out at kNow + 3. The loop goes on to kNow + 5, moving the clock one second for
    // every 60 frames, so the tick that finds nothing left is surely among them.
    for (int32_t second = 2; second <= 5; ++second) {
        TimeMgr::getInstance()->setSeconds(kNow + second);
        step(60);
    }
    EXPECT_EQ(record().storePageStage[0], 1) << "dealt anew when the countdown ran out";
    // The countdown has begun again from its full length, less the few seconds of the loop, hence
    // the margin of ten.
    EXPECT_GT(store->countdown()->getRemaining(), StoreLayer2::kRefreshSeconds - 10);
}

TEST_F(StoreLayer2Test, AStoreClosedForMoreThanFourHoursDealsAtItsFirstTick) {
    saveCells({8, 524, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    record().boxCountdown[StoreLayer2::kRefreshSlot] = StoreLayer2::kRefreshSeconds;
    // The countdown ran out an hour before the store is opened, so the first tick finds no time
    // left.
    record().boxCountdownStart[StoreLayer2::kRefreshSlot] = kNow - StoreLayer2::kRefreshSeconds - 3600;
    data()->saveAll(true);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(record().storePageStage[0], 0) << "not before the first tick";
    TimeMgr::getInstance()->setSeconds(kNow + 1);
    step(60);
    EXPECT_EQ(record().storePageStage[0], 1);
    UserData::destroyInstance();
    EXPECT_EQ(record().storePageStage[0], 1);
    // The start saved with the deal is the new one. With the old start kept, the next visit would
    // find the time run out again.
    EXPECT_GE(record().boxCountdownStart[StoreLayer2::kRefreshSlot], kNow);
}

TEST_F(StoreLayer2Test, ADealAnewAndABoughtCellEachReachTheDiskInOneTransactionWithOneSync) {
    saveCells({8, 524, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    record().boxCountdown[StoreLayer2::kRefreshSlot] = StoreLayer2::kRefreshSeconds;
    record().boxCountdownStart[StoreLayer2::kRefreshSlot] = kNow - StoreLayer2::kRefreshSeconds - 3600;
    setMoney(600, 10);
    {
        // The game's store over a disk that counts its syncs; closed before the disk goes.
        struct Counted {
            // A destructor's body runs before its members are destroyed, so ~Counted() closes the
            // storage while the disk beneath it still exists. Two separate locals would leave that
            // to their order of declaration.
            save_test::FaultDisk disk{true};
            ~Counted() { qxLocalStorageFree(); }
        } counted;
        StoreLayer2* store = open();
        ASSERT_NE(store, nullptr);
        // Writes out whatever opening the store left unsaved, so the count begun on the next line
        // holds the deal alone.
        data()->saveAll(true);
        counted.disk.count();
        TimeMgr::getInstance()->setSeconds(kNow + 1);
        step(60);
        ASSERT_EQ(record().storePageStage[0], 1) << "dealt anew";
        EXPECT_EQ(counted.disk.syncs(), 1) << "the deal";

        saveCells({8, 524, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
        store->removeFromParent();
        store = open();
        ASSERT_NE(store, nullptr);
        tapTab(store, 1);
        // The count starts again only here, since saving the cells and opening the store anew may
        // sync too. What follows is the one tap.
        counted.disk.count();
        tapNode(store->cellButton(0));
        EXPECT_EQ(data()->getCrystal(), 3);
        EXPECT_EQ(counted.disk.syncs(), 1) << "the charge, the counters and the goods together";
        // That single sync is the one of the write-ahead log, so the purchase touches no other
        // file with a sync of its own.
        EXPECT_EQ(counted.disk.syncsOf("-wal"), 1);
    }
    UserData::destroyInstance();
    EXPECT_EQ(record().storePageStage[0], 0);
    EXPECT_EQ(data()->getCrystal(), 3);
    EXPECT_EQ(record().dayBuyItem, 1) << "the counters went with the goods";
    EXPECT_EQ(record().dayBuyZuanshi, 1);
}

TEST_F(StoreLayer2Test, AStoreBoxIsPaidAndOpensOnTheStore) {
    setMoney(0, 100);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    auto* parts = findLayoutChild<ui::Text>(store->pageRoot(0), "btn_0/partsnumtext");
    ASSERT_NE(parts, nullptr);
    // The text is made from a pattern, and a percent sign left in it would mean a placeholder was
    // not filled in.
    EXPECT_EQ(parts->getString().find('%'), std::string::npos) << parts->getString();
    auto* price = findLayoutChild<ui::Text>(store->pageRoot(0), "btn_0/num");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(),
              std::to_string(StoreCatalog::getInstance()->getPrice("item_good_storebox_0")));
    tapNode(findLayoutNode(store->pageRoot(0), "btn_0"));
    settle();
    // The box itself may hold crystals: its opening is what shows that the purchase went through.
    EXPECT_EQ(popups(store), 1);
    UserData::destroyInstance();
    // The purchase is counted under the box's own id, whatever the box gave.
    EXPECT_EQ(data()->getItemCount("item_good_storebox_0", true), 1);
}

TEST_F(StoreLayer2Test, ACrystalPackIsNotSoldInThisBuild) {
    setMoney(0, 500);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    tapTab(store, 3);
    EXPECT_EQ(store->currentPage(), 3);
    // The page keeps its four packs, each saying it is not for sale.
    for (int pack = 0; pack < 4; ++pack) {
        SCOPED_TRACE(pack);
        Node* button = findLayoutNode(store->pageRoot(3), tessel::joinText("btn_", pack));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        auto* price = findLayoutChild<ui::Text>(button, "price");
        ASSERT_NE(price, nullptr);
        // The words stand where the price would, and the button stays visible and can still be
        // touched.
        EXPECT_EQ(price->getString(), "not available");
    }
    tapNode(findLayoutNode(store->pageRoot(3), "btn_2"));
    settle();
    EXPECT_EQ(_messages, std::vector<std::string>{text("pay_not_available")});
    EXPECT_TRUE(_log.sawLineContaining("payments are not available")) << "asked of the payments layer";
    EXPECT_EQ(data()->getCrystal(), 500);
    // The purchase layer must have removed itself by now; left over the store, it could block the
    // tab touched below.
    EXPECT_EQ(PurchaseLayer::getInstance(), nullptr);
    for (Node* child : store->getChildren()) {
        EXPECT_EQ(dynamic_cast<PurchaseLayer*>(child), nullptr) << "the purchase layer is gone";
    }
    // Nothing is left blocking the store.
    tapTab(store, 0);
    EXPECT_EQ(store->currentPage(), 0);
    // Reads the save again to show that the refusal left no charge, no item and no daily count
    // behind.
    UserData::destroyInstance();
    EXPECT_EQ(data()->getCrystal(), 500);
    EXPECT_EQ(data()->getItemCount("item_good_newcrystalpack_2", true), 0);
    EXPECT_EQ(record().dayBuyZuanshi, 0);
}

TEST_F(StoreLayer2Test, TheGiftCodePanelStaysHiddenOnEveryPage) {
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    Node* panel = findLayoutNode(store->root(), "Node_1");
    ASSERT_NE(panel, nullptr);
    // Page 0 comes last because the store opens on it, so each tap really changes the page.
    for (int page : {1, 2, 3, 0}) {
        tapTab(store, page);
        EXPECT_EQ(store->currentPage(), page);
        EXPECT_FALSE(panel->isVisible());
    }
}

TEST_F(StoreLayer2Test, EachTabNamesItsPageFromTheStringsTableAndTheCurrencyPagesAsTheGameNamesTheirMoney) {
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    // The pattern's %d takes the pack's number from 0 to 3. Rows without a pattern check only the
    // tab's word against the strings table.
    const struct Row {
        int page;
        const char* key;
        const char* packNames; // the page whose packs name the same currency, or null
    } rows[] = {{0, "store_tab_boxes", nullptr},
                {1, "store_tab_hot", nullptr},
                {2, "item_name_-100", "PageView_1/page_2/pageroot/btn_%d/name"},
                {3, "item_name_-101", "PageView_1/page_3/pageroot/btn_%d/name"}};
    auto word = [&](int page) {
        Node* picture = findLayoutNode(store->root(), tessel::joinText("Node_2/tag_", page));
        return picture ? dynamic_cast<ui::Text*>(picture->getChildByName("label")) : nullptr;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        ui::Text* label = word(row.page);
        ASSERT_NE(label, nullptr);
        ASSERT_FALSE(text(row.key).empty());
        EXPECT_EQ(label->getString(), text(row.key));
        // The pattern is tested in the loop's condition, so a row with a null one runs no pass and
        // never formats it.
        for (int pack = 0; row.packNames && pack < 4; ++pack) {
            auto* name = findLayoutChild<ui::Text>(store->root(), formatTextWithInts(row.packNames, {pack}));
            ASSERT_NE(name, nullptr);
            EXPECT_NE(name->getString().find(label->getString()), std::string::npos)
                << "the pack '" << name->getString() << "' names its currency otherwise";
        }
    }
    // The current tab's word is dark on its gold face, the others' light on their dark faces.
    for (int current : {1, 3, 0}) {
        tapTab(store, current);
        ASSERT_EQ(store->currentPage(), current);
        for (int page = 0; page < StoreLayer2::kPages; ++page) {
            SCOPED_TRACE(tessel::joinText("current ", current, " tab ", page));
            const ColorRGBA colour = word(page)->getTextColor();
            // The sum of the three channels runs from 0 to 765. The limits of 200 and 600 lie far
            // apart, so a middling colour fails on either kind of tab.
            const int brightness = colour.r + colour.g + colour.b;
            if (page == current) {
                EXPECT_LT(brightness, 200);
            } else {
                EXPECT_GT(brightness, 600);
            }
        }
    }
}

// The real bundle with one table of the test's own in place of the shipped one.
class StoreLayer2TableTest : public StoreLayer2Test {
protected:
    // Goes past StoreLayer2Test::SetUp on purpose: the game is not started until useTable() has
    // put the table in place. A test of this fixture must therefore call useTable() before open().
    void SetUp() override { ScreenTest::SetUp(); }
    // The text is taken by value because enciphering changes its bytes in place. In the tests
    // below the .b tables are enciphered and the .json one is left plain.
    void useTable(const std::string& folder, const std::string& name, std::string text, bool enciphered) {
        if (enciphered) {
            encipherDataBytes(reinterpret_cast<unsigned char*>(text.data()), text.size());
        }
        useBundleReplacing({{tessel::joinText(folder, "/", name), text}});
        startGame();
    }
};

// A store page table with a skill in it.
class StoreLayer2SkillTest : public StoreLayer2TableTest {
protected:
    void SetUp() override {
        StoreLayer2TableTest::SetUp();
        // Record 0 is the skill with item id 3, and the loop adds records 1 to 17 so that the
        // table has 18.
        std::string table = R"([{"id":0,"itemid":3,"num":1,"price":5,"type":2,"des":"a skill"})";
        for (int k = 1; k < 18; ++k) {
            table +=
                R"(,{"id":)" + std::to_string(k) + R"(,"itemid":1000,"num":1,"price":5,"type":2,"des":"x"})";
        }
        useTable("jsonb", "storepage_0.b", table + "]", true);
    }
};

TEST_F(StoreLayer2SkillTest, ASkillAlreadyOwnedOrInTheBagIsNotSoldAgain) {
    saveCells({0, 524, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    // 100 crystals easily pay the price of 5, so the refusal can only come from the skill being
    // owned.
    setMoney(0, 100);
    SkillEquipMgr::getInstance()->obtainSkill(3);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    tapTab(store, 1);
    tapNode(store->cellButton(0));
    EXPECT_EQ(_messages, std::vector<std::string>{text("allready_have_skill")});
    EXPECT_EQ(data()->getCrystal(), 100);
    EXPECT_EQ(record().storePageStage[0], 1);
}

TEST_F(StoreLayer2TableTest, AHotGoodsCountOfAnyLengthLiesOnItsIconAndItsPlate) {
    const int32_t counts[] = {1, 10, 999};
    std::string table = "[";
    for (int k = 0; k < 18; ++k) {
        // The counts go round by k % 3, so records 0, 1 and 2 have 1, 10 and 999. The comma is
        // left out before the first record only.
        table += tessel::joinText(k == 0 ? "" : ",", R"({"id":)", k, R"(,"itemid":1000,"num":)",
                                  counts[k % 3], R"(,"price":5,"type":2,"des":"x"})");
    }
    useTable("jsonb", "storepage_0.b", table + "]", true);
    // Cells 0, 7 and 8 hold records 0, 1 and 2: a count of one, two and three digits.
    std::vector<int32_t> references(StoreLayer2::kCells, 0);
    references[7] = 1;
    references[8] = 2;
    saveCells(references, std::vector<int32_t>(StoreLayer2::kCells, 1));
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    const struct Row {
        int cell;
        const char* shown;
    } rows[] = {{0, "/1"}, {7, "/10"}, {8, "/999"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        Node* cell = store->cellButton(row.cell);
        auto* count = findLayoutChild<ui::TextAtlas>(cell, "AtlasLabel_22_0");
        auto* plate = findLayoutChild<Sprite>(cell, "count_bg");
        auto* icon = findLayoutChild<Sprite>(cell, "Sprite_121");
        ASSERT_NE(count, nullptr);
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(count->getString(), row.shown);
        ASSERT_TRUE(count->isVisible());
        EXPECT_TRUE(plate->isVisible());
        // A bounding box is given in the space of the node's parent, so the label, plate and icon
        // can be compared directly as children of the same cell. The frame check covers all four
        // sides.
        const Rect shown = count->getBoundingBox();
        for (const Node* under : {static_cast<const Node*>(plate), static_cast<const Node*>(icon)}) {
            const Rect box = under->getBoundingBox();
            EXPECT_GE(shown.getMinX(), box.getMinX()) << under->getName();
            EXPECT_LE(shown.getMaxX(), box.getMaxX()) << under->getName();
            EXPECT_GE(shown.getMinY(), box.getMinY()) << under->getName();
            EXPECT_LE(shown.getMaxY(), box.getMaxY()) << under->getName();
        }
    }
}

TEST_F(StoreLayer2TableTest, CandidatesOutsideTheStorePageTableAreSkippedAndAnEmptyCellIsSoldOut) {
    // Band 0: cell 0 names only records the table lacks; cell 8 one it lacks and record 2.
    std::string cells = "[[{\"itemid\":0},{\"itemid\":99}]";
    for (int cell = 1; cell < 8; ++cell) {
        cells += ",[{\"itemid\":1}]";
    }
    // Item ids count from 1, so 0 and 99 both miss the table, while the 2 in cell 8 leads to index
    // 1. Cells 1 to 7 each name record 1, so only cell 0 is left with nothing to sell.
    useTable("json", "storebox_config_0.json", cells + ",[{\"itemid\":99},{\"itemid\":2}]]", false);
    setMoney(1000, 1000);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(_log.sawLineContaining("names record 99"));
    EXPECT_TRUE(store->soldOutNode(0)->isVisible());
    EXPECT_EQ(record().storePageStage[0], 0);
    EXPECT_EQ(store->cellItem(8), 1);
    tapTab(store, 1);
    tapNode(store->cellButton(0));
    // There is plenty of both currencies, so the unchanged balances come from the empty cell and
    // not from a shortage.
    EXPECT_EQ(data()->getGold(), 1000);
    EXPECT_EQ(data()->getCrystal(), 1000);
}

TEST_F(StoreLayer2TableTest, ACatalogueFileThatIsNoArrayChargesNothingForTheRefreshOrAPack) {
    // The root is an object, so none of the file's records are loaded, not even the refresh it
    // names.
    useTable("storeassets", "store2.b", R"({"itemid":"item_good_refresh_store"})", true);
    setMoney(1000, 100);
    StoreLayer2* store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(_log.sawLineContaining("is not an array"));
    tapTab(store, 1);
    tapNode(store->refreshButton());
    settle();
    // The missing record has to be noticed before the cost is taken: the crystals are still 100 at
    // the end and the refresh count is 0.
    EXPECT_TRUE(_log.sawLineContaining("the refresh is not sold"));
    tapTab(store, 2);
    tapNode(findLayoutNode(store->pageRoot(2), "btn_0"));
    settle();
    // Just one message: the refresh leaves a line in the log, and the words come from the pack
    // whose id is not found.
    EXPECT_EQ(_messages, std::vector<std::string>{"no find itemid"});
    EXPECT_EQ(PurchaseLayer::getInstance(), nullptr);
    EXPECT_EQ(data()->getCrystal(), 100);
    // A charge made only in memory would reach the disk with this save and show in the balances
    // read below.
    data()->saveAll(true); // as the next save of the game would
    UserData::destroyInstance();
    EXPECT_EQ(data()->getGold(), 1000);
    EXPECT_EQ(data()->getCrystal(), 100);
    EXPECT_EQ(record().refashTimes, 0);
}

} // namespace
