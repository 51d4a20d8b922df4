// What the round states ask of the screens above the battle (the battle map and its result, the
// dungeon's mission icons),
// which the level folder may not call: whoever builds those sets these hooks. A hook left empty is
// logged the first time it is missed and the round goes on.
#pragma once

#include <array>
#include <functional>

namespace tessel {
class Node;
}

struct RoundHooks {
    std::function<int()> dungeonId;
    /// The world map's result screen: won, experience, 0, colour shares.
    std::function<void(bool won, int exp, int extra, const std::array<float, 4>& shares)> showResult;
    /// The world map shows a fight (items are used only then).
    std::function<bool()> mapInFight;
    /// The dungeon's mission icon of a kind, and its progress shown on it.
    std::function<tessel::Node*(int kind)> missionItem;
    std::function<void(tessel::Node* item, int done, int goal)> showMissionProgress;
};

class RoundHookSet {
public:
    static RoundHooks& hooks();
    static void set(RoundHooks hooks);

    /// Whether the hook is set; an empty one is logged once under its name.
    template <class F> static bool ready(const std::function<F>& hook, const char* name) {
        return hook ? true : (noteMissing(name), false);
    }

private:
    static void noteMissing(const char* name);
};
