// The program in a real window, played as a person plays it: on a virtual X server of the test's own
// (Xvfb), with real X mouse events (xdotool: clicks, and a press, moves and a release for a swap), the
// opening of the first path from the start scene to the board tutorial's first swap; the swap is seen
// made in a picture of the window (xwd). The window host's turning of the mouse into touches is so
// tested end to end. Each step waits for what a person waits for, seen in the window's pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "GameColours.h"
#include "GameProcess.h"
#include "LocalServers.h"
#include "VirtualDisplay.h"
#include "base/TextJoin.h"

namespace tessel {
namespace {

using test::WindowShot;

// The design view's width; points are design points, y from the bottom, as the play scripts write
// them.
constexpr float kDesignWidth = 640.0f;
// A screen larger than the game's 640 x 960 window.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 1100;

using test::goldYellow;
using test::groundBrown;
using test::lessonBrown;
using test::markerRed;
using test::near;

// The brown of the daily gifts' day labels.
bool dayLabelBrown(int r, int g, int b) {
    return near(r, g, b, 150, 100, 20, 20);
}
// The board's icons: Hap's red circle, Tor's blue square, Sil's green triangle.
bool iconRed(int r, int g, int b) {
    return near(r, g, b, 235, 75, 35);
}
bool iconBlue(int r, int g, int b) {
    return near(r, g, b, 30, 60, 205);
}
bool iconGreen(int r, int g, int b) {
    return near(r, g, b, 50, 200, 80);
}

class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        _clock.server().Get("/clock", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_header("Date", "Thu, 01 Jan 2026 08:00:00 GMT");
            reply.set_content("", "text/plain");
        });
        ASSERT_TRUE(_clock.start());
        std::string error;
        ASSERT_TRUE(_x.start(kScreenWidth, kScreenHeight, &error)) << error;
        // A window of the X display, never a headless surface; the writable folder is the process's own.
        ASSERT_TRUE(
            _game.start({"--seed", "1"}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                        {joinText("DISPLAY=", _x.display()), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                         joinText("TESSEL_CLOCK_URL=", _clock.url("/clock")), "TZ=UTC"}));
        _window = _x.findWindow("^tessel$");
        ASSERT_FALSE(_window.empty()) << "no game window showed on " << _x.display() << "\n"
                                      << _game.output();
    }

    // The window's picture now.
    WindowShot shot() {
        std::string error;
        WindowShot picture = _x.capture(_window, &error);
        EXPECT_FALSE(picture.empty()) << error;
        return picture;
    }

    // Waits until a picture of the window shows what the test holds; false after maxSeconds. `between`
    // runs after each picture that does not (a click that a person would give again).
    bool waitUntil(const std::function<bool(const WindowShot&)>& shows, double maxSeconds,
                   const std::function<void()>& between = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const WindowShot picture = shot();
            if (!picture.empty() && shows(picture)) {
                return true;
            }
            _last = picture;
            if (between) {
                between();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        keepLastPicture();
        return false;
    }

    // The last picture a wait looked at, written beside the test's files for a person to look at.
    void keepLastPicture() {
        if (_last.empty()) {
            return;
        }
        const std::string path = joinText(::testing::TempDir(), "window-play-", ::getpid(), ".ppm");
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << _last.width << " " << _last.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(_last.rgb.data()), std::streamsize(_last.rgb.size()));
        std::printf("window play: the last picture looked at is %s\n", path.c_str());
    }

    // A design point in the window's pixels (the view is as wide as the window, its bottom the window's).
    std::pair<int, int> pixelOf(float x, float y) const {
        const float scale = float(_width) / kDesignWidth;
        return {int(x * scale + 0.5f), int(float(_height) - y * scale + 0.5f)};
    }
    // The share of the box around a design point, `halfWidth` and `halfHeight` points to each side, that
    // the test holds.
    template <typename Test>
    double shareAround(const WindowShot& picture, float x, float y, float halfWidth, float halfHeight,
                       Test test) {
        const auto [x0, y0] = pixelOf(x - halfWidth, y + halfHeight);
        const auto [x1, y1] = pixelOf(x + halfWidth, y - halfHeight);
        return picture.share(x0, y0, x1, y1, test);
    }

    void mouse(const std::vector<std::string>& commands) {
        std::vector<std::string> words{"xdotool"};
        words.insert(words.end(), commands.begin(), commands.end());
        EXPECT_EQ(_x.run(words), 0) << "xdotool failed: " << words.size() << " words";
    }
    // A click at a design point: the button pressed, held a moment, released.
    void click(float x, float y) {
        const auto [px, py] = pixelOf(x, y);
        mouse({"mousemove", "--window", _window, std::to_string(px), std::to_string(py), "mousedown", "1",
               "sleep", "0.05", "mouseup", "1"});
    }
    // A drag between design points: pressed, moved in steps over about 0.3 s, released.
    void drag(float x1, float y1, float x2, float y2) {
        const auto [px1, py1] = pixelOf(x1, y1);
        std::vector<std::string> commands{"mousemove",         "--window",  _window, std::to_string(px1),
                                          std::to_string(py1), "mousedown", "1"};
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) {
            const float t = float(i) / float(kSteps);
            const auto [px, py] = pixelOf(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
            commands.insert(commands.end(), {"sleep", "0.03", "mousemove", "--window", _window,
                                             std::to_string(px), std::to_string(py)});
        }
        commands.insert(commands.end(), {"sleep", "0.05", "mouseup", "1"});
        mouse(commands);
    }

    test::LocalHttpServer _clock;
    test::VirtualDisplay _x;
    test::GameProcess _game;
    std::string _window;
    int _width = 640;
    int _height = 960;
    WindowShot _last;
};

TEST_F(WindowPlay, TheMouseMakesTheTutorialsFirstSwapInARealWindow) {
    // The start scene: its gold title at the top. The window's size gives the design scale.
    ASSERT_TRUE(
        waitUntil([](const WindowShot& s) { return s.share(80, 75, 560, 225, goldYellow) > 0.15; }, 30))
        << "no start scene in the window";
    const WindowShot start = shot();
    _width = start.width;
    _height = start.height;

    // A click on the start scene goes through the loading scene to the main menu, where the first
    // launch's sign-in gift opens: its "Day 1" box (the day's label in brown at its top) is taken by a
    // click; a click closes what it gave, and the world map shows the party's red pin.
    click(320, 300);
    ASSERT_TRUE(waitUntil(
        [&](const WindowShot& s) { return shareAround(s, 110, 664, 10, 10, dayLabelBrown) > 0.5; }, 40))
        << "no sign-in gift after the start scene";
    click(110, 590);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(
        waitUntil([&](const WindowShot& s) { return shareAround(s, 200, 405, 10, 10, markerRed) > 0.15; }, 20,
                  [&] {
                      click(320, 480);
                      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                  }))
        << "the world map's pin did not show after the gift";

    // The pin opens the stage dialog, gold "FIGHT" at its top; "Fight" slides the level screen up.
    click(200, 400);
    ASSERT_TRUE(waitUntil(
        [&](const WindowShot& s) { return shareAround(s, 320, 705, 58, 17, goldYellow) > 0.2; }, 20))
        << "no stage dialog";
    click(420, 295);
    ASSERT_TRUE(waitUntil(
        [&](const WindowShot& s) { return shareAround(s, 290, 680, 20, 20, groundBrown) > 0.8; }, 20))
        << "no level screen";

    // Story 0's opening, a click a line, until the board tutorial's first lesson lies at the bottom.
    const auto lessonShows = [&](const WindowShot& s) {
        return shareAround(s, 435, 70, 55, 55, lessonBrown) > 0.5;
    };
    ASSERT_TRUE(waitUntil(lessonShows, 40, [&] {
        click(320, 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    })) << "the story's opening did not end on the tutorial";

    // A click on each lesson's strip, until the lessons have laid out their cells and the first swap
    // waits: no lesson at the bottom, a red over Tor's blue at column 4 and Sil's green beside it.
    const auto swapWaits = [&](const WindowShot& s) {
        return !lessonShows(s) && shareAround(s, 366, 440, 8, 8, iconRed) > 0.6 &&
               shareAround(s, 358, 364, 10, 10, iconBlue) > 0.6 &&
               shareAround(s, 282, 364, 6, 6, iconGreen) > 0.3;
    };
    ASSERT_TRUE(waitUntil(swapWaits, 60, [&] {
        click(320, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    })) << "the lessons did not come to the first swap";

    // The swap, as a person drags it: Tor's blue up into the red's cell, the red down into the row of
    // reds, which crush. The blue then stands where the red stood.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    drag(358, 364, 358, 440);
    EXPECT_TRUE(waitUntil(
        [&](const WindowShot& s) {
            return shareAround(s, 358, 440, 10, 10, iconBlue) > 0.6 &&
                   shareAround(s, 358, 440, 10, 10, iconRed) < 0.05;
        },
        10))
        << "the drag made no swap";
}

} // namespace
} // namespace tessel
