// The gallery's fixture: the launched game on the real bundle, headless, played over each of the three
// saves in one process. It opens each screen of the shot table in turn, as the shot says, checks it
// with the layout check on a 640 x 960 capture, writes its picture and closes it again. The frames are
// stepped on the screen tests' small surface; only the captures are drawn at full size.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PlayScript.h"
#include "app/LaunchedGameTest.h"
#include "gallery/GallerySaves.h"
#include "layoutcheck/ContactSheet.h"
#include "layoutcheck/Finding.h"
#include "layoutcheck/LayoutCheck.h"
#include "layoutcheck/SceneCapture.h"

class AppDelegate;
struct GalleryShot;
namespace net_test {
class RankServiceProcess;
}

class GalleryDriver : public LaunchedGameTest {
public:
    GalleryDriver();
    ~GalleryDriver() override;

    using LaunchedGameTest::press;
    using ScreenTest::firstChildOf;
    using ScreenTest::runningChild;
    using ScreenTest::runningScene;
    /// Frames as ScreenTest steps them, the last of them drawn (the captures draw at full size).
    void step(int frames = 1);
    /// Frames (not drawn) until the condition holds; false when it still does not after maxFrames.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames = 2000);
    using ScreenTest::tap;
    using ScreenTest::touchDown;
    using ScreenTest::touchUp;
    using ScreenTest::worldPosition;

    /// The save being played.
    const GallerySave& save() const { return *_save; }
    /// Launches the game (the application's launch, the save prepared over the one it made).
    bool launch();
    AppDelegate* app() const { return _app.get(); }
    /// A press, moves over `seconds` and a release, as a finger drags.
    void drag(float x1, float y1, float x2, float y2, float seconds);
    /// The node added last since the shot began, under the running scene, the main menu or the
    /// world map (a dialog, a page, a pop-up); null when none was.
    tessel::Node* opened() const;
    /// The first node of the class anywhere under the node (depth first), or null.
    template <class T> static T* find(tessel::Node* from) {
        if (from == nullptr) {
            return nullptr;
        }
        if (T* typed = dynamic_cast<T*>(from)) {
            return typed;
        }
        for (tessel::Node* child : from->getChildren()) {
            if (T* found = find<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    /// Steps until a node of the class shows under the running scene; null after `frames`.
    template <class T> T* waitFor(int frames = 600) {
        T* found = nullptr;
        stepUntil(
            [&] {
                found = find<T>(runningScene());
                return found != nullptr && found->isVisible();
            },
            frames);
        return found;
    }
    /// Plays the first path's script (tests/play/first-path.play) on from where it stopped, through the
    /// first step `last` accepts, as the shell plays it: frames at the fixed step, taps and drags as a
    /// finger makes them, an expect line waiting for what it expects. False, with a finding of the
    /// screen, when an expect waits in vain or no step is accepted.
    bool playFirstPath(const std::string& screen, const std::function<bool(const PlayStep&)>& last);
    /// Moves the first path's script on through the first step `last` accepts, without playing it (the
    /// shots before played that part their own way).
    void skipFirstPath(const std::function<bool(const PlayStep&)>& last);
    /// Records that the shot could not do what it needed: a finding of its own.
    void fail(const std::string& screen, const std::string& what, const std::string& detail);

protected:
    void SetUp() override;
    void TearDown() override;

    /// Plays the save from its launch through every shot of the table.
    void playSave(const GallerySave& save);
    /// Checks and keeps the frame as the screen's picture.
    void shoot(const std::string& screen, tessel::Node* root, tessel::Node* fullView);
    /// Drops the game of the last save: the next save starts from nothing.
    void endGame();

    const std::vector<tessel::layoutcheck::Finding>& findings() const { return _findings; }
    tessel::layoutcheck::ContactSheet& sheet() { return _sheet; }
    /// The folder the pictures go to (ends in "/").
    static std::string outputFolder();

private:
    void runShot(const GalleryShot& shot);
    void runShotTimed(const GalleryShot& shot);
    void snapshot();
    void removeOpened();
    bool playStep(const std::string& screen, const PlayStep& step);

    const GallerySave* _save = nullptr;
    std::unique_ptr<AppDelegate> _app;
    std::unique_ptr<net_test::RankServiceProcess> _service;
    std::unique_ptr<tessel::layoutcheck::SceneCapture> _capture;
    std::unique_ptr<tessel::layoutcheck::LayoutCheck> _check;
    std::set<tessel::Node*> _before;
    std::vector<tessel::layoutcheck::Finding> _findings;
    tessel::layoutcheck::ContactSheet _sheet{15, 5};
    int _games = 0;
    long _frames = 0;
    PlayScript _firstPath;
    size_t _pathStep = 0;
};
