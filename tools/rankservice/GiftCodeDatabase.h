// The gift-code port's side of the service's file: the codes, their uses left, and who took which. A
// connection and a lock of its own, so that a code check never waits for the ranking port's work.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "SqlStatement.h"

struct sqlite3;

enum class CodeVerdict { Accepted, Unknown, UsedUp, AlreadyTaken, UnknownAccount, Failed };

class GiftCodeDatabase {
public:
    GiftCodeDatabase() = default;
    ~GiftCodeDatabase();
    GiftCodeDatabase(const GiftCodeDatabase&) = delete;
    GiftCodeDatabase& operator=(const GiftCodeDatabase&) = delete;

    /// Opens (creating) the file; false with the reason in outError.
    bool open(const std::string& path, std::string* outError);

    /// Whether the service gave the account.
    bool hasAccount(const std::string& account);
    /// Adds a code (or sets its type and uses).
    bool addCode(const std::string& code, int type, int64_t uses);
    /// Takes one use of the code for an account the service gave, once per account; the set's type when
    /// accepted.
    CodeVerdict redeem(const std::string& code, const std::string& account, int* outType);

private:
    std::mutex _mutex;
    sqlite3* _db = nullptr;
    SqlStatement _findCode, _findTaken, _use, _mark, _begin, _commit, _rollback;
};
