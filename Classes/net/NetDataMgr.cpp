#include "net/NetDataMgr.h"

#include <ctime>
#include <optional>
#include <vector>

#include "base/Director.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Scheduler.h"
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

// Answers the handler next frame with a response made here, as the HTTP client would.
void answerLocally(HttpRequest::Type type, const std::string& action, bool succeeded, const std::string& body,
                   const NetDataMgr::Handler& handler) {
    if (!handler) {
        return;
    }
    auto* request = new HttpRequest();
    request->setRequestType(type);
    request->setUrl(kLocalScheme + action);
    auto* response = new HttpResponse(request);
    request->release();
    response->setSucceeded(succeeded);
    response->setResponseCode(succeeded ? 200 : -1);
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    if (!succeeded) {
        response->setErrorBuffer("offline: no service address is set");
    }
    tessel::Director::getInstance()->getScheduler()->performFunctionInEngineThread([response, handler] {
        handler(nullptr, response);
        response->release();
    });
}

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

// The reply's body, or nothing when the transfer failed or the status is not 200.
std::optional<std::string> acceptedBody(HttpResponse* response, const char* action) {
    if (!response || !response->isSucceeded()) {
        tessel::log("net: '%s' got no reply%s%s", action, response ? ": " : "",
                    response ? response->getErrorBuffer().c_str() : "");
        return std::nullopt;
    }
    if (response->getResponseCode() != 200) {
        tessel::log("net: '%s' answered status %lld; nothing changes", action,
                    static_cast<long long>(response->getResponseCode()));
        return std::nullopt;
    }
    const std::vector<char>& data = response->getResponseData();
    return std::string(data.begin(), data.end());
}

int32_t ownRankOf(const RankOwnEntries& own) {
    for (const RankEntry& entry : own) {
        if (entry.node == kPlayerRankNode) {
            return entry.index;
        }
    }
    return 0;
}

} // namespace

void NetDataMgr::requestUpdateRole(const Handler& handler) {
    const std::string base = serviceUrl(NetSettings::get().rankServiceUrl, "updaterole");
    if (base.empty()) {
        answerLocally(HttpRequest::Type::POST, "updaterole", true, localDateReply(), handler);
        return;
    }
    sendPostRequest(base, "updaterole", buildUpdateRoleBody(UserData::getInstance()->current()), "", handler);
}

void NetDataMgr::requestSettle(const Handler& handler) {
    const std::string base = serviceUrl(NetSettings::get().rankServiceUrl, "settle");
    if (base.empty()) {
        answerLocally(HttpRequest::Type::GET, "settle", false, "", handler);
        return;
    }
    sendGetRequest(base, "settle", buildSettleQuery(UserData::getInstance()->current().account), "", handler);
}

void NetDataMgr::requestCheckCode(const std::string& code, const Handler& handler) {
    const std::string base = serviceUrl(NetSettings::get().giftServiceUrl, "checkCode");
    if (base.empty()) {
        answerLocally(HttpRequest::Type::GET, "checkCode", false, "", handler);
        return;
    }
    sendGetRequest(base, "checkCode", buildCheckCodeQuery(code, UserData::getInstance()->current().account),
                   "", handler);
}

bool NetDataMgr::parseRankReply(HttpClient*, HttpResponse* response) {
    const std::optional<std::string> body = acceptedBody(response, "updaterole");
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
    if (const std::optional<ServerDay> day = serverDayOf(reply->srvDate)) {
        _serverDay = day->day;
        _serverWeekday = day->weekday;
    } else {
        tessel::log("net: the reply's srvDate '%s' is no server day; the day stays %d",
                    reply->srvDate.substr(0, 32).c_str(), _serverDay);
    }
    return true;
}

bool NetDataMgr::parseSettleReply(HttpClient*, HttpResponse* response) {
    const std::optional<std::string> body = acceptedBody(response, "settle");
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

std::optional<NetDataMgr::CodeVerdict> NetDataMgr::parseCheckCodeReply(HttpResponse* response) {
    const std::optional<std::string> body = acceptedBody(response, "checkCode");
    if (!body || body->size() > kRankReplyMaxBytes) {
        return std::nullopt;
    }
    tessel::Json* root = tessel::jsonParse(body->c_str());
    std::optional<CodeVerdict> verdict;
    if (root && root->type == tessel::JsonObject) {
        verdict = CodeVerdict{tessel::jsonGetInt(root, "status", 0), tessel::jsonGetInt(root, "type", 0)};
        // Sets 1..8 exist; any other type names no reward and is ignored.
        if (verdict->type < 1 || verdict->type > 8) {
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

const RankGroup* NetDataMgr::getRankGroup() const {
    for (int g = 0; g < 2; ++g) {
        if (_rankList.nodes[g] == kPlayerRankNode) {
            return &_rankList.groups[g];
        }
    }
    return nullptr;
}
