// The furnace's constant tables: what a weapon part is worth, what each upgrade costs, the thresholds of
// the result grade, the bonus item of each grade and the marks of the progress ring.
#pragma once

#include <array>
#include <cstdint>

namespace furnace {

struct PartValue {
    float experience;
    float factor; ///< lowered by 0.1 per furnace level
};
/// By weapon grade (weapon index mod 10).
inline constexpr std::array<PartValue, 10> kPartValue = {{{4, 2.3f},
                                                          {7, 2.4f},
                                                          {8, 2.5f},
                                                          {25, 2.5f},
                                                          {40, 2.5f},
                                                          {55, 3.0f},
                                                          {200, 3.0f},
                                                          {300, 3.0f},
                                                          {400, 3.5f},
                                                          {600, 4.0f}}};
inline constexpr int kMaxLevel = 10;
/// Gold for the upgrade from level L to L + 1.
inline constexpr std::array<int32_t, kMaxLevel> kUpgradeCost = {500,  1000, 2000, 3000, 5000,
                                                                6000, 7000, 8000, 9000, 10000};
inline constexpr std::array<float, 10> kResultThreshold = {10,   100,  200,   500,   1000,
                                                           2000, 4000, 10000, 20000, 50000};
struct BonusItem {
    int32_t itemId, countFrom, countTo;
};
/// By result grade n = 1..10 (index n - 1).
inline constexpr std::array<BonusItem, 10> kBonusItem = {{{1000, 1, 1},
                                                          {1001, 1, 1},
                                                          {1008, 1, 1},
                                                          {1009, 1, 3},
                                                          {1002, 1, 3},
                                                          {1003, 1, 3},
                                                          {1010, 1, 3},
                                                          {1004, 1, 3},
                                                          {1011, 1, 3},
                                                          {1012, 1, 3}}};
/// Experience marks of the ring, a quarter of a turn each.
inline constexpr std::array<float, 5> kRingStep = {0, 500, 4000, 50000, 100000};

/// The result grade of an experience: how many thresholds lie below it, counted in order (0..10).
int resultGrade(float experience);
/// Parts one smelt yields at the furnace level (0 below one part or for grade 0).
int partCount(float experience, int level);
/// The ring's percentage for an experience (past 100 above the last mark).
float ringPercent(float experience);

} // namespace furnace
