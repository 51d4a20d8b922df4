// What the loading scene asks of the game above it: the main menu's scene, which it opens when the
// loading ends. The application delegate is the flow while it lives; without one the loading ends on
// its own scene, logged. Main thread only.
#pragma once

namespace tessel {
class Scene;
}

class GameFlow {
public:
    /// The flow set now, or null.
    static GameFlow* current() { return s_current; }
    /// Sets the flow (null takes it away).
    static void set(GameFlow* flow) { s_current = flow; }

    /// The main menu's scene, autoreleased; null when it cannot be made.
    virtual tessel::Scene* createMainMenuScene() = 0;

protected:
    GameFlow() = default;
    /// A going flow is no longer the current one.
    virtual ~GameFlow() {
        if (s_current == this) {
            s_current = nullptr;
        }
    }

private:
    static inline GameFlow* s_current = nullptr;
};
