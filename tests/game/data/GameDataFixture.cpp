/*
 * Gives each test a private bundle and writable folder and makes the process-wide managers start
 * afresh. SetUp redirects the file paths before dropping the managers, so whatever a test loads
 * afterwards comes from the scratch folders. TearDown drops the same state again, so nothing
 * cached leaks into the next test.
 */
#include "data/GameDataFixture.h"

#include <cstdlib>
#include <filesystem>

#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/GameSingleton.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "storage/QxLocalStorage.h"

void GameDataTest::SetUp() {
    // A failed assertion here leaves SetUp at once, and the test body is then skipped, though
    // TearDown still runs.
    ASSERT_FALSE(_scratch.path().empty());
    _bundle = _scratch.file("bundle/");
    _writable = _scratch.file("writable/");
    std::filesystem::create_directories(_bundle);
    std::filesystem::create_directories(_writable);
    tessel::LinuxFileUtils::setResourceRoot(_bundle);
    tessel::FileUtils::destroyInstance();
    // The path is set on the new instance, so this has to follow the destroy call above.
    tessel::FileUtils::getInstance()->setWritablePath(_writable);
    UserData::destroyInstance();
    ParamMgr::destroyInstance();
    ResMgr::destroyInstance();
    GameSingletons::resetAll();
    PlistCache::getInstance()->clear();
}

void GameDataTest::TearDown() {
    GameSingletons::resetAll();
    ParamMgr::destroyInstance();
    ResMgr::destroyInstance();
    UserData::destroyInstance();
    qxLocalStorageFree();
    PlistCache::getInstance()->clear();
    tessel::FileUtils::destroyInstance();
    tessel::LinuxFileUtils::setResourceRoot("");
}

void GameDataTest::writeBundleFile(const std::string& name, const std::string& bytes) {
    table_test::writeFile(_bundle + name, bytes);
}

void GameDataTest::writeStrings(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, text] : texts) {
        xml += tessel::joinText("<key>", key, "</key><string>", text, "</string>\n");
    }
    writeBundleFile("fonts/strings.xml", xml + "</dict>\n</plist>\n");
}

bool GameDataTest::loggedLineWith(const std::vector<std::string>& texts) {
    // Takes all captured lines, including those after a match, so a second call can't find them
    // again. The texts must share one line, in any order.
    for (const std::string& line : _log.takeLines()) {
        bool all = true;
        for (const std::string& text : texts) {
            all = all && line.find(text) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}
