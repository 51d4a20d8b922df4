// The skills manager over a small skill list and a fresh save for each case: the order of the listener
// calls when equipping and obtaining, the best skill of each slot, what a new process reads back, and
// listeners that end with their owner.
#include "data/SkillEquipMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/ManagerFixture.h"
#include "data/UserData.h"
#include "storage/QxLocalStorage.h"

namespace {

class SkillEquipMgrTest : public ManagerTest {
protected:
    SkillEquipMgr* skills() { return SkillEquipMgr::getInstance(); }

    /// Owns the skills and equips (saved flags) before the manager is built.
    void prepare(const std::vector<int>& owned, const std::vector<std::pair<int, int>>& equipped) {
        startNewSave();
        for (int id : owned) {
            grant(tessel::joinText("itemid_good_skill_", id));
        }
        for (const auto& [role, id] : equipped) {
            UserData::getInstance()->setSkillEquip(role, id, true, true);
        }
    }

    std::vector<std::string> heard;
};

TEST_F(SkillEquipMgrTest, ListenersHearEquipsAndObtainsInTheOrderOfTheSteps) {
    enum Action { Equip, Obtain };
    struct Row {
        const char* name;
        std::vector<int> owned;
        std::vector<std::pair<int, int>> equipped;
        Action action;
        int role, skill;
        std::vector<std::string> expected;
        int groupTwoAfter; // character 0's equipped skill of group 2 afterwards
    };
    const Row rows[] = {
        {"equipping within a group takes the old one off first",
         {0, 1},
         {{0, 0}},
         Equip,
         0,
         1,
         {"page skill 0,0,0", "page skill 0,1,1"},
         1},
        {"re-equipping reports off then on",
         {1},
         {{0, 1}},
         Equip,
         0,
         1,
         {"page skill 0,1,0", "page skill 0,1,1"},
         1},
        {"every equipped skill of the group comes off, in list order",
         {0, 1, 2},
         {{0, 2}, {0, 0}},
         Equip,
         0,
         1,
         {"page skill 0,0,0", "page skill 0,2,0", "page skill 0,1,1"},
         1},
        {"another group is left alone", {0, 3}, {{0, 0}}, Equip, 0, 3, {"page skill 0,3,1"}, 0},
        {"a better skill takes the equipped old best's place",
         {0},
         {{0, 0}},
         Obtain,
         0,
         1,
         {"page skill 0,1,2", "page skill 0,0,0", "page skill 0,1,1"},
         1},
        {"a better skill beside an idle old best is only announced",
         {0},
         {},
         Obtain,
         0,
         1,
         {"page skill 0,1,2"},
         -1},
        {"a skill below the slot's best is owned silently", {1}, {{0, 1}}, Obtain, 0, 0, {}, 1},
        {"a first skill of an empty slot is announced", {}, {}, Obtain, 0, 2, {"page skill 0,2,2"}, -1},
        {"a skill in no list changes nothing", {0}, {{0, 0}}, Obtain, 0, 99, {}, 0},
        {"a skill not in the character's list is not equipped", {4}, {}, Equip, 0, 4, {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prepare(row.owned, row.equipped);
        heard.clear();
        ListeningPage* page = ListeningPage::create("page", &heard);
        const ListenerHandle handle = skills()->addListener(page, [&](int role, int id, int change) {
            heard.push_back(tessel::joinText("page skill ", role, ",", id, ",", change));
        });
        if (row.action == Equip) {
            skills()->equipSkill(row.role, row.skill);
        } else {
            skills()->obtainSkill(row.skill);
        }
        EXPECT_EQ(heard, row.expected);
        EXPECT_EQ(skills()->getEquippedSkillOfGroup(0, 2), row.groupTwoAfter);
    }
}

TEST_F(SkillEquipMgrTest, TheSaveGivesOwnershipTheBestOfEachSlotAndTheEquippedFlags) {
    prepare({0, 1, 3, 5, 6}, {{0, 3}, {1, 4}});
    EXPECT_FALSE(skills()->isSkillLocked(0));
    EXPECT_TRUE(skills()->isSkillLocked(2));
    EXPECT_FALSE(skills()->isSkillLocked(42)); // unknown
    EXPECT_EQ(skills()->getBestSkill(0, 0), 1);
    EXPECT_EQ(skills()->getBestSkill(0, 1), 3);
    EXPECT_EQ(skills()->getBestSkill(1, 0), 5);
    EXPECT_EQ(skills()->getBestSkill(3, 2), -1);
    EXPECT_EQ(skills()->getBestSkill(0, 12), -1);
    EXPECT_EQ(skills()->getBestSkill(7, 0), -1);
    EXPECT_TRUE(skills()->isSkillEquipped(0, 3));
    EXPECT_TRUE(skills()->isSkillEquipped(1, 4)); // equipped though not owned: the flag is what counts
    EXPECT_FALSE(skills()->isSkillEquipped(0, 4));
    EXPECT_EQ(skills()->getSkillRole(7), 3); // the first list that holds it
    EXPECT_EQ(skills()->getSkillSlot(4, 7), 0);
    EXPECT_EQ(skills()->getSkillSlot(0, 7), -1);
    EXPECT_EQ(skills()->getSkillRole(42), -1);
    EXPECT_EQ(skills()->findSkill(42), nullptr);
    EXPECT_EQ(skills()->getSkills(0).size(), 4u);
    EXPECT_TRUE(skills()->getSkills(5).empty());
    EXPECT_TRUE(loggedLineWith({"skill 6", "slot 12"}));
    EXPECT_FALSE(skills()->isSkillLocked(6)); // owned though it has no rank
}

TEST_F(SkillEquipMgrTest, TheStoreIsClosedOnceTheListsAreBuilt) {
    prepare({0}, {{0, 0}});
    UserData::getInstance()->getIntItem("itemid_good_skill_0", 0); // leaves the store open
    ASSERT_TRUE(qxLocalStorageIsInit());
    EXPECT_TRUE(skills()->isSkillEquipped(0, 0));
    EXPECT_FALSE(qxLocalStorageIsInit());
}

TEST_F(SkillEquipMgrTest, EquipsAndObtainsSurviveANewProcess) {
    prepare({0}, {{0, 0}});
    skills()->equipSkill(0, 3);   // another group: both stay
    grant("itemid_good_skill_1"); // the caller stores ownership
    skills()->obtainSkill(1);     // takes 0's place
    const std::string text = inFreshProcess([] {
        SkillEquipMgr* s = SkillEquipMgr::getInstance();
        return std::to_string(s->getEquippedSkillOfGroup(0, 2)) + " " +
               std::to_string(s->getEquippedSkillOfGroup(0, 5)) + " " +
               std::to_string(s->isSkillEquipped(0, 0)) + " " + std::to_string(s->getBestSkill(0, 0)) + " " +
               std::to_string(s->isSkillLocked(1));
    });
    EXPECT_EQ(text, "1 3 0 1 0");
}

TEST_F(SkillEquipMgrTest, ListenersAreKeptByOwnerAndEndWithIt) {
    prepare({0, 1}, {});
    ListeningPage* first = ListeningPage::create("skills", &heard);
    ListeningPage* second = ListeningPage::create("skills", &heard); // the same name
    ListeningPage* early = ListeningPage::create("a-page", &heard);
    for (ListeningPage* page : {first, second, early}) {
        page->retain();
        page->listen();
    }
    endFrame(); // the pages now live by their one reference each
    {
        // A second registration of an owner keeps the first listener, and its handle holds it too.
        const ListenerHandle again =
            skills()->addListener(first, [&](int, int, int) { heard.push_back("again"); });
        EXPECT_TRUE(again.isActive());
        skills()->equipSkill(0, 0);
        EXPECT_EQ(heard, (std::vector<std::string>{"a-page skill 0,0,1", "skills skill 0,0,1",
                                                   "skills skill 0,0,1"}));

        heard.clear();
        second->release(); // destroyed while registered
        skills()->removeListener(early);
        EXPECT_FALSE(early->skills.isActive());
        first->skills.reset();
        skills()->equipSkill(0, 1);
        EXPECT_EQ(heard, (std::vector<std::string>{"skills skill 0,0,0", "skills skill 0,1,1"}));
    }
    heard.clear();
    skills()->equipSkill(0, 0); // the last handle of the first page's registration is gone
    EXPECT_TRUE(heard.empty());
    first->release();
    early->release();
}

} // namespace
