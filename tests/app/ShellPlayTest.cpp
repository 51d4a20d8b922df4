// The shell's options for testers, run as a program: --save-dir (made, refused when unusable, and the
// only folder written), --play (a bad script refused before the game starts, a failed check, a point
// outside the view, a run that ends first, quit), --audit (each miss listed, a damaged story script
// counted apart, exit 3) and a save folder holding a damaged database.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "base/TextJoin.h"
#include "platform/Image.h"
#include "support/BundleMirror.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and runs the real game program against it. Scripts, saves,
// screenshots and copied resources all go under that folder, so removing it clears everything. Two
// calls of play in one test share the same save folder, so the second run starts with whatever the
// first one saved.
class ShellPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = ::testing::TempDir() + "shell-play-" + std::to_string(::getpid()) + "/";
        // A run that was killed may have left a folder under the same process id. Tests that check
        // that a file was not made need to start from nothing.
        fs::remove_all(_folder);
        fs::create_directories(_folder);
    }
    // Runs after a failed ASSERT as well, so a test that stops early still leaves no folder
    // behind.
    void TearDown() override { fs::remove_all(_folder); }

    // Writing a name again replaces the earlier text, which lets a table of cases reuse one file
    // name. The result is the full path, and the game's messages repeat it, so tests can build the
    // expected text from it.
    std::string script(const std::string& name, const std::string& text) {
        std::ofstream(_folder + name) << text;
        return _folder + name;
    }
    // Reads in binary so that the bytes can be compared exactly. A file that cannot be opened
    // gives an empty string, not an error.
    static std::string bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A headless run on a fixed step with the save in the test's folder.
    int play(const std::string& scriptPath, std::string* output, std::vector<std::string> extra = {}) {
        // The fixed step and the seed of 3 are the same for each run, so a script meets the same
        // conditions each time. The fixture does not make the save folder; that is left to
        // --save-dir.
        std::vector<std::string> arguments{"--headless", "--fixed-step",   "--seed", "3",
                                           "--save-dir", _folder + "save", "--play", scriptPath};
        // Extra options go after the fixed ones, so an option that takes a value, such as
        // --frames, has to bring it along in the list.
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return test::runGame(arguments, output);
    }

    std::string _folder;
};

// Unusable options end with status 2, apart from the 1 of a failed script and the 3 of an audit.
TEST_F(ShellPlayTest, RefusesAnUnusableSaveFolderOrBadOptionsAtStart) {
    // One plain file serves two rows: as the parent of the asked folder and as the folder itself.
    // The system reports both as "Not a directory".
    std::ofstream(_folder + "a-file") << "x";
    // The messages are strings, not literals, because two of them hold this run's folder. The seed
    // 4294967296 is one more than the largest 32-bit number, 4294967295.
    const struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } rows[] = {
        {"save folder under a file",
         {"--headless", "--frames", "1", "--save-dir", _folder + "a-file/save"},
         tessel::joinText("game: --save-dir '", _folder, "a-file/save' cannot be used: Not a directory\n")},
        {"save folder that is a file",
         {"--headless", "--frames", "1", "--save-dir", _folder + "a-file"},
         tessel::joinText("game: --save-dir '", _folder, "a-file' cannot be used: Not a directory\n")},
        {"seed that is no number",
         {"--headless", "--seed", "x1"},
         "game: --seed needs a number from 0 to 4294967295\n"},
        {"seed past 32 bits",
         {"--headless", "--seed", "4294967296"},
         "game: --seed needs a number from 0 to 4294967295\n"},
        {"play without a file", {"--headless", "--play"}, "game: --play needs a script file\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string output;
        EXPECT_EQ(test::runGame(row.arguments, &output), 2);
        // Compares only the beginning, so the message has to be the first thing printed, while
        // more text may follow it. Output shorter than the message fails the comparison instead of
        // passing.
        EXPECT_EQ(output.substr(0, row.message.size()), row.message);
    }
}

TEST_F(ShellPlayTest, RefusesASaveFolderItCannotWriteIn) {
    // A folder the run may read but not write in: root writes anywhere, so as root the game runs as
    // nobody over a folder of root's.
    const std::string readOnly = _folder + "read-only";
    fs::create_directories(readOnly);
    // Mode 0555 takes the write right from the owner as well. If this call failed, the game could
    // write there and the refusal below would be checked against nothing, so the test stops.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    // Uses the process object directly, not runGame, because the user has to be chosen before the
    // program starts.
    test::GameProcess game;
    if (::geteuid() == 0) {
        game.runAs(65534, 65534);
    }
    ASSERT_TRUE(game.start({"--headless", "--frames", "1", "--save-dir", readOnly}, {"XDG_RUNTIME_DIR"},
                           {tessel::joinText("TESSEL_WRITABLE_PATH=", _folder, "unused/")}));
    // The process is waited for before its output is read, and here the whole output is compared:
    // the refusal has to be the only thing printed.
    EXPECT_EQ(game.wait(), 2);
    EXPECT_EQ(game.output(),
              tessel::joinText("game: --save-dir '", readOnly, "' cannot be used: Permission denied\n"));
    // The check for write access must not leave a trial file behind either.
    EXPECT_TRUE(fs::is_empty(readOnly));
    ::chmod(readOnly.c_str(), 0755);
}

TEST_F(ShellPlayTest, HelpListsTheOptionsForTesters) {
    std::string output;
    EXPECT_EQ(test::runGame({"--help"}, &output), 0);
    for (const char* option : {"--save-dir DIR", "--seed N", "--fixed-step", "--play FILE", "--audit",
                               "--headless", "--frames N", "--screenshot FILE"}) {
        // The two spaces in front and the one behind tie the match to an option's own entry in the
        // list, with its argument name in full. A mention in the middle of a sentence does not
        // count.
        EXPECT_NE(output.find(tessel::joinText("  ", option, " ")), std::string::npos) << option << output;
    }
}

TEST_F(ShellPlayTest, TheSaveFolderIsMadeAndIsTheOnlyOneWritten) {
    // Both HOME and XDG_DATA_HOME are pointed into this empty folder, so a write to a per-user
    // place would show up here and not in the tester's own home.
    const std::string home = _folder + "home";
    fs::create_directories(home);
    std::string output;
    ASSERT_EQ(
        test::runGame({"--headless", "--frames", "3", "--save-dir", _folder + "new/save"}, &output,
                      {"TESSEL_WRITABLE_PATH"},
                      {tessel::joinText("HOME=", home), tessel::joinText("XDG_DATA_HOME=", home, "/data")}),
        0)
        << output;
    // Neither "new" nor "new/save" existed, so the option has to make the parent folders too. The
    // database shows that the save really went there.
    EXPECT_TRUE(fs::is_regular_file(_folder + "new/save/test.db")) << output;
    // The per-user folder of that home was never made.
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(ShellPlayTest, ABadScriptIsRefusedWithItsLineBeforeTheGameStarts) {
    const std::string path = script("bad.play", "# start\nwait 1\njump 3 4\nquit\n");
    std::string output;
    EXPECT_EQ(play(path, &output), 1);
    EXPECT_NE(output.find(tessel::joinText("play: ", path, ": line 3: unknown command 'jump'\n")),
              std::string::npos)
        << output;
    // A started game makes its database in the save folder, as the test above shows, so its
    // absence means the script was refused first.
    EXPECT_FALSE(fs::exists(_folder + "save/test.db")) << "the game started";
    EXPECT_EQ(play(_folder + "missing.play", &output), 1);
    // No line number here: the file could not be read, so there is no line to name.
    EXPECT_NE(output.find(tessel::joinText("play: ", _folder, "missing.play: cannot read the script\n")),
              std::string::npos)
        << output;
}

// The message of a row is joined straight onto the script's path, so it begins with the colon and
// the number of the failing line. In several rows an earlier check passes first, which shows that
// the failure belongs to the later line. The texts stop at "(StartScene" because what follows it
// is left open.
TEST_F(ShellPlayTest, AFailedCheckAPointOutsideTheViewOrAnEarlyEndExitWithOne) {
    // The extra options default to none, so only the row that cuts the run short needs to give
    // them. The point (320, 1000) gets past the script's reader and is refused when its step runs,
    // against the real view height of 960.
    const struct Row {
        const char* name;
        std::string text;
        std::string message;
        std::vector<std::string> extra = {};
    } rows[] = {
        {"scene never shown", "expect-scene StartScene\nexpect-scene NoSuchScene\nquit\n",
         ":2: expected the scene NoSuchScene, but after 20 s the running scene is Scene (StartScene"},
        {"node never made", "frames 2\nexpect-node start_logo/nothing_here\n",
         ":2: expected the node 'start_logo/nothing_here' to show, but after 20 s it does not exist"},
        {"layer never shown", "expect-scene StartScene\nexpect-layer NoSuchLayer\n",
         ":2: expected a NoSuchLayer to show, but after 20 s none shows in Scene (StartScene"},
        {"layer that stays", "expect-scene StartScene\nexpect-no-layer StartScene\n",
         ":2: expected no StartScene to show, but after 20 s one still shows in Scene (StartScene"},
        {"node that stays", "frames 2\nexpect-node start_help\nexpect-no-node start_help\n",
         ":3: expected the node 'start_help' to be gone, but after 20 s it still shows in Scene (StartScene"},
        {"point below the top but off the view", "frames 1\ntap 320 1000\nquit\n",
         ":2: the point (320, 1000) is outside the view of 640 x 960"},
        {"run shorter than the script",
         "wait 5\nquit\n",
         ": the run ended before the script did",
         {"--frames", "10"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row writes over the same file, so the cases must run one after the other.
        const std::string path = script("case.play", row.text);
        std::string output;
        EXPECT_EQ(play(path, &output, row.extra), 1);
        EXPECT_NE(output.find(tessel::joinText("play: ", path, row.message)), std::string::npos) << output;
    }
}

// An expect step waits for its condition, up to 20 s, so no wait is needed between a touch and its
// result. The 30 frames after the help page shows give a wrong change of scene time to happen
// before the start scene is checked again.
TEST_F(ShellPlayTest, TouchesLandAtTheirDesignPointsAndADragIsOneTouch) {
    // The help button sits at (70, 60) near the bottom left: a tap there opens the help page, and the
    // start scene stays.
    const std::string help = script("help.play", "expect-scene StartScene\ntap 70 60\nexpect-node helplayer\n"
                                                 "frames 30\nexpect-scene StartScene\nquit\n");
    std::string output;
    EXPECT_EQ(play(help, &output), 0) << output;
    // A press, moves over half a second and a release anywhere else is one touch: the scene goes on.
    const std::string drag = script("drag.play", "expect-scene StartScene\ndrag 100 300 500 600 0.5\n"
                                                 "expect-scene LoadingScene\nquit\n");
    // A drag that reached the game as several touches or without its release could leave the start
    // scene in place, and the expectation of LoadingScene would then end the run with 1.
    EXPECT_EQ(play(drag, &output), 0) << output;
}

TEST_F(ShellPlayTest, QuitEndsTheRunWithZeroAndWritesTheScreenshotsAsked) {
    // The scene named after quit does not exist, so reaching that line would end the run with 1.
    // Status 0 shows that quit stops the script there.
    const std::string path =
        script("quit.play", tessel::joinText("expect-scene StartScene\nframes 3\nscreenshot ", _folder,
                                             "shot.png\nquit\nexpect-scene NeverReached\n"));
    std::string output;
    EXPECT_EQ(play(path, &output), 0) << output;
    EXPECT_TRUE(fs::is_regular_file(_folder + "shot.png"));
    // The folder "missing" is not made for the screenshot. The failed write ends the run with 1
    // even though a quit follows.
    const std::string failing =
        script("shot.play", tessel::joinText("screenshot ", _folder, "missing/shot.png\nquit\n"));
    EXPECT_EQ(play(failing, &output), 1);
    EXPECT_NE(
        output.find(tessel::joinText(":1: cannot write the screenshot '", _folder, "missing/shot.png'")),
        std::string::npos)
        << output;
}

TEST_F(ShellPlayTest, TheAuditListsEachMissingResourceAndExitsWithThree) {
    // The bundle less the start screen's background picture and its sheet of buttons.
    const fs::path bundle = fs::path(TESSEL_GAME_PROGRAM).parent_path() / "Resources";
    const fs::path resources = _folder + "resources";
    // The two files are left out of the copy, so the real bundle stays untouched and can serve the
    // second run below.
    ASSERT_TRUE(test::mirrorFolder(bundle, resources, {"maps/start_logo_bg.png", "ui/startui.plist"}));
    const std::string path = script("audit.play", "expect-scene StartScene\nframes 5\nquit\n");
    std::string output;
    // The script itself passes here. The audit's findings turn its 0 into 3.
    EXPECT_EQ(play(path, &output, {"--audit", "--resources", resources.string()}), 3) << output;
    // Leaving out the sheet shows up twice: once as a file, and once as the sprite frame
    // start_help.png that the sheet would have supplied.
    for (const char* line :
         {"audit: missing file: maps/start_logo_bg.png\n", "audit: missing file: ui/startui.plist\n",
          "audit: missing sprite frame: start_help.png\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    EXPECT_NE(output.find(" missing resources\n"), std::string::npos) << output;
    // The whole bundle: nothing is missing, and the run ends as the script does.
    EXPECT_EQ(play(path, &output, {"--audit"}), 0) << output;
    // The summary is printed even with nothing to report, so a clean audit can be told from a run
    // without one.
    EXPECT_NE(output.find("audit: 0 missing resources\n"), std::string::npos) << output;
}

TEST_F(ShellPlayTest, TheAuditCountsADamagedStoryScriptApartFromTheMissingFilesAndExitsWithThree) {
    // The bundle with the first story's script cut off halfway: it is there, but cannot be read.
    const fs::path bundle = fs::path(TESSEL_GAME_PROGRAM).parent_path() / "Resources";
    const fs::path resources = _folder + "resources";
    // The story file is left out of the copy so that the cut version can be written in its place
    // as a new file.
    ASSERT_TRUE(test::mirrorFolder(bundle, resources, {"story/story0.json"}));
    std::ifstream whole(bundle / "story/story0.json", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the compiler would
    // read the line as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // Makes sure the half is neither empty nor whole: a text of 3 bytes would still leave 1.
    ASSERT_GT(text.size(), 2u);
    std::ofstream(resources / "story/story0.json", std::ios::binary) << text.substr(0, text.size() / 2);
    // The tap leaves the start scene, and the script then has to reach MainLayer, so the audit
    // covers more than the start screen here.
    const std::string path = script(
        "story.play", "expect-scene StartScene\ntap 320 300\nexpect-scene MainLayer\nframes 5\nquit\n");
    std::string output;
    EXPECT_EQ(play(path, &output, {"--audit", "--resources", resources.string()}), 3) << output;
    // The file exists, so it is reported under "damaged story" and not under "missing file". The
    // summary has its own count for it, with the singular word for one.
    EXPECT_NE(output.find("audit: damaged story: story/story0.json\n"), std::string::npos) << output;
    EXPECT_NE(output.find("audit: 1 damaged resource\n"), std::string::npos) << output;
}

TEST_F(ShellPlayTest, ADamagedSaveStartsTheGameSaysSoAndIsNeverWrittenOver) {
    // Made by hand, since the damaged database has to be in place before the game first opens the
    // folder.
    fs::create_directories(_folder + "save");
    {
        // The inner block closes the stream at its brace. Only then are all 8192 bytes sure to be
        // in the file when it is read back and when the game opens it.
        std::ofstream garbage(_folder + "save/test.db", std::ios::binary);
        garbage << std::string(8192, '\x5a');
    }
    // Taken before the run, to be compared once the game has gone past the start scene.
    const std::string before = bytesOf(_folder + "save/test.db");
    // The message box over the start scene is closed by its button; a tap then goes on.
    const std::string path =
        script("start.play",
               tessel::joinText(
                   "expect-scene MessageBoxLayer\nwait 1\nscreenshot ", _folder,
                   "box.png\ntap 320 396\nwait 1\ntap 320 200\nexpect-scene MainLayer\nwait 1\nquit\n"));
    std::string output;
    EXPECT_EQ(play(path, &output), 0) << output;
    EXPECT_NE(output.find("save: the save data could not be read"), std::string::npos) << output;
    EXPECT_NE(output.find("message box: Your saved game could not be read."), std::string::npos) << output;
    EXPECT_NE(output.find("is not written over"), std::string::npos) << output;
    // The file must be the same byte for byte after play has reached MainLayer. A deleted file
    // would fail too, because it reads as an empty string.
    EXPECT_EQ(bytesOf(_folder + "save/test.db"), before);
    // The warning is there to read: dark letters on the light panel in the middle of the screen.
    Image* shot = new Image();
    ASSERT_TRUE(shot->initWithImageFile(_folder + "box.png"));
    int ink = 0;
    // The area is 130 rows by 440 columns, 57200 pixels in all, and lies inside the panel's text.
    for (int y = 365; y < 495; ++y) {
        for (int x = 100; x < 540; ++x) {
            // Counts on rows of 640 pixels with 4 bytes each. The first pixel looked at, x 100 in
            // row 365, starts at byte (365 * 640 + 100) * 4 = 934800.
            const unsigned char* p = shot->getData() + (size_t(y) * 640 + size_t(x)) * 4;
            // All of the first three channels must be below 90, so a strong colour with one bright
            // channel does not count as ink. The fourth byte is ignored.
            ink += p[0] < 90 && p[1] < 90 && p[2] < 90 ? 1 : 0;
        }
    }
    shot->release();
    // 2000 of the 57200 pixels is about 3.5 percent: enough to rule out an empty panel without
    // tying the test to the exact shape of the letters.
    EXPECT_GT(ink, 2000) << "no text in the message box";
}

} // namespace
} // namespace tessel
