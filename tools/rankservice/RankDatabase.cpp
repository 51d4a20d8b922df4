/*
 * Stores accepted updates in SQLite and keeps the same rows sorted in memory, so that a place is
 * found without counting rows. open reads the all-time order once; a week's order is read the
 * first time it is asked for. update changes the tables in one transaction and touches the orders
 * only after the commit, and standing then takes rows from the tables and places from the orders.
 * The public calls hold _mutex throughout, and the private helpers expect it to be held already,
 * since the mutex is not recursive.
 */
#include "RankDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "RunBounds.h"
#include "ServiceLog.h"
#include "ServiceSchema.h"

namespace {

// The run comes first and the level breaks ties, as in the ORDER BY of _weekTop. update and
// standing must build the key from the stored run and level, or the lookup in the order misses.
// The casts lose nothing for values RankService lets in, which lie between 0 and INT32_MAX.
RankKey weekKey(const std::string& account, int64_t run, int64_t level) {
    return RankKey{static_cast<int32_t>(run), static_cast<int32_t>(level), accountBytes(account)};
}

RankKey levelKey(const std::string& account, int64_t level) {
    return RankKey{static_cast<int32_t>(level), 0, accountBytes(account)};
}

// Columns: account, nick, roleid, level, value, date.
RankRow rowOf(const SqlStatement::Use& use, int64_t place) {
    RankRow row;
    row.place = place;
    row.account = use.text(0);
    row.nick = use.text(1);
    row.roleid = use.integer(2);
    row.level = use.integer(3);
    row.value = use.integer(4);
    row.date = use.text(5);
    return row;
}

} // namespace

RankDatabase::~RankDatabase() {
    // The statements are finalized after this body: the connection closes with the last of them.
    sqlite3_close_v2(_db);
}

bool RankDatabase::open(const std::string& path, std::string* outError) {
    std::lock_guard<std::mutex> lock(_mutex);
    _db = openServiceDatabase(path, outError);
    if (!_db || !prepareStatements()) {
        if (_db && outError->empty()) {
            *outError = sqlite3_errmsg(_db);
        }
        return false;
    }
    std::vector<RankKey> keys;
    SqlStatement all;
    all.prepare(_db, "SELECT account, level FROM players");
    SqlStatement::Use use = all.use();
    while (use.step() == SQLITE_ROW) {
        keys.push_back(levelKey(use.text(0), use.integer(1)));
    }
    _levelOrder.assign(std::move(keys));
    return true;
}

bool RankDatabase::prepareStatements() {
    // The order of the selected columns matters: playerRow, weekRow and rowOf read them by index.
    // On a second update in a week _storeWeek leaves base as it was, so the floors are still
    // counted from where the week's first update set it.
    return _findPlayer.prepare(_db, "SELECT level, seen FROM players WHERE account = ?1") &&
           _findWeek.prepare(_db, "SELECT run, level, base FROM weekly WHERE account = ?1 AND week = ?2") &&
           _storePlayer.prepare(_db, "INSERT INTO players (account, nick, roleid, level, date, seen) VALUES "
                                     "(?1, ?2, ?3, ?4, ?5, ?6) "
                                     "ON CONFLICT (account) DO UPDATE SET nick = ?2, roleid = ?3, level = "
                                     "?4, date = ?5, seen = ?6") &&
           _storeWeek.prepare(
               _db, "INSERT INTO weekly (account, week, run, level, base) VALUES (?1, ?2, ?3, ?4, ?5) "
                    "ON CONFLICT (account, week) DO UPDATE SET run = ?3, level = ?4") &&
           _weekOwn.prepare(_db,
                            "SELECT w.account, p.nick, p.roleid, w.level, w.run, p.date FROM weekly w "
                            "JOIN players p ON p.account = w.account WHERE w.account = ?1 AND w.week = ?2") &&
           _levelOwn.prepare(
               _db, "SELECT account, nick, roleid, level, level, date FROM players WHERE account = ?1") &&
           _weekTop.prepare(_db, "SELECT w.account, p.nick, p.roleid, w.level, w.run, p.date FROM weekly w "
                                 "JOIN players p ON p.account = w.account WHERE w.week = ?1 "
                                 "ORDER BY w.run DESC, w.level DESC, w.account LIMIT ?2") &&
           _levelTop.prepare(_db, "SELECT account, nick, roleid, level, level, date FROM players "
                                  "ORDER BY level DESC, account LIMIT ?1") &&
           _begin.prepare(_db, "BEGIN IMMEDIATE") && _commit.prepare(_db, "COMMIT") &&
           _rollback.prepare(_db, "ROLLBACK");
}

void RankDatabase::readWeeks(int64_t week) {
    std::lock_guard<std::mutex> lock(_mutex);
    weekOrder(week - 1);
    weekOrder(week);
}

bool RankDatabase::hasAccount(const std::string& account) {
    std::lock_guard<std::mutex> lock(_mutex);
    return playerRow(account).has_value();
}

std::optional<RankDatabase::PlayerRow> RankDatabase::playerRow(const std::string& account) {
    SqlStatement::Use use = _findPlayer.use();
    use.bind(1, account);
    if (use.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return PlayerRow{use.integer(0), use.integer(1)};
}

std::optional<RankDatabase::WeekRow> RankDatabase::weekRow(const std::string& account, int64_t week) {
    SqlStatement::Use use = _findWeek.use();
    use.bind(1, account).bind(2, week);
    if (use.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return WeekRow{use.integer(0), use.integer(1), use.integer(2)};
}

// The reference stays good until a later call loads another week and drops this one: the nodes of
// a map do not move when others are added.
RankOrder& RankDatabase::weekOrder(int64_t week) {
    auto found = _weekOrders.find(week);
    if (found != _weekOrders.end()) {
        return found->second;
    }
    std::vector<RankKey> keys;
    SqlStatement all;
    all.prepare(_db, "SELECT account, run, level FROM weekly WHERE week = ?1");
    SqlStatement::Use use = all.use();
    use.bind(1, week);
    while (use.step() == SQLITE_ROW) {
        keys.push_back(weekKey(use.text(0), use.integer(1), use.integer(2)));
    }
    RankOrder& order = _weekOrders[week];
    order.assign(std::move(keys));
    // A request reads this week and the one before (its settlement): older orders only take memory.
    const int64_t newest = _weekOrders.rbegin()->first;
    // With weeks 9 and 10 loaded, asking for 11 makes it the newest and drops 9. An older week
    // that was itself asked for is spared, because its reference is returned below.
    for (auto at = _weekOrders.begin(); at != _weekOrders.end();) {
        at = at->first < newest - 1 && at->first != week ? _weekOrders.erase(at) : std::next(at);
    }
    return order;
}

RankDatabase::Outcome RankDatabase::update(const PlayerUpdate& update, int64_t week, int64_t floorScore,
                                           int64_t* outCounted) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Loaded before the write: an order read from the table after it would already hold the new
    // row, and the insert at the end would add it twice.
    RankOrder& order = weekOrder(week);
    // IMMEDIATE takes SQLite's write lock now, so no other connection can write between the reads
    // below and the commit. When it fails, nothing has begun and there is nothing to roll back.
    if (_begin.use().step() != SQLITE_DONE) {
        return Outcome::Failed;
    }
    const std::optional<PlayerRow> oldPlayer = playerRow(update.account);
    // A first update has no earlier level to compare with and skips this check; its week is
    // bounded by the base chosen below.
    if (oldPlayer && update.level > RunBounds::maxLevel(oldPlayer->level, update.seen - oldPlayer->seen)) {
        serviceLog("a level %lld floors above the last, %lld s later, is more than can be climbed; refused",
                   static_cast<long long>(update.level - oldPlayer->level),
                   static_cast<long long>(update.seen - oldPlayer->seen));
        _rollback.use().step();
        return Outcome::ClimbedTooFast;
    }
    const std::optional<WeekRow> oldWeek = weekRow(update.account, week);
    // A new player's week counts no more floors than a player may report at once: the service never
    // saw the rest climbed.
    const int64_t base = oldWeek     ? oldWeek->base
                         : oldPlayer ? oldPlayer->level
                                     : std::max<int64_t>(0, update.level - RunBounds::kClimbBurstFloors);
    // With a base of 40, a level of 45 and a floorScore of 10, reachable is 50, so a reported run
    // of 80 counts as 50. A level below the base gives 0 rather than a negative run.
    const int64_t reachable = std::max<int64_t>(0, update.level - base) * floorScore;
    const int64_t counted = std::min(update.run, reachable);
    if (counted < update.run) {
        serviceLog("a run of %lld is more than %lld floors since the week began can score; %lld counted",
                   static_cast<long long>(update.run), static_cast<long long>(update.level - base),
                   static_cast<long long>(counted));
    }
    // If the week already holds 70, those 50 leave it at 70; the level stored beside it is still
    // the new one.
    const int64_t run = oldWeek ? std::max(oldWeek->run, counted) : counted;
    bool ok = false;
    {
        SqlStatement::Use player = _storePlayer.use();
        player.bind(1, update.account).bind(2, update.nick).bind(3, update.roleid).bind(4, update.level);
        player.bind(5, update.date).bind(6, update.seen);
        SqlStatement::Use weekly = _storeWeek.use();
        weekly.bind(1, update.account).bind(2, week).bind(3, run).bind(4, update.level).bind(5, base);
        ok = player.step() == SQLITE_DONE && weekly.step() == SQLITE_DONE;
    }
    if (!ok || _commit.use().step() != SQLITE_DONE) {
        std::fprintf(stderr, "rankservice: an update could not be stored: %s\n", sqlite3_errmsg(_db));
        _rollback.use().step();
        return Outcome::Failed;
    }
    // Only committed values reach the orders, so a failed write leaves them matching the tables.
    // The old key is rebuilt from the row read before the write, since erase needs an exact match;
    // without the erase the player would hold two places.
    if (oldPlayer) {
        _levelOrder.erase(levelKey(update.account, oldPlayer->level));
    }
    _levelOrder.insert(levelKey(update.account, update.level));
    if (oldWeek) {
        order.erase(weekKey(update.account, oldWeek->run, oldWeek->level));
    }
    order.insert(weekKey(update.account, run, update.level));
    *outCounted = counted;
    return Outcome::Stored;
}

// One lock spans the four reads, so no update falls between them and the places agree with the
// rows. Nick and date come from players, so even a past week shows them as last reported.
Standing RankDatabase::standing(int64_t week, const std::string& account, int limit) {
    std::lock_guard<std::mutex> lock(_mutex);
    Standing standing;
    const RankOrder& order = weekOrder(week);
    {
        SqlStatement::Use use = _weekOwn.use();
        use.bind(1, account).bind(2, week);
        if (use.step() == SQLITE_ROW) {
            RankRow row = rowOf(use, 0);
            row.place = static_cast<int64_t>(order.placeOf(weekKey(account, row.value, row.level)));
            standing.weekOwn = std::move(row);
        }
    }
    {
        SqlStatement::Use use = _levelOwn.use();
        use.bind(1, account);
        if (use.step() == SQLITE_ROW) {
            RankRow row = rowOf(use, 0);
            row.place = static_cast<int64_t>(_levelOrder.placeOf(levelKey(account, row.level)));
            standing.levelOwn = std::move(row);
        }
    }
    {
        SqlStatement::Use use = _weekTop.use();
        use.bind(1, week).bind(2, static_cast<int64_t>(limit));
        while (use.step() == SQLITE_ROW) {
            // The place is the number of rows so far plus one. It agrees with placeOf because the
            // ORDER BY sorts as ranksAhead does, and lower-case hex text sorts like its bytes.
            standing.weekTop.push_back(rowOf(use, static_cast<int64_t>(standing.weekTop.size()) + 1));
        }
    }
    {
        SqlStatement::Use use = _levelTop.use();
        use.bind(1, static_cast<int64_t>(limit));
        while (use.step() == SQLITE_ROW) {
            standing.levelTop.push_back(rowOf(use, static_cast<int64_t>(standing.levelTop.size()) + 1));
        }
    }
    return standing;
}
