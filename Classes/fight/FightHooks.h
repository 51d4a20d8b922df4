// What the fight asks of the screens above it (the battle map, the world map, the colour-stone drops),
// set by whoever builds those: the fight never calls up a layer (the board is reached directly). A hook
// left empty answers a harmless value and is logged the first time it is missed.
#pragma once

#include <functional>

struct FightHooks {
    // The battle map.
    std::function<void(float dx, float seconds)> startScroll; ///< the background's scroll
    std::function<bool(int part)> hasStory;                   ///< 0 opening, 1 boss, 2 ending
    std::function<void(int part)> runStoryPart;
    std::function<int()> dungeonIndex; ///< 0, 1 or 2
    // The world map: the box of the current place is taken. (The box pop-up is the rewards' hook.)
    std::function<void()> markPlaceBoxTaken;
    std::function<bool(int stageId)> isBossStage; ///< the party's reborn offers on a boss stage
    // Colour-stone drops of the endless floors.
    std::function<void(int event)> tryStoneDrop;
    std::function<void()> showWaitingStones;
};

/// The process's fight hooks, and the record of which empty ones were already logged.
class FightHookSet {
public:
    static FightHooks& hooks();
    static void set(FightHooks hooks);

    /// Whether the hook is set; an empty one is logged once under its name.
    template <class F> static bool ready(const std::function<F>& hook, const char* name) {
        return hook ? true : (noteMissing(name), false);
    }

private:
    static void noteMissing(const char* name);
};
