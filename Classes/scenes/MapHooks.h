// What the world map needs of the screens and the battle that come later (the story manager, the main
// menu, the party, the shops, the level screen): the application fills these in; an empty hook
// answers false, -1 or null and does nothing. Main thread.
#pragma once

#include <array>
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
    /// The number of commands of the current story's part (0 before, 1 boss, 2 after the fight).
    std::function<int(int kind)> storyPartSize;
    /// Reads the current story's three parts again.
    std::function<void()> reloadStoryParts;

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

    /// Refreshes the main menu's top bar (stamina, gold, crystals).
    std::function<void()> updateTopInfo;

    // What the battle map needs of the level screen and the main menu.
    /// The level screen, autoreleased, or null.
    std::function<tessel::Node*()> createLevelScreen;
    std::function<void()> startFight;
    std::function<void()> endFight;
    std::function<void()> restoreTeamStats;
    /// Shows or hides the level screen's fight-information node.
    std::function<void(bool shown)> showFightInfo;
    std::function<void(bool shown)> showDungeonInfo;
    /// Hides the main menu bar, its decoration and the world map; showMainUi brings the world map back.
    std::function<void()> hideMainUi;
    std::function<void()> showWorldMap;
    std::function<void(bool enabled)> setPauseButtonEnabled;
    std::function<void(bool visible)> setPauseButtonVisible;
    std::function<void(bool shown)> showSideButtons;
    std::function<void(bool shown)> showTopBar;
    std::function<void(bool retreat)> leaveStory;
    /// The level screen plays a story part, ends one, and resumes the fight after it.
    std::function<void(int kind)> showStory;
    std::function<void()> storyEnded;
    std::function<void(int kind)> resumeAfterStory;
    /// Shows, respectively hides, the level screen's bottom bar.
    std::function<void()> showBottomBar;
    std::function<void()> hideBottomBar;

    // What the fight result needs of the level screen, the fight field and the story manager.
    /// Gives team slot k its experience (showing level-ups) and saves.
    std::function<void(const std::array<int, 4>& exp)> addTeamExp;
    /// Removes the level screen's experience-gain labels.
    std::function<void()> hideExpAdd;
    /// Removes the level screen's experience panels, which would otherwise stay over the map.
    std::function<void()> removeExpPanels;
    /// The characters leave the fight field.
    std::function<void()> moveRolesOut;
    /// The current story is done: its position cleared, the next one marked, saved.
    std::function<void()> finishStory;

    static MapHooks& get();
};
