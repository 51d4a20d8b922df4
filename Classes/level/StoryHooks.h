// What the stories and the fight flow ask of the screens above the battle (the battle map, the world
// map, the tutorial overlay), which the level folder may not call:
// the application fills these in. An empty hook is logged the first time it is missed and answers a
// harmless value (false, -1, null). Main thread.
#pragma once

#include <functional>

namespace tessel {
class Node;
}

struct StoryHooks {
    // The battle map.
    /// A story part of this kind (0 opening, 1 boss, 2 ending) has no next command.
    std::function<void(int kind)> storyEnd;
    std::function<void(bool shown)> showSkipButton;
    /// Whether the battle map has switched to a fight.
    std::function<bool()> isInFight;
    /// The mode of the fight being entered: 0 stage, 1 endless, 2 hard, 3 dungeon.
    std::function<int()> fightMode;
    // The world map.
    /// The id of the position the party stands on.
    std::function<int()> currentPosition;
    std::function<void()> clearStoryMarks;
    std::function<void(int pos)> placeStoryMark;
    std::function<void(int story, int pos)> showEnterStoryDialog;
    // The tutorial's overlay.
    /// The tutorial overlay, autoreleased, or null.
    std::function<tessel::Node*()> createGuideOverlay;
};

class StoryHookSet {
public:
    static StoryHooks& hooks();
    static void set(StoryHooks hooks);

    /// Whether the hook is set; an empty one is logged once under its name.
    template <class F> static bool ready(const std::function<F>& hook, const char* name) {
        return hook ? true : (noteMissing(name), false);
    }

private:
    static void noteMissing(const char* name);
};
