// scripts/check-layers over small planted trees: each row writes a few files under tessel/ and
// Classes/ of a scratch root and runs the script on that root, the game's floors and editor-support's
// inner order among them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

// Both pointers refer to string literals in the tests, so nothing here owns or frees the text.
struct Planted {
    const char* path;
    const char* text;
};

struct RunResult {
    // Stays at -1 when the command could not be started, a value no exit code can take, so a run
    // that never happened cannot pass for exit code 0 or 1.
    int status = -1;
    std::string output;
};

// Runs the script through the shell and gathers its exit code and its text. Standard error is
// joined to standard output, so an expectation of empty output also covers the error stream. The
// root is quoted to stay one argument; the flags are not, so several could be given in one string,
// and an empty string adds nothing but a blank.
RunResult runCheckLayers(const std::string& root, const std::string& flags = "") {
    RunResult result;
    const std::string command = std::string(TESSEL_CHECK_LAYERS) + " " + flags + " '" + root + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[512];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        // The buffer has no terminating zero and the last read is often shorter than 512 bytes, so
        // the count from fread decides how much is appended. For 700 bytes of output that can be
        // 512 and then 188.
        result.output.append(buffer, got);
    }
    // Closing waits for the shell to end, so the output is read to its end first; a script still
    // writing to a closed pipe could be killed and lose its own exit code.
    const int raw = ::pclose(pipe);
    // pclose gives a wait status, not the exit code itself, so it has to be unpacked. A shell
    // ended by a signal has no exit code and is reported as -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Writes each file below the root and makes its folders on the way. A row may plant several files
// in one folder, since create_directories accepts a folder that is already there. A second entry
// with the same path would overwrite the first.
void plant(const std::filesystem::path& root, const std::vector<Planted>& files) {
    for (const Planted& file : files) {
        const std::filesystem::path path = root / file.path;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, closed and flushed at the end of this statement, so the text
        // is on disk before the script is started.
        std::ofstream(path) << file.text;
    }
}

struct Row {
    const char* name;
    std::vector<Planted> files;
    // Empty: the tree passes; otherwise the script fails and names this file and include.
    const char* climbingLine;
};

// The rows come in two kinds: trees in which all includes are allowed, and trees with one
// forbidden include, often beside an allowed one. In the second kind the expected text names the
// forbidden include, so a script that blamed the allowed neighbour would not pass.
TEST(CheckLayers, FailsOnAnIncludeThatClimbsAndPassesOwnAndLowerLayers) {
    const Row rows[] = {
        {"game files include their own floor, lower ones and the engine",
         {{"Classes/data/UserData.cpp", "#include \"data/SaveKeys.h\"\n#include \"storage/KeyValueStore.h\"\n"
                                        "#include \"ground/GameKeys.h\"\n#include \"2d/Node.h\"\n"},
          {"Classes/level/Round.cpp", "#include \"fight/Fighter.h\"\n#include \"board/Board.h\"\n"},
          {"Classes/fight/Fighter.cpp", "#include \"board/Board.h\"\n#include \"figures/Figure.h\"\n"},
          {"Classes/board/Board.cpp", "#include \"board/Snapshot.h\"\n#include \"figures/Figure.h\"\n"},
          {"Classes/mainmenu/MainLayer.cpp",
           "#include \"scenes/GameMap.h\"\n#include \"pages/BagLayer.h\"\n"},
          {"Classes/app/AppDelegate.cpp", "#include \"mainmenu/MainMenu.h\"\n#include \"data/BagMgr.h\"\n"}},
         ""},
        {"data reaching the composition root",
         {{"Classes/data/AchieveMgr.cpp", "#include \"base/Log.h\"\n#include \"app/AppDelegate.h\"\n"}},
         "Classes/data/AchieveMgr.cpp includes \"app/AppDelegate.h\""},
        {"storage reaching data",
         {{"Classes/storage/KeyValueStore.cpp", "#include \"data/UserData.h\"\n"}},
         "Classes/storage/KeyValueStore.cpp includes \"data/UserData.h\""},
        {"the battle reaching a screen",
         {{"Classes/fight/Party.h", "#include \"pages/CharacterPage.h\"\n"}},
         "Classes/fight/Party.h includes \"pages/CharacterPage.h\""},
        {"the board reaching the fight",
         {{"Classes/board/CrushLayer.cpp", "#include \"board/EleIcon.h\"\n#include \"fight/Player.h\"\n"}},
         "Classes/board/CrushLayer.cpp includes \"fight/Player.h\""},
        {"the board reaching the level screen",
         {{"Classes/board/CheckCrushState.cpp", "#include \"level/GameLayer.h\"\n"}},
         "Classes/board/CheckCrushState.cpp includes \"level/GameLayer.h\""},
        {"the fight reaching the level screen",
         {{"Classes/fight/FightLayer.cpp",
           "#include \"board/CrushLayer.h\"\n#include \"level/SettleState.h\"\n"}},
         "Classes/fight/FightLayer.cpp includes \"level/SettleState.h\""},
        {"the sprite pool reaching the fight",
         {{"Classes/figures/DisplayPool.cpp", "#include \"fight/Monster.h\"\n"}},
         "Classes/figures/DisplayPool.cpp includes \"fight/Monster.h\""},
        {"a screen reaching the main menu",
         {{"Classes/scenes/GameMap.cpp",
           "#include \"ground/GameMenu.h\"\n#include \"mainmenu/MainLayer.h\"\n"}},
         "Classes/scenes/GameMap.cpp includes \"mainmenu/MainLayer.h\""},
        {"a widget reaching the battle",
         {{"Classes/widgets/GameButton.cpp", "#include \"board/Board.h\"\n"}},
         "Classes/widgets/GameButton.cpp includes \"board/Board.h\""},
        {"the engine reaching the game",
         {{"tessel/2d/Scene.h", "#include \"data/UserData.h\"\n"}},
         "tessel/2d/Scene.h includes \"data/UserData.h\""},
        {"editor-support: readers below the loader, 3D readers above it",
         {{"tessel/editor-support/timeline/BoneNodeReader.cpp",
           "#include \"editor-support/mosaic/NodeReader.h\"\n#include "
           "\"editor-support/timeline/BoneNode.h\"\n"},
          {"tessel/editor-support/LytLoader.cpp",
           "#include \"editor-support/armature/ArmatureNodeReader.h\"\n"
           "#include \"editor-support/timeline/BoneNodeReader.h\"\n"},
          {"tessel/3d/reader/Readers3D.cpp",
           "#include \"editor-support/LytLoader.h\"\n#include \"3d/Sprite3D.h\"\n"},
          {"tessel/editor-support/mosaic/SpriteReader.cpp",
           "#include \"editor-support/mosaic/NodeReader.h\"\n"}},
         ""},
        {"a mosaic reader reaching the loader",
         {{"tessel/editor-support/mosaic/GUIReader.cpp", "#include \"editor-support/LytLoader.h\"\n"}},
         "tessel/editor-support/mosaic/GUIReader.cpp includes \"editor-support/LytLoader.h\""},
        {"a mosaic reader reaching the timeline",
         {{"tessel/editor-support/mosaic/NodeReader.cpp",
           "#include \"editor-support/timeline/BoneNode.h\"\n"}},
         "tessel/editor-support/mosaic/NodeReader.cpp includes \"editor-support/timeline/BoneNode.h\""},
        {"the loader reaching the 3D readers",
         {{"tessel/editor-support/LytLoader.cpp", "#include \"3d/reader/Sprite3DReader.h\"\n"}},
         "tessel/editor-support/LytLoader.cpp includes \"3d/reader/Sprite3DReader.h\""},
        {"the 3D core reaching editor-support",
         {{"tessel/3d/Sprite3D.cpp", "#include \"editor-support/mosaic/NodeReader.h\"\n"}},
         "tessel/3d/Sprite3D.cpp includes \"editor-support/mosaic/NodeReader.h\""},
        {"an engine folder reaching a higher one",
         {{"tessel/renderer/Texture2D.cpp", "#include \"base/Ref.h\"\n#include \"2d/Sprite.h\"\n"}},
         "tessel/renderer/Texture2D.cpp includes \"2d/Sprite.h\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A root for each row keeps the files of one row out of the next; a climbing include left
        // behind would make a passing row fail.
        tessel::test::TempFolder root("check-layers");
        // With an empty root the planted paths would be relative and land in the working
        // directory, so the test stops here before anything is written.
        ASSERT_FALSE(root.path().empty());
        plant(root.path(), row.files);
        const RunResult run = runCheckLayers(root.path().string());
        // The text is never null, so its first character is enough to tell a passing row from a
        // failing one.
        if (row.climbingLine[0] == '\0') {
            EXPECT_EQ(run.status, 0) << run.output;
            // A tree that passes must also be silent: a warning beside exit code 0 fails the row.
            EXPECT_EQ(run.output, "");
        } else {
            // The code must be exactly 1. A shell that cannot find the script gives 127, which
            // would not count as a found violation.
            EXPECT_EQ(run.status, 1) << run.output;
            // Looks for the line anywhere in the output, so the script is free to print more
            // around it, such as a summary.
            EXPECT_NE(run.output.find(row.climbingLine), std::string::npos) << run.output;
        }
    }
}

TEST(CheckLayers, FailsOnAHostHeaderInGameCode) {
    tessel::test::TempFolder root("check-layers");
    ASSERT_FALSE(root.path().empty());
    // An include in angle brackets, unlike the quoted ones in the rows above. The message checked
    // below names the file but not the header.
    plant(root.path(), {{"Classes/widgets/SoundsMgr.cpp", "#include <AL/al.h>\n"}});
    const RunResult run = runCheckLayers(root.path().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Classes/widgets/SoundsMgr.cpp includes a host header"), std::string::npos)
        << run.output;
}

TEST(CheckLayers, CountsTheRoomsAndFloorsOfBothTrees) {
    tessel::test::TempFolder root("check-layers");
    ASSERT_FALSE(root.path().empty());
    // Nothing is planted, so the numbers cannot come from folders found under the root; they
    // describe the layers the script itself knows.
    const RunResult run = runCheckLayers(root.path().string(), "--counts");
    EXPECT_EQ(run.status, 0) << run.output;
    // The engine's line is checked for its presence alone, so its numbers may change freely. The
    // game's line below is pinned, and adding a room or a floor there means changing this test
    // too.
    EXPECT_NE(run.output.find("engine (tessel/): "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("game (Classes/): 18 rooms on 9 floors"), std::string::npos) << run.output;
}

} // namespace
