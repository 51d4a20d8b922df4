// The weapons manager over the fifty weapon records and a fresh save for each case: grades and
// characters, the order of the listener calls when equipping, obtaining with its level and achievement,
// damaged saved levels, and what a new process reads back.
#include "data/WeaponMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/AchieveMgr.h"
#include "data/ManagerFixture.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"
#include "storage/QxLocalStorage.h"

namespace {

// Saved values that the manager should read when it is built have to be in place before a case
// first calls `weapons()`. `record()` without arguments hands out the live save by reference, so
// cases can write damaged values straight into it; the overload with arguments registers a
// listener instead.
class WeaponMgrTest : public ManagerTest {
protected:
    WeaponMgr* weapons() { return WeaponMgr::getInstance(); }
    SaveRecord& record() { return UserData::getInstance()->current(); }

    /// Owns and equips weapons in the save before the manager is built.
    void prepare(const std::vector<int>& owned, const std::vector<int>& equipped) {
        // One case calls this once per row. Without a new save, a weapon left equipped by one row
        // would come off in the next and add a call that row does not expect.
        startNewSave();
        for (int id : owned) {
            grant(tessel::joinText("itemid_good_weapon_", id));
        }
        for (int id : equipped) {
            // A weapon's place in the saved arrays is its id minus 500, so 505 sets entry 5. The
            // range is not checked here; ids have to be 500 to 549.
            record().weaponConfig[id - 500] = 1;
        }
        UserData::getInstance()->saveAll(true);
    }
    // Writes each call as "role,id,change"; the cases expect change 0 for taken off, 1 for put on
    // and 2 for obtained. The listener holds `heard` by reference, so the vector has to outlive
    // the registration. The cases declare it before the handle, so it is destroyed after it.
    ListenerHandle record(std::vector<std::string>& heard, tessel::Node* owner) {
        return weapons()->addListener(owner, [&heard](int role, int id, int change) {
            heard.push_back(std::to_string(role) + "," + std::to_string(id) + "," + std::to_string(change));
        });
    }
};

TEST_F(WeaponMgrTest, GradesAndCharactersFollowTheWeaponsPlace) {
    const int grades[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(WeaponMgr::getWeaponGrade(n), grades[n]) << n;
    }
    // A number past 9 gets grade 0, the same as a real low grade, so only the log line tells the
    // two apart.
    EXPECT_EQ(WeaponMgr::getWeaponGrade(10), 0);
    EXPECT_TRUE(loggedLineWith({"weapon number 10"}));
    // Ten ids belong to each character: 537 is 37 places after 500, which gives character 3. Ids
    // outside 500 to 549 also give 0, a real character, so the role alone does not show that an id
    // is known.
    const std::pair<int, int> roles[] = {{500, 0}, {509, 0}, {537, 3}, {540, 4}, {549, 4}, {550, 0}, {-1, 0}};
    for (const auto& [id, role] : roles) {
        EXPECT_EQ(weapons()->getWeaponRole(id), role) << id;
    }
    EXPECT_FALSE(weapons()->isKnownWeapon(550));
    EXPECT_FALSE(weapons()->isKnownWeapon(-1)); // the mark of a place without a weapon is no id
}

TEST_F(WeaponMgrTest, EquippingTakesTheOldWeaponOffFirst) {
    struct Row {
        const char* name;
        std::vector<int> equipped;
        int role, weapon;
        std::vector<std::string> expected;
        int indexAfter;
    };
    // Index 0 can mean that weapon 500 is equipped or that nothing is, so the calls heard have to
    // settle which. In the row with 500 and 502 equipped, only 502 comes off; 500 stays marked
    // beside 504, and the index found is 0, not 4.
    const Row rows[] = {
        {"nothing equipped", {}, 0, 501, {"0,501,1"}, 1},
        {"another weapon", {500}, 0, 503, {"0,500,0", "0,503,1"}, 3},
        {"the equipped one again", {505}, 0, 505, {"0,505,0", "0,505,1"}, 5},
        {"a weapon of another character only takes off", {502}, 0, 512, {"0,502,0"}, 0},
        {"of two equipped the last comes off", {500, 502}, 0, 504, {"0,502,0", "0,504,1"}, 0},
        {"an unknown character changes nothing", {500}, 7, 500, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prepare({}, row.equipped);
        std::vector<std::string> heard;
        tessel::Node* page = tessel::Node::create();
        const ListenerHandle handle = record(heard, page);
        weapons()->equipWeapon(row.role, row.weapon);
        EXPECT_EQ(heard, row.expected);
        EXPECT_EQ(weapons()->getEquippedWeaponIndex(0), row.indexAfter);
    }
    prepare({}, {});
    const EquipParam* none = weapons()->getEquippedWeapon(1);
    ASSERT_NE(none, nullptr);
    // Character 1's weapons start at 510, so an empty place still yields a usable record. Only a
    // character that does not exist, such as 5 below, yields null.
    EXPECT_EQ(none->id, 510); // weapon number 0 when none is equipped
    weapons()->equipWeapon(1, 517);
    EXPECT_EQ(weapons()->getEquippedWeapon(1)->id, 517);
    EXPECT_TRUE(weapons()->isWeaponEquipped(1, 517));
    EXPECT_FALSE(weapons()->isWeaponEquipped(0, 517));
    EXPECT_EQ(weapons()->getEquippedWeapon(5), nullptr);
}

TEST_F(WeaponMgrTest, ObtainingSetsANewWeaponsLevelAnnouncesItAndCountsIt) {
    prepare({503}, {});
    // A level other than 1 is needed to show that obtaining an owned weapon again does not reset
    // it.
    record().weaponLv[3] = 5;
    std::vector<std::string> heard;
    tessel::Node* page = tessel::Node::create();
    const ListenerHandle handle = record(heard, page);
    struct Row {
        int weapon;
        int32_t levelAfter;
        std::vector<std::string> expected;
        int32_t achievementAfter;
    };
    // The achievement count carries over from row to row, so the order of the rows matters: 1,
    // then 2, then still 2 after the unknown weapon.
    const Row rows[] = {
        {521, 1, {"2,521,2"}, 1},
        {503, 5, {"0,503,2"}, 2}, // already owned: the level stays, it still counts
        {560, 0, {}, 2},          // unknown: nothing obtained
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.weapon);
        heard.clear();
        weapons()->obtainWeapon(row.weapon);
        EXPECT_EQ(heard, row.expected);
        EXPECT_EQ(AchieveMgr::getInstance()->getProgress(2), row.achievementAfter);
        // Weapon 560 would index entry 60, beyond the fifty levels.
        if (row.weapon < 550) {
            EXPECT_EQ(record().weaponLv[row.weapon - 500], row.levelAfter);
            EXPECT_TRUE(weapons()->isWeaponOwned(row.weapon));
        }
    }
    EXPECT_TRUE(loggedLineWith({"weapon 560", "not obtained"}));
    std::vector<int> owned;
    // The second call adds to the same vector without clearing it, which is why weapons of both
    // characters are expected together.
    weapons()->getOwnedWeapons(0, owned);
    weapons()->getOwnedWeapons(2, owned);
    EXPECT_EQ(owned, (std::vector<int>{503, 521}));
}

TEST_F(WeaponMgrTest, SavedLevelsBelowOneAreMendedForOwnedWeaponsAndTheStoreIsClosed) {
    prepare({500, 501}, {});
    record().weaponLv[0] = 0;
    record().weaponLv[1] = -4;
    record().weaponLv[2] = -2; // not owned
    record().weaponLv[3] = 7;
    UserData::getInstance()->saveAll(false); // leaves the store open
    ASSERT_TRUE(qxLocalStorageIsInit());
    // This first use builds the manager, which mends the levels and closes the store. The lowest
    // level is 1 for an owned weapon and 0 for one not owned, so -4 becomes 1 and -2 becomes 0,
    // while 7 is kept even though 503 is not owned.
    EXPECT_TRUE(weapons()->isWeaponOwned(500));
    EXPECT_FALSE(qxLocalStorageIsInit());
    EXPECT_EQ(record().weaponLv[0], 1);
    EXPECT_EQ(record().weaponLv[1], 1);
    EXPECT_EQ(record().weaponLv[2], 0);
    EXPECT_EQ(record().weaponLv[3], 7);
    const std::vector<std::string> lines = _log.takeLines();
    for (const char* expected :
         {"weapon 501 saved at level -4; read as 1", "weapon 502 saved at level -2; read as 0"}) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(expected) != std::string::npos;
        })) << expected;
    }
}

TEST_F(WeaponMgrTest, EquipsAndObtainsSurviveANewProcess) {
    prepare({}, {500});
    weapons()->equipWeapon(0, 504);
    grant("itemid_good_weapon_533"); // the caller stores ownership
    weapons()->obtainWeapon(533);
    // No `saveAll` follows the equip and the obtain, so both have to store their own changes. The
    // expected text reads: index 4 equipped, 500 no longer equipped, 533 owned, its level 1, and
    // achievement progress 1.
    const std::string text = inFreshProcess([] {
        WeaponMgr* w = WeaponMgr::getInstance();
        const SaveRecord& r = UserData::getInstance()->current();
        return std::to_string(w->getEquippedWeaponIndex(0)) + " " +
               std::to_string(w->isWeaponEquipped(0, 500)) + " " + std::to_string(w->isWeaponOwned(533)) +
               " " + std::to_string(r.weaponLv[33]) + " " +
               std::to_string(AchieveMgr::getInstance()->getProgress(2));
    });
    EXPECT_EQ(text, "4 0 1 1 1");
}

TEST_F(WeaponMgrTest, AListenerThatEndsAnotherDuringACallStopsItAtOnce) {
    std::vector<std::string> heard;
    tessel::Node* a = tessel::Node::create();
    tessel::Node* b = tessel::Node::create();
    a->setName("a");
    b->setName("b");
    // This listener is registered first, yet the one on `a` is called first; otherwise "0,500,1"
    // would be heard. The handle is declared before the other listener because that one resets it
    // by reference in the middle of the call.
    ListenerHandle later = record(heard, b);
    const ListenerHandle first = weapons()->addListener(a, [&](int, int id, int) {
        heard.push_back(tessel::joinText("a ", id));
        later.reset();
    });
    weapons()->equipWeapon(0, 500);
    EXPECT_EQ(heard, (std::vector<std::string>{"a 500"}));
    EXPECT_FALSE(later.isActive());
}

} // namespace
