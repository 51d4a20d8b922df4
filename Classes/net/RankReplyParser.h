// Reads a reply of the ranking service ("updaterole" or "settle") with the engine's small JSON reader
// into plain values, checking its whole shape first: a reply that is not a JSON object, has members of
// the wrong type, numbers outside 32 bits, overlong texts or more entries than a service sends is
// refused as a whole, so that it changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/RankRecords.h"

/// Limits of a reply that is taken: far above what the service sends.
inline constexpr size_t kRankReplyMaxBytes = 256 * 1024;
inline constexpr size_t kRankReplyMaxEntries = 64; ///< per array
inline constexpr size_t kRankReplyMaxText = 256;   ///< bytes per text member

struct ParsedRankReply {
    std::optional<std::string> account;
    std::string nick;
    std::string date;                           ///< "date" (settle replies)
    std::string srvDate;                        ///< "srvDate"; empty when absent or not a text
    std::vector<RankEntry> own;                 ///< the first two elements of "rank"
    std::vector<std::vector<RankEntry>> groups; ///< the first two arrays of "rank_2"
};

/// The reply's values, or nothing (logged) for a reply refused as above.
std::optional<ParsedRankReply> parseRankReplyText(const std::string& body);

/// The server day of a "srvDate" ("YYYY-MM-DD ..."): days since 2016-06-12, with its weekday (1 Monday
/// .. 7 Sunday). Nothing for a date missing, malformed, impossible or before 2016-06-12.
struct ServerDay {
    int32_t day = 0;
    int32_t weekday = 1;
};
std::optional<ServerDay> serverDayOf(const std::string& srvDate);

/// Puts an entry into the own slot of its node, else into the first slot of node 0 (which takes the
/// node); an entry that fits neither is skipped.
void fillOwnEntry(RankOwnEntries& own, const RankEntry& entry);
/// Puts each entry of the groups into slot index - 1 of the group of its node, else of the first group
/// of node 0 (which takes the node); indices outside 1..30 and entries of a third node are skipped.
/// Slots no entry names keep what they held.
void fillRankList(RankList& list, const std::vector<std::vector<RankEntry>>& groups);
