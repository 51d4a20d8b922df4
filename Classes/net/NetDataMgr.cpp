/*
 * Sends the game's requests to the ranking and gift-code services and turns the replies into
 * records the game reads later. Each request method takes the same path: it finds the base
 * address, checks whether the service asked for a wait, then sends with a handler wrapped by
 * watched. When either check stops it, answerLocally gives the handler a response made here
 * instead. The two ranking parsers read the whole body before they change a member, while
 * parseCheckCodeReply keeps nothing and returns its verdict.
 */
#include "net/NetDataMgr.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "base/Director.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "net/NetRequests.h"
#include "net/NetSettings.h"
#include "net/RankReplyParser.h"
#include "network/HttpResponse.h"

using tessel::network::HttpClient;
using tessel::network::HttpRequest;
using tessel::network::HttpResponse;

namespace {

// The address of the requests answered here: their replies bring only a date.
constexpr const char* kLocalScheme = "offline:";

constexpr int kHttpTooManyRequests = 429;
constexpr int kHttpForbidden = 403;
// A wait the service asks for is kept within these; without a Retry-After, the default.
constexpr int kDefaultRetrySeconds = 60;
constexpr int kLongestRetrySeconds = 3600;

// Answers the handler next frame with a response made here, as the HTTP client would.
void answerLocally(HttpRequest::Type type, const std::string& action, bool succeeded, const std::string& body,
                   const NetDataMgr::Handler& handler,
                   const char* why = "offline: no service address is set") {
    // Without a handler nobody would take the response or release it, so none is made.
    if (!handler) {
        return;
    }
    auto* request = new HttpRequest();
    request->setRequestType(type);
    // An address such as "offline:updaterole" is how parseRankReply later tells this reply from
    // one the service sent.
    request->setUrl(kLocalScheme + action);
    auto* response = new HttpResponse(request);
    // The response has to hold the request from here on, since parseRankReply reads the address
    // through it.
    request->release();
    response->setSucceeded(succeeded);
    response->setResponseCode(succeeded ? 200 : -1);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    if (!succeeded) {
        response->setErrorBuffer(why);
    }
    // The handler runs after the request method has returned, as with a real transfer, so a caller
    // can finish its own setup first. The response is released as soon as the handler returns; a
    // handler that wants it longer must retain it.
    tessel::Director::getInstance()->getScheduler()->performFunctionInEngineThread([response, handler] {
        handler(nullptr, response);
        response->release();
    });
}

// The format string writes the JSON itself, for example {"srvDate":"2024-05-06 07:08:09"}, which
// is 33 characters and fits the buffer. The date is the device's local time, in the member that
// parseRankReply gives to serverDayOf.
std::string localDateReply() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "{\"srvDate\":\"%Y-%m-%d %H:%M:%S\"}", &local);
    return text;
}

// The service's base address, or empty (logged) when it is unset or may not be reached.
std::string serviceUrl(const std::string& setting, const char* action) {
    if (setting.empty()) {
        return std::string();
    }
    if (!isPermittedUrl(setting)) {
        tessel::log("net: '%s' is not sent", action);
        return std::string();
    }
    return setting;
}

// The reply's body, or nothing when the transfer failed or the status is not 200 (each logged where it
// happened: the HTTP client, the request's own handler).
std::optional<std::string> acceptedBody(HttpResponse* response) {
    if (!response || !response->isSucceeded() || response->getResponseCode() != 200) {
        return std::nullopt;
    }
    const std::vector<char>& data = response->getResponseData();
    return std::string(data.begin(), data.end());
}

// The value of the reply head's first field of the name (any case); empty when absent.
std::string headerValue(HttpResponse* response, const char* name) {
    const std::vector<char>& head = response->getResponseHeader();
    const std::string text(head.begin(), head.end());
    // The leading newline ties the name to the start of a line: "X-Retry-After:" does not match
    // "Retry-After:", and neither does the status line, which has no newline before it.
    const std::string wanted = tessel::joinText("\n", name, ":");
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (text.size() - at >= wanted.size() &&
            std::equal(wanted.begin(), wanted.end(), text.begin() + static_cast<long>(at),
                       [](char a, char b) {
                           // tolower is undefined for a negative char, hence the casts.
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       })) {
            // Blanks after the colon are skipped and the value runs to the next newline, so
            // "Retry-After: 120" with a CR LF ending gives "120" plus the CR. A caller must bear
            // that last character, as atoi does.
            const size_t start = text.find_first_not_of(' ', at + wanted.size());
            const size_t end = text.find('\n', at + 1);
            return start == std::string::npos
                       ? std::string()
                       : text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
    }
    return std::string();
}

// The service's own answer that it did not give the account (it then answers every route so).
bool isUnknownAccountReply(HttpResponse* response) {
    if (!response || !response->isSucceeded() || response->getResponseCode() != kHttpForbidden) {
        return false;
    }
    const std::vector<char>& data = response->getResponseData();
    // A body above the limit is not parsed, so a long 403 page counts as some other refusal and
    // leaves the account alone.
    tessel::Json* root = data.size() <= kCodeReplyMaxBytes
                             ? tessel::jsonParse(std::string(data.begin(), data.end()).c_str())
                             : nullptr;
    const char* error =
        root && root->type == tessel::JsonObject ? tessel::jsonGetString(root, "error", "") : "";
    // Compared before the tree is disposed, because the text may belong to the tree.
    const bool unknown = std::strcmp(error, "unknown account") == 0;
    tessel::jsonDispose(root);
    return unknown;
}

// The first entry of the player's node decides; 0 stands for no place.
int32_t ownRankOf(const RankOwnEntries& own) {
    for (const RankEntry& entry : own) {
        if (entry.node == kPlayerRankNode) {
            return entry.index;
        }
    }
    return 0;
}

} // namespace

// True means the request is already dealt with and the caller must return without sending. The
// service's enum value is the index into _retryAfter, so a new Service needs a larger array. A
// slot that was never set holds the clock's epoch, which lies in the past. The steady clock keeps
// a change of the device's date from shortening or stretching the wait.
bool NetDataMgr::waitsForService(Service service, HttpRequest::Type type, const char* action,
                                 const Handler& handler) {
    const auto now = std::chrono::steady_clock::now();
    const auto until = _retryAfter[static_cast<size_t>(service)];
    if (now >= until) {
        return false;
    }
    // The cast drops the fraction, so one is added: with 2.3 seconds left the log says 3, never 0.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(until - now).count() + 1;
    tessel::log("net: '%s' not sent: the service asked to wait %lld more seconds", action,
                static_cast<long long>(seconds));
    answerLocally(type, action, false, "", handler, "net: waiting as the service asked");
    return true;
}

// The wait is stored before the inner handler runs, so a handler that asks again at once already
// meets it. The 429 itself is still passed on, and the parse methods refuse it like every status
// other than 200.
NetDataMgr::Handler NetDataMgr::watched(Service service, Handler handler) {
    return [service, handler](HttpClient* client, HttpResponse* response) {
        if (response && response->isSucceeded() && response->getResponseCode() == kHttpTooManyRequests) {
            const int asked = std::atoi(headerValue(response, "Retry-After").c_str());
            // atoi gives 0 for a missing header and for a Retry-After written as a date, and both
            // then take the default of 60. "5" stays 5 and "7200" is cut to 3600.
            const int seconds = std::clamp(asked > 0 ? asked : kDefaultRetrySeconds, 1, kLongestRetrySeconds);
            // A later 429 replaces the earlier wait, even with a shorter one.
            NetDataMgr::getInstance()->_retryAfter[static_cast<size_t>(service)] =
                std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        }
        if (handler) {
            handler(client, response);
        }
    };
}

void NetDataMgr::requestUpdateRole(const Handler& handler) {
    sendUpdateRole(handler, true);
}

// mayAskForAccount limits the repeat: the first send passes true and the repeat false, so one call
// sends at most twice. The caller's handler is called for the final answer only, not for the
// refusal that led to the repeat.
void NetDataMgr::sendUpdateRole(const Handler& handler, bool mayAskForAccount) {
    const std::string base = serviceUrl(NetSettings::get().rankServiceUrl, "updaterole");
    if (base.empty()) {
        answerLocally(HttpRequest::Type::POST, "updaterole", true, localDateReply(), handler);
        return;
    }
    if (waitsForService(Service::Ranking, HttpRequest::Type::POST, "updaterole", handler)) {
        return;
    }
    const Handler reply = [handler, mayAskForAccount](HttpClient* client, HttpResponse* response) {
        // The save is fetched when the reply arrives, not when the request was sent, so the record
        // changed here is the current one.
        SaveRecord& save = UserData::getInstance()->current();
        // The account the save holds was not given by this service: a new one, as on a first run.
        if (mayAskForAccount && isUnknownAccountReply(response) && !save.account.empty()) {
            tessel::log("net: the service does not know the saved account; asking for a new one");
            save.account.clear();
            // With the account now empty the body is built again from the save. The second send
            // passes the address and wait checks anew, so it may also end in a local answer.
            NetDataMgr::getInstance()->sendUpdateRole(handler, false);
            return;
        }
        if (handler) {
            handler(client, response);
        }
    };
    // watched goes around the account check, so a 429 is noted before reply looks at the response.
    sendPostRequest(base, "updaterole", buildUpdateRoleBody(UserData::getInstance()->current()), "",
                    watched(Service::Ranking, reply));
}

void NetDataMgr::requestSettle(const Handler& handler) {
    const std::string base = serviceUrl(NetSettings::get().rankServiceUrl, "settle");
    if (base.empty()) {
        answerLocally(HttpRequest::Type::GET, "settle", false, "", handler);
        return;
    }
    if (waitsForService(Service::Ranking, HttpRequest::Type::GET, "settle", handler)) {
        return;
    }
    sendGetRequest(base, "settle", buildSettleQuery(UserData::getInstance()->current().account), "",
                   watched(Service::Ranking, handler));
}

void NetDataMgr::requestCheckCode(const std::string& code, const Handler& handler) {
    const std::string base = serviceUrl(NetSettings::get().giftServiceUrl, "checkCode");
    if (base.empty()) {
        answerLocally(HttpRequest::Type::GET, "checkCode", false, "", handler);
        return;
    }
    // The gift-code service has its own wait; a 429 from the ranking service does not hold back
    // codes.
    if (waitsForService(Service::GiftCode, HttpRequest::Type::GET, "checkCode", handler)) {
        return;
    }
    sendGetRequest(base, "checkCode", buildCheckCodeQuery(code, UserData::getInstance()->current().account),
                   "", watched(Service::GiftCode, handler));
}

// Both ways to return false come before the first assignment, so a refused reply leaves the last
// results as they were. The client argument is unused.
bool NetDataMgr::parseRankReply(HttpClient*, HttpResponse* response) {
    const std::optional<std::string> body = acceptedBody(response);
    if (!body) {
        return false;
    }
    const std::optional<ParsedRankReply> reply = parseRankReplyText(*body);
    if (!reply) {
        return false;
    }
    const bool local =
        response->getHttpRequest() && response->getHttpRequest()->getUrl().starts_with(kLocalScheme);
    // A local reply turns the calendar only: no ranking was loaded.
    _rankLoaded = _rankLoaded || !local;
    _rankListLoaded = _rankListLoaded || !local;
    // An account in another form would be sent back and refused ever after: the old one stays.
    if (reply->account && isServiceAccount(*reply->account)) {
        _rankReply.account = *reply->account;
    } else if (reply->account && !reply->account->empty()) {
        tessel::log("net: the reply's account is not in the service's form; the old one is kept");
    }
    _rankReply.nick = reply->nick;
    for (const RankEntry& entry : reply->own) {
        fillOwnEntry(_rankReply.own, entry);
    }
    fillRankList(_rankList, reply->groups);
    // Day and weekday are set together from one date, so they cannot come from two different
    // replies.
    if (const std::optional<ServerDay> day = serverDayOf(reply->srvDate)) {
        _serverDay = day->day;
        _serverWeekday = day->weekday;
    } else {
        tessel::log("net: the reply's srvDate '%s' is no server day; the day stays %d",
                    reply->srvDate.substr(0, 32).c_str(), _serverDay);
    }
    return true;
}

// Works like parseRankReply but writes only the settle record and its flag; the server day, the
// account and the current ranking stay untouched.
bool NetDataMgr::parseSettleReply(HttpClient*, HttpResponse* response) {
    const std::optional<std::string> body = acceptedBody(response);
    if (!body) {
        return false;
    }
    const std::optional<ParsedRankReply> reply = parseRankReplyText(*body);
    if (!reply) {
        return false;
    }
    _settleLoaded = true;
    _settleReply.date = reply->date;
    for (const RankEntry& entry : reply->own) {
        fillOwnEntry(_settleReply.own, entry);
    }
    fillRankList(_settleReply.list, reply->groups);
    return true;
}

// No value and a type of 0 differ: the first means there was no usable answer, the second that the
// service answered but named no reward set. A missing "status" or "type" reads as 0.
std::optional<NetDataMgr::CodeVerdict> NetDataMgr::parseCheckCodeReply(HttpResponse* response) {
    const std::optional<std::string> body = acceptedBody(response);
    if (!body || body->size() > kCodeReplyMaxBytes) {
        return std::nullopt;
    }
    tessel::Json* root = tessel::jsonParse(body->c_str());
    std::optional<CodeVerdict> verdict;
    if (root && root->type == tessel::JsonObject) {
        verdict = CodeVerdict{tessel::jsonGetInt(root, "status", 0), tessel::jsonGetInt(root, "type", 0)};
        // Sets 1..8 exist; any other type names no reward and is ignored.
        if (verdict->type < 1 || verdict->type > 8) {
            // A type of 9 becomes 0, while the status that came with it is kept.
            verdict->type = 0;
        }
    } else {
        tessel::log("net: the gift-code reply is not a JSON object");
    }
    tessel::jsonDispose(root);
    return verdict;
}

int32_t NetDataMgr::getOwnRank() const {
    return ownRankOf(_rankReply.own);
}

int32_t NetDataMgr::getSettleOwnRank() const {
    return ownRankOf(_settleReply.own);
}

// The pointer leads into _rankList, so the next parseRankReply may change what it shows; copy what
// must last.
const RankGroup* NetDataMgr::getRankGroup() const {
    for (int g = 0; g < 2; ++g) {
        if (_rankList.nodes[g] == kPlayerRankNode) {
            return &_rankList.groups[g];
        }
    }
    return nullptr;
}
