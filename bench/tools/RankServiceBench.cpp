// The ranking service's database work for one request, at 100,000 and 1,000,000 players, beside its
// floor: the same SQL statements prepared once and run by hand on a connection of their own, without
// the places (which the service takes from its orders in memory).
//   update: store the player's entry, then its two places and the two top-30 lists of the week;
//   settle: its two places and the two top lists of last week.
// The two sides run in one process in alternating blocks of requests and each block's ratio is kept,
// since a shared machine drifts more between runs than the two differ. The tables are written once per
// size into the build folder (a minute for the larger); 30% of the players never climbed a floor, as
// many do, so the orders hold long runs of ties.
//
// Counters (medians over the blocks): service_ms and floor_ms for one request, ratio the one over the
// other.
//   build/release/bench/tools/tools_rankservice_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RankDatabase.h"
#include "ServiceSchema.h"
#include "base/TextJoin.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kWeek = 10;
constexpr int64_t kFloorScore = 108;
constexpr int kBlocks = 9;
constexpr int kRequestsPerBlock = 200;
constexpr int kTopPlaces = 30;

std::string accountOf(int player) {
    char account[33];
    std::snprintf(account, sizeof account, "%032x", player);
    return account;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Population {
    std::string path;
    std::vector<int64_t> levels;
    std::vector<int64_t> runs; ///< this week's
};

// The players' table with this week's and last week's runs, written once per size.
const Population& population(int players) {
    static std::vector<std::unique_ptr<Population>> s_made;
    for (const auto& made : s_made) {
        if (static_cast<int>(made->levels.size()) == players) {
            return *made;
        }
    }
    auto made = std::make_unique<Population>();
    made->path = tessel::joinText(RANKSERVICE_BENCH_DIR, "/ranks-", players, ".db");
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::remove((made->path + suffix).c_str());
    }
    std::string error;
    sqlite3* db = openServiceDatabase(made->path, &error);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* player = nullptr;
    sqlite3_stmt* weekly = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (account, nick, roleid, level, date, seen) "
                       "VALUES (?1, ?2, ?3, ?4, '2016-08-21 10:00:00', 0)",
                       -1, &player, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO weekly (account, week, run, level, base) VALUES (?1, ?2, ?3, ?4, ?5)",
                       -1, &weekly, nullptr);
    std::mt19937 random(players);
    for (int i = 0; i < players; ++i) {
        const std::string account = accountOf(i);
        const int64_t level = random() % 10 < 3 ? 0 : 1 + static_cast<int64_t>(random() % 3000);
        made->levels.push_back(level);
        sqlite3_bind_text(player, 1, account.c_str(), 32, SQLITE_TRANSIENT);
        sqlite3_bind_text(player, 2, tessel::joinText("p", i).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(player, 3, i % 6);
        sqlite3_bind_int64(player, 4, level);
        sqlite3_step(player);
        sqlite3_reset(player);
        for (const int64_t week : {kWeek - 1, kWeek}) {
            const int64_t floors = std::min<int64_t>(level, random() % 40);
            const int64_t run = floors * (10 + static_cast<int64_t>(random() % 99));
            if (week == kWeek) {
                made->runs.push_back(run);
            }
            sqlite3_bind_text(weekly, 1, account.c_str(), 32, SQLITE_TRANSIENT);
            sqlite3_bind_int64(weekly, 2, week);
            sqlite3_bind_int64(weekly, 3, run);
            sqlite3_bind_int64(weekly, 4, level);
            sqlite3_bind_int64(weekly, 5, level - floors);
            sqlite3_step(weekly);
            sqlite3_reset(weekly);
        }
    }
    sqlite3_finalize(player);
    sqlite3_finalize(weekly);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    s_made.push_back(std::move(made));
    return *s_made.back();
}

// The floor: the statements RankDatabase runs for a request, by hand.
class HandSql {
public:
    explicit HandSql(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(_db, 5000);
        // The service's own settings of its connections (ServiceSchema.cpp).
        sqlite3_exec(_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        prepare(&_findPlayer, "SELECT level, seen FROM players WHERE account = ?1");
        prepare(&_findWeek, "SELECT run, level, base FROM weekly WHERE account = ?1 AND week = ?2");
        prepare(
            &_storePlayer,
            "INSERT INTO players (account, nick, roleid, level, date, seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
            "ON CONFLICT (account) DO UPDATE SET nick = ?2, roleid = ?3, level = ?4, date = ?5, seen = ?6");
        prepare(&_storeWeek,
                "INSERT INTO weekly (account, week, run, level, base) VALUES (?1, ?2, ?3, ?4, ?5) "
                "ON CONFLICT (account, week) DO UPDATE SET run = ?3, level = ?4");
        prepare(&_weekOwn, "SELECT w.account, p.nick, p.roleid, w.level, w.run, p.date FROM weekly w "
                           "JOIN players p ON p.account = w.account WHERE w.account = ?1 AND w.week = ?2");
        prepare(&_levelOwn,
                "SELECT account, nick, roleid, level, level, date FROM players WHERE account = ?1");
        prepare(&_weekTop, "SELECT w.account, p.nick, p.roleid, w.level, w.run, p.date FROM weekly w "
                           "JOIN players p ON p.account = w.account WHERE w.week = ?1 "
                           "ORDER BY w.run DESC, w.level DESC, w.account LIMIT ?2");
        prepare(&_levelTop, "SELECT account, nick, roleid, level, level, date FROM players "
                            "ORDER BY level DESC, account LIMIT ?1");
    }
    ~HandSql() {
        for (sqlite3_stmt* statement :
             {_findPlayer, _findWeek, _storePlayer, _storeWeek, _weekOwn, _levelOwn, _weekTop, _levelTop}) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(_db);
    }

    void update(const PlayerUpdate& update, int64_t week) {
        sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bindText(_findPlayer, 1, update.account);
        drain(_findPlayer);
        bindText(_findWeek, 1, update.account);
        sqlite3_bind_int64(_findWeek, 2, week);
        drain(_findWeek);
        bindText(_storePlayer, 1, update.account);
        bindText(_storePlayer, 2, update.nick);
        sqlite3_bind_int64(_storePlayer, 3, update.roleid);
        sqlite3_bind_int64(_storePlayer, 4, update.level);
        bindText(_storePlayer, 5, update.date);
        sqlite3_bind_int64(_storePlayer, 6, update.seen);
        drain(_storePlayer);
        bindText(_storeWeek, 1, update.account);
        sqlite3_bind_int64(_storeWeek, 2, week);
        sqlite3_bind_int64(_storeWeek, 3, update.run);
        sqlite3_bind_int64(_storeWeek, 4, update.level);
        sqlite3_bind_int64(_storeWeek, 5, 0);
        drain(_storeWeek);
        sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    void standing(int64_t week, const std::string& account) {
        bindText(_weekOwn, 1, account);
        sqlite3_bind_int64(_weekOwn, 2, week);
        drain(_weekOwn);
        bindText(_levelOwn, 1, account);
        drain(_levelOwn);
        sqlite3_bind_int64(_weekTop, 1, week);
        sqlite3_bind_int64(_weekTop, 2, kTopPlaces);
        drain(_weekTop);
        sqlite3_bind_int64(_levelTop, 1, kTopPlaces);
        drain(_levelTop);
    }

private:
    void prepare(sqlite3_stmt** statement, const char* sql) {
        sqlite3_prepare_v2(_db, sql, -1, statement, nullptr);
    }
    static void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // Steps through every row, reading what a reply would.
    static void drain(sqlite3_stmt* statement) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            }
        }
        sqlite3_reset(statement);
    }

    sqlite3* _db = nullptr;
    sqlite3_stmt *_findPlayer = nullptr, *_findWeek = nullptr, *_storePlayer = nullptr, *_storeWeek = nullptr,
                 *_weekOwn = nullptr, *_levelOwn = nullptr, *_weekTop = nullptr, *_levelTop = nullptr;
};

// One block's milliseconds per request.
template <typename Request> double timeBlock(Request request) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kRequestsPerBlock; ++i) {
        request(i);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kRequestsPerBlock;
}

enum class Kind { Update, Settle };

void runAgainstFloor(benchmark::State& state, Kind kind) {
    const int players = static_cast<int>(state.range(0));
    const Population& table = population(players);
    RankDatabase service;
    std::string error;
    if (!service.open(table.path, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    HandSql floor(table.path);
    std::vector<int64_t> levels = table.levels;
    std::vector<int64_t> runs = table.runs;
    std::mt19937 random(1);
    // The service writes the first half of the players, the floor the second, so that each side's
    // places and the service's orders stay true to the table.
    const auto request = [&](bool onService) {
        const int player =
            static_cast<int>(random() % static_cast<uint32_t>(players / 2)) + (onService ? 0 : players / 2);
        const std::string account = accountOf(player);
        if (kind == Kind::Settle) {
            if (onService) {
                benchmark::DoNotOptimize(service.standing(kWeek - 1, account, kTopPlaces));
            } else {
                floor.standing(kWeek - 1, account);
            }
            return;
        }
        PlayerUpdate update;
        update.account = account;
        update.nick = tessel::joinText("p");
        // A floor more, and what it scored.
        update.level = ++levels[static_cast<size_t>(player)];
        update.run = runs[static_cast<size_t>(player)] += 10 + static_cast<int64_t>(random() % 99);
        update.date = "2016-08-22 10:00:00";
        update.seen = 1471860000;
        if (onService) {
            int64_t counted = 0;
            service.update(update, kWeek, kFloorScore, &counted);
            benchmark::DoNotOptimize(service.standing(kWeek, account, kTopPlaces));
        } else {
            floor.update(update, kWeek);
            floor.standing(kWeek, account);
        }
    };
    std::vector<double> serviceMs, floorMs, ratio;
    for (auto _ : state) {
        timeBlock([&](int) { request(true); });
        timeBlock([&](int) { request(false); });
        for (int block = 0; block < kBlocks; ++block) {
            double times[2];
            const int first = block % 2;
            times[first] = timeBlock([&](int) { request(first == 0); });
            times[1 - first] = timeBlock([&](int) { request(first != 0); });
            serviceMs.push_back(times[0]);
            floorMs.push_back(times[1]);
            ratio.push_back(times[0] / times[1]);
        }
    }
    state.counters["service_ms"] = median(serviceMs);
    state.counters["floor_ms"] = median(floorMs);
    state.counters["ratio"] = median(ratio);
}

void BM_RankServiceUpdateAgainstFloor(benchmark::State& state) {
    runAgainstFloor(state, Kind::Update);
}
BENCHMARK(BM_RankServiceUpdateAgainstFloor)
    ->ArgName("players")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_RankServiceSettleAgainstFloor(benchmark::State& state) {
    runAgainstFloor(state, Kind::Settle);
}
BENCHMARK(BM_RankServiceSettleAgainstFloor)
    ->ArgName("players")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
