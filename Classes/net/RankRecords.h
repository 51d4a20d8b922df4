// What the ranking service's replies hold: ranking entries, the player's own entries and the two
// top-30 lists. Missing members read as 0 or the empty text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct RankEntry {
    int32_t node = 0;  ///< which ranking: 1001 the weekly run, 1002 the all-time level
    int32_t index = 0; ///< the place, 1 first
    int32_t roleid = 0;
    int32_t level = 0;
    int32_t value = 0;
    int32_t award = 0;
    std::string account;
    std::string nick;
    std::string date;
};

/// The ranking the game shows and rewards.
inline constexpr int32_t kPlayerRankNode = 1001;
inline constexpr int kRankGroupSize = 30;

/// Two slots matched by node: a slot of node 0 is free.
using RankOwnEntries = std::array<RankEntry, 2>;
/// Slot k holds the entry of place k + 1.
using RankGroup = std::array<RankEntry, kRankGroupSize>;
/// Two groups matched by the node of their entries.
struct RankList {
    std::array<int32_t, 2> nodes{0, 0};
    std::array<RankGroup, 2> groups;
};

struct RankReplyRecord {
    std::string account;
    std::string nick;
    RankOwnEntries own;
};

struct SettleReplyRecord {
    std::string date;
    RankOwnEntries own;
    RankList list;
};
