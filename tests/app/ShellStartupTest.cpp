// The game's shell run as a program: what it refuses at start (with its exit status and message), a
// window asked for where no display is, and a run stopped by a signal keeping its last frame.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "base/TextJoin.h"
#include "platform/Image.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

// Each test launches the game as a child process, through test::runGame or a test::GameProcess it
// keeps hold of, and judges it by its exit status, its output and the files it leaves. Refused
// paths are expected to end with status 2 and a window that cannot be opened with status 1. The
// signal test needs a strict order: start, wait for the console's answer, signal, wait, and only
// then read the files. The tests share nothing but _folder, which is created before each one and
// removed after it.
class ShellStartupTest : public test::TesselTest {
protected:
    void SetUp() override {
        test::TesselTest::SetUp();
        // The process id keeps test processes that run at once out of each other's folders. The
        // closing slash lets file names be appended directly.
        _folder = ::testing::TempDir() + "shell-startup-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override {
        // Undoes SetUp in reverse, the folder before the base class, so the next test in this
        // process starts with an empty one.
        std::filesystem::remove_all(_folder);
        test::TesselTest::TearDown();
    }
    // Runs the game headless with a screenshot, stops it with the signal once it draws, and checks the
    // status and the picture.
    void stopWithASignal(int signal, int status);

    std::string _folder;
};

TEST_F(ShellStartupTest, RefusesAMissingResourceFolderOrAnUnwritableScreenshotOrFrameTimesAtStart) {
    // The unnamed stream is closed at the end of the statement, so the file is complete before a
    // game looks at it.
    std::ofstream(_folder + "a-file") << "x";
    std::filesystem::create_directories(_folder + "a-folder");
    // One refused run: message is the whole output expected, and environment holds NAME=value
    // entries for the rows that name the folder by variable instead of by option.
    const struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
        std::vector<std::string> environment = {};
    } rows[] = {
        {"missing resource folder",
         {"--headless", "--frames", "1", "--resources", _folder + "missing"},
         tessel::joinText("game: --resources '", _folder, "missing' does not exist\n")},
        {"resource folder that is a file",
         {"--headless", "--frames", "1", "--resources", _folder + "a-file"},
         tessel::joinText("game: --resources '", _folder, "a-file' is not a folder\n")},
        {"screenshot in a missing folder",
         {"--headless", "--frames", "1", "--screenshot", _folder + "missing/shot.png"},
         tessel::joinText("game: --screenshot '", _folder,
                          "missing/shot.png' cannot be written: No such file or directory\n")},
        {"screenshot over a folder",
         {"--headless", "--frames", "1", "--screenshot", _folder + "a-folder"},
         tessel::joinText("game: --screenshot '", _folder, "a-folder' cannot be written: it is a folder\n")},
        {"frame times in a missing folder",
         {"--headless", "--frames", "1", "--frame-times", _folder + "missing/frames.tsv"},
         tessel::joinText("game: --frame-times '", _folder,
                          "missing/frames.tsv' cannot be written: No such file or directory\n")},
        {"frame times over a folder",
         {"--headless", "--frames", "1", "--frame-times", _folder + "a-folder"},
         tessel::joinText("game: --frame-times '", _folder, "a-folder' cannot be written: Is a directory\n")},
        {"missing TESSEL_RESOURCES folder",
         {"--headless", "--frames", "1"},
         tessel::joinText("game: TESSEL_RESOURCES '", _folder, "missing' does not exist\n"),
         {tessel::joinText("TESSEL_RESOURCES=", _folder, "missing")}},
        {"TESSEL_RESOURCES that is a file",
         {"--headless", "--frames", "1"},
         tessel::joinText("game: TESSEL_RESOURCES '", _folder, "a-file' is not a folder\n"),
         {tessel::joinText("TESSEL_RESOURCES=", _folder, "a-file")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string output;
        // An EXPECT rather than an ASSERT, so one wrong row does not hide the results of those
        // after it.
        EXPECT_EQ(test::runGame(row.arguments, &output, {}, row.environment), 2);
        // Refused before anything starts: the message is all there is.
        EXPECT_EQ(output, row.message);
    }
    // A refusal must leave the folder named as the target as it was: still a folder, and with no
    // trial file inside.
    EXPECT_TRUE(std::filesystem::is_directory(_folder + "a-folder"));
    // A fresh iterator equals the default-constructed end iterator only when the folder has no
    // entries.
    EXPECT_EQ(std::filesystem::directory_iterator(_folder + "a-folder"),
              std::filesystem::directory_iterator());
}

TEST_F(ShellStartupTest, SaysInOneLineThatThereIsNoDisplayWhenAWindowIsAskedForWithoutOne) {
    std::string output;
    // No display, no driver named, and no runtime folder, which the display libraries would warn about.
    EXPECT_EQ(test::runGame({"--frames", "1"}, &output,
                            {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}),
              1);
    EXPECT_EQ(output, "game: no display: pass --headless\n");
}

TEST_F(ShellStartupTest, FailsWithAMessageWhenTheDisplayNamedOpensNoWindow) {
    // The display number comes from the process id and lies between 9000 and 9999: process 12345
    // asks for :9345, far above the low numbers that servers usually take.
    std::string output;
    // A display that is named but not there: SDL's fallback that shows nothing is not a window.
    EXPECT_EQ(test::runGame({"--frames", "1"}, &output, {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                            {tessel::joinText("DISPLAY=:", 9000 + ::getpid() % 1000)}),
              1);
    // The message is searched for, not compared whole, so other lines may stand around it.
    EXPECT_NE(
        output.find("game: cannot open the sdl-window surface (use --headless to run without a window)"),
        std::string::npos)
        << output;
}

TEST_F(ShellStartupTest, RefusesAtStartAScreenshotThatCouldNotBeRenamedOverInAStickyFolder) {
    // Giving files to another user with chown needs root, so any other user skips the test instead
    // of failing it.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of two users are made only when the tests run as root";
    }
    // /tmp's case: a folder anyone may write to, where only an entry's owner may replace it.
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    const std::string sticky = _folder + "sticky/";
    // The game run as the other user needs a writable folder of its own, hence the chown of this
    // one below.
    std::filesystem::create_directories(sticky + "writable");
    // Set explicitly because the mode given at creation is cut by the umask. The leading 1 is the
    // sticky bit, and 777 lets every user create entries.
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(::chown((sticky + "writable").c_str(), kNobody, kNogroup), 0);
    for (const char* name : {"roots.png", "nobodys.png", "nobodys-for-root.png"}) {
        std::ofstream(sticky + name) << "old";
    }
    // Only two of the three files change owner; roots.png stays with root and is the one the other
    // user may not replace.
    ASSERT_EQ(::chown((sticky + "nobodys.png").c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(::chown((sticky + "nobodys-for-root.png").c_str(), kNobody, kNogroup), 0);
    // Each row has a file to itself, so no run sees what an earlier one wrote. The last row shows
    // that root is not held back by the sticky bit.
    const struct Row {
        const char* name;
        bool asNobody;
        const char* file;
        int status;
    } rows[] = {
        {"another user's file", true, "roots.png", 2},
        {"its own file", true, "nobodys.png", 0},
        {"root over another user's file", false, "nobodys-for-root.png", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = sticky + row.file;
        test::GameProcess game;
        if (row.asNobody) {
            game.runAs(kNobody, kNogroup);
        }
        ASSERT_TRUE(game.start({"--headless", "--frames", "1", "--screenshot", path}, {"XDG_RUNTIME_DIR"},
                               {tessel::joinText("TESSEL_WRITABLE_PATH=", sticky, "writable/")}));
        EXPECT_EQ(game.wait(), row.status) << game.output();
        if (row.status == 2) {
            EXPECT_EQ(game.output(),
                      tessel::joinText("game: --screenshot '", path,
                                       "' cannot be written: it belongs to another user in a sticky folder, "
                                       "so it cannot be replaced\n"));
            // The refusal must come before the file is touched, so its first content has to be
            // intact.
            std::ifstream in(path);
            // The extra parentheses around the first argument keep this from being parsed as a
            // function declaration.
            std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, "old");
        } else {
            auto* image = new Image();
            // The text "old" is no picture, so decoding succeeds only if the game really replaced
            // the file.
            EXPECT_TRUE(image->initWithImageFile(path)) << "the old file is replaced by the picture";
            image->release();
        }
    }
}

// Connects to the game's console on the port it logged and asks for the scene graph, which is answered
// on the main thread: once the answer is in, the game is drawing frames.
bool waitForAFrameThroughTheConsole(test::GameProcess& game, const std::string& token) {
    const std::string listening = "console: listening on 127.0.0.1:";
    if (!game.waitForOutput(listening) || !game.waitForOutput("\n")) {
        return false;
    }
    // Moves past the phrase to the first digit of the port. atoi then stops at the first character
    // that is no digit, so "40123" followed by a line end gives 40123.
    const size_t at = game.output().find(listening) + listening.size();
    const int port = std::atoi(game.output().c_str() + at);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        // The token goes on the first line and the command on the second, both in one send.
        const std::string request = token + "\nscenegraph\n";
        // With MSG_NOSIGNAL a connection the game has closed gives an error here instead of a
        // SIGPIPE that would end the test process. A partial send counts as failure.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            std::string reply;
            // At most 600 turns of up to 100 ms each, so a silent game is given up after about a
            // minute.
            for (int i = 0; i < 600 && !answered; ++i) {
                pollfd one{fd, POLLIN, 0};
                if (::poll(&one, 1, 100) <= 0) {
                    continue;
                }
                char chunk[4096];
                const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
                // Zero means the game closed the connection and a negative value an error; either
                // way no answer can follow.
                if (n <= 0) {
                    break;
                }
                // The reply is gathered before searching, because a phrase may be split between
                // two reads.
                reply.append(chunk, static_cast<size_t>(n));
                // Either phrase ends the wait: a report without a scene is also an answer to the
                // command.
                answered = reply.find("Total Nodes: ") != std::string::npos ||
                           reply.find("no scene is running") != std::string::npos;
            }
        }
    }
    ::close(fd);
    return answered;
}

TEST_F(ShellStartupTest, ARunStoppedByASignalWritesItsLastFrameAndExitsWithTheSignalsStatus) {
    // The statuses follow the shell's convention of 128 plus the signal's number: SIGINT is 2 and
    // gives 130, SIGTERM is 15 and gives 143.
    const struct Row {
        int signal;
        int status;
    } rows[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.signal);
        // A failed ASSERT inside the helper returns only from the helper, so the second signal is
        // still tried.
        stopWithASignal(row.signal, row.status);
    }
}

void ShellStartupTest::stopWithASignal(int signal, int status) {
    const std::string path = _folder + "stopped.png";
    // Both signals use the same file name, so the picture of the first run must go or it could
    // pass for that of the second.
    std::filesystem::remove(path);
    const std::string token = "shell-test-token";
    test::GameProcess game;
    // No --frames here: the run has no end of its own and lasts until the signal.
    ASSERT_TRUE(
        game.start({"--headless", "--screenshot", path}, {}, {tessel::joinText("TESSEL_CONSOLE=0:", token)}));
    // The signal must wait for this answer. Sent earlier, it could arrive before any frame exists,
    // and there would be no picture to check.
    ASSERT_TRUE(waitForAFrameThroughTheConsole(game, token)) << game.output();
    game.sendSignal(signal);
    EXPECT_EQ(game.wait(), status) << game.output();
    EXPECT_EQ(game.output().find("no frame was drawn"), std::string::npos) << game.output();
    EXPECT_EQ(game.output().find(token), std::string::npos) << "the token is never logged";

    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 960);
    image->release();
    // The stop ran the background sequence: the save closed (no journal left) and the page view ended.
    std::ifstream reports(game.writablePath() + "analytics.log");
    const std::string lines((std::istreambuf_iterator<char>(reports)), std::istreambuf_iterator<char>());
    // The begin line is checked as well as the end line, so the report shows a page view that was
    // opened and then closed.
    EXPECT_NE(lines.find("page_begin\tVandric\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("page_end\tVandric\n"), std::string::npos) << lines;
    // The database must exist for the missing journal to mean anything; without this check a game
    // that never opened a save would pass.
    EXPECT_TRUE(std::filesystem::exists(game.writablePath() + "test.db"));
    EXPECT_FALSE(std::filesystem::exists(game.writablePath() + "test.db-journal"));
    // Written under a temporary name and renamed: nothing else is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Comparing the whole list catches a leftover under any name, without knowing how the
    // temporary file is called.
    EXPECT_EQ(names, std::vector<std::string>{"stopped.png"});
}

} // namespace
} // namespace tessel
