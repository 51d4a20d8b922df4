#include "ServiceSchema.h"

#include <sqlite3.h>

#include <cstdio>

#include "SqlStatement.h"

namespace {

// weekly.base: the player's level before the week's first update, from which the week's floors count.
// players.seen: the system clock's seconds at the player's last update, from which its climb counts.
const char* const kTables = R"(
CREATE TABLE IF NOT EXISTS players (
  account TEXT PRIMARY KEY, nick TEXT NOT NULL, roleid INTEGER NOT NULL, level INTEGER NOT NULL,
  date TEXT NOT NULL, seen INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS weekly (
  account TEXT NOT NULL, week INTEGER NOT NULL, run INTEGER NOT NULL, level INTEGER NOT NULL,
  base INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (account, week));
CREATE TABLE IF NOT EXISTS codes (code TEXT PRIMARY KEY, type INTEGER NOT NULL, uses INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS redeemed (code TEXT NOT NULL, account TEXT NOT NULL, PRIMARY KEY (code, account));
)";

// The two rankings in their order, so that a top list is the first rows of an index.
const char* const kIndexes = R"(
CREATE INDEX IF NOT EXISTS weekly_order ON weekly (week, run DESC, level DESC, account);
CREATE INDEX IF NOT EXISTS players_order ON players (level DESC, account);
)";

bool hasColumn(sqlite3* db, const char* table, const char* column) {
    SqlStatement statement;
    if (!statement.prepare(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2")) {
        return false;
    }
    SqlStatement::Use use = statement.use();
    use.bind(1, std::string(table)).bind(2, std::string(column));
    return use.step() == SQLITE_ROW;
}

bool makeTables(sqlite3* db) {
    if (!execSql(db, "BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = execSql(db, kTables);
    // Files from before the week's base was kept: their rows count every floor.
    if (ok && !hasColumn(db, "weekly", "base")) {
        ok = execSql(db, "ALTER TABLE weekly ADD COLUMN base INTEGER NOT NULL DEFAULT 0");
    }
    // And from before the last update's time was: their players may climb any height once.
    if (ok && !hasColumn(db, "players", "seen")) {
        ok = execSql(db, "ALTER TABLE players ADD COLUMN seen INTEGER NOT NULL DEFAULT 0");
    }
    ok = ok && execSql(db, kIndexes);
    execSql(db, ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

} // namespace

sqlite3* openServiceDatabase(const std::string& path, std::string* outError) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *outError = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // The log lets the gift-code port read players while the ranking port writes; a commit then needs no
    // sync of its own (only a power cut loses the last ones).
    execSql(db, "PRAGMA journal_mode = WAL");
    execSql(db, "PRAGMA synchronous = NORMAL");
    if (!makeTables(db)) {
        *outError = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool execSql(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "rankservice: %s\n", error ? error : "statement failed");
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool hasPlayer(sqlite3* db, const std::string& account) {
    SqlStatement statement;
    if (!statement.prepare(db, "SELECT 1 FROM players WHERE account = ?1")) {
        return false;
    }
    SqlStatement::Use use = statement.use();
    use.bind(1, account);
    return use.step() == SQLITE_ROW;
}
