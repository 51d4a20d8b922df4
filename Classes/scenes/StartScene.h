// The title screen: the background, the animated title armature "denglu" and the help button. A tap
// anywhere goes on: to the loading scene at the first start, or back to the game when the pause screen
// pushed this scene over a running main menu. The help page covers the screen and takes every touch
// until its close button removes it.
#pragma once

#include "2d/Layer.h"

namespace tessel {
class Scene;
} // namespace tessel

class StartScene : public tessel::Layer {
public:
    static constexpr const char* kArmatureFile = "effect/denglu.ExportJson";
    static constexpr const char* kSheet = "ui/startui.plist";
    static constexpr const char* kBackground = "maps/start_logo_bg.png";
    static constexpr const char* kHelpLayout = "lyt/helplayer.lyt";
    /// Names of the children, for tests and the pause screen's look-ups.
    static constexpr const char* kBackgroundName = "start_bg";
    static constexpr const char* kTitleName = "denglu";
    static constexpr const char* kHelpButtonName = "start_help";
    static constexpr const char* kHelpPageName = "helplayer";
    static constexpr int kHelpZOrder = 5;

    /// A plain scene holding a new start layer.
    static tessel::Scene* createScene();
    static StartScene* create();

    ~StartScene() override;
    bool init() override;

    /// Opens the help page over the scene (one at a time).
    void showHelp();

private:
    StartScene();
    void goOn();
};
