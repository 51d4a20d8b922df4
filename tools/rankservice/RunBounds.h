// What a run can score, from the same character table the game ships: a floor of the endless tower
// scores 2 x the first character's level + 10, and that level stops at the table's last one. And how
// fast floors can be climbed: the tower repeats its waves without end, so no table bounds the floors
// themselves, but each floor takes at least one turn of the board, whose animations alone last more
// than a second and a half.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

class RunBounds {
public:
    /// Reads "jsonb/player_0.json" under the game's data folder; false (logged) when it is unusable.
    bool load(const std::string& tablesFolder);

    /// The most a single floor scores.
    int64_t floorScore() const { return _floorScore; }
    /// The most a run can hold after that many floors.
    int64_t maxRun(int64_t floors) const { return floors * _floorScore; }

    /// Floors a player may report at once beyond the pace, and the pace: one floor a second.
    static constexpr int64_t kClimbBurstFloors = 100;
    static constexpr int64_t kClimbSecondsPerFloor = 1;
    /// The highest level a player at previousLevel can report after that many seconds.
    static int64_t maxLevel(int64_t previousLevel, int64_t secondsSince) {
        return previousLevel + kClimbBurstFloors + std::max<int64_t>(0, secondsSince) / kClimbSecondsPerFloor;
    }

private:
    int64_t _floorScore = 0;
};
