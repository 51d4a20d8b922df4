// The game's application object: the GL context attributes, the view's design resolution and the first
// scene, the background and foreground hooks, and the wiring of the managers that listen to the save
// data.
#pragma once

#include "platform/Application.h"

class AppDelegate : public tessel::Application {
public:
    /// Design resolution of the game's layouts, in points.
    static constexpr float kDesignWidth = 640.0f;
    static constexpr float kDesignHeight = 960.0f;

    /// Wires the achievement tracker to the gold gains of every save data made while it lives.
    AppDelegate();
    ~AppDelegate() override;

    /// RGBA 8/8/8/8, depth 24, stencil 8.
    void initGLContextAttrs() override;
    /// Needs the GL view the shell handed to the director; false (logged) without one.
    bool applicationDidFinishLaunching() override;
    /// Stops the director's animation and tells listeners with "event_come_to_background".
    void applicationDidEnterBackground() override;
    /// Starts the director's animation and tells listeners with "event_come_to_foreground".
    void applicationWillEnterForeground() override;
};
