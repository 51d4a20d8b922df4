// The game's application object: the GL context attributes, the launch (texture settings, frame rate,
// design resolution, save data, starter goods, screen layout, sound settings, the start scene), the
// background and foreground hooks, and the wiring of the managers and bridges the game needs: the
// message box, the video-ad client, the scene's listeners to the battle and the game's flow to the main menu.
#pragma once

#include <memory>

#include "platform/Application.h"
#include "scenes/GameFlow.h"

class AdRewardDelegate;
class SceneListeners;
class VideoAdClient;

class AppDelegate : public tessel::Application, public GameFlow {
public:
    /// Design resolution of the game's layouts, in points.
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 960.0f;
    /// The analytics page view of the whole run.
    static constexpr const char* kPageName = "Vandric";

    /// Wires the achievement tracker to the gold gains of every save data made while it lives, the
    /// bridges to the in-game message box and the build's ad client, and the scene's listeners to the
    /// fight, the rounds and the stories.
    AppDelegate();
    /// Ends the audio engine.
    ~AppDelegate() override;

    /// RGBA 8/8/8/8, depth 24, stencil 8.
    void initGLContextAttrs() override;
    /// Texture settings, frame rate, design resolution, the save data and its starter goods, the screen
    /// layout, the sound settings, the start scene, the page view and the platform packages. Needs the
    /// GL view the shell handed to the director; false (logged) without one.
    bool applicationDidFinishLaunching() override;
    /// Stops the animation, pauses the music, saves (closing the store) and posts
    /// "event_come_to_background".
    void applicationDidEnterBackground() override;
    /// Starts the animation, refreshes the ranking entry when the main menu exists, restarts the online
    /// clock, resumes the music and posts "event_come_to_foreground".
    void applicationWillEnterForeground() override;
    /// The end of the run (window closed, SIGINT, SIGTERM): the background sequence unless the game is
    /// there already, and the end of the page view.
    void applicationWillTerminate();

    /// The delegate of the video-ad client's reports.
    AdRewardDelegate& adDelegate() { return *_adDelegate; }
    /// The main menu's scene, which the loading scene opens.
    tessel::Scene* createMainMenuScene() override;

    /// Puts the test stand-in in place of the build's video-ad client (tests of the whole program):
    /// it reports a video ready, so that the free-crystal button shows, and grants nothing. Before the
    /// main menu starts the client.
    void useTestAdClient();

private:
    std::unique_ptr<AdRewardDelegate> _adDelegate;
    std::unique_ptr<VideoAdClient> _adClient;
    /// The fight's, the rounds' and the stories' listener, set once while the application lives.
    std::unique_ptr<SceneListeners> _sceneListeners;
    bool _inBackground = false;
    bool _pageOpen = false;
};
