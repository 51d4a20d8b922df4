// What the start and loading scenes and the application need of the main menu and the online clock,
// whose code comes later: the application fills these in; empty ones do nothing (a missing main menu
// is logged where the loading scene would open it). Main thread.
#pragma once

#include <functional>

namespace tessel {
class Scene;
} // namespace tessel

struct GameHooks {
    /// Whether the main-menu layer exists (the start scene was pushed over a running game).
    std::function<bool()> mainMenuExists;
    /// The main menu's scene, autoreleased; null when it cannot be made.
    std::function<tessel::Scene*()> createMainMenuScene;
    /// Sends the player's ranking entry again, answering the main menu.
    std::function<void()> refreshRanking;
    /// Shows the main menu's free-crystal button.
    std::function<void()> showFreeCrystalButton;
    /// Makes the online clock on its first use (its first fetch starts then).
    std::function<void()> startOnlineClock;
    /// Starts a new fetch of the online clock (nothing while one runs).
    std::function<void()> restartOnlineClock;

    static GameHooks& get();
    /// Whether the main menu exists (false without the hook).
    static bool hasMainMenu();
};
