// The shell's play-script reader: a table of good lines with what they become, and of bad lines with
// the message and line number they are refused with.
#include "PlayScript.h"
#include "base/TextJoin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Kind = PlayStep::Kind;

TEST(PlayScript, ReadsEachCommandWithItsArgumentsAndSkipsCommentsAndBlankLines) {
    const std::string text = "# the first path\n"
                             "\n"
                             "wait 1.5   # a comment after the command\n"
                             "frames 12\n"
                             "  tap 320 480\n"
                             "drag 10 20 630 940 0.25\n"
                             "key back\n"
                             "expect-scene MainLayer\n"
                             "expect-node main_top/gold_label\n"
                             "screenshot shots/menu.png\n"
                             "expect-layer StoreLayer2\n"
                             "expect-no-layer StoreLayer2\n"
                             "expect-no-node bt_get\n"
                             "quit\n";
    PlayScript script;
    std::string error;
    ASSERT_TRUE(PlayScript::parse(text, &script, &error)) << error;
    // An assertion that stops the test, because the checks below index up to s[11] and would read
    // past the end of a shorter list.
    ASSERT_EQ(script.steps.size(), 12u);
    const auto& s = script.steps;
    EXPECT_EQ(s[0].kind, Kind::Wait);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_DOUBLE_EQ(s[0].seconds, 1.5);
    EXPECT_EQ(s[1].kind, Kind::Frames);
    EXPECT_EQ(s[1].frames, 12);
    EXPECT_EQ(s[2].kind, Kind::Tap);
    // Index 2 plus the two skipped lines plus one gives 5. The two spaces before this command in
    // the text are no part of it.
    EXPECT_EQ(s[2].line, 5);
    EXPECT_FLOAT_EQ(s[2].x1, 320.0f);
    EXPECT_FLOAT_EQ(s[2].y1, 480.0f);
    EXPECT_EQ(s[3].kind, Kind::Drag);
    EXPECT_FLOAT_EQ(s[3].x1, 10.0f);
    EXPECT_FLOAT_EQ(s[3].y1, 20.0f);
    EXPECT_FLOAT_EQ(s[3].x2, 630.0f);
    EXPECT_FLOAT_EQ(s[3].y2, 940.0f);
    // The fifth argument of a drag lands in the same field that a wait uses for its length.
    EXPECT_DOUBLE_EQ(s[3].seconds, 0.25);
    EXPECT_EQ(s[4].kind, Kind::Key);
    // The step keeps the key's name as text, not a key code, though an unknown name is already
    // refused while parsing.
    EXPECT_EQ(s[4].text, "back");
    EXPECT_EQ(s[5].kind, Kind::ExpectScene);
    EXPECT_EQ(s[5].text, "MainLayer");
    EXPECT_EQ(s[6].kind, Kind::ExpectNode);
    EXPECT_EQ(s[6].text, "main_top/gold_label");
    EXPECT_EQ(s[7].kind, Kind::Screenshot);
    EXPECT_EQ(s[7].text, "shots/menu.png");
    EXPECT_EQ(s[8].kind, Kind::ExpectLayer);
    EXPECT_EQ(s[8].text, "StoreLayer2");
    EXPECT_EQ(s[9].kind, Kind::ExpectNoLayer);
    EXPECT_EQ(s[9].text, "StoreLayer2");
    EXPECT_EQ(s[10].kind, Kind::ExpectNoNode);
    EXPECT_EQ(s[10].text, "bt_get");
    EXPECT_EQ(s[11].kind, Kind::Quit);
    EXPECT_EQ(s[11].line, 14);
}

TEST(PlayScript, RefusesABadLineWithItsNumberAndReason) {
    // Several rows sit just past a limit: 601 against 600 seconds, 36001 against 36000 frames, x
    // 641 on a view 640 wide, and -1 below zero. A change to one of these bounds has to change its
    // row too.
    const struct Row {
        const char* line;
        const char* error;
    } rows[] = {
        {"jump 3", "line 2: unknown command 'jump'"},
        {"wait", "line 2: wait takes SECONDS"},
        {"wait soon", "line 2: 'soon' is no number of seconds"},
        {"wait -1", "line 2: '-1' is no number of seconds"},
        {"wait nan", "line 2: 'nan' is no number of seconds"},
        {"wait 601", "line 2: 601 s is past the bound of 600 s"},
        {"frames 2.5", "line 2: '2.5' is no count of frames"},
        {"frames 36001", "line 2: 36001 frames is past the bound of 36000"},
        {"tap 320", "line 2: tap takes X Y"},
        {"tap 320 480 1", "line 2: tap takes X Y"},
        {"tap 3x0 480", "line 2: a point needs two numbers, not '3x0 480'"},
        {"tap 641 480", "line 2: the point (641, 480) is outside the view"},
        {"tap 10 -1", "line 2: the point (10, -1) is outside the view"},
        {"drag 0 0 700 0 1", "line 2: the point (700, 0) is outside the view"},
        {"drag 0 0 10 10", "line 2: drag takes X1 Y1 X2 Y2 SECONDS"},
        {"drag 0 0 10 10 900", "line 2: 900 s is past the bound of 600 s"},
        {"key f13", "line 2: no key is named 'f13'"},
        {"expect-scene", "line 2: expect-scene takes CLASS"},
        {"expect-node a b", "line 2: expect-node takes PATH"},
        {"expect-no-node", "line 2: expect-no-node takes PATH"},
        {"expect-layer", "line 2: expect-layer takes CLASS"},
        {"expect-no-layer A B", "line 2: expect-no-layer takes CLASS"},
        {"screenshot", "line 2: screenshot takes FILE"},
        {"quit now", "line 2: quit takes nothing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Made anew for each row, so that the message of one row cannot satisfy the next.
        PlayScript script;
        std::string error;
        EXPECT_FALSE(PlayScript::parse(tessel::joinText("wait 1\n", row.line, "\nquit\n"), &script, &error));
        EXPECT_EQ(error, row.error);
        // The good "wait 1" comes before the bad line, so a reader that handed over its steps as
        // it went would leave one here. A refused script has to give no steps at all.
        EXPECT_TRUE(script.steps.empty());
    }
}

TEST(PlayScript, LoadRefusesAMissingFileAFolderAndBinaryBytes) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const std::string folder = ::testing::TempDir() + "play-script-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
    // The length 9 is 7 bytes for "wait 1" and its line feed, then the zero byte and the byte 1.
    // Without it the string would end at the zero byte and the file would be plain text. The
    // unnamed stream closes at the end of the statement, so the bytes are on disk before the load.
    std::ofstream(folder + "binary.play", std::ios::binary) << std::string("wait 1\n\0\x01", 9);
    std::ofstream(folder + "good.play") << "frames 1\nquit";
    PlayScript script;
    std::string error;
    EXPECT_FALSE(PlayScript::load(folder + "missing.play", &script, &error));
    EXPECT_EQ(error, "cannot read the script");
    // A folder exists, unlike the path before it, but has no bytes to read as a file; both cases
    // give the same message.
    EXPECT_FALSE(PlayScript::load(folder, &script, &error));
    EXPECT_EQ(error, "cannot read the script");
    EXPECT_FALSE(PlayScript::load(folder + "binary.play", &script, &error));
    EXPECT_EQ(error, "the script holds a zero byte: not a text file");
    // The same script object went through three refused loads. A "wait 1" left over from the
    // binary file would make the count below 3 instead of 2.
    EXPECT_TRUE(PlayScript::load(folder + "good.play", &script, &error)) << error;
    EXPECT_EQ(script.steps.size(), 2u); // the last line needs no line feed
    std::filesystem::remove_all(folder);
}

} // namespace
