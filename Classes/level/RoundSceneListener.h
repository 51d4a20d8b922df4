// What a round of the level screen tells the scene around the battle and asks of it: the battle map's
// result screen and whether it shows a fight, and the dungeon's mission icons. The level screen may not
// reach those screens; the application sets the one listener that does. Every method's default is what
// a round without one does: it answers false or null, and the call is logged the first time. Main
// thread.
#pragma once

#include <array>

namespace tessel {
class Node;
}

class RoundSceneListener {
public:
    /// The listener set, or the stand-in of the defaults; never null.
    static RoundSceneListener& current();
    /// Sets the listener (not owned; null for none) and returns the one it replaces.
    static RoundSceneListener* set(RoundSceneListener* listener);

    // The battle map.
    /// The result screen: won, the experience earned, 0, the colours' shares of the crushed icons.
    virtual void showResult(bool won, int exp, int extra, const std::array<float, 4>& shares);
    /// Whether the battle map has left its fight (or never entered one): the items wait for one. Unheard,
    /// the board's own state still guards them.
    virtual bool outOfFight();
    // The dungeon's mission icons.
    /// A new icon of a mission kind, autoreleased, or null.
    virtual tessel::Node* missionItem(int kind);
    /// Shows done of goal on an icon missionItem made.
    virtual void showMissionProgress(tessel::Node* item, int done, int goal);

protected:
    RoundSceneListener() = default;
    ~RoundSceneListener() = default;
    RoundSceneListener(const RoundSceneListener&) = default;
    RoundSceneListener& operator=(const RoundSceneListener&) = default;
};
