// The ten colour stones of the new world: each of ten drop events (endless floors, won stages, the
// characters' strength, furnace upgrades) may give its stone once the last boss is beaten. A stone goes
// into the bag and the save at the moment it is given; the pop-up that shows it comes later and grants
// nothing again, so a run that ends before the pop-up loses no stone and gets none twice. Main thread.
#pragma once

#include "ground/GameSingleton.h"

class NewWorldStoneDrop : public GameSingleton<NewWorldStoneDrop> {
public:
    static constexpr int kEvents = 10;
    static constexpr int kStoneItem = 1016;
    /// The world-map place of the last boss.
    static constexpr int kLastBossStage = 80;

    /// Rolls the event's stone; true when it was given (put into the bag and saved). showNow shows the
    /// waiting stones at once.
    bool tryDrop(int event, bool showNow);
    /// Shows the waiting stones in one pop-up on the main menu and clears them.
    void showReward();
    /// Whether the event's stone was given (any non-zero flag counts).
    bool isStoneOwned(int event) const;
    /// How many of the ten stones were given.
    int ownedCount() const;
    /// Stones given and not shown yet.
    int waiting() const { return _waiting; }

private:
    friend class GameSingleton<NewWorldStoneDrop>;
    NewWorldStoneDrop() = default;
    bool conditionHolds(int event) const;

    int _waiting = 0;
};
