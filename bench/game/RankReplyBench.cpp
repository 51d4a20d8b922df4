// A full "updaterole" reply (two own entries, two lists of 30) read the way the client reads it: the
// whole tree checked, then put into the own slots and the lists; beside the floor: the same text parsed
// by the same small JSON reader and each entry's fields copied into the same slots, with no checks.
#include <benchmark/benchmark.h>

#include <string>

#include "base/Json.h"
#include "base/TextJoin.h"
#include "net/RankReplyParser.h"

namespace {

std::string entry(int node, int index) {
    return tessel::joinText(
        "{\"node\":", node, ",\"index\":", index, ",\"roleid\":3,\"level\":120,\"value\":", 5000 - index,
        ",\"award\":0,\"account\":\"\",\"nick\":\"player ", index, "\",\"date\":\"2016-06-13\"}");
}

const std::string& reply() {
    static const std::string text = [] {
        std::string t =
            tessel::joinText("{\"account\":\"0123456789abcdef0123456789abcdef\",\"nick\":\"me\",\"rank\":[",
                             entry(1001, 57), ",", entry(1002, 4), "],\"rank_2\":[");
        for (int node : {1001, 1002}) {
            t += node == 1001 ? "[" : ",[";
            for (int index = 1; index <= 30; ++index) {
                t += tessel::joinText((index > 1 ? "," : ""), entry(node, index));
            }
            t += "]";
        }
        return t + "],\"srvDate\":\"2016-06-13 08:00:00\"}";
    }();
    return text;
}

void BM_RankReply_ParseAndFill(benchmark::State& state) {
    RankOwnEntries own;
    RankList list;
    for (auto _ : state) {
        const std::optional<ParsedRankReply> parsed = parseRankReplyText(reply());
        if (!parsed) {
            state.SkipWithError("the reply was refused");
            break;
        }
        for (const RankEntry& e : parsed->own) {
            fillOwnEntry(own, e);
        }
        fillRankList(list, parsed->groups);
        benchmark::DoNotOptimize(serverDayOf(parsed->srvDate));
        benchmark::DoNotOptimize(list.groups[1][29].value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply().size()));
}
BENCHMARK(BM_RankReply_ParseAndFill);

void readEntry(tessel::Json* object, RankEntry& out) {
    out.node = tessel::jsonGetInt(object, "node", 0);
    out.index = tessel::jsonGetInt(object, "index", 0);
    out.roleid = tessel::jsonGetInt(object, "roleid", 0);
    out.level = tessel::jsonGetInt(object, "level", 0);
    out.value = tessel::jsonGetInt(object, "value", 0);
    out.award = tessel::jsonGetInt(object, "award", 0);
    out.account = tessel::jsonGetString(object, "account", "");
    out.nick = tessel::jsonGetString(object, "nick", "");
    out.date = tessel::jsonGetString(object, "date", "");
}

// The floor: parse, and copy every field into its slot by position, trusting the reply's shape.
void BM_RankReplyFloor_ParseAndCopy(benchmark::State& state) {
    RankOwnEntries own;
    RankList list;
    for (auto _ : state) {
        tessel::Json* root = tessel::jsonParse(reply().c_str());
        tessel::Json* rank = tessel::jsonGetItem(root, "rank");
        int slot = 0;
        for (tessel::Json* e = rank->child; e && slot < 2; e = e->next, ++slot) {
            readEntry(e, own[slot]);
        }
        int group = 0;
        for (tessel::Json* g = tessel::jsonGetItem(root, "rank_2")->child; g && group < 2;
             g = g->next, ++group) {
            int index = 0;
            for (tessel::Json* e = g->child; e && index < kRankGroupSize; e = e->next, ++index) {
                readEntry(e, list.groups[group][index]);
            }
        }
        benchmark::DoNotOptimize(tessel::jsonGetString(root, "srvDate", ""));
        tessel::jsonDispose(root);
        benchmark::DoNotOptimize(list.groups[1][29].value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply().size()));
}
BENCHMARK(BM_RankReplyFloor_ParseAndCopy);

} // namespace
