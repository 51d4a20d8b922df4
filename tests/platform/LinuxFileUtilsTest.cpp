/*
 * Checks which folders the Linux file utilities choose for saved data and for resources. Each
 * table row sets environment variables through ScopedEnv, asks for a path and compares it with one
 * built from the fixture's folders. The resource root is static state that outlives an instance,
 * so its test ends by pointing it back at the fixture's folder and building the instance again.
 */
#include "platform/linux/LinuxFileUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "FileTestFixture.h"

namespace tessel::test {
namespace {

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied into a string at once, because the pointer from getenv may stop
    // being valid when setenv or unsetenv changes the variable.
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was unset before is removed again rather than set to an empty string,
        // since getenv tells those two states apart.
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals and
    // constants do.
    const char* _name;
    std::optional<std::string> _old;
};

using LinuxFileUtilsPaths = FileTestFixture;

TEST_F(LinuxFileUtilsPaths, PicksTheWritableFolderFromTheOverrideTheEnvironmentAndXdg) {
    struct Row {
        const char* name;
        std::optional<std::string> writableEnv;
        std::optional<std::string> xdgDataHome;
        std::string home;
        std::string expected;
    };
    const Row rows[] = {
        {"override without a final slash", _root + "w1", std::nullopt, _root + "home", _root + "w1/"},
        {"xdg data home", std::nullopt, _root + "xdg", _root + "home", _root + "xdg/tessel-game/"},
        {"relative xdg is ignored", std::nullopt, "rel/xdg", _root + "home",
         _root + "home/.local/share/tessel-game/"},
        {"no xdg", std::nullopt, std::nullopt, _root + "home2", _root + "home2/.local/share/tessel-game/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The three guards are destroyed at the end of each pass, so no row sees the variables of
        // the one before.
        ScopedEnv writable(LinuxFileUtils::kWritablePathEnv, row.writableEnv);
        ScopedEnv xdg("XDG_DATA_HOME", row.xdgDataHome);
        ScopedEnv home("HOME", row.home);
        EXPECT_EQ(_files->getWritablePath(), row.expected);
        EXPECT_TRUE(std::filesystem::is_directory(row.expected)) << "made when missing";
    }

    _files->setWritablePath(_root + "set/by/game");
    EXPECT_EQ(_files->getWritablePath(), _root + "set/by/game");
}

TEST_F(LinuxFileUtilsPaths, PicksTheResourceFolderFromTheSetterTheEnvironmentOrBesideTheProgram) {
    char program[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof(program) - 1);
    ASSERT_GT(length, 0);
    const std::string exe(program, static_cast<size_t>(length));
    // The + 1 keeps the slash: /a/b/tests gives /a/b/Resources/.
    const std::string besideProgram = exe.substr(0, exe.rfind('/') + 1) + "Resources/";
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);

    struct Row {
        const char* name;
        std::string setter;
        std::optional<std::string> env;
        std::string expected;
    };
    const Row rows[] = {
        {"setter beats the environment", _root + "opt", _root + "env", _root + "opt/"},
        {"environment", "", _root + "env/", _root + "env/"},
        {"relative environment", "", "game/res", std::string(cwd) + "/game/res/"},
        {"beside the program", "", std::nullopt, besideProgram},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedEnv env(LinuxFileUtils::kResourcesEnv, row.env);
        LinuxFileUtils::setResourceRoot(row.setter);
        EXPECT_EQ(LinuxFileUtils::findResourceRoot(), row.expected);
    }
    // The last row left the setter empty. It must hold _res before getInstance builds the new
    // instance, whose root and only search path are then checked.
    LinuxFileUtils::setResourceRoot(_res);
    FileUtils::destroyInstance();
    auto* files = static_cast<LinuxFileUtils*>(FileUtils::getInstance());
    EXPECT_EQ(files->getResourceRoot(), _res);
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{_res});
}

TEST_F(LinuxFileUtilsPaths, LooksRelativeNamesUpInTheResourceFolder) {
    writeFile(_res + "top.plist", "x");
    writeFile(_res + "ui/panel.png", "x");
    EXPECT_EQ(_files->fullPathForFilename("top.plist"), _res + "top.plist");
    EXPECT_EQ(_files->fullPathForFilename("ui/panel.png"), _res + "ui/panel.png");
    EXPECT_TRUE(_files->isFileExist(_res + "ui")) << "a folder counts as existing";
}

} // namespace
} // namespace tessel::test
