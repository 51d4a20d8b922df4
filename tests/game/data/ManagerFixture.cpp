/*
 * Puts a small game on disk for each test and keeps its state in singletons that can be thrown
 * away and rebuilt from the save file. Dropping those singletons is the step shared by a new save,
 * a run in a child process and the teardown, because the store has to be closed before its file is
 * deleted or the process is forked. The parameter tables are not dropped with them, so they are
 * loaded once per test and a forked child inherits them. Manager callbacks travel the other way,
 * through the page, into a list of text lines that the test compares.
 */
#include "data/ManagerFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "storage/QxLocalStorage.h"

namespace {

// Skills 0..7. Character 0 has two slots of group 2 and a skill of group 5; skill 6 has a slot out of
// the twelve; skill 7 is in the lists of characters 3 and 4.
const char* const kRoleSkills = R"({
  "skill_0": {"roleid": 0, "skills": [0, 0, 2]},
  "skill_1": {"roleid": 0, "skills": [1, 0, 2]},
  "skill_2": {"roleid": 0, "skills": [2, 1, 2]},
  "skill_3": {"roleid": 0, "skills": [3, 1, 5]},
  "skill_4": {"roleid": 1, "skills": [4, 0, 0]},
  "skill_5": {"roleid": 1, "skills": [5, 0, 0]},
  "skill_6": {"roleid": 2, "skills": [6, 12, 0]},
  "skill_7": {"roleid": 3, "skills": [7, 2, 1]},
  "skill_8": {"roleid": 4, "skills": [7, 0, 0]}
})";

} // namespace

void ManagerTest::SetUp() {
    GameDataTest::SetUp();
    writeStrings({{"lv_limit", "lv %d"}, {"lv_nolimit", ""}});
    table_test::TableSizes sizes;
    // Eight skills give the ids 0 to 7, which are the ones the role table above refers to.
    sizes.skills = 8;
    std::map<std::string, std::string> tables = table_test::makeTables(sizes);
    tables["json/role_attrib.json"] = kRoleSkills;
    table_test::writeTables(_bundle, {{"json/role_kill.json", tables["json/role_kill.json"]},
                                      {"json/role_attrib.json", tables["json/role_attrib.json"]},
                                      {"jsonb/role_equip.b", tables["jsonb/role_equip.b"]}});
    ParamMgr* params = ParamMgr::getInstance();
    // A failed assertion here ends the setup, and the test body is then not run.
    ASSERT_TRUE(params->loadSkills());
    ASSERT_TRUE(params->loadRoleSkills());
    ASSERT_TRUE(params->loadEquips());
    // Comes after the loaders, so save data opened or written while they ran is gone before the
    // test begins.
    startNewSave();
    _log.takeLines();
}

void ManagerTest::TearDown() {
    // Pages go first, while the managers they registered with still exist.
    endFrame();
    dropManagers();
    GameDataTest::TearDown();
}

// Goes from the users to what they use: the managers, then the save data, then the store below it.
// Pointers to any of them are dead afterwards.
void ManagerTest::dropManagers() {
    BagMgr::destroyInstance();
    SkillEquipMgr::destroyInstance();
    WeaponMgr::destroyInstance();
    TeamRosterMgr::destroyInstance();
    UserData::destroyInstance();
    qxLocalStorageFree();
}

void ManagerTest::endFrame() {
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

void ManagerTest::startNewSave() {
    dropManagers();
    std::error_code ignored;
    // The two companion files can hold changes that belong to the old database, so they are
    // removed with it. A file that does not exist is the usual case and its error is ignored.
    for (const char* file : {"test.db", "test.db-wal", "test.db-journal"}) {
        std::filesystem::remove(_writable + file, ignored);
    }
}

void ManagerTest::grant(const std::string& goodsKey) {
    UserData::getInstance()->addItem(goodsKey, 1, true);
}

// The store is closed before the fork because an open database connection must not be carried into
// a child. The caller's managers are gone as well after this call, and their next use reads what
// the child saved. A failed expectation inside the body stays in the child's copy of the test
// state, so the body has to report through its text.
std::string ManagerTest::inFreshProcess(const std::function<std::string()>& body) {
    dropManagers();
    int ends[2];
    if (::pipe(ends) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return "no fork";
    }
    if (child == 0) {
        ::close(ends[0]);
        const std::string text = body();
        const ssize_t written = ::write(ends[1], text.data(), text.size());
        ::close(ends[1]);
        dropManagers();
        // Leaves without running the exit handlers and static destructors copied from the parent.
        // A short write becomes a failure status.
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    // Reads to the end before waiting: a child blocked on a full pipe would never exit. The end is
    // seen only because the parent closed its own write end above.
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status, so that case is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return tessel::joinText("the child failed: ", text);
    }
    return text;
}

// The page belongs to the autorelease pool unless the caller retains it or adds it to a parent.
// The list is not owned and must outlive the page.
ListeningPage* ListeningPage::create(const std::string& name, std::vector<std::string>* heard) {
    auto* page = new ListeningPage();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->setName(name);
    page->_heard = heard;
    page->autorelease();
    return page;
}

void ListeningPage::hear(const std::string& what) {
    // Reads the page itself, so a call after its end is a use after free that the sanitizer reports.
    _heard->push_back(getName() + " " + what);
}

// The callbacks hold a bare pointer to the page, so each handle is kept in a member and ends with
// it. A page "a" told of role 0, id 2 and change 1 by the skill manager writes "a skill 0,2,1";
// the bag's lines carry a fourth number.
void ListeningPage::listen() {
    const auto three = [](const char* what, int a, int b, int c) {
        return std::string(what) + " " + std::to_string(a) + "," + std::to_string(b) + "," +
               std::to_string(c);
    };
    skills = SkillEquipMgr::getInstance()->addListener(
        this, [this, three](int role, int id, int change) { hear(three("skill", role, id, change)); });
    weapons = WeaponMgr::getInstance()->addListener(
        this, [this, three](int role, int id, int change) { hear(three("weapon", role, id, change)); });
    bagChange =
        BagMgr::getInstance()->setChangeListener(this, [this, three](int id, int change, int slot, int page) {
            hear(three("bag", id, change, slot) + "," + std::to_string(page));
        });
    bagMove =
        BagMgr::getInstance()->setMoveListener(this, [this, three](int from, int to, int page, int kind) {
            hear(three("move", from, to, page) + "," + std::to_string(kind));
        });
    roster = TeamRosterMgr::getInstance()->addListener(
        this, [this](int role, int change) { hear(tessel::joinText("roster ", role, ",", change)); });
}
