// What the treasure-box screen needs of the main menu and the menu tutorial, which fill these entries
// when they exist. An empty entry answers false, 0 or null and does nothing, so the screen works with
// whatever is there (a test sets its own). Main thread only.
#pragma once

#include <functional>

#include "math/Vec2.h"

class TimeCountDownNode;

struct BoxLayerHooks {
    /// The main menu's server clock of the day is known; its seconds since midnight.
    std::function<bool()> isOnlineTimeReady;
    std::function<int()> onlineSecondsOfDay;
    /// The main menu's check of the pop-ups it owes the player, when the screen closes.
    std::function<void()> checkPopLayers;
    /// Restarts the box-unlock countdown (timer slot 3) with the open time.
    std::function<void(int seconds)> restartBoxCountdown;
    /// The main menu's box-unlock countdown (timer slot 3) and box cooldown (timer slot 1).
    std::function<TimeCountDownNode*()> unlockCountdown;
    std::function<TimeCountDownNode*()> boxCooldown;
    /// The menu tutorial: whether it runs, its tip at a world point, the end of its step.
    std::function<bool()> isGuideRunning;
    std::function<void(int kind, const tessel::Vec2& point)> showGuideTip;
    std::function<void()> guideStepEnd;

    static BoxLayerHooks& get();
};
