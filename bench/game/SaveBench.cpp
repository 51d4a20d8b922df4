// Progress writes (one changed key, then saveAll) and the full load through the encrypted store, each
// beside its floor: the same statements on plain SQLite written by hand. Files live in the build folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "data/SaveKeys.h"
#include "data/UserData.h"
#include "storage/KeyValueStore.h"

namespace {

// Times saves and loads of the game's record through UserData, and times PlainStore issuing
// comparable SQL directly. The save pairs differ in whether the store stays open across passes or
// is reopened in each one. The load pair first has fullRecordFile build a filled file outside the
// timing, then reads it back once per pass. Every case gets its path from benchFile, which deletes
// the database and its rollback journal so that no rows carry over from an earlier run.
std::string benchFile(const char* name) {
    const std::string path = std::string(GAME_BENCH_DIR) + "/" + name;
    std::remove(path.c_str());
    std::remove((path + "-journal").c_str());
    return path;
}

void BM_SaveAll_OneKey_StoreOpen(benchmark::State& state) {
    UserData data(KeyValueStore::local(), benchFile("bench-open.db"));
    data.loadAll();
    int32_t n = 0;
    for (auto _ : state) {
        // The counter gives the key a value it has not held before, 1, 2, 3 and so on, so every
        // pass has a change to save.
        data.current().winTimes = ++n;
        if (!data.saveAll(false)) {
            state.SkipWithError("save failed");
        }
    }
    // Runs after the loop has ended, so this close is not in the measured time.
    data.closeStorage();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveAll_OneKey_StoreOpen)->Iterations(1000);

void BM_SaveAll_OneKey_StoreClosedBetween(benchmark::State& state) {
    UserData data(KeyValueStore::local(), benchFile("bench-closed.db"));
    data.loadAll();
    int32_t n = 0;
    for (auto _ : state) {
        data.current().winTimes = ++n;
        if (!data.saveAll(true)) {
            state.SkipWithError("save failed");
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveAll_OneKey_StoreClosedBetween)->Iterations(1000);

// Owns the connection and both statements and releases them in its destructor, so it is used in
// place and not copied.
struct PlainStore {
    sqlite3* db = nullptr;
    sqlite3_stmt* replace = nullptr;
    sqlite3_stmt* select = nullptr;

    explicit PlainStore(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Must precede the prepares, which compile against the existing schema and would fail
        // without the table. On a file opened again it changes nothing.
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY,value TEXT);", nullptr,
                     nullptr, nullptr);
        sqlite3_prepare_v2(db, "REPLACE INTO data (key, value) VALUES (?,?);", -1, &replace, nullptr);
        sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key=?;", -1, &select, nullptr);
    }
    ~PlainStore() {
        // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any
        // are unfinalized.
        sqlite3_finalize(replace);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    void write(const std::string& key, const std::string& value) {
        // Takes the write lock at once instead of at the first write; each call is a transaction
        // of its own and pays for a full commit.
        sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        sqlite3_bind_text(replace, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(replace, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_step(replace);
        // A stepped statement must be reset before it can be bound again on the next call.
        sqlite3_reset(replace);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
};

void BM_SaveFloor_PlainSqlite_Open(benchmark::State& state) {
    PlainStore store(benchFile("floor-open.db"));
    int n = 0;
    for (auto _ : state) {
        store.write("key_win_times", std::to_string(++n));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveFloor_PlainSqlite_Open)->Iterations(1000);

void BM_SaveFloor_PlainSqlite_ClosedBetween(benchmark::State& state) {
    const std::string path = benchFile("floor-closed.db");
    int n = 0;
    for (auto _ : state) {
        // Built inside the loop, so opening, preparing and closing count in every pass, while the
        // file and its row persist between passes.
        PlainStore store(path);
        store.write("key_win_times", std::to_string(++n));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveFloor_PlainSqlite_ClosedBetween)->Iterations(1000);

// A record whose every value is stored (692 rows), as after a long play.
std::string fullRecordFile(const char* name, bool encrypted) {
    const std::string path = benchFile(name);
    if (encrypted) {
        UserData data(KeyValueStore::local(), path);
        data.loadAll();
        int n = 0;
        for (const SaveKey& key : saveKeys()) {
            for (int i = 0; i < key.valueCount(); ++i) {
                // A Bool leaves the counter alone: slots of number, Bool, number receive "1",
                // "true", "2".
                std::string text = key.type == SaveType::Bool ? "true" : std::to_string(++n);
                decodeSaveValue(key, i, &text, data.current());
            }
        }
        // Adds eight values, four per activity name, that the walk over saveKeys() does not set.
        for (int i = 0; i < 4; ++i) {
            data.setActivityRewardGet("moonactivity", i, 1);
            data.setActivityRewardGet("guoqingactivity", i, 1);
        }
        data.saveAll(true);
    } else {
        PlainStore store(path);
        // One transaction around all rows; store.write would commit each row separately.
        sqlite3_exec(store.db, "BEGIN;", nullptr, nullptr, nullptr);
        int n = 0;
        for (const SaveKey& key : saveKeys()) {
            for (int i = 0; i < key.valueCount(); ++i) {
                // keyText returns a temporary that dies with this statement; SQLITE_TRANSIENT
                // makes SQLite copy the text first.
                sqlite3_bind_text(store.replace, 1, key.keyText(i).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(store.replace, 2, std::to_string(++n).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(store.replace);
                sqlite3_reset(store.replace);
            }
        }
        sqlite3_exec(store.db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    return path;
}

void BM_LoadAll_FullRecord(benchmark::State& state) {
    const std::string path = fullRecordFile("bench-load.db", true);
    for (auto _ : state) {
        // A new object each pass makes loadAll start from the file, not from a record already
        // filled.
        UserData data(KeyValueStore::local(), path);
        if (!data.loadAll()) {
            state.SkipWithError("load failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * 692);
}
BENCHMARK(BM_LoadAll_FullRecord)->Unit(benchmark::kMicrosecond);

// The floor: open, one read transaction of the same 692 single-row reads, close.
void BM_LoadFloor_PlainSqlite(benchmark::State& state) {
    const std::string path = fullRecordFile("floor-load.db", false);
    // Key texts are built ahead, keeping their construction out of the timed loop.
    std::vector<std::string> keys;
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i) {
            keys.push_back(key.keyText(i));
        }
    }
    for (int i = 0; i < 8; ++i) {
        // For example, i = 5 gives "guoqingactivity" with index 1.
        keys.push_back(saveActivityKey(i < 4 ? "moonactivity" : "guoqingactivity", i % 4));
    }
    std::string value;
    for (auto _ : state) {
        PlainStore store(path);
        // Holds one read transaction over all the lookups, which would otherwise each begin and
        // end their own.
        sqlite3_exec(store.db, "BEGIN;", nullptr, nullptr, nullptr);
        for (const std::string& key : keys) {
            sqlite3_bind_text(store.select, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(store.select) == SQLITE_ROW) {
                // The column pointer is valid only until the statement is stepped or reset, so the
                // text is copied before the reset.
                value.assign(reinterpret_cast<const char*>(sqlite3_column_text(store.select, 0)));
            }
            sqlite3_reset(store.select);
        }
        sqlite3_exec(store.db, "COMMIT;", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * 692);
}
BENCHMARK(BM_LoadFloor_PlainSqlite)->Unit(benchmark::kMicrosecond);

} // namespace
