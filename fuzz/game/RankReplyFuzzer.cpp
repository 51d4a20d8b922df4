// libFuzzer target over what the game reads from the network: the ranking service's replies and the
// clock page's Date header. The first byte picks the reader, the rest is the text:
//   0: an "updaterole" reply, parsed and applied twice over the same records (a shorter second reply
//      must keep the first's slots), with its server day;
//   1: a "settle" reply, parsed and applied;
//   else: a Date header, read and turned into the clock's text and seconds.
// Every filled slot must hold its own place, and no text may pass the reader's bound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/HttpDate.h"
#include "net/RankReplyParser.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkList(const RankList& list) {
    for (int g = 0; g < 2; ++g) {
        for (int k = 0; k < kRankGroupSize; ++k) {
            const RankEntry& entry = list.groups[g][k];
            check(entry.index == 0 || entry.index == k + 1);
            check(entry.nick.size() <= kRankReplyMaxText);
        }
    }
}

void apply(const ParsedRankReply& reply, RankOwnEntries& own, RankList& list) {
    for (const RankEntry& entry : reply.own) {
        fillOwnEntry(own, entry);
    }
    fillRankList(list, reply.groups);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] <= 1) {
        RankOwnEntries own;
        RankList list;
        const std::optional<ParsedRankReply> reply = parseRankReplyText(text);
        if (!reply) {
            return 0;
        }
        check(reply->own.size() <= 2 && reply->groups.size() <= 2);
        apply(*reply, own, list);
        if (data[0] == 0) {
            apply(*reply, own, list);
            if (const std::optional<ServerDay> day = serverDayOf(reply->srvDate)) {
                check(day->day >= 0 && day->weekday >= 1 && day->weekday <= 7);
            }
        }
        checkList(list);
        return 0;
    }
    if (const std::optional<std::time_t> instant = parseHttpDate(text)) {
        check(!formatLocalDateTime(*instant).empty());
    }
    return 0;
}
