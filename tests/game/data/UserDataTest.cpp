// The save data: defaults of a fresh store against the key table as the game's design lists it, diff
// saving counted by a spy store, the whole record read back by a new process, and the rule-bearing
// operations as tables of cases.
#include "data/UserData.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/SaveKeys.h"
#include "data/SpyStore.h"
#include "ground/GameKeys.h"
#include "platform/FileUtils.h"
#include "storage/PageCipher.h"
#include "storage/SaveTestSupport.h"
#include "support/LogCapture.h"

namespace {

// The record's keys as the design's key table lists them: format, index range(s), default as stored.
struct DesignKey {
    // One row stands for count keys, or count times pages when there is a second index: 14 slots
    // on 5 pages make 70 keys.
    const char* format;
    int count; // 0: a single key
    int pages; // second index, 0 for none
    const char* defaultText;
};

// This list does not draw on saveKeys(), so a key or default changed on one side alone fails the
// first test. A new save key needs a row here and new totals in that test.
const DesignKey kDesignKeys[] = {
    {"equipconfig_%d", 4, 0, "-1"},
    {"itemposconfig_%d_page_%d", 14, 5, "-1"},
    {"skillconfig_%d", 60, 0, "0"},
    {"weaponconfig_%d", 50, 0, "0"},
    {"playerexp_%d", 5, 0, "0"},
    {"playerlv_%d", 5, 0, "0"},
    {"itemid_good_gold", 0, 0, "0"},
    {"itemid_good_crystal", 0, 0, "0"},
    {"key_story_idx", 0, 0, "0"},
    {"key_player_pos", 0, 0, "0"},
    {"key_maxpos", 0, 0, "0"},
    {"boxcountdown_%d", 5, 0, "-1111"},
    {"boxcountdownstart_%d", 5, 0, "-1111"},
    {"key_guide", 0, 0, "0"},
    {"key_storeitemid_%d", 6, 0, ""},
    {"isunlockbox", 0, 0, "-1"},
    {"key_win_times", 0, 0, "0"},
    {"boxlayertype_%d", 4, 0, "-1"},
    {"boxlayertype_lv_%d", 4, 0, "0"},
    {"boxlayertypestage_%d", 5, 0, "0"},
    {"key_weapon_lv_%d", 50, 0, "0"},
    {"key_weapon_partsnum_%d", 50, 0, "0"},
    {"key_store_page_%d", 9, 0, "-1"},
    {"key_store_page_stage_%d", 9, 0, "1"},
    {"key_weapon_attack_%d", 50, 0, "0-0-0-0"},
    {"key_tili_num", 0, 0, "0"},
    {"key_account", 0, 0, ""},
    {"key_nick", 0, 0, ""},
    {"key_headid", 0, 0, "0"},
    {"key_total_floor", 0, 0, "0"},
    {"key_weekly_score", 0, 0, "0"},
    {"key_last_settle", 0, 0, "0"},
    {"key_last_login", 0, 0, "0"},
    {"key_exchange_%d", 8, 0, "0"},
    {"key_ach_count_%d", 6, 0, "0"},
    {"key_ach_lv_%d", 6, 0, "0"},
    {"key_magpie_isgot_%d", 7, 0, "false"},
    {"key_magpie_cur_num_%d", 7, 0, "0"},
    {"key_endless_count", 0, 0, "0"},
    {"key_box_guided", 0, 0, "0"},
    {"key_weapon_guided", 0, 0, "0"},
    {"key_endless_guided", 0, 0, "0"},
    {"key_is_passboss_%d", 81, 0, "0"},
    {"key_playing_quanqia", 0, 0, "0"},
    {"key_bglvl", 0, 0, "0"},
    {"key_daily_reward_%d", 7, 0, "false"},
    {"key_tips_guide_%d", 7, 0, "false"},
    {"key_tili_buy_times", 0, 0, "3"},
    {"key_tili_reward_times_%d", 3, 0, "0"},
    {"key_refash_times", 0, 0, "0"},
    {"key_showstorytext_idx", 0, 0, "-1"},
    {"key_curgift_type", 0, 0, "0"},
    {"key_daygift_times", 0, 0, "0"},
    {"key_boxget_idx_%d", 81, 0, "0"},
    {"key_pop_bgl", 0, 0, "0"},
    {"key_day_pass", 0, 0, "0"},
    {"key_day_wenponup", 0, 0, "0"},
    {"key_day_useitems", 0, 0, "0"},
    {"key_day_spboss", 0, 0, "0"},
    {"key_day_ta", 0, 0, "0"},
    {"key_day_buyitem", 0, 0, "0"},
    {"key_day_bgl", 0, 0, "0"},
    {"key_day_opengoldbox", 0, 0, "0"},
    {"key_day_gettili", 0, 0, "0"},
    {"key_day_buyzuanshi", 0, 0, "0"},
    {"key_day_dungeontimes", 0, 0, "0"},
    {"key_day_activereward_%d", 3, 0, "0"},
    {"key_new_map_open_%d", 10, 0, "0"},
    {"key_online_time_rewardstage_%d", 8, 0, "0"},
    {"key_online_countdown_time", 0, 0, "-1"},
    {"key_comstages_rebornidx", 0, 0, "0"},
    {"key_bossstages_rebornidx", 0, 0, "0"},
    {"key_dungeon_times_%d", 3, 0, "0"},
    {"key_first_open_newmap", 0, 0, "0"},
    {"key_week_repeat_reward_idx", 0, 0, "0"},
    {"key_week_wenponparts_%d", 3, 0, "-1"},
    {"key_firstplay_dayinyear", 0, 0, "0"},
    {"key_pop_bossguide", 0, 0, "1"},
    {"key_pay_rmb", 0, 0, "0"},
    {"key_player_ison_%d", 5, 0, "team"}, // 1 for characters 0..3, 0 for 4
    {"key_pay_rem_guoqing", 0, 0, "0"},
};

// Expands the rows into one entry per stored key, in the same shape as encodedRecord() so that the
// two maps can be compared directly.
std::map<std::string, std::string> designDefaults() {
    std::map<std::string, std::string> out;
    char key[96];
    for (const DesignKey& row : kDesignKeys) {
        // A zero for pages or count still has to run its loop once, because a single key is one
        // entry.
        const int pages = row.pages > 0 ? row.pages : 1;
        for (int page = 0; page < pages; ++page) {
            for (int i = 0; i < (row.count > 0 ? row.count : 1); ++i) {
                // Both numbers are passed whatever the format uses; printf functions ignore
                // surplus arguments. The index comes before the page, so i = 3 and page = 2 give
                // "itemposconfig_3_page_2".
                std::snprintf(key, sizeof(key), row.format, i, page);
                std::string text = row.defaultText;
                // "team" is a marker in the table and not a stored text: it becomes "1" for
                // characters 0 to 3 and "0" for character 4.
                if (text == "team") {
                    text = i < 4 ? "1" : "0";
                }
                out[key] = text;
            }
        }
    }
    return out;
}

// Encodes the record in memory through the program's own key list without touching the store.
// Activity rewards are not among these keys, so tests that care about them ask for them
// separately.
std::map<std::string, std::string> encodedRecord(UserData& data) {
    std::map<std::string, std::string> out;
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i) {
            out[key.keyText(i)] = encodeSaveValue(key, i, data.current());
        }
    }
    return out;
}

// The store is declared before the data because the data is built on it, and members are destroyed
// in reverse order, so the store outlives its user.
class UserDataTest : public ::testing::Test {
protected:
    SpyStore store;
    UserData data{store, "unused.db"};
};

TEST_F(UserDataTest, AFreshStoreGivesEveryKeyOfTheDesignTableItsDefault) {
    ASSERT_TRUE(data.loadAll());
    EXPECT_TRUE(data.loadSucceeded());
    const std::map<std::string, std::string> expected = designDefaults();
    // 82 key formats with the activity map's one.
    EXPECT_EQ(std::size(kDesignKeys) + 1, 82u);
    // The design rows expand to 684 keys. The 8 added here are the two activities with four
    // entries each, which the loop below checks by name.
    EXPECT_EQ(expected.size() + 8, 692u);
    EXPECT_EQ(encodedRecord(data), expected);
    EXPECT_EQ(data.getGold(), 0);
    EXPECT_EQ(data.getCrystal(), 0);
    for (const char* activity : {"moonactivity", "guoqingactivity"}) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(data.getActivityRewardGet(activity, i), 0);
        }
    }
    // The load read each value once, in one snapshot, and closed the store after.
    EXPECT_FALSE(store.isOpen());
    // A load from an empty store leaves record and saved copy equal, so even a save straight after
    // it has nothing to write; defaults are not stored as rows.
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_TRUE(store.written.empty());
}

TEST_F(UserDataTest, SavingWritesOnlyWhatChangedSinceTheLastSave) {
    data.loadAll();
    struct Row {
        const char* name;
        void (*change)(UserData&);
        std::vector<std::string> written;
    };
    // The rows share one record, and each starts from what the row before it saved. A change
    // undone before the save writes nothing, because values are compared and not marked as
    // touched. In the bag row the record has the page first, itemPosConfig[2][5], while the key
    // has the slot first.
    const Row rows[] = {
        {"nothing", [](UserData&) {}, {}},
        {"one int", [](UserData& d) { d.current().tiliNum = 7; }, {"key_tili_num"}},
        {"changed and changed back",
         [](UserData& d) {
             d.current().maxPos = 5;
             d.current().maxPos = 0;
         },
         {}},
        {"a box slot's level alone",
         [](UserData& d) { d.current().boxLayerTypeLv[2] = 3; },
         {"boxlayertype_lv_2"}},
        {"a bag slot of page 2",
         [](UserData& d) { d.current().itemPosConfig[2][5] = 1003; },
         {"itemposconfig_5_page_2"}},
        {"gold", [](UserData& d) { d.addGold(-30); }, {"itemid_good_gold"}},
        {"a weapon's attack",
         [](UserData& d) { d.current().weaponAttack[3][1] = 9; },
         {"key_weapon_attack_3"}},
        {"an activity entry",
         [](UserData& d) { d.setActivityRewardGet("guoqingactivity", 2, 1); },
         {"key_activity_guoqingactivity_rewardget_2"}},
        {"a flag", [](UserData& d) { d.current().tipsGuide[6] = true; }, {"key_tips_guide_6"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.written.clear();
        row.change(data);
        EXPECT_TRUE(data.saveAll(false));
        EXPECT_EQ(store.written, row.written);
        store.written.clear();
        // The second save finds the saved copy caught up with the record and must write nothing.
        EXPECT_TRUE(data.saveAll(false));
        EXPECT_TRUE(store.written.empty());
    }
    // The gold row shows that a balance may go below zero and is stored so.
    EXPECT_EQ(store.rows.at("itemid_good_gold"), "-30");
    // The four attack values share one key, so changing one of them rewrites the whole text.
    EXPECT_EQ(store.rows.at("key_weapon_attack_3"), "0-9-0-0");
    EXPECT_EQ(store.rows.at("key_tips_guide_6"), "true");
}

TEST_F(UserDataTest, TheStoreIsOpenedOnDemandAndClosedWhenAsked) {
    data.loadAll();
    EXPECT_FALSE(store.isOpen());
    data.current().winTimes = 1;
    // The argument of saveAll says whether to close the store afterwards: false leaves it open for
    // the next write.
    EXPECT_TRUE(data.saveAll(false));
    EXPECT_TRUE(store.isOpen());
    data.current().winTimes = 2;
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.rows.at("key_win_times"), "2");
    // The first-enter flag is read from the store at each call instead of the record. With no row
    // stored it answers 1, and its last argument also decides whether the store is closed.
    EXPECT_EQ(data.getFirstEnterGame(true), 1);
    EXPECT_TRUE(data.setFirstEnterGame(0, false));
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(data.getFirstEnterGame(true), 0);
    EXPECT_FALSE(store.isOpen());
}

TEST_F(UserDataTest, ASaveWithNothingToWriteLeavesTheStoreClosed) {
    data.loadAll();
    // Counting opens catches a save that opens and closes again, which the isOpen check alone
    // would miss.
    const int opensAfterLoad = store.opens;
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_TRUE(data.saveAll(false));
    EXPECT_EQ(store.opens, opensAfterLoad);
    EXPECT_FALSE(store.isOpen());
    // An open store is still closed when asked, and a change still opens it.
    data.current().winTimes = 3;
    EXPECT_TRUE(data.saveAll(false));
    EXPECT_TRUE(store.isOpen());
    // Nothing has changed since the save before, so this call has only the closing to do.
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.rows.at("key_win_times"), "3");
}

TEST_F(UserDataTest, AFailedSaveAnswersFalseAndIsWrittenByTheNextOne) {
    data.loadAll();
    data.current().headId = 4;
    data.current().nick = "pending";
    store.failWrites = true;
    tessel::test::LogCapture capture;
    EXPECT_FALSE(data.saveAll(true));
    EXPECT_TRUE(store.rows.empty());
    // The saved copy must stay at the old value after a failure. The next save compares against
    // it, and a copy already moved on to 4 would make the change look stored.
    EXPECT_EQ(data.saved().headId, 0);
    store.failWrites = false;
    // Nothing in the record is set again here: the pending head and nick are found by the
    // comparison alone.
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_EQ(store.rows.at("key_headid"), "4");
    EXPECT_EQ(store.rows.at("key_nick"), "pending");
}

TEST_F(UserDataTest, OneTransactionKeepsAllOfItsWritesOrNoneAndTheRecordFollows) {
    data.loadAll();
    tessel::test::LogCapture capture;
    // Saves and single writes inside land together at the end, and the store is closed after.
    EXPECT_TRUE(data.runInOneTransaction([&] {
        data.current().headId = 3;
        // Asking for a close inside the body is put off until the transaction ends.
        EXPECT_TRUE(data.saveAll(true));
        EXPECT_TRUE(store.isOpenNow) << "a save inside keeps the transaction's store open";
        EXPECT_TRUE(store.rows.empty()) << "nothing lands before the end";
        return data.addItem("itemid_good_skill_5", 1, true);
    }));
    EXPECT_FALSE(store.isOpenNow);
    EXPECT_EQ(store.rows.at("key_headid"), "3");
    EXPECT_EQ(store.rows.at("itemid_good_skill_5"), "1");

    // A body that fails, or a write that fails, keeps nothing; the record is what it was before.
    struct Case {
        const char* name;
        bool bodyAnswers;
        bool writesFail;
    };
    // The two cases fail in different places: in the second the body answers true, and the failed
    // write alone must turn the result to false.
    for (const Case& c : {Case{"the body answers false", false, false}, Case{"a write fails", true, true}}) {
        SCOPED_TRACE(c.name);
        const auto rowsBefore = store.rows;
        EXPECT_FALSE(data.runInOneTransaction([&] {
            data.current().headId = 9;
            data.addGold(50);
            // Set after the record has changed and before the save, so the failure falls inside
            // the open transaction.
            store.failWrites = c.writesFail;
            data.saveAll(false);
            return c.bodyAnswers;
        }));
        store.failWrites = false;
        EXPECT_EQ(store.rows, rowsBefore);
        // The current record goes back as well as the store: head 9 and the 50 gold are gone from
        // memory. This differs from a dropped hold, which leaves the record changed.
        EXPECT_EQ(data.current().headId, 3);
        EXPECT_EQ(data.saved().headId, 3);
        EXPECT_EQ(data.getGold(), 0);
        EXPECT_FALSE(store.isOpenNow);
    }
}

TEST_F(UserDataTest, HeldSavesLandInOneCommitAcrossManySavesAndADroppedHoldLeavesTheStoreAsItWas) {
    data.loadAll();
    // A hold with nothing written opens nothing and commits nothing.
    const int opens = store.opens;
    // Holding does not open the store by itself; the first write does.
    ASSERT_TRUE(data.holdSaves());
    EXPECT_TRUE(data.commitHeldSaves());
    EXPECT_EQ(store.opens, opens);

    // Saves, single writes and a transaction inside the hold all land at its commit, together.
    ASSERT_TRUE(data.holdSaves());
    EXPECT_TRUE(data.holdsSaves());
    data.current().headId = 3;
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_TRUE(data.addItem("itemid_good_skill_5", 1, true));
    EXPECT_TRUE(data.runInOneTransaction([&] {
        data.addGold(40);
        return true;
    }));
    EXPECT_TRUE(store.isOpenNow) << "a close waits for the commit";
    EXPECT_TRUE(store.rows.empty()) << "nothing lands before the commit";
    {
        // The commit belongs to whoever began the hold, so the end of this nested scope must leave
        // everything still waiting.
        UserData::HeldSaves inner(data); // joins the hold: its end commits nothing
    }
    EXPECT_TRUE(store.rows.empty());
    EXPECT_TRUE(data.commitHeldSaves());
    EXPECT_FALSE(data.holdsSaves());
    EXPECT_FALSE(store.isOpenNow);
    EXPECT_EQ(store.rows.at("key_headid"), "3");
    EXPECT_EQ(store.rows.at("itemid_good_skill_5"), "1");
    EXPECT_EQ(store.rows.at("itemid_good_gold"), "40");

    // A hold dropped (the run ends half-way) keeps nothing; the record's change is saved by the next save.
    const auto rowsBefore = store.rows;
    ASSERT_TRUE(data.holdSaves());
    data.current().headId = 9;
    EXPECT_TRUE(data.saveAll(true));
    // The store gives up the held writes but the record keeps head 9. The saved copy has to fall
    // back too, or the next saveAll would see no difference and write nothing.
    data.dropHeldSaves();
    EXPECT_EQ(store.rows, rowsBefore);
    EXPECT_FALSE(store.isOpenNow);
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_EQ(store.rows.at("key_headid"), "9");

    // A scope holds and commits on its own.
    {
        UserData::HeldSaves held(data);
        // Inside the scope the store still shows 9 even after the save; the 5 lands when held is
        // destroyed at the closing brace.
        data.current().headId = 5;
        EXPECT_TRUE(data.saveAll(true));
        EXPECT_EQ(store.rows.at("key_headid"), "9");
    }
    EXPECT_EQ(store.rows.at("key_headid"), "5");
}

TEST_F(UserDataTest, AHeldCommitThatFailsKeepsNothingAndLeavesTheChangesForTheNextSave) {
    data.loadAll();
    tessel::test::LogCapture capture;
    const int32_t savedHead = data.saved().headId;
    ASSERT_TRUE(data.holdSaves());
    data.current().headId = 7;
    // This answers true because the write itself succeeded. Whether it is kept is decided at the
    // commit.
    EXPECT_TRUE(data.saveAll(false));
    store.failWrites = true;
    EXPECT_FALSE(data.addItem("itemid_good_skill_5", 1, true));
    // Writes work again before the commit, so the false below comes from the earlier failure being
    // remembered and not from a new one.
    store.failWrites = false;
    EXPECT_FALSE(data.commitHeldSaves()) << "one failed write fails the whole hold";
    EXPECT_TRUE(store.rows.empty());
    EXPECT_EQ(data.saved().headId, savedHead) << "the saved copy is what the store holds";
    // With the saved copy back at its old value, an ordinary save finds head 7 still to be
    // written.
    EXPECT_TRUE(data.saveAll(true));
    EXPECT_EQ(store.rows.at("key_headid"), "7");
}

TEST_F(UserDataTest, AStoreThatCannotBeReadLeavesDefaultsAndRefusesToSave) {
    struct Row {
        const char* name;
        bool refuseOpen;
        bool failReads;
    };
    for (const Row& row : {Row{"not opened", true, false}, Row{"reads fail", false, true}}) {
        SCOPED_TRACE(row.name);
        SpyStore broken;
        // A stored value that differs from the default shows two things: the failed load must not
        // deliver it, and the failed save must not replace it.
        broken.rows["key_tili_num"] = "12";
        broken.refuseOpen = row.refuseOpen;
        broken.failReads = row.failReads;
        UserData d(broken, "broken.db");
        tessel::test::LogCapture capture;
        EXPECT_FALSE(d.loadAll());
        EXPECT_FALSE(d.loadSucceeded());
        EXPECT_EQ(d.current().tiliNum, 0);
        // A default other than zero tells a record filled with defaults from one merely cleared.
        EXPECT_EQ(d.current().tiliBuyTimes, 3);
        d.current().tiliNum = 40;
        broken.failWrites = true;
        EXPECT_FALSE(d.saveAll(true));
        EXPECT_EQ(broken.rows.at("key_tili_num"), "12");
    }
}

TEST_F(UserDataTest, AFailedLoadIsNeverWrittenOverEvenWhenTheStoreTakesWrites) {
    struct Row {
        const char* name;
        bool refuseOpen;
        bool failReads;
    };
    for (const Row& row : {Row{"not opened", true, false}, Row{"reads fail", false, true}}) {
        SCOPED_TRACE(row.name);
        SpyStore broken;
        broken.rows["key_tili_num"] = "12";
        broken.rows["itemid_good_gold"] = "7194";
        broken.refuseOpen = row.refuseOpen;
        broken.failReads = row.failReads;
        UserData d(broken, "broken.db");
        tessel::test::LogCapture capture;
        ASSERT_FALSE(d.loadAll());
        EXPECT_TRUE(d.loadFailed());
        // From here on the store would open and take every write.
        broken.refuseOpen = false;
        const std::map<std::string, std::string> before = broken.rows;
        d.current().tiliNum = 40;
        d.current().winTimes = 1;
        d.addGold(-5);
        // These calls cover the diff save with and without closing, and the single writes that go
        // to the store without passing through the record.
        EXPECT_FALSE(d.saveAll(false));
        EXPECT_FALSE(d.saveAll(true));
        EXPECT_FALSE(d.setFirstEnterGame(0, true));
        EXPECT_FALSE(d.setSkillEquip(1, 3, true, true));
        EXPECT_FALSE(d.addItem("key_bag_item_1000", 1, true));
        // The spy's list of writes shows that none was tried, and the rows compared below show
        // that no content moved.
        EXPECT_TRUE(broken.written.empty());
        EXPECT_EQ(broken.rows, before);
        EXPECT_TRUE(capture.sawLineContaining("could not be read and is not written over"));
        // Nothing left pending either: the refusal holds however often the game saves.
        EXPECT_FALSE(d.saveAll(true));
        EXPECT_TRUE(broken.written.empty());
    }
    // A load that succeeded has nothing to move aside.
    tessel::test::LogCapture capture;
    ASSERT_TRUE(data.loadAll());
    // Starting afresh is accepted only after a failed load. Here it is refused, and the save below
    // shows that the refusal does not block normal saving.
    EXPECT_FALSE(data.startFreshGame());
    EXPECT_TRUE(capture.sawLineContaining("needs a failed load first"));
    data.current().winTimes = 2;
    EXPECT_TRUE(data.saveAll(true));
}

TEST_F(UserDataTest, StoredTextsDecodeByTheirTypesRules) {
    struct Row {
        const char* key;
        const char* stored;
        std::string expected; // as encoded after the load
    };
    // Whole numbers are read from the front and stop at the first other character, an empty text
    // gives the key's default, and values out of range become the nearest 32-bit limit. A flag is
    // true for the exact text "true" alone. A four-part value fills missing parts with 0 and drops
    // extra ones: "x--9" splits into x, nothing and 9, which gives 0-0-9-0.
    const Row rows[] = {
        {"key_tili_num", "12abc", "12"},
        {"key_tili_num", "abc", "0"},
        {"key_tili_num", "  -7", "-7"},
        {"key_tili_num", "", "0"},
        {"key_tili_buy_times", "", "3"},
        {"key_win_times", "99999999999", "2147483647"},
        {"key_win_times", "-99999999999", "-2147483648"},
        {"itemid_good_gold", "5000x", "5000"},
        {"key_daily_reward_2", "true", "true"},
        {"key_daily_reward_2", "TRUE", "false"},
        {"key_weapon_attack_4", "5-6", "5-6-0-0"},
        {"key_weapon_attack_4", "1-2-3-4-5", "1-2-3-4"},
        {"key_weapon_attack_4", "x--9", "0-0-9-0"},
        {"key_nick", "any text", "any text"},
        {"key_player_ison_4", "1", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = '" + row.stored + "'");
        // A store of its own per row keeps one row's stored text from reaching the next load.
        SpyStore spy;
        spy.rows[row.key] = row.stored;
        UserData d(spy, "decode.db");
        ASSERT_TRUE(d.loadAll());
        EXPECT_EQ(encodedRecord(d).at(row.key), row.expected);
    }
}

TEST_F(UserDataTest, StaminaCapsGainsAcrossFiftyButNeverSpending) {
    struct Row {
        int32_t before;
        int32_t amount;
        int32_t after;
        bool fullMark;
    };
    // A gain that starts at 50 or below stops at 50, while one that starts above it is added in
    // full: 45 + 10 gives 50, but 55 + 10 gives 65. Spending is not capped. The two rows near
    // INT32_MAX show that the sum must not wrap around.
    const Row rows[] = {
        {45, 10, 50, true},
        {50, 10, 50, true},
        {55, 10, 65, false},
        {55, -10, 45, false},
        {10, 5, 15, false},
        {-5, INT32_MAX, 50, true},
        {INT32_MAX - 1, 10, INT32_MAX, false},
    };
    bool markShown = false;
    int topBarRefreshes = 0;
    // The first hook refreshes the top bar and the second shows or hides the full mark, which is
    // on in the rows that end at exactly 50.
    data.setMenuHooks(
        {[&] { ++topBarRefreshes; }, [&](bool visible) { markShown = visible; }, nullptr, nullptr});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + " + " + std::to_string(row.amount));
        data.current().tiliNum = row.before;
        data.addTili(row.amount);
        EXPECT_EQ(data.current().tiliNum, row.after);
        EXPECT_EQ(markShown, row.fullMark);
    }
    // The top bar is refreshed once per call, including the call at 50 that changes nothing.
    EXPECT_EQ(topBarRefreshes, int(std::size(rows)));
}

TEST_F(UserDataTest, CurrenciesSaturateAndOnlyGoldGainsCountTowardTheAchievement) {
    data.loadAll();
    std::vector<int32_t> heard;
    // The handle is kept in a variable for the whole test, which keeps the registration in hand
    // while the rows run.
    const ListenerHandle listening =
        data.addGoldGainListener(this, [&](int32_t amount) { heard.push_back(amount); });
    struct Row {
        const char* start;
        int32_t amount;
        int32_t gold;
    };
    // Both balances are kept as text, so a start can be unreadable: "junk" counts as 0 and 5 is
    // left. Sums stop at the 32-bit limits. The gold column also serves for crystals, which start
    // from the same text and get the same amount.
    const Row rows[] = {{"100", 50, 150},
                        {"100", -150, -50},
                        {"2147483600", 100, INT32_MAX},
                        {"-2147483600", -100, INT32_MIN},
                        {"junk", 5, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        data.current().gold = row.start;
        data.addGold(row.amount);
        EXPECT_EQ(data.getGold(), row.gold);
        data.current().crystal = row.start;
        data.addCrystal(row.amount);
        EXPECT_EQ(data.getCrystal(), row.gold);
    }
    // The gains of gold, each once; no payment, no crystals.
    EXPECT_EQ(heard, (std::vector<int32_t>{50, 100, 5}));
    // The save data reaches no other manager: nothing made the process's save file.
    EXPECT_FALSE(std::filesystem::exists(tessel::FileUtils::getInstance()->getWritablePath() + "test.db"));
    // getItemCount answers the in-memory gold even when the stored row is older.
    store.rows["itemid_good_gold"] = "1";
    data.current().gold = "777";
    EXPECT_EQ(data.getItemCount("itemid_good_gold", true), 777);
}

TEST_F(UserDataTest, OwnedCountsGoStraightToTheStoreAndSaturate) {
    data.loadAll();
    // These counts are not part of the record: each call reads the stored number and writes back
    // the sum, so 2 and then 5 make 7 with no save in between.
    EXPECT_TRUE(data.addItem("itemid_good_skill_3", 2, true));
    EXPECT_TRUE(data.addItem("itemid_good_skill_3", 5, false));
    EXPECT_EQ(data.getItemCount("itemid_good_skill_3", true), 7);
    store.rows["item_good_player_4"] = "2147483640";
    EXPECT_TRUE(data.addItem("item_good_player_4", 100, true));
    EXPECT_EQ(store.rows.at("item_good_player_4"), "2147483647");
    // Stamina and crystals through addItem land in the record and are saved with it.
    EXPECT_TRUE(data.addItem("key_tili_num", 12, true));
    EXPECT_TRUE(data.addItem("itemid_good_crystal", 30, true));
    EXPECT_EQ(store.rows.at("key_tili_num"), "12");
    EXPECT_EQ(store.rows.at("itemid_good_crystal"), "30");
    EXPECT_FALSE(store.isOpen());
    // Both numbers become part of the key, isskillequip_2_17, and the flag is stored as 1.
    EXPECT_TRUE(data.setSkillEquip(2, 17, true, false));
    EXPECT_EQ(data.isSkillEquip(2, 17, true), 1);
    EXPECT_EQ(store.rows.at("isskillequip_2_17"), "1");
}

TEST_F(UserDataTest, ExperienceRaisesLevelsByTheTableUpToTheTop) {
    tessel::test::LogCapture capture;
    // Without a level table the call is refused with a log line. It runs before the hooks are set,
    // so it does not count in refreshed.
    EXPECT_FALSE(data.addPlayerExp(1, 10));
    EXPECT_TRUE(capture.sawLineContaining("level table"));
    std::vector<int> refreshed;
    data.setMenuHooks({nullptr, nullptr, nullptr, [&](int c) { refreshed.push_back(c); }});
    // Level L needs 100 + 10 * L, so levels 0 and 1 need 100 and 110.
    data.setLevelExpNeed([](int, int level) { return 100 + 10 * level; });
    struct Row {
        const char* name;
        int32_t level;
        int32_t exp;
        int32_t amount;
        int32_t levelAfter;
        int32_t expAfter;
        bool gained;
    };
    // The need is taken off at each step and the rest carried on: 10 + 215 = 225, minus 100 and
    // 110, leaves 15 at level 2. From level 48 the need is 580, so 1000 leaves 420 at level 49. At
    // the top nothing is taken off, and experience grows up to the 32-bit limit.
    const Row rows[] = {
        {"below the need", 0, 0, 99, 0, 99, false},
        {"exactly the need", 0, 0, 100, 1, 0, true},
        {"two levels and a remainder", 0, 10, 215, 2, 15, true},
        {"at the top it keeps growing", 49, 5, 10000, 49, 10005, false},
        {"to the top and past", 48, 0, 1000, 49, 420, true},
        {"saturates", 49, INT32_MAX - 5, 100, 49, INT32_MAX, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        data.setPlayerLv(3, row.level);
        data.current().playerExp[3] = row.exp;
        EXPECT_EQ(data.addPlayerExp(3, row.amount), row.gained);
        EXPECT_EQ(data.getPlayerLv(3), row.levelAfter);
        EXPECT_EQ(data.getPlayerExp(3), row.expAfter);
    }
    // The refresh hook runs once for each accepted call, even where no level was gained.
    EXPECT_EQ(refreshed.size(), std::size(rows));
    // A table with no need at all cannot loop forever: it stops at the top level.
    data.setLevelExpNeed([](int, int) { return 0; });
    data.setPlayerLv(0, 0);
    // With a need of 0 every level is met at once, so even a gain of 0 raises the character, and
    // the level limit is what ends the loop.
    EXPECT_TRUE(data.addPlayerExp(0, 0));
    EXPECT_EQ(data.getPlayerLv(0), UserData::kMaxLevel);
    // There are five characters, so number 7 is refused.
    EXPECT_FALSE(data.addPlayerExp(7, 1));
}

TEST_F(UserDataTest, SmallRulesOfTheRecord) {
    data.loadAll();
    // The four box slots fill in order, so the fourth call lands in slot 3 with level 4.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(data.addBoxLayerType(i, i + 1));
    }
    EXPECT_EQ(data.current().boxLayerTypeLv[3], 4);
    // The copy is taken when the slots are full, to show that a refused fifth entry overwrites
    // none of them.
    const SaveRecord before = data.current();
    EXPECT_FALSE(data.addBoxLayerType(2, 2));
    EXPECT_TRUE(std::equal(std::begin(before.boxLayerType), std::end(before.boxLayerType),
                           std::begin(data.current().boxLayerType)));
    // The index runs from 0 to 6 and then starts again at 0.
    data.current().weekRepeatRewardIdx = 5;
    data.nextWeekRepeatRewardIdx();
    EXPECT_EQ(data.current().weekRepeatRewardIdx, 6);
    data.nextWeekRepeatRewardIdx();
    EXPECT_EQ(data.current().weekRepeatRewardIdx, 0);
    data.setMaxPos(12);
    // A lower position is ignored, because the furthest one reached is what is kept.
    data.setMaxPos(4);
    EXPECT_EQ(data.current().maxPos, 12);
    // The stored number is the reverse of the argument: no guide needed is kept as 1.
    data.setNeedGuide(false);
    EXPECT_EQ(data.current().guide, 1);
    // Weapon ids 500 to 549 map to indexes 0 to 49, so 549 is the last valid one. The ids 550 and
    // 499 below fall just outside on either side: the read of 499 answers 0.
    data.setWeaponConfig(549, 1);
    EXPECT_EQ(data.getWeaponConfig(549), 1);
    EXPECT_EQ(data.current().weaponConfig[49], 1);
    tessel::test::LogCapture capture;
    data.setWeaponConfig(550, 1);
    EXPECT_EQ(data.getWeaponConfig(499), 0);
    // Each activity has entries 0 to 3; asking for entry 4 answers 0, and an unknown activity name
    // is logged.
    EXPECT_EQ(data.getActivityRewardGet("moonactivity", 4), 0);
    data.setActivityRewardGet("otheractivity", 0, 1);
    EXPECT_TRUE(capture.sawLineContaining("no activity reward"));
}

// Writes a save in which every value has a text of its own that its type keeps, and two activity
// entries set; answers the record as encoded.
std::map<std::string, std::string> writeFullSave(const std::string& path) {
    // This uses the real local store instead of the spy, because the tests below need an actual
    // file.
    UserData data(KeyValueStore::local(), path);
    EXPECT_TRUE(data.loadAll());
    int n = 0;
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i, ++n) {
            // n runs on across all keys, so a value read back under a wrong key or index shows up.
            // Starting at 11 keeps the numbers clear of the small defaults.
            std::string text = std::to_string(n + 11);
            if (key.type == SaveType::Bool) {
                text = "true";
            } else if (key.type == SaveType::Quad) {
                // With n = 20 the text is "20-1-2-23", so the parts that differ also reveal a
                // mix-up inside one value.
                text = std::to_string(n) + "-1-2-" + std::to_string(n + 3);
            } else if (key.type == SaveType::Text) {
                text = tessel::joinText("text ", n);
            }
            // Values enter the record through the same decoding a load uses, which keeps each
            // field in the form its type allows.
            decodeSaveValue(key, i, &text, data.current());
        }
    }
    // Activity rewards lie outside saveKeys(), so the loop does not reach them and the returned
    // map does not hold them.
    data.setActivityRewardGet("moonactivity", 3, 1);
    data.setActivityRewardGet("guoqingactivity", 0, 1);
    EXPECT_TRUE(data.saveAll(true));
    // The damage the tests do is to the database's own pages: the values go from the log into them.
    EXPECT_TRUE(save_test::foldLog(path, game_keys::kSavePassword));
    return encodedRecord(data);
}

TEST(UserDataFile, TheWholeRecordIsReadBackByANewProcess) {
    save_test::ScratchDir dir;
    const std::string path = dir.file("test.db");
    const std::map<std::string, std::string> expected = writeFullSave(path);
    // A failed check inside writeFullSave does not end this test by itself; stopping here avoids
    // comparing against a save that was not written properly.
    ASSERT_FALSE(::testing::Test::HasFailure());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child builds its own UserData, so what it compares has come from the file and not
        // from the record that was saved.
        UserData data(KeyValueStore::local(), path);
        const bool same = data.loadAll() && encodedRecord(data) == expected &&
                          data.getActivityRewardGet("moonactivity", 3) == 1 &&
                          data.getActivityRewardGet("guoqingactivity", 0) == 1 &&
                          data.getActivityRewardGet("moonactivity", 0) == 0;
        // _exit skips destructors and exit handlers. A normal return would let the child run the
        // rest of the test program and destroy its copy of dir. The exit code is the one result
        // the parent receives.
        _exit(same ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Damage a save can take, each to be refused at the load and then kept byte for byte.
struct SaveDamage {
    const char* name;
    void (*damage)(std::vector<unsigned char>& bytes);
};

const SaveDamage kSaveDamages[] = {
    // Page 2 is the table's root, read by every load; byte 3 is in its b-tree page header.
    {"a flipped byte in page 2",
     [](std::vector<unsigned char>& bytes) {
         // SQLite keeps the page size in bytes 16 and 17, high byte first, with the value 1 for
         // 65536. These shifts cover both cases: 0x10 0x00 gives 4096 and 0x00 0x01 gives 65536.
         const size_t pageSize = size_t(bytes[16]) << 8 | size_t(bytes[17]) << 16;
         ASSERT_GT(bytes.size(), 2 * pageSize);
         // Pages are numbered from 1, so page 2 starts at offset pageSize. The exclusive or flips
         // a single bit.
         bytes[pageSize + 3] ^= 0x40;
     }},
    {"a file cut to zero bytes", [](std::vector<unsigned char>& bytes) { bytes.clear(); }},
};

TEST(UserDataFile, AnUnreadableSaveIsKeptByteForByteAndMovedAsideForAFreshGame) {
    for (const SaveDamage& row : kSaveDamages) {
        SCOPED_TRACE(row.name);
        // A new folder for each row matters for the names checked below: a damaged copy left by
        // the row before would shift the next one to "-2".
        save_test::ScratchDir dir;
        const std::string path = dir.file("test.db");
        writeFullSave(path);
        std::vector<unsigned char> bytes = save_test::readFile(path);
        row.damage(bytes);
        save_test::writeFile(path, bytes);
        {
            // This block ends before the file is opened again below, so the first UserData is gone
            // by then.
            UserData data(KeyValueStore::local(), path);
            tessel::test::LogCapture capture;
            ASSERT_FALSE(data.loadAll());
            EXPECT_TRUE(capture.sawLineContaining("playing on defaults, and nothing is saved over it"));
            data.current().winTimes = 1;
            data.current().gold = "5";
            EXPECT_FALSE(data.saveAll(true));
            EXPECT_FALSE(data.setFirstEnterGame(0, true));
            // The comparison is made after two refused saves, so neither of them may have altered
            // the file, and no journal may be left beside it.
            EXPECT_EQ(save_test::readFile(path), bytes);
            EXPECT_FALSE(save_test::fileExists(path + "-journal"));

            // damagedSavePath answers the next free name, and so it changes once the first damaged
            // file has been moved.
            EXPECT_EQ(UserData::damagedSavePath(path), path + ".damaged");
            ASSERT_TRUE(data.startFreshGame());
            EXPECT_TRUE(capture.sawLineContaining(tessel::joinText("is kept as '", path, ".damaged'")));
            EXPECT_FALSE(save_test::fileExists(path));
            EXPECT_EQ(save_test::readFile(path + ".damaged"), bytes);
            // The fresh game starts from the defaults and saves again.
            EXPECT_EQ(data.current().winTimes, 0);
            EXPECT_EQ(data.getGold(), 0);
            data.current().winTimes = 3;
            // Saving is allowed again because starting afresh ends the failed state.
            EXPECT_TRUE(data.saveAll(true));
        }
        UserData again(KeyValueStore::local(), path);
        ASSERT_TRUE(again.loadAll());
        EXPECT_EQ(again.current().winTimes, 3);
        // A later damaged save goes beside the first one, which is never replaced.
        EXPECT_EQ(UserData::damagedSavePath(path), path + ".damaged-2");
        EXPECT_EQ(save_test::readFile(path + ".damaged"), bytes);
    }
}

// A flipped byte garbles its cipher block and one bit of the next, in any page.
struct PageFlip {
    std::string name;
    size_t offset;
};

// Flips of every page of the save: its page header, the two blocks where the free space meets the cell
// content (the garbled block is unused, the flipped bit lands in a record: the case a structure check
// alone misses), the middle of the content and the last byte; and each region of page 1.
std::vector<PageFlip> flipsOf(const std::vector<unsigned char>& file, size_t pageSize) {
    // The save is encrypted page by page, so finding where the content of a page begins needs the
    // same key as the save itself.
    PageCipher cipher(PageCipher::deriveKey(game_keys::kSavePassword));
    // Page 1 has regions of its own, the file header and the fields left unencrypted among them,
    // so its offsets are written out by hand. They count from the start of the file.
    std::vector<PageFlip> flips = {
        {"page 1 bytes 0..7 (half the first block)", 3},
        {"page 1 bytes 8..15 (the other half)", 12},
        {"page 1 plain header fields 16..23", 18},
        {"page 1 header 24..99", 60},
        {"page 1 b-tree header", 103},
    };
    const size_t pages = file.size() / pageSize;
    for (size_t p = 0; p < pages; ++p) {
        // Decryption works on a copy, so the file's bytes stay as they are; the page number passed
        // on counts from 1.
        std::vector<unsigned char> page(file.begin() + std::ptrdiff_t(p * pageSize),
                                        file.begin() + std::ptrdiff_t((p + 1) * pageSize));
        EXPECT_TRUE(cipher.decryptPage(uint32_t(p + 1), page.data(), pageSize));
        // In an SQLite file, page 1 begins with the 100-byte file header, and its b-tree header
        // follows that.
        const size_t header = p == 0 ? 100 : 0;
        // Bytes 5 and 6 of a b-tree page header give the start of the cell content, high byte
        // first, with 0 standing for 65536.
        size_t content = size_t(page[header + 5]) << 8 | page[header + 6];
        content = content == 0 ? 65536 : content;
        const std::string name = tessel::joinText("page ", p + 1);
        const size_t at = p * pageSize;
        // The header of page 1 is already covered by the fixed entries above.
        if (p > 0) {
            flips.push_back({name + " header", at + 3});
        }
        // The check passes over pages whose value cannot be a content start, and leaves room for a
        // whole 16-byte block between header and content. With content at 3600 in a 4096-byte page
        // the flips fall at 3589, 3605 and 3848.
        if (content >= header + 32 && content < pageSize) {
            flips.push_back({name + " block before the content", at + content - 16 + 5});
            flips.push_back({name + " first content block", at + content + 5});
            flips.push_back({name + " middle of the content", at + (content + pageSize) / 2});
        }
        flips.push_back({name + " last byte", at + pageSize - 1});
    }
    return flips;
}

TEST(UserDataFile, AByteFlippedInAnyPageLoadsTheStoredValuesOrFailsTheLoad) {
    save_test::ScratchDir dir;
    const std::string path = dir.file("test.db");
    const std::map<std::string, std::string> expected = writeFullSave(path);
    const std::vector<unsigned char> original = save_test::readFile(path);
    const size_t pageSize = size_t(original[16]) << 8 | size_t(original[17]) << 16;
    // With fewer pages the flips would cover little more than the first pages, and the result
    // would say less than the test's name.
    ASSERT_GE(original.size() / pageSize, 8u) << "the full record spans several pages";
    int failed = 0;
    for (const PageFlip& flip : flipsOf(original, pageSize)) {
        SCOPED_TRACE(flip.name);
        // Starting from the original bytes each time keeps the damage to one flipped bit per
        // round.
        std::vector<unsigned char> bytes = original;
        bytes[flip.offset] ^= 0x10;
        save_test::writeFile(path, bytes);
        tessel::test::LogCapture capture;
        UserData data(KeyValueStore::local(), path);
        // Two outcomes are accepted, the exact stored values or a refused load. A load that
        // succeeds with even one different value fails here.
        if (data.loadAll()) {
            EXPECT_EQ(encodedRecord(data), expected);
            EXPECT_EQ(data.getActivityRewardGet("moonactivity", 3), 1);
            EXPECT_EQ(data.getActivityRewardGet("guoqingactivity", 0), 1);
        } else {
            ++failed;
            const std::vector<std::string> lines = capture.takeLines();
            ASSERT_FALSE(lines.empty());
            // The first line logged must name the file that could not be opened, and the last must
            // say that the game goes on with defaults.
            EXPECT_NE(lines.front().find(tessel::joinText("Error initializing DB: '", path, "'")),
                      std::string::npos)
                << lines.front();
            EXPECT_NE(lines.back().find("playing on defaults"), std::string::npos) << lines.back();
        }
        // Every round takes its store from KeyValueStore::local(), so it is closed before the next
        // round rewrites the file.
        data.closeStorage();
    }
    // If no flip were noticed at all, the damage would not be reaching the data that a load reads,
    // and the rounds above would prove nothing.
    EXPECT_GT(failed, 0);
}

} // namespace
