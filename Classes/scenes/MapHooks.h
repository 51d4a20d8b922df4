// What the world map needs of the screens and the battle that come later (the story manager, the main
// menu, the party, the shops, the battle map's scrolling): the application fills these in; an empty hook
// answers false, -1 or null and does nothing. Main thread.
#pragma once

#include <functional>

namespace tessel {
class Node;
} // namespace tessel

struct MapHooks {
    // The story manager.
    /// Opens the story dialog when the position is the current story's; true when it did.
    std::function<bool(int pos)> checkEnterStory;
    std::function<bool(int pos)> isNamedStage;
    /// The position of the current story, -1 when none.
    std::function<int()> storyPosition;
    std::function<bool()> isAllStoriesDone;
    /// Places the marker of the next story (calls `WordMap::placeStoryMark`).
    std::function<void()> showStoryMark;

    // The main menu and the party.
    /// The node screens opened from the map are added to (z-order 9).
    std::function<tessel::Node*()> mainMenuNode;
    std::function<void(float seconds)> hideMenusForWalk;
    std::function<void(float seconds)> showMenusAfterWalk;
    /// Every party member plays its walk, respectively its stand movement.
    std::function<void(bool walking)> playPartyWalk;
    /// The shop frame of shop k, autoreleased, or null.
    std::function<tessel::Node*(int shop)> createShopLayer;
    /// The new-area information screen, autoreleased, or null.
    std::function<tessel::Node*()> createNewWorldInfo;

    // The battle map.
    std::function<bool()> isInFight;
    std::function<bool()> isMapRaised;
    std::function<void(int mapId)> changeToMap;
    std::function<void(int mapId)> preloadMapTexture;
    std::function<void(bool raised, float seconds)> raiseMap;
    /// Starts or stops the landscape's walking scroll.
    std::function<void(bool on)> setWalkingScroll;
    /// Starts the fight of the stage at the position (normal), respectively its hard replay.
    std::function<void(int pos)> enterFight;
    std::function<void(int pos)> enterHard;
    /// Starts the current story's fight once its story is told.
    std::function<void(int storyIndex)> startFightAfterStory;
    /// Refreshes the main menu's top bar (stamina, gold, crystals).
    std::function<void()> updateTopInfo;

    static MapHooks& get();
};
