// The ranking port's side of the service's file: players, their weekly runs, and the two rankings (the
// week's runs, all-time levels). Places come from orders kept in memory beside the tables (RankOrder),
// top lists from the tables' indexes, so no request reads more than a few rows. One connection, behind
// a lock of its own: the gift-code port has another (GiftCodeDatabase) and never waits on this one.
// One service per file: the orders follow this process's writes only.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RankOrder.h"
#include "SqlStatement.h"

struct sqlite3;

struct PlayerUpdate {
    std::string account; ///< 32 lower-case hex digits
    std::string nick;
    int64_t roleid = 0;
    int64_t level = 0; ///< all-time floors
    int64_t run = 0;   ///< the week's score as the game counts it
    std::string date;  ///< "YYYY-MM-DD HH:MM:SS" of the update
    int64_t seen = 0;  ///< the system clock's seconds at the update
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

/// A player's own places and the two top lists, as one reply shows them.
struct Standing {
    std::optional<RankRow> weekOwn;  ///< value: the week's run; none without a run that week
    std::optional<RankRow> levelOwn; ///< value: the level
    std::vector<RankRow> weekTop;
    std::vector<RankRow> levelTop;
};

class RankDatabase {
public:
    RankDatabase() = default;
    ~RankDatabase();
    RankDatabase(const RankDatabase&) = delete;
    RankDatabase& operator=(const RankDatabase&) = delete;

    /// Opens (creating) the file and reads the all-time order; false with the reason in outError.
    bool open(const std::string& path, std::string* outError);

    /// Reads the orders of the week and of the one before (its settlement) now, so that no request pays
    /// for reading a whole week.
    void readWeeks(int64_t week);

    /// Whether the service gave the account.
    bool hasAccount(const std::string& account);

    enum class Outcome { Stored, ClimbedTooFast, Failed };

    /// Records the player's nick, avatar and level, and the week's run. The week keeps its best run, and
    /// counts no more of a run than the floors climbed since the week began can score (floorScore each):
    /// the game reports its last week's score once more in the first update of a new week, before it
    /// hears of the new week. A new player's week counts RunBounds::kClimbBurstFloors of its floors at
    /// the most. A level above what can be climbed since the player's last update (RunBounds::maxLevel)
    /// is refused and nothing is stored. outCounted receives the run the week counted from this update.
    Outcome update(const PlayerUpdate& update, int64_t week, int64_t floorScore, int64_t* outCounted);

    /// The account's places in the week's and the all-time ranking, and the first `limit` of each.
    Standing standing(int64_t week, const std::string& account, int limit);

private:
    struct WeekRow {
        int64_t run = 0;
        int64_t level = 0;
        int64_t base = 0;
    };
    struct PlayerRow {
        int64_t level = 0;
        int64_t seen = 0;
    };

    bool prepareStatements();
    /// The week's order, read from the table on first use; the orders of older weeks are dropped.
    RankOrder& weekOrder(int64_t week);
    std::optional<WeekRow> weekRow(const std::string& account, int64_t week);
    std::optional<PlayerRow> playerRow(const std::string& account);

    std::mutex _mutex;
    sqlite3* _db = nullptr;
    RankOrder _levelOrder;
    std::map<int64_t, RankOrder> _weekOrders;
    SqlStatement _findPlayer, _findWeek, _storePlayer, _storeWeek, _weekOwn, _levelOwn, _weekTop, _levelTop,
        _begin, _commit, _rollback;
};
