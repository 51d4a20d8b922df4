// The debug console driven as a client would: over a loopback socket, token first, replies byte for byte;
// commands queued to the main thread run when the test pumps the director's scheduler.
#include "base/Console.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "support/GlTestContext.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessel {
namespace {

// 17 characters, one more than the shortest token the console accepts. This leaves room for a
// wrong token that is one character shorter and still long enough.
constexpr const char* kToken = "t0ken-for-tests-0";
// Bounds on every wait, so that a broken console fails the test instead of hanging it.
constexpr int kPollMilliseconds = 50;
// On a silent connection 200 waits of 50 ms make a limit of 10 seconds.
constexpr int kMaxPolls = 200;

// A view that only records the touches handed to it, in surface pixels.
class RecordingView : public GLView {
public:
    // The object belongs to the current autorelease pool, so whoever keeps it past a clear needs a
    // reference of its own. The resolution replies report this 64 by 64 frame.
    static RecordingView* create() {
        auto* view = new RecordingView();
        view->setFrameSize(64, 64);
        view->autorelease();
        return view;
    }
    // There is no window to close, so ending the view just gives up a reference.
    void end() override { release(); }
    // No surface stands behind this view, so it reports that it is not ready and swapping does
    // nothing.
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
    void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("begin", count, ids, xs, ys);
    }
    void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("move", count, ids, xs, ys);
    }
    void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]) override {
        note("end", count, ids, xs, ys);
    }
    // Parallel to ids: entry i of both belongs to the same touch. Both stay empty while
    // keepTouches is off.
    std::vector<std::string> touches;
    std::vector<intptr_t> ids;
    // Off: only counted, for floods of touches.
    bool keepTouches = true;
    // Counts the touches of all phases, whether or not they are kept.
    size_t touchCount = 0;

private:
    void note(const char* phase, int count, const intptr_t touchIds[], const float xs[], const float ys[]) {
        touchCount += static_cast<size_t>(count);
        // The count above is already updated, so a flood is measured without storing a text for
        // each touch.
        if (!keepTouches) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            char text[64];
            // The %g format prints 10.0 as 10, which is why the expected texts have no decimals.
            std::snprintf(text, sizeof(text), "%s %g %g", phase, xs[i], ys[i]);
            touches.push_back(text);
            ids.push_back(touchIds[i]);
        }
    }
};

// Runs each test against the director's own console, listening with a known token and a very small
// upload limit. The test's thread plays the main thread: queued commands run only when the test
// updates the scheduler.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        folder = scratch.path().string();
        director = Director::getInstance();
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
        // Off unless the setting asks: the director made its console without a listener.
        ASSERT_EQ(std::getenv(Console::kSettingEnv), nullptr);
        EXPECT_FALSE(console->isListening());
        // Uploads land below the writable path, so this keeps them in the scratch folder, where
        // the upload test looks for them.
        FileUtils::getInstance()->setWritablePath(folder + "/");
        Console::Settings settings;
        settings.token = kToken;
        // Small enough for short lines to reach both sides: "ABCDEF" with 6 bytes fits, the 9
        // bytes of big.bin do not.
        settings.maxUploadBytes = 8;
        ASSERT_TRUE(console->listen(settings));
        ASSERT_GT(console->getPort(), 0);
    }
    void TearDown() override {
        for (int fd : clients) {
            ::close(fd);
        }
        // This only asks for the end; the following turn of the main loop carries it out.
        director->end();
        director->mainLoop(); // the purge stops the console and destroys the director
        EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
        // What the tests made and autoreleased goes now, not in a later suite's frame.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // receiveBufferBytes > 0 sets the socket's receive buffer before it connects.
    int connectClient(int receiveBufferBytes = 0) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // TCP settles the scaling of the window during the handshake, so a buffer size set after
        // connecting would come too late to count fully.
        if (receiveBufferBytes > 0) {
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof(receiveBufferBytes));
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(console->getPort()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // TearDown closes everything listed here. Code that closes a client earlier must also
        // remove it, or the same number would be closed twice and might by then belong to another
        // socket.
        clients.push_back(fd);
        return fd;
    }
    // A connected client past the token and its first prompt.
    int signedInClient() {
        const int fd = connectClient();
        sendLine(fd, kToken);
        // Reading the prompt confirms the login and also takes it off the stream; otherwise it
        // would show up in front of the first reply.
        EXPECT_EQ(readUntil(fd, "> "), "> ");
        return fd;
    }
    static void sendLine(int fd, const std::string& line) {
        const std::string bytes = line + "\n";
        // With MSG_NOSIGNAL, writing to a connection the console has closed fails with an error
        // instead of ending the test process with SIGPIPE.
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Reads until what arrived ends with the suffix, the peer closes, or the bound runs out; between
    // reads, optionally runs the scheduler so that queued commands run.
    std::string readUntil(int fd, const std::string& suffix, bool pump = false, bool* outClosed = nullptr) {
        std::string received;
        for (int i = 0; i < kMaxPolls; ++i) {
            // The scheduler runs before the wait, so that a reply it produces can be picked up in
            // the same turn.
            if (pump) {
                director->getScheduler()->update(0.0f);
            }
            pollfd one{fd, POLLIN, 0};
            if (::poll(&one, 1, kPollMilliseconds) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            // Zero is an orderly close and a negative result an error, such as a reset. Both count
            // as closed, and what arrived before is still returned.
            if (n <= 0) {
                if (outClosed) {
                    *outClosed = true;
                }
                break;
            }
            received.append(chunk, static_cast<size_t>(n));
            // Compares the end of everything received, not of the last chunk, so a suffix split
            // over two reads is found. With \"> \" it makes no difference whether \">\" and the
            // blank come together.
            if (received.size() >= suffix.size() &&
                received.compare(received.size() - suffix.size(), suffix.size(), suffix) == 0) {
                break;
            }
        }
        return received;
    }
    // One command and everything up to the prompt after it; with pump, frames run meanwhile, so that
    // a reply made on the main thread arrives.
    std::string command(int fd, const std::string& line, bool pump = false) {
        sendLine(fd, line);
        return readUntil(fd, "> ", pump);
    }

    // The listener again, with other bounds; every client of the last one is gone.
    void relisten(const Console::Settings& settings) {
        // Stopping drops the old connections, so the new settings start with all places free.
        console->stop();
        ASSERT_TRUE(console->listen(settings));
    }
    // Frames run until a log line holding the text was seen (lines seen stay in seenLog); bounded.
    bool waitForLogLine(test::LogCapture& capture, const std::string& text) {
        for (int i = 0; i < kMaxPolls; ++i) {
            // Taking the lines empties the capture. They move to seenLog so that a line that
            // arrived during an earlier wait can still be found.
            for (const std::string& line : capture.takeLines()) {
                seenLog.push_back(line);
            }
            for (const std::string& line : seenLog) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            director->getScheduler()->update(0.0f);
            ::poll(nullptr, 0, kPollMilliseconds);
        }
        // The last update has run and no kept line held the text within the bound.
        return false;
    }
    // What a test client sees while the game runs frames: a new client logs in and gets a reply that
    // is made on the main thread, so the main loop is not held by whatever else goes on.
    void expectFramesAdvanceAndASecondClientIsServed() {
        // Token and command go out back to back without a wait for the prompt, so the first "> "
        // of the expected text is the answer to the token.
        const int fd = connectClient();
        sendLine(fd, kToken);
        sendLine(fd, "fps");
        EXPECT_EQ(readUntil(fd, "FPS is: off\n> ", true), "> FPS is: off\n> ");
        // This one is read without running frames: the listener answers "version" by itself.
        EXPECT_EQ(command(fd, "version"), "tessel-3.9\n> ");
        ::close(fd);
        clients.erase(std::find(clients.begin(), clients.end(), fd));
    }

    // Made with the fixture object and destroyed with it, so the folder is still there throughout
    // TearDown.
    test::TempFolder scratch{"tessel-console"};
    std::string folder;
    Director* director = nullptr;
    // Borrowed from the director, which destroys it; invalid once TearDown has run the main loop.
    Console* console = nullptr;
    std::vector<int> clients;
    // Lines already taken from a capture. Clear it before waiting for a text that an earlier step
    // may have logged too.
    std::vector<std::string> seenLog;
};

// Sends the bytes without blocking the sender for good; false once the console has closed the
// connection, or when asked to stop.
bool sendAll(int fd, const std::string& bytes, const std::atomic<bool>& stop) {
    size_t done = 0;
    while (done < bytes.size() && !stop) {
        // MSG_DONTWAIT makes a full socket buffer return at once, so the loop gets back to look at
        // the stop flag.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // A full buffer is no failure: the code waits up to 50 ms for room and then tries the rest
        // again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd one{fd, POLLOUT, 0};
            ::poll(&one, 1, kPollMilliseconds);
            continue;
        }
        return false;
    }
    // True only when every byte was handed to the kernel. Leaving the loop because of stop gives
    // false too, so a caller has to look at the flag to tell the two apart.
    return done == bytes.size();
}

TEST(ConsoleSettings, ReadsPortAndTokenAndRefusesMalformedSettings) {
    struct Row {
        const char* text;
        bool ok;
        int port;
        const char* token;
    };
    // The text is split at the first colon, so "0:a:b" gives port 0 and the token "a:b". The port
    // must be a whole number in range, which refuses 60x and 70000, and neither part may be
    // missing. The token's length is not judged here but in listen().
    const Row rows[] = {
        {"6010:s3cret", true, 6010, "s3cret"},
        {"0:a:b", true, 0, "a:b"},
        {"6010:", false, 0, ""},
        {"s3cret", false, 0, ""},
        {":s3cret", false, 0, ""},
        {"70000:x", false, 0, ""},
        {"60x:y", false, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Console::Settings settings;
        ASSERT_EQ(Console::parseSettings(row.text, &settings), row.ok);
        // For refused texts the port and token in the row are mere fillers, and the settings are
        // not looked at.
        if (row.ok) {
            EXPECT_EQ(settings.port, row.port);
            EXPECT_EQ(settings.token, row.token);
        }
    }
    Console console;
    EXPECT_FALSE(console.listen(Console::Settings{})); // no token, no listener
    EXPECT_FALSE(console.isListening());
}

TEST(ConsoleSettings, ATokenShorterThanSixteenCharactersIsRefusedAtStartWithALine) {
    Console console;
    test::LogCapture log;
    Console::Settings settings;
    settings.token = "fifteen-chars-x";
    // Guards the test text itself: it must be exactly one character below the limit.
    ASSERT_EQ(settings.token.size(), 15u);
    EXPECT_FALSE(console.listen(settings));
    EXPECT_FALSE(console.isListening());
    EXPECT_TRUE(log.sawLineContaining("console: not started: the token must be at least 16 characters"));

    settings.token = "sixteen-chars-xy";
    // The same console object can listen after a refused attempt, and exactly 16 characters are
    // enough.
    EXPECT_TRUE(console.listen(settings));
    EXPECT_TRUE(console.isListening());
    console.stop();
}

TEST_F(ConsoleTest, ListensOnTheLoopbackAddressOnly) {
    std::ifstream table("/proc/net/tcp");
    ASSERT_TRUE(table.good());
    char wanted[32];
    // The kernel's table prints ports as four upper-case hex digits: port 6010 would be ":177A".
    std::snprintf(wanted, sizeof(wanted), ":%04X", console->getPort());
    std::string line;
    std::string localAddress;
    // The table's heading line passes through here too and drops out, because its fourth word is
    // not a state code.
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string remote;
        std::string state;
        fields >> slot >> local >> remote >> state;
        // 0A is the listening state, so ordinary connections on the same port are passed over. The
        // last five characters are the colon and the port, and the rest is the address.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted) {
            // A listener open on all interfaces would show 00000000 here.
            localAddress = local.substr(0, local.size() - 5);
        }
    }
    EXPECT_EQ(localAddress, "0100007F"); // 127.0.0.1 in the kernel's byte order
}

TEST_F(ConsoleTest, RefusesAndClosesAClientWhoseFirstLineIsNotTheToken) {
    // A command instead of a token, the token without its last character, and the token with one
    // more. Neither a prefix nor a longer text that starts with the token may pass.
    for (const char* first : {"version", "t0ken-for-tests-", "t0ken-for-tests-0X"}) {
        SCOPED_TRACE(first);
        const int fd = connectClient();
        sendLine(fd, first);
        bool closed = false;
        EXPECT_EQ(readUntil(fd, "\n", false, &closed), "console: wrong token\n");
        // The first read stopped at the line end. "never" does not arrive, so this one runs on
        // until the console closes the connection.
        readUntil(fd, "never", false, &closed);
        EXPECT_TRUE(closed);
    }
    // The right token still gets in afterwards.
    const int fd = signedInClient();
    EXPECT_EQ(command(fd, "version"), "tessel-3.9\n> ");
}

TEST_F(ConsoleTest, HelpListsTheCommandsInNameOrderWithTheirHelpTexts) {
    const int fd = signedInClient();
    // The explicit length of 22 is one more than the visible 21 characters, so the terminating NUL
    // is part of the expected reply. A plain literal would lose it.
    const std::string expected =
        std::string("\nAvailable commands:\n", 22) +
        "\tallocator\t\tDisplay allocator diagnostics for all allocators\n"
        "\tconfig\t\t\tPrint the Configuration object\n"
        "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. "
        "Args: [on | off]\n"
        "\tdirector\t\tdirector commands, type -h or [director help] to list supported "
        "directives\n"
        "\texit\t\t\tClose connection to the console\n"
        "\tfileutils\t\tFlush or print the FileUtils info. Args: [flush | ] \n"
        "\tfps\t\t\tTurn on / off the FPS. Args: [on | off] \n"
        "\thelp\t\t\tPrint this message\n"
        "\tprojection\t\tChange or print the current projection. Args: [2d | 3d]\n"
        "\tresolution\t\tChange or print the window resolution. Args: [width height "
        "resolution_policy | ]\n"
        "\tscenegraph\t\tPrint the scene graph\n"
        "\ttexture\t\t\tFlush or print the TextureCache info. Args: [flush | ] \n"
        "\ttouch\t\t\tsimulate touch event via console, type -h or [touch help] to list "
        "supported directives\n"
        "\tupload\t\t\tupload file. Args: [filename base64_encoded_data]\n"
        "\tversion\t\t\tprint version string \n"
        "> ";
    EXPECT_EQ(command(fd, "help"), expected);
}

TEST_F(ConsoleTest, AnswersTheFixedRepliesAndQueuesWhatTouchesTheEngine) {
    const int fd = signedInClient();
    const std::string directorHelp =
        "available director directives:\n"
        "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
        "\tend, exit this app.\n"
        "\tresume, resume all scheduled timers\n"
        "\tstop, Stops the animation. Nothing will be drawn.\n"
        "\tstart, Restart the animation again, Call this function only if [director stop] was called "
        "earlier\n";
    // Guards the expected text above against a typing slip; the replies are compared byte for
    // byte.
    ASSERT_EQ(directorHelp.size(), 329u);
    const std::string touchHelp = "available touch directives:\n"
                                  "\ttap x y: simulate touch tap at (x,y)\n"
                                  "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";
    ASSERT_EQ(touchHelp.size(), 132u);
    struct Row {
        const char* line;
        std::string reply;
        // Replies that read engine state are made on the main thread.
        bool mainThread = false;
    };
    // Two blanks in a row make an empty argument, which refuses "touch tap  10 20". A directive
    // that is not known gets a bare prompt, "On" is not "on", and some replies have no line end
    // before the prompt.
    const Row rows[] = {
        {"version", "tessel-3.9\n> "},
        {"director help", directorHelp + "> "},
        {"director -h", directorHelp + "> "},
        {"director dance", "> "},
        {"touch -h", touchHelp + "> "},
        {"touch tap 10", "touch: invalid arguments.\n> "},
        {"touch tap 10 2x", "touch: invalid arguments.\n> "},
        {"touch tap  10 20", "touch: invalid arguments.\n> "},
        {"touch swipe 0 0 99999999 0", "touch: invalid arguments.\n> "},
        {"touch pinch 1 2", "> "},
        {"fps", "FPS is: off\n> ", true},
        {"fps maybe", "FPS is: off\n> ", true},
        {"debugmsg", "Debug message is: off\n> "},
        {"debugmsg On", "Debug message is: off\n> "},
        {"projection", "Current projection: 3d\n> ", true},
        {"projection 4d", "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n> "},
        {"fileutils x", "Unsupported argument: 'x'. Supported arguments: 'flush' or nothing> "},
        {"texture x", "Unsupported argument: 'x'. Supported arguments: 'flush' or nothing> "},
        {"resolution 640 x 2", "Unsupported argument: '640 x 2'. Supported arguments: 'width height "
                               "resolution_policy' or nothing\n> "},
        {"resolution 640 960 9",
         "Unsupported argument: '640 960 9'. Supported arguments: 'width height resolution_policy' or "
         "nothing\n> "},
        {"resolution", "resolution: there is no GL view\n> ", true},
        {"allocator", "allocator diagnostics not available. TS_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 "
                      "in tsConfig> "},
        {"frobnicate now", "Unknown command 'frobnicate'. Type 'help' for options\n> "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Frames run only for the marked rows. The others must be answered while the scheduler
        // stands still, so a reply that wrongly waited for the main thread would time out here.
        EXPECT_EQ(command(fd, row.line, row.mainThread), row.reply);
    }

    // Switches run on the main thread: nothing changes until the scheduler runs.
    EXPECT_EQ(command(fd, "fps on"), "> ");
    EXPECT_EQ(command(fd, "projection 2d"), "> ");
    // One update carries out both queued switches.
    director->getScheduler()->update(0.0f);
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::TwoD);
    EXPECT_EQ(command(fd, "fps", true), "FPS is: on\n> ");
    EXPECT_EQ(command(fd, "projection", true), "Current projection: 2d\n> ");

    EXPECT_EQ(command(fd, "director pause"), "> ");
    // The prompt is back but the director still runs: a prompt after a switch means queued, not
    // done.
    EXPECT_FALSE(director->isPaused());
    director->getScheduler()->update(0.0f);
    EXPECT_TRUE(director->isPaused());

    // Output made on the main thread ends with its own prompt.
    EXPECT_EQ(command(fd, "texture"), "> ");
    // Two prompts come for one command. The one above confirmed the queueing, and this one follows
    // the output made by the scheduler.
    EXPECT_EQ(readUntil(fd, "> ", true), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n> ");
    EXPECT_EQ(command(fd, "config"), "> ");
    // Only the presence of one key is checked, because the GPU part of the dump depends on the
    // machine.
    const std::string config = readUntil(fd, "> ", true);
    EXPECT_NE(config.find("tessel.x.version"), std::string::npos) << config;

    // "exit" closes the connection without a prompt.
    sendLine(fd, "exit");
    bool closed = false;
    // The read ends with the close, and the empty text shows that no prompt was sent before it.
    EXPECT_EQ(readUntil(fd, "never", false, &closed), "");
    EXPECT_TRUE(closed);
}

TEST_F(ConsoleTest, SaysWhenNoSceneRunsAndPrintsTheSceneGraphWhenOneDoes) {
    const int fd = signedInClient();
    EXPECT_EQ(command(fd, "scenegraph"), "> ");
    // Without a running scene the main thread still has to answer, with a line of its own and a
    // prompt.
    EXPECT_EQ(readUntil(fd, "> ", true), "scenegraph: no scene is running\n> ");

    Scene* scene = Scene::create();
    Node* child = Node::create();
    child->setTag(7);
    Node* grandchild = Node::create();
    grandchild->setTag(8);
    child->addChild(grandchild);
    scene->addChild(child);
    director->runWithScene(scene);
    // Makes the scene the running one right away, without drawing a frame first.
    director->setNextScene();
    EXPECT_EQ(command(fd, "scenegraph"), "> ");
    // The scene's own children (its default camera) come first, each a dash deeper than its parent.
    std::string expected = "\n <Scene | tag = -1>\n";
    // Starts at 1 for the scene itself.
    int total = 1;
    for (Node* node : scene->getChildren()) {
        // The expected text below goes no deeper for the scene's other children, so they must not
        // have children of their own.
        ASSERT_EQ(node == child || node->getChildrenCount() == 0, true);
        expected += node == child ? "- <Node | Tag = 7\n-- <Node | Tag = 8\n"
                                  : tessel::joinText("- ", node->getDescription(), "\n");
        // The test's child counts twice because it brings the grandchild. With a single camera
        // beside it the total is 1 + 1 + 2 = 4.
        total += node == child ? 2 : 1;
    }
    expected += tessel::joinText("Total Nodes: ", total, "\n> ");
    EXPECT_EQ(readUntil(fd, "> ", true), expected);
}

TEST_F(ConsoleTest, TapAndSwipeReachTheViewAsOneGestureEach) {
    ASSERT_NE(test::GlTestContext::get(), nullptr); // setting a view applies GL defaults
    RecordingView* view = RecordingView::create();
    director->setOpenGLView(view);
    const int fd = signedInClient();
    EXPECT_EQ(command(fd, "touch tap 10 20"), "> ");
    EXPECT_EQ(command(fd, "touch swipe 0 0 10 0"), "> ");
    EXPECT_EQ(command(fd, "touch swipe 0 0 1 1"), "> ");
    // All three gestures were only queued so far; this single update replays them in order.
    director->getScheduler()->update(0.0f);
    // A swipe moves in steps of one pixel: from 0 to 10 it gives a begin, nine moves and an end.
    // From (0,0) to (1,1) there is no room for a step between, so only begin and end remain.
    const std::vector<std::string> expected = {
        "begin 10 20", "end 10 20",                                                             // tap
        "begin 0 0",   "move 1 0",  "move 2 0", "move 3 0", "move 4 0", "move 5 0", "move 6 0", // swipe
        "move 7 0",    "move 8 0",  "move 9 0", "end 10 0",                                     //
        "begin 0 0",   "end 1 1",                                                               // short swipe
    };
    EXPECT_EQ(view->touches, expected);
    // Checked first, because the fixed indices below rely on 15 entries: 0 and 1 are the tap, 2 to
    // 12 the long swipe, 13 and 14 the short one.
    ASSERT_EQ(view->ids.size(), expected.size());
    // Each gesture's touches share one id.
    EXPECT_EQ(view->ids[0], view->ids[1]);
    for (size_t i = 3; i < 13; ++i) {
        EXPECT_EQ(view->ids[i], view->ids[2]);
    }
    EXPECT_EQ(view->ids[13], view->ids[14]);

    EXPECT_EQ(command(fd, "resolution", true),
              "Window Size:\n\t64 x 64 (points)\n\t64 x 64 (pixels)\n\t64 x 64 (design resolution)\n"
              "Resolution Policy: 5\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 64 x 64\n> ");
    EXPECT_EQ(command(fd, "resolution 32 16 4"), "> ");
    director->getScheduler()->update(0.0f);
    // The number 4 in the command selects FIXED_WIDTH, and the asked width of 32 stays the design
    // width.
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(view->getDesignResolutionSize().width, 32.0f);
}

TEST_F(ConsoleTest, UploadsIntoItsOwnFolderAndRefusesUnsafeOrExistingNames) {
    const int fd = signedInClient();
    const std::filesystem::path uploads = std::filesystem::path(folder) / "console-uploads";
    // As with the help text, the explicit lengths here and below include the terminating NUL,
    // which the console sends along.
    const std::string invalidName("upload: invalid file name!\n", 28);
    const std::string cannotCreate("can't create file!\n", 20);

    // "QUJD" is "ABC", "REVG" "DEF": two groups of four.
    EXPECT_EQ(command(fd, "upload notes.txt QUJDREVG"), "> ");
    // Read straight after the prompt: the file must be complete on disk by the time the prompt
    // arrives.
    std::ifstream stored(uploads / "notes.txt", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "ABCDEF");
    // A line ended by a carriage return and a line feed is whole too.
    EXPECT_EQ(command(fd, "upload crlf.txt QUJD\r"), "> ");
    std::ifstream crlf(uploads / "crlf.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(crlf)), std::istreambuf_iterator<char>()), "ABC");

    struct Row {
        const char* line;
        std::string reply;
    };
    // Names with a path, a leading dot or no characters are refused before any data counts. The
    // name notes.txt is valid but taken since the upload above, and "QUJ" is an unfinished group
    // of four.
    const Row rows[] = {
        {"upload ../escape.txt QUJD", invalidName},
        {"upload sub/escape.txt QUJD", invalidName},
        {"upload .hidden QUJD", invalidName},
        {"upload .. QUJD", invalidName},
        {"upload  QUJD", invalidName},
        {"upload", invalidName},
        {"upload notes.txt REVG", cannotCreate},
        {"upload broken.bin QUJ", std::string("upload: invalid data!\n", 23)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The rest of a refused line is dropped, not run as a command.
        EXPECT_EQ(command(fd, row.line), row.reply + "> ");
    }
    // The name ../escape.txt would have landed here, one level above the upload folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "escape.txt"));
    // Bad data must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(uploads / "broken.bin"));
    std::ifstream kept(uploads / "notes.txt", std::ios::binary);
    std::string keptContent((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptContent, "ABCDEF"); // an existing file is never replaced

    // Past the size cap (8 bytes here) the file goes and so does the connection.
    sendLine(fd, "upload big.bin QUJDREVGR0hJ");
    bool closed = false;
    // The 12 symbols stand for 9 bytes, one over the limit. Unlike the refusals above, no prompt
    // follows the message.
    EXPECT_EQ(readUntil(fd, "never", false, &closed), std::string("upload: file too large!\n", 25));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(std::filesystem::exists(uploads / "big.bin"));
}

TEST_F(ConsoleTest, ForwardsLogLinesOnlyOnceAsked) {
    const int fd = signedInClient();
    log("console-test: before forwarding");
    EXPECT_EQ(command(fd, "debugmsg on"), "> ");
    EXPECT_TRUE(console->isForwardingLog());
    log("console-test: while forwarding");
    // Reads up to the wanted line and keeps everything in front of it, so an earlier line that was
    // forwarded by mistake would be found below.
    const std::string received = readUntil(fd, "console-test: while forwarding\n");
    EXPECT_NE(received.find("console-test: while forwarding\n"), std::string::npos);
    EXPECT_EQ(received.find("before forwarding"), std::string::npos);
    EXPECT_EQ(command(fd, "debugmsg off"), "> ");
    EXPECT_EQ(command(fd, "debugmsg"), "Debug message is: off\n> ");
}

TEST(ConsolePendingLog, DropsLinesPastItsBoundAndSaysHowMany) {
    // Has no listener, so nothing but this test takes lines from the queue and the counts are
    // exact.
    auto* console = new Console();
    console->setForwardingLog(true);
    const std::string line(1000, 'x');
    // The number of whole lines that fit, each 1000 characters and a line end, so 1001 bytes.
    const size_t kept = Console::kMaxPendingLogBytes / (line.size() + 1);
    for (size_t i = 0; i < kept + 25; ++i) {
        console->queueLogLine(line + "\n");
    }
    const std::vector<std::string> lines = console->takePendingLog();
    // One more than fitted, because the notice about the 25 dropped lines is put in front of the
    // kept ones.
    ASSERT_EQ(lines.size(), kept + 1);
    EXPECT_EQ(lines[0], "console: 25 log lines were dropped: more waited than the console keeps\n");
    EXPECT_EQ(lines[1], line + "\n");
    // Taken lines free the room, and the count starts again.
    console->queueLogLine("after\n");
    EXPECT_EQ(console->takePendingLog(), std::vector<std::string>{"after\n"});
    // The console is reference counted and was made with new, so this drops its only reference.
    console->release();
}

// One way of attacking the console: its bounds, how it starts, the log line that shows the console
// dealt with it, and what else must hold afterwards.
struct AttackRun {
    // Connections that the check needs again later. They are also in the fixture's list, which
    // closes them.
    std::vector<int> sockets;
    // Shared with the thread. It has to be set, and the thread joined, before this object goes
    // away, since the thread refers to it.
    std::atomic<bool> stop{false};
    // Set by the attacker's thread when the console closed its connection.
    std::atomic<bool> sawEnd{false};
    // Stays unstarted in the cases that need no second thread, so test joinable() before joining.
    std::thread thread;
};

// The using lines make protected members of the base fixture public, because the table's functions
// are no members and get the fixture as an argument.
class ConsoleAttackTest : public ConsoleTest {
public:
    using ConsoleTest::command;
    using ConsoleTest::connectClient;
    using ConsoleTest::director;
    using ConsoleTest::folder;
    using ConsoleTest::readUntil;
    using ConsoleTest::sendLine;
    using ConsoleTest::signedInClient;
    using ConsoleTest::waitForLogLine;

    // Frames run until the attacker's thread saw its connection end; bounded.
    bool waitForTheEnd(AttackRun& run) {
        // The bound is again 200 turns of 50 ms, 10 seconds in all. The flag is read once more at
        // the end, so a late change still counts.
        for (int i = 0; i < kMaxPolls && !run.sawEnd; ++i) {
            director->getScheduler()->update(0.0f);
            ::poll(nullptr, 0, kPollMilliseconds);
        }
        return run.sawEnd;
    }
    bool exists(const std::string& uploadName) const {
        return std::filesystem::exists(std::filesystem::path(folder) / "console-uploads" / uploadName);
    }
    // A client with the right token asks for the version; what it got before the deadline.
    std::string servedWithin(std::chrono::milliseconds deadline) {
        // The deadline covers connecting, logging in and the reply together.
        const auto end = std::chrono::steady_clock::now() + deadline;
        const int fd = connectClient();
        sendLine(fd, kToken);
        sendLine(fd, "version");
        std::string received;
        const std::string wanted = "> tessel-3.9\n> ";
        // No frames run in this loop, so the answer has to come from the listener alone. At the
        // deadline the partial text is returned, which shows in the failure message how far the
        // client got.
        while (received != wanted && std::chrono::steady_clock::now() < end) {
            pollfd one{fd, POLLIN, 0};
            if (::poll(&one, 1, kPollMilliseconds) <= 0) {
                continue;
            }
            char chunk[256];
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                break;
            }
            received.append(chunk, static_cast<size_t>(n));
        }
        // Gone again, so that the clients served one after another never fill the logged-in places.
        ::close(fd);
        clients.erase(std::find(clients.begin(), clients.end(), fd));
        return received;
    }
    int port() const { return console->getPort(); }
};

// A connection of an attacker's own thread (no test assertions off the test's thread); -1 on failure.
int connectRaw(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect closes the socket here; on success the caller owns it. If no socket could
    // be made, its -1 is passed on.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The real user gets in while wrong tokens keep coming: within 2 s, ten times running.
void checkTheRightTokenIsServed(ConsoleAttackTest& test) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        // The first prompt answers the token and the second follows the version, so a client that
        // was let in but not served fails too.
        EXPECT_EQ(test.servedWithin(std::chrono::seconds(2)), "> tessel-3.9\n> ");
    }
}

struct Attack {
    const char* name;
    // Adjusts default settings that already hold the token, before the console listens again.
    std::function<void(Console::Settings&)> configure;
    // Called on the test's thread and must return; anything that goes on for long belongs in the
    // run's thread.
    std::function<void(ConsoleAttackTest&, AttackRun&)> start;
    const char* logLine;
    // May be null. Then the log line and the second client being served are all that is checked.
    std::function<void(ConsoleAttackTest&, AttackRun&)> check;
};

// An upload that sends its data one byte at a time and never ends its line.
void startDrippingUpload(ConsoleAttackTest& test, AttackRun& run, const char* name) {
    const int fd = test.signedInClient();
    // An empty line brings back a bare prompt, so nothing is left to be answered or read when the
    // upload begins.
    test.sendLine(fd, "");
    EXPECT_EQ(test.readUntil(fd, "> "), "> ");
    const std::string head = tessel::joinText("upload ", name, " ");
    // Sent without a line end, so the console takes what follows as the data of this upload.
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
    run.thread = std::thread([fd, &run] {
        const char data[] = "QUJD";
        for (size_t i = 0; !run.stop; ++i) {
            // Repeats a valid group of four, so the data itself gives no reason for a refusal.
            // With 50 ms between symbols at most 20 arrive in a second, far below a limit of 1000
            // bytes.
            if (!sendAll(fd, std::string(1, data[i % 4]), run.stop)) {
                run.sawEnd = true;
                return;
            }
            ::poll(nullptr, 0, 50);
        }
    });
}

// The dripping upload was refused as too slow, the connection closed and no file kept.
void checkSlowUploadRefused(ConsoleAttackTest& test, AttackRun& run, const char* name) {
    // Waits for the close first, so that the file is looked for after the console has dealt with
    // the upload.
    EXPECT_TRUE(test.waitForTheEnd(run));
    EXPECT_FALSE(test.exists(name));
}

// The cases share one procedure in the test below. Where a case waits for a limit, its first
// function lowers or raises that limit so that it is reached within seconds. Several cases end in
// the same log line, which matters for clearing the kept lines between them.
const Attack kAttacks[] = {
    {"a client that sends commands and never reads the replies",
     [](Console::Settings& settings) { settings.maxOutgoingBytes = 64 * 1024; },
     [](ConsoleAttackTest& test, AttackRun& run) {
         // A small window: the replies pile up in the console, not in the kernel's buffers.
         const int fd = test.connectClient(4096);
         test.sendLine(fd, kToken);
         test.sendLine(fd, "config");
         run.thread = std::thread([fd, &run] {
             while (!run.stop) {
                 // Five bytes sent bring back the whole command list, so the unread replies soon
                 // exceed the 64 KB allowed here.
                 if (!sendAll(fd, "help\nhelp\nhelp\nhelp\n", run.stop)) {
                     // The send also fails when the test asks to stop, and that must not count as
                     // a connection ended by the console.
                     run.sawEnd = !run.stop;
                     return;
                 }
             }
         });
     },
     "console: dropped a client that does not read its replies",
     [](ConsoleAttackTest& test, AttackRun& run) { EXPECT_TRUE(test.waitForTheEnd(run)); }},

    {"an upload dripping past its deadline",
     [](Console::Settings& settings) { settings.uploadDeadlineSeconds = 0.5; },
     [](ConsoleAttackTest& test, AttackRun& run) { startDrippingUpload(test, run, "late.bin"); },
     "console: upload of 'late.bin' did not finish in time after",
     [](ConsoleAttackTest& test, AttackRun& run) { checkSlowUploadRefused(test, run, "late.bin"); }},

    {"an upload dripping below the least rate",
     [](Console::Settings& settings) { settings.uploadMinBytesPerSecond = 1000; },
     [](ConsoleAttackTest& test, AttackRun& run) { startDrippingUpload(test, run, "slow.bin"); },
     "console: upload of 'slow.bin' arrived too slowly after",
     [](ConsoleAttackTest& test, AttackRun& run) { checkSlowUploadRefused(test, run, "slow.bin"); }},

    {"an upload cut off before its line ends", [](Console::Settings&) {},
     [](ConsoleAttackTest& test, AttackRun&) {
         const int fd = test.signedInClient();
         test.sendLine(fd, "");
         EXPECT_EQ(test.readUntil(fd, "> "), "> ");
         // No line end follows, and only the sending side is shut afterwards, so the console meets
         // the end of the stream in the middle of the line. The 16 bytes in the log text are the
         // name (7), a blank and the data (8).
         const std::string cut = "upload cut.bin QUJDREVG";
         ASSERT_EQ(::send(fd, cut.data(), cut.size(), MSG_NOSIGNAL), ssize_t(cut.size()));
         ::shutdown(fd, SHUT_WR);
     },
     "console: upload of 'cut.bin' was cut off before its end after 16 bytes; the partial file is removed",
     [](ConsoleAttackTest& test, AttackRun&) { EXPECT_FALSE(test.exists("cut.bin")); }},

    {"a hundred connections that never log in",
     [](Console::Settings& settings) { settings.loginDeadlineSeconds = 1.0; },
     [](ConsoleAttackTest& test, AttackRun&) {
         for (int i = 0; i < 100; ++i) {
             // The fixture's list keeps the sockets open, so it is the deadline that ends them and
             // not the client.
             test.connectClient();
         }
     },
     "console: closed a client that did not log in within 1.0 s", nullptr},

    {"idle connections each sending a byte of the token now and then",
     [](Console::Settings& settings) { settings.loginDeadlineSeconds = 1.0; },
     [](ConsoleAttackTest& test, AttackRun& run) {
         // Takes as many connections as the console has places for, so the second client gets in
         // only if room is made.
         for (size_t i = 0; i < ConsoleServer::kMaxClients; ++i) {
             run.sockets.push_back(test.connectClient());
         }
         run.thread = std::thread([&run] {
             // At 100 ms a round the 17th byte goes out after about 1.6 s, past the deadline of
             // 1.0 s. Single bytes must therefore not extend the time allowed for the login.
             for (size_t i = 0; !run.stop && i < std::strlen(kToken); ++i) {
                 for (int fd : run.sockets) {
                     if (!sendAll(fd, std::string(1, kToken[i]), run.stop)) {
                         run.sawEnd = true;
                     }
                 }
                 ::poll(nullptr, 0, 100);
             }
         });
     },
     "console: closed a client that did not log in within 1.0 s", nullptr},

    {"wrong tokens from many connections", [](Console::Settings&) {},
     [](ConsoleAttackTest& test, AttackRun& run) {
         for (int i = 0; i < 20; ++i) {
             const int fd = test.connectClient();
             test.sendLine(fd, tessel::joinText("wrong-token-", i));
             run.sockets.push_back(fd);
         }
     },
     "console: refused a client that sent a wrong token",
     [](ConsoleAttackTest& test, AttackRun& run) {
         for (int fd : run.sockets) {
             bool closed = false;
             // Reading on to the close shows that the refusal is the one line and that no prompt
             // follows it.
             EXPECT_EQ(test.readUntil(fd, "never", false, &closed), "console: wrong token\n");
             EXPECT_TRUE(closed);
         }
     }},

    {"forty connections sending a wrong token, more than there are places to log in",
     [](Console::Settings&) {},
     [](ConsoleAttackTest& test, AttackRun& run) {
         for (int i = 0; i < 40; ++i) {
             const int fd = test.connectClient();
             test.sendLine(fd, tessel::joinText("guess-", i));
             run.sockets.push_back(fd);
         }
         // Every guess has been answered (or its connection made room for a newer one, unanswered)
         // before the real user comes.
         for (int fd : run.sockets) {
             // Ends at the refusal line or, for a connection that was dropped unanswered, at the
             // close with an empty text.
             const std::string reply = test.readUntil(fd, "\n");
             EXPECT_TRUE(reply == "console: wrong token\n" || reply.empty()) << reply;
         }
     },
     "console: refused a client that sent a wrong token",
     [](ConsoleAttackTest& test, AttackRun& run) {
         checkTheRightTokenIsServed(test);
         for (int fd : run.sockets) {
             bool closed = false;
             // The refusal was already read while the case was started, so only the close is left
             // to see.
             EXPECT_EQ(test.readUntil(fd, "never", false, &closed), "");
             EXPECT_TRUE(closed);
         }
     }},

    {"four clients reconnecting with a wrong token as fast as they can", [](Console::Settings&) {},
     [](ConsoleAttackTest& test, AttackRun& run) {
         // Fetched here and copied into the thread, which then does not touch the fixture at all.
         const int port = test.port();
         run.thread = std::thread([port, &run] {
             const std::string guess = "guess\n";
             while (!run.stop) {
                 int fds[4];
                 for (int& fd : fds) {
                     fd = connectRaw(port);
                     // A failed connection is skipped, and the next round simply tries again.
                     if (fd >= 0) {
                         ::send(fd, guess.data(), guess.size(), MSG_NOSIGNAL);
                     }
                 }
                 // Gone at once on this side too: the console must not keep their places meanwhile.
                 for (int fd : fds) {
                     if (fd >= 0) {
                         ::close(fd);
                     }
                 }
                 ::poll(nullptr, 0, 5);
             }
         });
         ::poll(nullptr, 0, 200);
     },
     "console: refused a client that sent a wrong token",
     [](ConsoleAttackTest& test, AttackRun&) { checkTheRightTokenIsServed(test); }},
};

TEST_F(ConsoleAttackTest, KeepsTheFramesGoingAndServesASecondClientDuringEachAttack) {
    for (const Attack& attack : kAttacks) {
        SCOPED_TRACE(attack.name);
        Console::Settings settings;
        settings.token = kToken;
        attack.configure(settings);
        // Ends the connections of the case before and applies this case's limits, so the cases do
        // not disturb each other.
        relisten(settings);
        // Three cases wait for the same wrong-token line and two for the same login line. A line
        // kept from an earlier case would satisfy the wait at once.
        seenLog.clear();
        // Made before the case starts, so that a line logged early is not missed.
        test::LogCapture capture;
        AttackRun run;
        attack.start(*this, run);
        // Runs while the case is still going on; that is the point of the test.
        expectFramesAdvanceAndASecondClientIsServed();
        EXPECT_TRUE(waitForLogLine(capture, attack.logLine));
        if (attack.check) {
            attack.check(*this, run);
        }
        // Must come before the join, because several threads loop until they see this flag.
        run.stop = true;
        if (run.thread.joinable()) {
            run.thread.join();
        }
    }
}

TEST_F(ConsoleAttackTest, BoundsTheMainThreadWorkAFloodOfSwipesQueues) {
    ASSERT_NE(test::GlTestContext::get(), nullptr); // setting a view applies GL defaults
    RecordingView* view = RecordingView::create();
    // A flood can bring a huge number of touches, so they are counted and not stored.
    view->keepTouches = false;
    director->setOpenGLView(view);
    const int fd = signedInClient();
    AttackRun run;
    run.thread = std::thread([fd, &run] {
        std::string flood;
        for (int i = 0; i < 2000; ++i) {
            // One such swipe is 10001 touches: a begin, 9999 moves and an end. All 2000 together
            // would be about 20 million.
            flood += "touch swipe 0 0 10000 0\n";
        }
        sendAll(fd, flood, run.stop);
    });
    expectFramesAdvanceAndASecondClientIsServed();
    // However far the flood got, one frame replays at most the gestures one client may have queued.
    for (int frame = 0; frame < 5; ++frame) {
        // Counts anew for each frame, because the bound applies to a single update and not to the
        // sum.
        view->touchCount = 0;
        director->getScheduler()->update(0.0f);
        // A full queue of the longest gestures sent here is the most that one update may replay.
        EXPECT_LE(view->touchCount, size_t(ConsoleServer::kMaxQueuedJobsPerClient) * 10001);
        ::poll(nullptr, 0, kPollMilliseconds);
    }
    // The sender may still be waiting for room in its socket; it looks at the flag at least every
    // 50 ms or so.
    run.stop = true;
    run.thread.join();
}

TEST_F(ConsoleTest, AnswersStateQueriesOnTheMainThreadWhileItChangesThatState) {
    ASSERT_NE(test::GlTestContext::get(), nullptr);
    RecordingView* view = RecordingView::create();
    director->setOpenGLView(view);
    const int fd = signedInClient();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Alternating makes each round's right answer differ from the last one, so a stale reply
        // fails.
        const bool even = round % 2 == 0;
        // Changed here, on the main thread, while the listener serves the client.
        director->setDisplayStats(even);
        director->setProjection(even ? Director::Projection::TwoD : Director::Projection::ThreeD);
        view->setDesignResolutionSize(even ? 64.0f : 32.0f, 64.0f, ResolutionPolicy::STRETCH);
        // With frames running in the read, the query is carried out on this same thread, between
        // the changes and never during one.
        EXPECT_EQ(command(fd, "fps", true), even ? "FPS is: on\n> " : "FPS is: off\n> ");
        EXPECT_EQ(command(fd, "projection", true),
                  even ? "Current projection: 2d\n> " : "Current projection: 3d\n> ");
        const std::string resolution = command(fd, "resolution", true);
        // Only the design width differs between rounds, 64 or 32, so this part of the reply is
        // enough to tell them apart.
        EXPECT_NE(resolution.find(even ? "64 x 64 (design resolution)" : "32 x 64 (design resolution)"),
                  std::string::npos)
            << resolution;
    }
}

} // namespace
} // namespace tessel
