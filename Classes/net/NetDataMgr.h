// The client of the ranking and gift-code services: builds and sends the requests, parses the two
// ranking replies and keeps their last results, with the server day the game counts days by. Replies
// reach the handlers the callers pass, on the main thread; the handlers call the parse operations.
// With a service address unset nothing is sent: "updaterole" then answers next frame with a local reply
// that holds only the device's date, and the other requests with a failed transfer. A service that
// answers 429 is not asked again before the wait it gave (its Retry-After, an hour at most); meanwhile
// its requests answer as failed transfers. An "updaterole" that the service answers with "unknown
// account" asks for a new account, as on a first run. Main thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ground/GameSingleton.h"
#include "net/RankRecords.h"
#include "network/HttpRequest.h"

namespace tessel::network {
class HttpClient;
class HttpResponse;
} // namespace tessel::network

class NetDataMgr : public GameSingleton<NetDataMgr> {
public:
    using Handler = tessel::network::HttpRequestCallback;

    /// POSTs the player's entry (from the save data) to the ranking service.
    void requestUpdateRole(const Handler& handler);
    /// GETs last week's final ranking.
    void requestSettle(const Handler& handler);
    /// GETs the gift-code service's verdict on the code (blanks removed).
    void requestCheckCode(const std::string& code, const Handler& handler);

    /// Parses an "updaterole" reply into the own entries, the rank list and the server day, and sets the
    /// rank and rank-list loaded flags. A failed transfer, a status other than 200 or a refused reply
    /// changes nothing (false). The client may be null (a local reply).
    bool parseRankReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response);
    /// Parses a "settle" reply into the settle record and sets its loaded flag; as above.
    bool parseSettleReply(tessel::network::HttpClient* client, tessel::network::HttpResponse* response);

    /// The gift-code service's verdict: nothing when the transfer failed, the status is not 200 or the
    /// reply is not a JSON object; else its "status" and its "type" (0 unless 1..8, a set of the gift
    /// rewards).
    struct CodeVerdict {
        int32_t status = 0;
        int32_t type = 0;
    };
    static std::optional<CodeVerdict> parseCheckCodeReply(tessel::network::HttpResponse* response);

    const RankReplyRecord& getRankReply() const { return _rankReply; }
    const SettleReplyRecord& getSettleReply() const { return _settleReply; }
    const RankList& getRankList() const { return _rankList; }
    /// The place of the own entry of node 1001 of the last "updaterole" reply; 0 when none.
    int32_t getOwnRank() const;
    /// The same of the last "settle" reply: the player's final place of last week.
    int32_t getSettleOwnRank() const;
    /// The group of the rank list whose node is 1001; null when neither is.
    const RankGroup* getRankGroup() const;

    bool isRankLoaded() const { return _rankLoaded; }
    bool isRankListLoaded() const { return _rankListLoaded; }
    bool isSettleLoaded() const { return _settleLoaded; }
    /// Days since 2016-06-12 of the ranking service's date; -1 until a reply brought one.
    int32_t getServerDay() const { return _serverDay; }
    /// 1 Monday .. 7 Sunday of that day (1 at first).
    int32_t getServerWeekday() const { return _serverWeekday; }

private:
    friend class GameSingleton<NetDataMgr>;
    NetDataMgr() = default;

    enum class Service { Ranking, GiftCode };

    void sendUpdateRole(const Handler& handler, bool mayAskForAccount);
    /// Answers the handler as a failed transfer (logged) while the service's asked wait lasts.
    bool waitsForService(Service service, tessel::network::HttpRequest::Type type, const char* action,
                         const Handler& handler);
    /// The handler, after noting a wait the service asks for.
    static Handler watched(Service service, Handler handler);

    std::array<std::chrono::steady_clock::time_point, 2> _retryAfter{};

    bool _rankLoaded = false;
    bool _rankListLoaded = false;
    bool _settleLoaded = false;
    int32_t _serverDay = -1;
    int32_t _serverWeekday = 1;
    RankReplyRecord _rankReply;
    RankList _rankList;
    SettleReplyRecord _settleReply;
};
