// The team roster over a fresh save for each case: the three states, join, leave and toggle, unlocking
// the fifth character with its pop-up hook, bringing the team to four, damaged team values, what a new
// process reads back, and listeners that end with their page.
#include "data/TeamRosterMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ManagerFixture.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"

namespace {

// Gives the cases short access to the roster and the current record. Listeners append to heard, so
// its order is the order in which they were called.
class TeamRosterMgrTest : public ManagerTest {
protected:
    TeamRosterMgr* roster() { return TeamRosterMgr::getInstance(); }
    SaveRecord& record() { return UserData::getInstance()->current(); }
    /// Sets the saved team values of the five characters and whether the fifth is owned.
    void prepare(std::vector<int32_t> teamValues, bool fifthOwned) {
        // The new save has to come first, because the grant and the team values belong to it.
        startNewSave();
        if (fifthOwned) {
            grant("item_good_player_4");
        }
        for (int role = 0; role < 5; ++role) {
            // teamValues must hold five entries, one for each character, since the index is not
            // checked.
            record().playerIsOn[role] = teamValues[static_cast<size_t>(role)];
        }
        // Saving here makes the saved copy equal to the record, so a later difference between them
        // comes from the call under test.
        UserData::getInstance()->saveAll(true);
    }
    // The cases read 2 as in the team, 1 as owned but idle and 0 as not owned.
    std::vector<int> states() {
        std::vector<int> all;
        for (int role = 0; role < 5; ++role) {
            all.push_back(roster()->getRoleState(role));
        }
        return all;
    }
    std::vector<std::string> heard;
};

TEST_F(TeamRosterMgrTest, AFreshSaveHasTheFirstFourInTheTeam) {
    EXPECT_EQ(states(), (std::vector<int>{2, 2, 2, 2, 0}));
    EXPECT_EQ(roster()->getTeamCount(), 4);
    // With four members already in, fixTeam has nothing to change. The two calls after it show
    // that numbers outside 0 to 4 answer 0, as a character not owned does.
    roster()->fixTeam();
    EXPECT_EQ(states(), (std::vector<int>{2, 2, 2, 2, 0}));
    EXPECT_EQ(roster()->getRoleState(5), 0);
    EXPECT_EQ(roster()->getRoleState(-1), 0);
}

TEST_F(TeamRosterMgrTest, JoinLeaveAndToggleChangeOnlyFromTheRightState) {
    enum Action { Join, Leave, Toggle };
    struct Row {
        const char* name;
        std::vector<int32_t> team;
        bool fifthOwned;
        Action action;
        int role;
        int toggled; // what toggleRole answers
        std::vector<std::string> expected;
        int countAfter;
    };
    // In the expected lines the second number is 1 for a join and 0 for a leave. toggleRole
    // answers the state the character ends in, 1 or 2, or 0 when it is not owned. The last row has
    // a team value of 1 for a fifth character that is not owned: ownership wins, so the count
    // stays 4.
    const Row rows[] = {
        {"a member leaves", {1, 1, 1, 1, 0}, false, Leave, 2, 0, {"page roster 2,0"}, 3},
        {"an idle character joins", {1, 0, 1, 1, 0}, false, Join, 1, 0, {"page roster 1,1"}, 4},
        {"joining a member changes nothing", {1, 1, 1, 1, 0}, false, Join, 0, 0, {}, 4},
        {"leaving an idle character changes nothing", {1, 0, 1, 1, 0}, false, Leave, 1, 0, {}, 3},
        {"the fifth cannot join before it is owned", {1, 0, 1, 1, 0}, false, Join, 4, 0, {}, 3},
        {"toggling a member takes it out", {1, 1, 1, 1, 0}, false, Toggle, 3, 1, {"page roster 3,0"}, 3},
        {"toggling an owned idle fifth puts it in",
         {1, 1, 1, 1, 0},
         true,
         Toggle,
         4,
         2,
         {"page roster 4,1"},
         5},
        {"toggling a character not owned", {1, 1, 1, 1, 1}, false, Toggle, 4, 0, {}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The managers are shared by all rows, so each row starts from its own save and an empty
        // list.
        prepare(row.team, row.fifthOwned);
        heard.clear();
        tessel::Node* page = tessel::Node::create();
        // A listener of an earlier row that was still registered would add a second line to heard
        // and fail the comparison below.
        const ListenerHandle handle = roster()->addListener(page, [this](int role, int change) {
            heard.push_back(tessel::joinText("page roster ", role, ",", change));
        });
        switch (row.action) {
        case Join:
            roster()->joinTeam(row.role);
            break;
        case Leave:
            roster()->leaveTeam(row.role);
            break;
        case Toggle:
            EXPECT_EQ(roster()->toggleRole(row.role), row.toggled);
            break;
        }
        EXPECT_EQ(heard, row.expected);
        EXPECT_EQ(roster()->getTeamCount(), row.countAfter);
        // No saveAll is called here, so equality shows that a join or leave reaches the saved copy
        // by itself, and that a refused action leaves record and copy alike.
        EXPECT_EQ(UserData::getInstance()->saved().playerIsOn[row.role], record().playerIsOn[row.role]);
    }
}

TEST_F(TeamRosterMgrTest, FixTeamBringsTheTeamToFourInMemoryOnly) {
    struct Row {
        const char* name;
        std::vector<int32_t> team;
        bool fifthOwned;
        std::vector<int> statesAfter;
    };
    // A team value counts only for an owned character: in the second row the fifth has a 1 but is
    // not owned, so the team counts as three and character 2 joins. Both filling and removing
    // start from the lowest number.
    const Row rows[] = {
        {"three: the lowest idle owned character comes back", {1, 1, 0, 1, 0}, true, {2, 2, 2, 2, 1}},
        {"three, the fifth not owned", {1, 1, 0, 1, 1}, false, {2, 2, 2, 2, 0}},
        {"five: the lowest member leaves", {1, 1, 1, 1, 1}, true, {1, 2, 2, 2, 2}},
        {"none: the first four join", {0, 0, 0, 0, 0}, true, {2, 2, 2, 2, 1}},
        {"four stays as it is", {0, 1, 1, 1, 1}, true, {1, 2, 2, 2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        prepare(row.team, row.fifthOwned);
        heard.clear();
        tessel::Node* page = tessel::Node::create();
        const ListenerHandle handle =
            roster()->addListener(page, [this](int role, int) { heard.push_back(std::to_string(role)); });
        // This is a copy by value, taken before fixTeam, so the comparison below cannot be made
        // against data that has changed meanwhile.
        const SaveRecord before = UserData::getInstance()->saved();
        roster()->fixTeam();
        EXPECT_EQ(states(), row.statesAfter);
        // The repair is silent: no listener is told and the saved copy keeps its old team values,
        // while the current record holds the new ones.
        EXPECT_TRUE(heard.empty());
        for (int role = 0; role < 5; ++role) {
            EXPECT_EQ(UserData::getInstance()->saved().playerIsOn[role], before.playerIsOn[role]) << role;
        }
    }
}

TEST_F(TeamRosterMgrTest, UnlockingTheFifthSetsItsLevelTellsTheListenersAndShowsThePopup) {
    // Unlocking does not replace owning the item: the state of 1 expected below needs this grant.
    grant("item_good_player_4");
    // The level given here must turn up on character 4 after the unlock, in the saved copy too.
    record().playerLv[1] = 7;
    record().playerIsOn[4] = 1; // a stale value: unlocking makes it idle
    tessel::Node* page = tessel::Node::create();
    const ListenerHandle handle = roster()->addListener(page, [this](int role, int change) {
        heard.push_back(std::to_string(role) + "," + std::to_string(change));
    });
    // No pop-up hook is set yet, so this call covers the path that logs a line instead; the
    // listeners still hear change 2, which stands for an unlock.
    roster()->unlockRole(4);
    EXPECT_TRUE(loggedLineWith({"character 4 unlocked", "no new-character pop-up"}));
    EXPECT_EQ(roster()->getRoleState(4), 1);
    EXPECT_EQ(UserData::getInstance()->saved().playerLv[4], 7);
    EXPECT_EQ(heard, std::vector<std::string>{"4,2"});

    std::vector<int> shown;
    roster()->setNewRolePopup([&](int role) {
        shown.push_back(role);
        heard.push_back("popup"); // after the listeners
    });
    // Unlocking the same character again runs the whole path once more, now with the hook, so
    // heard gains a second "4,2" and then the pop-up.
    roster()->unlockRole(4);
    EXPECT_EQ(shown, std::vector<int>{4});
    EXPECT_EQ(heard, (std::vector<std::string>{"4,2", "4,2", "popup"}));
    // There is no character 9, so the hook must not be called and shown keeps its single entry.
    roster()->unlockRole(9);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(TeamRosterMgrTest, DamagedTeamValuesReadAsIdle) {
    // Only 1 means in the team, so 7 and -1 read as idle. The 3 of the fifth has no effect on its
    // state, because it is not owned.
    prepare({1, 7, -1, 1, 3}, false);
    EXPECT_EQ(states(), (std::vector<int>{2, 1, 1, 2, 0}));
    EXPECT_TRUE(loggedLineWith({"character 1 has the team value 7"}));
    roster()->fixTeam(); // the two read as idle fill the team
    // Drops the lines logged so far, so the last check sees only what reading the repaired values
    // logs.
    _log.takeLines();
    EXPECT_EQ(states(), (std::vector<int>{2, 2, 2, 2, 0}));
    EXPECT_EQ(record().playerIsOn[1], 1);
    EXPECT_EQ(record().playerIsOn[2], 1);
    EXPECT_FALSE(loggedLineWith({"team value"}));
}

TEST_F(TeamRosterMgrTest, JoinsLeavesAndUnlocksSurviveANewProcess) {
    // Traced to the end, 0 leaves and comes back, 4 is unlocked with level 3 and joins, and 2
    // leaves and stays out. That gives the states 22122 and the level 3.
    roster()->leaveTeam(0);
    grant("item_good_player_4");
    record().playerLv[1] = 3;
    roster()->unlockRole(4);
    roster()->joinTeam(4);
    roster()->leaveTeam(2);
    roster()->joinTeam(0);
    const std::string text = inFreshProcess([] {
        TeamRosterMgr* r = TeamRosterMgr::getInstance();
        std::string seen;
        for (int role = 0; role < 5; ++role) {
            seen += std::to_string(r->getRoleState(role));
        }
        return seen + " " + std::to_string(UserData::getInstance()->current().playerLv[4]);
    });
    EXPECT_EQ(text, "22122 3");
}

TEST_F(TeamRosterMgrTest, APageRegisteredAtEachSetUpIsHeardOnceAndNotAfterItsEnd) {
    ListeningPage* page = ListeningPage::create("players", &heard);
    ListeningPage* twin = ListeningPage::create("players", &heard); // the same name
    // Retaining keeps both pages alive past endFrame, so the release calls below decide when each
    // one ends.
    page->retain();
    twin->retain();
    for (int setUp = 0; setUp < 3; ++setUp) {
        page->listen();
    }
    twin->listen();
    endFrame();
    roster()->leaveTeam(1);
    // Three registrations by one page count once, yet its twin of the same name is heard as well.
    // Listeners are therefore told apart by the page object and not by its name.
    EXPECT_EQ(heard, (std::vector<std::string>{"players roster 1,0", "players roster 1,0"}));

    // The twin took the bag's slots last; destroyed, nothing of it is called by any manager.
    heard.clear();
    twin->release();
    SkillEquipMgr::getInstance()->equipSkill(0, 0);
    WeaponMgr::getInstance()->equipWeapon(0, 500);
    BagMgr::getInstance()->addItem(1000);
    BagMgr::getInstance()->moveItem(0, 14, 0);
    BagMgr::getInstance()->removeItem(14, 0);
    roster()->joinTeam(1);
    // The three bag calls add no line: the twin had taken those slots over from the first page and
    // is gone.
    EXPECT_EQ(heard, (std::vector<std::string>{"players skill 0,0,1", "players weapon 0,500,1",
                                               "players roster 1,1"}));

    heard.clear();
    page->release();
    // The same kinds of change as above, now with both pages destroyed, must leave the list empty.
    SkillEquipMgr::getInstance()->equipSkill(0, 1);
    WeaponMgr::getInstance()->equipWeapon(0, 501);
    roster()->leaveTeam(1);
    EXPECT_TRUE(heard.empty());
}

} // namespace
