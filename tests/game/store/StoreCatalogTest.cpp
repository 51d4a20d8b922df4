// The catalogue and buying on the real bundle: the built catalogue's order and first matches, the
// reading of damaged catalogue files, and buyGood over every kind of payment with its charge, message,
// event, counts and daily task, read back after the store is reopened.
#include "store/StoreCatalog.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "scenes/ScreenTestSupport.h"
#include "store/IEventHandler.h"
#include "store/StoreEventDispatcher.h"

namespace {

// The spy keeps the ids in the order they were raised. The tests compare the whole lists, so an
// event raised twice, or raised for another id, fails just as a missing one does.
struct EventSpy : IEventHandler {
    std::vector<std::string> successes, failures;
    void onGoldPurchaseDone(const std::string& id) override { successes.push_back(id); }
    void onPurchaseFailed(const std::string& id) override { failures.push_back(id); }
};

class StoreCatalogTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ParamMgr* params = ParamMgr::getInstance();
        ASSERT_TRUE(params->loadShopItems() && params->loadSkills() && params->loadEquips());
        // The call hands back the presenter it replaces, which TearDown puts back. The lambda
        // holds this fixture's address, so it must not stay installed once the test is over.
        _previous = setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        StoreEventDispatcher::getInstance()->addHandler(&_spy);
    }
    void TearDown() override {
        // The spy is a member of the fixture, so the dispatcher has to let go of it before the
        // fixture is destroyed.
        StoreEventDispatcher::getInstance()->removeHandler(&_spy);
        setMessageBoxPresenter(_previous);
        ScreenTest::TearDown();
    }
    static UserData* data() { return UserData::getInstance(); }
    // Reaches an exact balance by adding the difference, which may be negative: going from 70 gold
    // to 50 adds -20. The save at the end makes this balance the one a later reopenStore() reads
    // back.
    static void setMoney(int32_t gold, int32_t crystals) {
        data()->addGold(gold - data()->getGold());
        data()->addCrystal(crystals - data()->getCrystal());
        data()->saveAll(true);
    }
    // Drops the live UserData, so the next data() call builds a new one from what was saved.
    // Expectations after it therefore check the saved state and not the memory. Fetch data() again
    // afterwards instead of keeping an older pointer.
    static void reopenStore() { UserData::destroyInstance(); }
    // Reads the whole log as one string. If the log does not exist yet the result is empty, so a
    // search in it finds nothing. Lines gather during a test, and callers must search for
    // something unique to their purchase.
    std::string analytics() const {
        std::ifstream in(_writable + "analytics.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string text(const char* key) { return ResMgr::getInstance()->text(key); }

    EventSpy _spy;
    std::vector<std::string> _messages;
    MessageBoxPresenter _previous;
};

TEST_F(StoreCatalogTest, ListsConfigGoodsInTableOrderThenTheFileAndFindsTheFirstMatch) {
    StoreCatalog* catalog = StoreCatalog::getInstance();
    const ParamMgr* params = ParamMgr::getInstance();
    const std::vector<StoreGoods>& goods = catalog->goods();
    // Strictly greater, because the weapon check below reads the element at skillCount() +
    // shopItemCount(), which must exist. The three groups lie one after another: skills, shop
    // items, then the weapons from 500.
    ASSERT_GT(goods.size(), params->skillCount() + params->shopItemCount());
    EXPECT_EQ(goods[0].itemid, tessel::joinText("itemid_good_skill_", params->skills()[0].id));
    EXPECT_EQ(goods[0].price, params->skills()[0].price);
    EXPECT_EQ(goods[params->skillCount()].itemid,
              tessel::joinText("itemid_good_item_", params->shopItems()[0].id));
    EXPECT_EQ(goods[params->skillCount() + params->shopItemCount()].itemid, "itemid_good_weapon_500");
    // The file's own records follow, packs in their own list.
    EXPECT_GT(catalog->indexOfGoods("item_good_storebox_0"), catalog->indexOfGoods("itemid_good_weapon_500"));
    EXPECT_EQ(catalog->getPrice("item_good_storebox_1"), 160);
    EXPECT_GE(catalog->indexOfPack("item_good_newgoldpack_0"), 0);
    EXPECT_EQ(catalog->getPrice("item_good_newgoldpack_0"), -1) << "packs are not priced by getPrice";
    EXPECT_EQ(catalog->getPrice("nothing"), -1);
    // A later record of an id already listed is never found.
    const int first = catalog->indexOfGoods("item_good_storebox_0");
    // The added record asks a price of 1 under an id already listed at 80. The lookups below still
    // give the old index and 80, so the search stops at the first match.
    catalog->addGoods({"item_good_storebox_0", 0, 1, "", ""});
    EXPECT_EQ(catalog->indexOfGoods("item_good_storebox_0"), first);
    EXPECT_EQ(catalog->getPrice("item_good_storebox_0"), 80);
}

TEST_F(StoreCatalogTest, SkipsDamagedRecordsAndRefusesAFileThatIsNoArray) {
    StoreCatalog* catalog = StoreCatalog::getInstance();
    // The catalogue already holds its shipped records, so the test measures how much each list
    // grows and not its size.
    const size_t goodsBefore = catalog->goods().size();
    const size_t packsBefore = catalog->packs().size();
    rapidjson::Document notArray;
    notArray.Parse(R"({"itemid": "x"})");
    EXPECT_FALSE(catalog->loadStoreRecords(notArray, "object.b"));
    EXPECT_TRUE(_log.sawLineContaining("is not an array"));
    rapidjson::Document doc;
    // Of these eight records one good and one pack survive. A text price, a negative price, an
    // empty id, a repeated id, a content whose itemid is a number and a bare 7 are each skipped.
    // The "get" list is what makes a record a pack: t_ok has none and joins the goods, t_pack has
    // an empty one and joins the packs.
    doc.Parse(R"([
        {"itemid": "t_ok", "price": 5, "paytype": 0, "name": "", "des": ""},
        {"itemid": "t_price_text", "price": "5", "paytype": 0, "name": "", "des": ""},
        {"itemid": "t_negative", "price": -3, "paytype": 0, "name": "", "des": ""},
        {"itemid": "", "price": 1, "paytype": 0, "name": "", "des": ""},
        {"itemid": "t_ok", "price": 9, "paytype": 2, "name": "", "des": ""},
        {"itemid": "t_bad_get", "price": 1, "paytype": 2, "name": "", "des": "", "get": [{"itemid": 3}]},
        {"itemid": "t_pack", "price": 1, "paytype": 2, "name": "", "des": "", "get": []},
        7
    ])");
    // The text itself must be valid JSON: the damage under test lies in the types and values of
    // the records, not in the syntax.
    ASSERT_FALSE(doc.HasParseError());
    // Skipped records do not fail the load; only a root that is no array does.
    EXPECT_TRUE(catalog->loadStoreRecords(doc, "damaged.b"));
    EXPECT_EQ(catalog->goods().size(), goodsBefore + 1);
    EXPECT_EQ(catalog->packs().size(), packsBefore + 1);
    // 5 and not 9: the second t_ok is dropped and does not overwrite the first.
    EXPECT_EQ(catalog->getPrice("t_ok"), 5);
    EXPECT_EQ(catalog->indexOfGoods("t_price_text"), -1);
    EXPECT_EQ(catalog->indexOfGoods("t_negative"), -1);
    EXPECT_EQ(catalog->indexOfPack("t_bad_get"), -1);
    EXPECT_TRUE(catalog->packAt(catalog->indexOfPack("t_pack"))->contents.empty());
    EXPECT_TRUE(_log.sawLineContaining("repeats the id 't_ok'"));
}

TEST_F(StoreCatalogTest, CanAffordAsksTheCurrencyOfTheType) {
    // Each balance is tried at its edge: 100 gold pays 100 but not 101, and 20 crystals pay 20 but
    // not 21.
    setMoney(100, 20);
    EXPECT_TRUE(StoreCatalog::canAfford(0, 100, true));
    EXPECT_FALSE(StoreCatalog::canAfford(0, 101, true));
    EXPECT_TRUE(StoreCatalog::canAfford(2, 20, true));
    EXPECT_FALSE(StoreCatalog::canAfford(2, 21, false));
    EXPECT_FALSE(StoreCatalog::canAfford(1, 0, true));
    // Three calls are refused but one message appears. The gold refusal passes true and speaks,
    // the crystal refusal passes false and stays silent, and type 1 is refused without a word even
    // though its flag is true.
    EXPECT_EQ(_messages, std::vector<std::string>{text("no_gold")});
}

// Each row adds its own record, buys it once and compares everything the purchase may touch.
// Paytype 0 takes gold and 2 takes crystals; another paytype is refused unless the price is 0,
// when the purchase goes through without a charge.
TEST_F(StoreCatalogTest, BuyGoodChargesTheCurrencyOfItsPaytypeOrRefuses) {
    constexpr int32_t p = 50;
    struct Row {
        const char* name;
        int paytype;
        bool pack;
        int32_t price;
        int32_t held;     // of the paying currency (both currencies hold it)
        bool bought;      // the success event, the count
        int32_t goldLeft; // after the purchase
        int32_t crystalLeft;
        const char* message; // strings key, or null
        // Only paytype 2 moves this counter, and it does so even at a price of 0. A free record of
        // paytype 1 or 7 leaves it alone.
        int task9;           // daily crystal-purchase counter added
    };
    const Row rows[] = {
        {"gold goods, exactly", 0, false, p, p, true, 0, p, nullptr, 0},
        {"gold goods, one short", 0, false, p, p - 1, false, p - 1, p - 1, "no_gold", 0},
        {"gold goods, free", 0, false, 0, 0, true, 0, 0, nullptr, 0},
        {"gold pack, exactly", 0, true, p, p, true, 0, p, nullptr, 0},
        {"gold pack, one short", 0, true, p, p - 1, false, p - 1, p - 1, "no_gold", 0},
        {"gold pack, free", 0, true, 0, 0, true, 0, 0, nullptr, 0},
        {"crystal goods, exactly", 2, false, p, p, true, p, 0, nullptr, 1},
        {"crystal goods, one short", 2, false, p, p - 1, false, p - 1, p - 1, "no_caystal", 0},
        {"crystal goods, free", 2, false, 0, 0, true, 0, 0, nullptr, 1},
        {"crystal pack, exactly", 2, true, p, p, true, p, 0, nullptr, 1},
        {"crystal pack, one short", 2, true, p, p - 1, false, p - 1, p - 1, "no_caystal", 0},
        {"crystal pack, free", 2, true, 0, 0, true, 0, 0, nullptr, 1},
        {"paytype 1 goods", 1, false, p, p, false, p, p, "pay_not_available", 0},
        {"paytype 1 pack", 1, true, p, p, false, p, p, "pay_not_available", 0},
        {"paytype 1 free goods", 1, false, 0, 0, true, 0, 0, nullptr, 0},
        {"paytype 1 free pack", 1, true, 0, 0, true, 0, 0, nullptr, 0},
        {"paytype 7 goods", 7, false, p, p - 1, false, p - 1, p - 1, "pay_not_available", 0},
        {"paytype 7 pack", 7, true, p, p, false, p, p, "pay_not_available", 0},
        {"paytype 7 free pack", 7, true, 0, 0, true, 0, 0, nullptr, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new id for each row, t_goods_0 to t_goods_18. With a shared id the first record would
        // answer for the later ones, and the item count could not be expected to be exactly 1.
        const std::string id = tessel::joinText("t_goods_", n++);
        StoreCatalog* catalog = StoreCatalog::getInstance();
        if (row.pack) {
            catalog->addPack({id, row.paytype, row.price, {{"t_content", 3}}, "", ""});
        } else {
            catalog->addGoods({id, row.paytype, row.price, "", ""});
        }
        setMoney(row.held, row.held);
        // The pack rows share t_content and the daily counter runs on from row to row, so both are
        // compared as differences from here.
        const int32_t contentBefore = data()->getItemCount("t_content", true);
        const int32_t taskBefore = data()->current().dayBuyZuanshi;
        _messages.clear();
        _spy.successes.clear();
        _spy.failures.clear();
        buyGood(id);
        const int32_t task = data()->current().dayBuyZuanshi - taskBefore;
        // Saves what the purchase left in memory before the instance is dropped, so the balances
        // and counts below are read from storage.
        data()->saveAll(true);
        reopenStore();
        EXPECT_EQ(data()->getGold(), row.goldLeft);
        EXPECT_EQ(data()->getCrystal(), row.crystalLeft);
        EXPECT_EQ(data()->getItemCount(id, true), row.bought ? 1 : 0);
        // A pack is counted twice over: once under its own id, and by its contents, here 3 of
        // t_content. A refused pack adds neither.
        EXPECT_EQ(data()->getItemCount("t_content", true) - contentBefore, row.bought && row.pack ? 3 : 0);
        EXPECT_EQ(_spy.successes, row.bought ? std::vector<std::string>{id} : std::vector<std::string>{});
        EXPECT_EQ(_spy.failures, row.bought ? std::vector<std::string>{} : std::vector<std::string>{id});
        EXPECT_EQ(_messages,
                  row.message ? std::vector<std::string>{text(row.message)} : std::vector<std::string>{});
        EXPECT_EQ(task, row.task9);
        // The tab after the id closes the match: without it a search for t_goods_1 would also be
        // met by the line of t_goods_10.
        EXPECT_EQ(analytics().find(tessel::joinText("buy\t", id, "\t")) != std::string::npos, row.bought);
    }
}

TEST_F(StoreCatalogTest, AnUnknownIdSaysSoAndRaisesNoEvent) {
    setMoney(10, 10);
    buyGood("no_such_goods");
    // This text is compared as a literal, unlike the other messages, which come from the strings
    // table.
    EXPECT_EQ(_messages, std::vector<std::string>{"no find itemid"});
    EXPECT_TRUE(_spy.successes.empty() && _spy.failures.empty());
    EXPECT_EQ(data()->getGold(), 10);
}

TEST_F(StoreCatalogTest, BuyingTwiceCountsTwiceAndAPackOfGoldAddsItsGold) {
    setMoney(0, 100);
    buyGood("item_good_newgoldpack_0"); // 10 crystals for 1000 gold in the shipped catalogue
    buyGood("item_good_newgoldpack_0");
    reopenStore();
    // Both purchases are charged and delivered: 100 - 2 * 10 = 80 crystals and 0 + 2 * 1000 = 2000
    // gold, with the pack's own count at 2.
    EXPECT_EQ(data()->getGold(), 2000);
    EXPECT_EQ(data()->getCrystal(), 80);
    EXPECT_EQ(data()->getItemCount("item_good_newgoldpack_0", true), 2);
}

TEST_F(StoreCatalogTest, TheStoreRefreshCostsNothingInTheCatalogue) {
    // The refresh button charges its own cost table; the goods it then buys must not charge again.
    EXPECT_EQ(StoreCatalog::getInstance()->getPrice("item_good_refresh_store"), 0);
}

} // namespace
