/*
 * Keeps gift codes and the record of their redemptions in SQLite, and settles each redemption
 * inside one write transaction. The statements prepared at opening are reused by later
 * redemptions, so open has to succeed first. Each call holds the same mutex from start to end,
 * because the connection and the statements' bindings are shared.
 */
#include "GiftCodeDatabase.h"

#include <sqlite3.h>

#include "ServiceSchema.h"

GiftCodeDatabase::~GiftCodeDatabase() {
    // The statements are finalized after this body: the connection closes with the last of them.
    sqlite3_close_v2(_db);
}

bool GiftCodeDatabase::open(const std::string& path, std::string* outError) {
    std::lock_guard<std::mutex> lock(_mutex);
    _db = openServiceDatabase(path, outError);
    const bool prepared =
        _db && _findCode.prepare(_db, "SELECT type, uses FROM codes WHERE code = ?1") &&
        _findTaken.prepare(_db, "SELECT 1 FROM redeemed WHERE code = ?1 AND account = ?2") &&
        _use.prepare(_db, "UPDATE codes SET uses = uses - 1 WHERE code = ?1") &&
        _mark.prepare(_db, "INSERT INTO redeemed (code, account) VALUES (?1, ?2)") &&
        _begin.prepare(_db, "BEGIN IMMEDIATE") && _commit.prepare(_db, "COMMIT") &&
        _rollback.prepare(_db, "ROLLBACK");
    // Adds SQLite's message when a prepare failed, without overwriting a reason already given.
    if (_db && !prepared && outError->empty()) {
        *outError = sqlite3_errmsg(_db);
    }
    return prepared;
}

bool GiftCodeDatabase::hasAccount(const std::string& account) {
    std::lock_guard<std::mutex> lock(_mutex);
    return hasPlayer(_db, account);
}

// Setting an existing code again leaves its rows in redeemed alone, so accounts that took it
// before still get AlreadyTaken.
bool GiftCodeDatabase::addCode(const std::string& code, int type, int64_t uses) {
    std::lock_guard<std::mutex> lock(_mutex);
    SqlStatement statement;
    if (!statement.prepare(_db, "INSERT INTO codes (code, type, uses) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT (code) DO UPDATE SET type = ?2, uses = ?3")) {
        return false;
    }
    SqlStatement::Use use = statement.use();
    use.bind(1, code).bind(2, static_cast<int64_t>(type)).bind(3, uses);
    return use.step() == SQLITE_DONE;
}

CodeVerdict GiftCodeDatabase::redeem(const std::string& code, const std::string& account, int* outType) {
    std::lock_guard<std::mutex> lock(_mutex);
    // BEGIN IMMEDIATE takes the write lock before the first read, so no other connection can
    // change the uses between the checks and the update.
    if (_begin.use().step() != SQLITE_DONE) {
        return CodeVerdict::Failed;
    }
    CodeVerdict verdict = CodeVerdict::Accepted;
    if (!hasPlayer(_db, account)) {
        verdict = CodeVerdict::UnknownAccount;
    } else {
        SqlStatement::Use find = _findCode.use();
        find.bind(1, code);
        if (find.step() != SQLITE_ROW) {
            verdict = CodeVerdict::Unknown;
        } else {
            *outType = static_cast<int>(find.integer(0));
            SqlStatement::Use taken = _findTaken.use();
            taken.bind(1, code).bind(2, account);
            // Tested before the uses left: the account that took the last use hears AlreadyTaken,
            // not UsedUp.
            if (taken.step() == SQLITE_ROW) {
                verdict = CodeVerdict::AlreadyTaken;
            } else if (find.integer(1) <= 0) {
                verdict = CodeVerdict::UsedUp;
            }
        }
    }
    if (verdict == CodeVerdict::Accepted) {
        SqlStatement::Use use = _use.use();
        use.bind(1, code);
        SqlStatement::Use mark = _mark.use();
        mark.bind(1, code).bind(2, account);
        if (use.step() != SQLITE_DONE || mark.step() != SQLITE_DONE) {
            verdict = CodeVerdict::Failed;
        }
    }
    // A failed commit is rolled back too and becomes Failed, while a refusal keeps its own
    // verdict.
    if (verdict != CodeVerdict::Accepted || _commit.use().step() != SQLITE_DONE) {
        _rollback.use().step();
        return verdict == CodeVerdict::Accepted ? CodeVerdict::Failed : verdict;
    }
    return verdict;
}
