// The game launched as the player starts it, headless on the real bundle: the application delegate's
// launch, a tap on the start scene, the loading scene, and the main menu it opens, with a first
// launch's sign-in reward taken and its pop-up closed.
#pragma once

#include <functional>

#include "scenes/ScreenTestSupport.h"

class AppDelegate;
class MainLayer;

class LaunchedGameTest : public ScreenTest {
protected:
    /// Launches, taps the start scene and waits for the main menu the loading scene opens.
    /// `beforeStart` runs once the save is loaded, before the tap (to set up what the menu reads).
    MainLayer* launchToMenu(AppDelegate& app, const std::function<void()>& beforeStart = {});
    /// A tap at the node's anchor, then a frame.
    void press(tessel::Node* button);
    /// The world map's stage dialog on the menu (the child holding "numcost"), or null.
    static tessel::Node* stageDialog(MainLayer* menu);
};
