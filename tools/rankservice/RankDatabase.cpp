#include "RankDatabase.h"

#include <sqlite3.h>

#include <cstdio>

namespace {

// One prepared statement, finalized at the end of its scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "rankservice: cannot prepare a statement: %s\n", sqlite3_errmsg(db));
            _statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return _statement != nullptr; }
    // Values are bound, never spliced into the text: no input changes what a statement does.
    Statement& bind(int index, const std::string& text) {
        sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, int64_t value) {
        sqlite3_bind_int64(_statement, index, value);
        return *this;
    }
    int step() { return _statement ? sqlite3_step(_statement) : SQLITE_ERROR; }
    int64_t integer(int column) { return sqlite3_column_int64(_statement, column); }
    std::string text(int column) {
        const unsigned char* value = sqlite3_column_text(_statement, column);
        return value ? reinterpret_cast<const char*>(value) : "";
    }

private:
    sqlite3_stmt* _statement = nullptr;
};

const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  account TEXT PRIMARY KEY, nick TEXT NOT NULL, roleid INTEGER NOT NULL, level INTEGER NOT NULL,
  date TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS weekly (
  account TEXT NOT NULL, week INTEGER NOT NULL, run INTEGER NOT NULL, level INTEGER NOT NULL,
  PRIMARY KEY (account, week));
CREATE TABLE IF NOT EXISTS codes (code TEXT PRIMARY KEY, type INTEGER NOT NULL, uses INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS redeemed (code TEXT NOT NULL, account TEXT NOT NULL, PRIMARY KEY (code, account));
)";

// The ordered ranking both queries read: place by the order, ties broken by account so places are
// stable.
const char* const kWeekRanking = R"(
SELECT place, account, nick, roleid, level, run, date FROM (
  SELECT ROW_NUMBER() OVER (ORDER BY w.run DESC, w.level DESC, w.account) AS place, w.account AS account,
         p.nick AS nick, p.roleid AS roleid, w.level AS level, w.run AS run, p.date AS date
  FROM weekly w JOIN players p ON p.account = w.account WHERE w.week = ?1))";
const char* const kLevelRanking = R"(
SELECT place, account, nick, roleid, level, level, date FROM (
  SELECT ROW_NUMBER() OVER (ORDER BY level DESC, account) AS place, account, nick, roleid, level, date
  FROM players))";

RankRow rowOf(Statement& statement) {
    RankRow row;
    row.place = statement.integer(0);
    row.account = statement.text(1);
    row.nick = statement.text(2);
    row.roleid = statement.integer(3);
    row.level = statement.integer(4);
    row.value = statement.integer(5);
    row.date = statement.text(6);
    return row;
}

std::vector<RankRow> readRows(Statement& statement) {
    std::vector<RankRow> rows;
    while (statement.step() == SQLITE_ROW) {
        rows.push_back(rowOf(statement));
    }
    return rows;
}

} // namespace

RankDatabase::~RankDatabase() {
    sqlite3_close(_db);
}

bool RankDatabase::open(const std::string& path, std::string* outError) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *outError = _db ? sqlite3_errmsg(_db) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(_db, 2000);
    if (!exec(kSchema)) {
        *outError = sqlite3_errmsg(_db);
        return false;
    }
    return true;
}

bool RankDatabase::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "rankservice: %s\n", error ? error : "statement failed");
        sqlite3_free(error);
        return false;
    }
    return true;
}

bool RankDatabase::hasAccount(const std::string& account) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement statement(_db, "SELECT 1 FROM players WHERE account = ?1");
    statement.bind(1, account);
    return statement.step() == SQLITE_ROW;
}

bool RankDatabase::update(const PlayerUpdate& update, int64_t week) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    Statement player(_db,
                     "INSERT INTO players (account, nick, roleid, level, date) VALUES (?1, ?2, ?3, ?4, ?5) "
                     "ON CONFLICT (account) DO UPDATE SET nick = ?2, roleid = ?3, level = ?4, date = ?5");
    player.bind(1, update.account)
        .bind(2, update.nick)
        .bind(3, update.roleid)
        .bind(4, update.level)
        .bind(5, update.date);
    Statement weekly(_db, "INSERT INTO weekly (account, week, run, level) VALUES (?1, ?2, ?3, ?4) "
                          "ON CONFLICT (account, week) DO UPDATE SET run = ?3, level = ?4");
    weekly.bind(1, update.account).bind(2, week).bind(3, update.run).bind(4, update.level);
    const bool ok = player.step() == SQLITE_DONE && weekly.step() == SQLITE_DONE;
    exec(ok ? "COMMIT" : "ROLLBACK");
    return ok;
}

std::vector<RankRow> RankDatabase::weekTop(int64_t week, int limit) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement statement(_db, (std::string(kWeekRanking) + " WHERE place <= ?2 ORDER BY place").c_str());
    statement.bind(1, week).bind(2, static_cast<int64_t>(limit));
    return readRows(statement);
}

std::optional<RankRow> RankDatabase::weekPlace(int64_t week, const std::string& account) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement statement(_db, (std::string(kWeekRanking) + " WHERE account = ?2").c_str());
    statement.bind(1, week).bind(2, account);
    if (statement.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return rowOf(statement);
}

std::vector<RankRow> RankDatabase::levelTop(int limit) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement statement(_db, (std::string(kLevelRanking) + " WHERE place <= ?1 ORDER BY place").c_str());
    statement.bind(1, static_cast<int64_t>(limit));
    return readRows(statement);
}

std::optional<RankRow> RankDatabase::levelPlace(const std::string& account) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement statement(_db, (std::string(kLevelRanking) + " WHERE account = ?1").c_str());
    statement.bind(1, account);
    if (statement.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return rowOf(statement);
}

bool RankDatabase::addCode(const std::string& code, int type, int64_t uses) {
    std::lock_guard<std::mutex> lock(_mutex);
    Statement statement(_db, "INSERT INTO codes (code, type, uses) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT (code) DO UPDATE SET type = ?2, uses = ?3");
    statement.bind(1, code).bind(2, static_cast<int64_t>(type)).bind(3, uses);
    return statement.step() == SQLITE_DONE;
}

CodeVerdict RankDatabase::redeem(const std::string& code, const std::string& account, int* outType) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!exec("BEGIN IMMEDIATE")) {
        return CodeVerdict::Unknown;
    }
    CodeVerdict verdict = CodeVerdict::Accepted;
    Statement find(_db, "SELECT type, uses FROM codes WHERE code = ?1");
    find.bind(1, code);
    if (find.step() != SQLITE_ROW) {
        verdict = CodeVerdict::Unknown;
    } else {
        *outType = static_cast<int>(find.integer(0));
        Statement taken(_db, "SELECT 1 FROM redeemed WHERE code = ?1 AND account = ?2");
        taken.bind(1, code).bind(2, account);
        if (taken.step() == SQLITE_ROW) {
            verdict = CodeVerdict::AlreadyTaken;
        } else if (find.integer(1) <= 0) {
            verdict = CodeVerdict::UsedUp;
        }
    }
    if (verdict == CodeVerdict::Accepted) {
        Statement use(_db, "UPDATE codes SET uses = uses - 1 WHERE code = ?1");
        use.bind(1, code);
        Statement mark(_db, "INSERT INTO redeemed (code, account) VALUES (?1, ?2)");
        mark.bind(1, code).bind(2, account);
        if (use.step() != SQLITE_DONE || mark.step() != SQLITE_DONE) {
            verdict = CodeVerdict::Unknown;
        }
    }
    exec(verdict == CodeVerdict::Accepted ? "COMMIT" : "ROLLBACK");
    return verdict;
}
