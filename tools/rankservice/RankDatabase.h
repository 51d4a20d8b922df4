// The service's players, weekly runs and gift codes in one SQLite file. Every call takes the one
// connection's lock: the two servers' handler threads share it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

struct PlayerUpdate {
    std::string account; ///< 32 lower-case hex digits
    std::string nick;
    int64_t roleid = 0;
    int64_t level = 0;
    int64_t run = 0;
    std::string date; ///< "YYYY-MM-DD HH:MM:SS" of the update
};

struct RankRow {
    int64_t place = 0;
    std::string account;
    std::string nick;
    int64_t roleid = 0;
    int64_t level = 0;
    int64_t value = 0;
    std::string date;
};

enum class CodeVerdict { Accepted, Unknown, UsedUp, AlreadyTaken };

class RankDatabase {
public:
    ~RankDatabase();

    /// Opens (creating) the file and its tables; false with the reason in `outError`.
    bool open(const std::string& path, std::string* outError);

    /// Whether the account is known.
    bool hasAccount(const std::string& account);
    /// Records the player's nick, avatar and all-time level, and the run and level of the week.
    bool update(const PlayerUpdate& update, int64_t week);

    /// The top places of the week's run ranking (run, then level); value is the run.
    std::vector<RankRow> weekTop(int64_t week, int limit);
    /// The account's place in the week's ranking; nothing when it has no run that week.
    std::optional<RankRow> weekPlace(int64_t week, const std::string& account);
    /// The top places of the all-time level ranking; value is the level.
    std::vector<RankRow> levelTop(int limit);
    std::optional<RankRow> levelPlace(const std::string& account);

    /// Adds a code (or sets its type and uses).
    bool addCode(const std::string& code, int type, int64_t uses);
    /// Takes one use of the code for the account, once per account; the type when accepted.
    CodeVerdict redeem(const std::string& code, const std::string& account, int* outType);

private:
    bool exec(const char* sql);

    std::mutex _mutex;
    sqlite3* _db = nullptr;
};
