/*
 * Turns the JSON text of a ranking reply into plain records and merges such records into
 * fixed-size tables. Parsing goes through small readers that return false at a member they cannot
 * take, and one such failure drops the whole reply. The tables are filled by separate functions
 * that take finished entries, so a refused reply has touched none of them. A further function
 * turns the service's date text into a day number and weekday.
 */
#include "net/RankReplyParser.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "base/Json.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "net/GameCalendar.h"

using tessel::Json;

namespace {

// Deleter for the unique_ptr that owns the parsed tree, so that early returns dispose of it too.
struct JsonTree {
    void operator()(Json* root) const { tessel::jsonDispose(root); }
};

// Reads an int member: absent or null is 0; anything but an integral number in 32 bits fails.
bool readInt(Json* object, const char* key, int32_t* outValue) {
    Json* item = tessel::jsonGetItem(object, key);
    if (!item || item->type == tessel::JsonNull) {
        *outValue = 0;
        return true;
    }
    // The range is tested on the double, before the narrowing cast below could lose anything. 3.0
    // passes, 3.5 fails the floor test and 2147483648 fails the upper bound. Infinity equals its
    // own floor, and the isfinite test turns it away.
    if (item->type != tessel::JsonNumber || !std::isfinite(item->valueDouble) ||
        item->valueDouble != std::floor(item->valueDouble) || item->valueDouble < INT32_MIN ||
        item->valueDouble > INT32_MAX) {
        return false;
    }
    *outValue = static_cast<int32_t>(item->valueInt64);
    return true;
}

// Reads a text member: absent or null is empty; anything but a text of at most the limit fails.
bool readText(Json* object, const char* key, std::string* outText) {
    Json* item = tessel::jsonGetItem(object, key);
    if (!item || item->type == tessel::JsonNull) {
        outText->clear();
        return true;
    }
    // The limit counts bytes, not characters, so a nickname in a multi-byte script reaches it with
    // fewer letters.
    if (item->type != tessel::JsonString || !item->valueString ||
        std::strlen(item->valueString) > kRankReplyMaxText) {
        return false;
    }
    *outText = item->valueString;
    return true;
}

// Missing members are allowed, so an empty object reads as an entry of zeros and empty texts. The
// chain stops at the first bad member and leaves the entry half filled; readEntries then drops it.
bool readEntry(Json* object, RankEntry* outEntry) {
    if (!object || object->type != tessel::JsonObject) {
        return false;
    }
    return readInt(object, "node", &outEntry->node) && readInt(object, "index", &outEntry->index) &&
           readInt(object, "roleid", &outEntry->roleid) && readInt(object, "level", &outEntry->level) &&
           readInt(object, "value", &outEntry->value) && readInt(object, "award", &outEntry->award) &&
           readText(object, "account", &outEntry->account) && readText(object, "nick", &outEntry->nick) &&
           readText(object, "date", &outEntry->date);
}

// Reads an array of entries, all checked, the first `keep` kept.
bool readEntries(Json* array, size_t keep, std::vector<RankEntry>* outEntries) {
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (array->type != tessel::JsonArray || array->size < 0 ||
        static_cast<size_t>(array->size) > kRankReplyMaxEntries) {
        return false;
    }
    for (Json* element = array->child; element; element = element->next) {
        RankEntry entry;
        if (!readEntry(element, &entry)) {
            return false;
        }
        // Entries past the limit are read but not stored: with a limit of 2, a malformed third
        // entry still refuses the reply.
        if (outEntries->size() < keep) {
            outEntries->push_back(std::move(entry));
        }
    }
    return true;
}

} // namespace

std::optional<ParsedRankReply> parseRankReplyText(const std::string& body) {
    TS_FAIL_IF(body.size() > kRankReplyMaxBytes, std::nullopt, "net: a ranking reply of %zu bytes is refused",
               body.size());
    std::unique_ptr<Json, JsonTree> root(tessel::jsonParse(body.c_str()));
    TS_FAIL_IF(!root || root->type != tessel::JsonObject, std::nullopt,
               "net: the ranking reply is not a JSON object; nothing changes");
    ParsedRankReply reply;
    std::string account;
    bool ok = readText(root.get(), "account", &account) && readText(root.get(), "nick", &reply.nick) &&
              readText(root.get(), "date", &reply.date);
    // Keeps an absent account apart from an empty one: without the member reply.account holds no
    // value, while a null member gives the empty text.
    if (ok && tessel::jsonGetItem(root.get(), "account")) {
        reply.account = account;
    }
    if (Json* rank = tessel::jsonGetItem(root.get(), "rank"); ok && rank && rank->type != tessel::JsonNull) {
        ok = readEntries(rank, 2, &reply.own);
    }
    if (Json* lists = tessel::jsonGetItem(root.get(), "rank_2");
        ok && lists && lists->type != tessel::JsonNull) {
        ok = lists->type == tessel::JsonArray && static_cast<size_t>(lists->size) <= kRankReplyMaxEntries;
        // Groups after the second are checked like the others and then dropped, so a bad one still
        // refuses the reply.
        for (Json* group = ok ? lists->child : nullptr; ok && group; group = group->next) {
            std::vector<RankEntry> entries;
            ok = readEntries(group, kRankReplyMaxEntries, &entries);
            if (ok && reply.groups.size() < 2) {
                reply.groups.push_back(std::move(entries));
            }
        }
    }
    TS_FAIL_IF(!ok, std::nullopt,
               "net: the ranking reply has members of the wrong kind or size; nothing changes");
    // Read after the refusal check and by looser rules: a srvDate of the wrong kind or too long
    // leaves the text empty and the rest of the reply stands.
    if (Json* date = tessel::jsonGetItem(root.get(), "srvDate");
        date && date->type == tessel::JsonString && date->valueString &&
        std::strlen(date->valueString) <= kRankReplyMaxText) {
        reply.srvDate = date->valueString;
    }
    return reply;
}

std::optional<ServerDay> serverDayOf(const std::string& srvDate) {
    if (srvDate.empty()) {
        return std::nullopt;
    }
    // Starting from zeros means that a year or day left unset fails the range check below.
    int32_t year = 0, month = 0, day = 0;
    parseDateString(srvDate, year, month, day);
    // The upper bound keeps the day count well inside 32 bits and the year walk short.
    if (year < 2016 || year > 2200 || day < 1 || day > getDaysInMonth(year, month)) {
        return std::nullopt;
    }
    const int32_t dayOfYear = getDayOfYear(year, month, day);
    // 2016-06-12 is day 0, 2016-06-13 day 1 and 2017-06-12 day 365.
    const int32_t serverDay = getDaysBetween(2016, getDayOfYear(2016, 6, 12), year, dayOfYear);
    // Dates earlier in 2016 pass the year check but come out negative, 2016-06-11 as -1.
    if (serverDay < 0) {
        return std::nullopt;
    }
    return ServerDay{serverDay, getWeekday(year, dayOfYear)};
}

// Two passes, so that a slot already holding the node wins over a free one before it. With nodes 0
// and 1001, an entry of node 1001 goes to the second slot; a single pass would take the first and
// leave the node in both.
void fillOwnEntry(RankOwnEntries& own, const RankEntry& entry) {
    for (RankEntry& slot : own) {
        if (slot.node == entry.node) {
            slot = entry;
            return;
        }
    }
    for (RankEntry& slot : own) {
        if (slot.node == 0) {
            slot = entry;
            return;
        }
    }
}

void fillRankList(RankList& list, const std::vector<std::vector<RankEntry>>& groups) {
    for (const std::vector<RankEntry>& group : groups) {
        for (const RankEntry& entry : group) {
            int chosen = -1;
            // The group of this node is looked for first and a free group second, for the same
            // reason as in fillOwnEntry.
            for (int g = 0; g < 2 && chosen < 0; ++g) {
                chosen = list.nodes[g] == entry.node ? g : -1;
            }
            for (int g = 0; g < 2 && chosen < 0; ++g) {
                chosen = list.nodes[g] == 0 ? g : -1;
            }
            // Tested before the group is claimed, so an entry with a bad place does not use up a
            // free group. With nodes 1001 and 0, an entry of node 1002 at place 31 changes
            // nothing, while one at place 30 claims the second group and lands in its slot 29.
            if (chosen < 0 || entry.index < 1 || entry.index > kRankGroupSize) {
                continue;
            }
            list.nodes[chosen] = entry.node;
            // When two entries name the same node and place, the later one replaces the earlier.
            list.groups[chosen][entry.index - 1] = entry;
        }
    }
}
