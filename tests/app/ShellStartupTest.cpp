// The game's shell run as a program: what it refuses at start (with its exit status and message), a
// window asked for where no display is, and a run stopped by a signal keeping its last frame.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "platform/Image.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

class ShellStartupTest : public test::TesselTest {
protected:
    void SetUp() override {
        test::TesselTest::SetUp();
        _folder = ::testing::TempDir() + "shell-startup-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(_folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(_folder);
        test::TesselTest::TearDown();
    }
    std::string _folder;
};

TEST_F(ShellStartupTest, RefusesAMissingResourceFolderOrAnUnwritableScreenshotAtStart) {
    std::ofstream(_folder + "a-file") << "x";
    std::filesystem::create_directories(_folder + "a-folder");
    const struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } rows[] = {
        {"missing resource folder",
         {"--headless", "--frames", "1", "--resources", _folder + "missing"},
         "game: --resources '" + _folder + "missing' does not exist\n"},
        {"resource folder that is a file",
         {"--headless", "--frames", "1", "--resources", _folder + "a-file"},
         "game: --resources '" + _folder + "a-file' is not a folder\n"},
        {"screenshot in a missing folder",
         {"--headless", "--frames", "1", "--screenshot", _folder + "missing/shot.png"},
         "game: --screenshot '" + _folder +
             "missing/shot.png' cannot be written: No such file or directory\n"},
        {"screenshot over a folder",
         {"--headless", "--frames", "1", "--screenshot", _folder + "a-folder"},
         "game: --screenshot '" + _folder + "a-folder' cannot be written: it is a folder\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string output;
        EXPECT_EQ(test::runGame(row.arguments, &output), 2);
        // Refused before anything starts: the message is all there is.
        EXPECT_EQ(output, row.message);
    }
    EXPECT_TRUE(std::filesystem::is_directory(_folder + "a-folder"));
    EXPECT_EQ(std::filesystem::directory_iterator(_folder + "a-folder"),
              std::filesystem::directory_iterator());
}

TEST_F(ShellStartupTest, FailsWithAMessageWhenAWindowIsAskedForAndNoDisplayOpens) {
    std::string output;
    // No display, and no driver named: SDL's fallback that shows nothing is not a window.
    EXPECT_EQ(test::runGame({"--frames", "1"}, &output, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}),
              1);
    EXPECT_NE(output.find("host: no video driver opens a display"), std::string::npos) << output;
    EXPECT_NE(
        output.find("game: cannot open the sdl-window surface (use --headless to run without a window)"),
        std::string::npos)
        << output;
}

// Connects to the game's console on the port it logged and asks for the scene graph, which is answered
// on the main thread: once the answer is in, the game is drawing frames.
bool waitForAFrameThroughTheConsole(test::GameProcess& game, const std::string& token) {
    const std::string listening = "console: listening on 127.0.0.1:";
    if (!game.waitForOutput(listening) || !game.waitForOutput("\n")) {
        return false;
    }
    const size_t at = game.output().find(listening) + listening.size();
    const int port = std::atoi(game.output().c_str() + at);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        const std::string request = token + "\nscenegraph\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            std::string reply;
            for (int i = 0; i < 600 && !answered; ++i) {
                pollfd one{fd, POLLIN, 0};
                if (::poll(&one, 1, 100) <= 0) {
                    continue;
                }
                char chunk[4096];
                const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
                if (n <= 0) {
                    break;
                }
                reply.append(chunk, static_cast<size_t>(n));
                answered = reply.find("Total Nodes: ") != std::string::npos ||
                           reply.find("no scene is running") != std::string::npos;
            }
        }
    }
    ::close(fd);
    return answered;
}

TEST_F(ShellStartupTest, ARunStoppedBySigtermWritesItsLastFrame) {
    const std::string path = _folder + "stopped.png";
    const std::string token = "shell-test-token";
    test::GameProcess game;
    ASSERT_TRUE(game.start({"--headless", "--screenshot", path}, {}, {"TESSEL_CONSOLE=0:" + token}));
    ASSERT_TRUE(waitForAFrameThroughTheConsole(game, token)) << game.output();
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.wait(), 0) << game.output();
    EXPECT_EQ(game.output().find("no frame was drawn"), std::string::npos) << game.output();
    EXPECT_EQ(game.output().find(token), std::string::npos) << "the token is never logged";

    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getWidth(), 640);
    EXPECT_EQ(image->getHeight(), 960);
    image->release();
    // Written under a temporary name and renamed: nothing else is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"stopped.png"});
}

} // namespace
} // namespace tessel
