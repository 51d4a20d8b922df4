/*
 * Builds the text of the three requests and hands them to the engine's HTTP client. The build
 * functions only turn a save record or plain strings into escaped text. sendGetRequest and
 * sendPostRequest form the address with urlOf and meet in send, which sets the limits of the
 * request and wraps the handler. Whether an address may be used is not asked here: callers settle
 * that first, as NetDataMgr does with isPermittedUrl.
 */
#include "net/NetRequests.h"

#include <cstdio>

#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/SaveRecord.h"
#include "data/TextUtils.h"
#include "net/NetSettings.h"
#include "net/NickText.h"
#include "net/RankReplyParser.h"
#include "network/HttpClient.h"
#include "network/HttpResponse.h"

using tessel::network::HttpClient;
using tessel::network::HttpRequest;

namespace {

// Slashes at the end of the base are dropped so that exactly one stands before the action:
// "base//" with "settle" and "gameid=2" gives "base/settle?gameid=2".
std::string urlOf(const std::string& baseUrl, const std::string& action, const std::string& query) {
    std::string url = baseUrl;
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    url += tessel::joinText("/", action);
    if (!query.empty()) {
        url += tessel::joinText("?", query);
    }
    return url;
}

// What a reply of each action may hold: the ranking replies' limit, or a verdict's few bytes.
size_t replyLimitOf(const std::string& action) {
    return action == "checkCode" ? kCodeReplyMaxBytes : kRankReplyMaxBytes;
}

void send(HttpRequest::Type type, const std::string& url, const std::string& action, const std::string* body,
          const std::string& tag, const tessel::network::HttpRequestCallback& handler) {
    HttpClient* client = HttpClient::getInstance();
    if (!client) {
        return;
    }
    const std::string caFile = NetSettings::get().caFile;
    // Compared on each request, so a changed setting takes effect with the next one and an
    // unchanged one leaves the client alone.
    if (caFile != client->getSSLVerification()) {
        client->setSSLVerification(caFile);
    }
    auto* request = new HttpRequest();
    request->setRequestType(type);
    request->setUrl(url);
    // A null body marks a GET; a POST passes its body even when it is empty.
    if (body) {
        request->setRequestData(body->data(), body->size());
    }
    request->setTag(tag.empty() ? action : tag);
    // Our service never redirects: a redirect comes from something else, and the account stays with
    // the address the player set.
    request->setFollowRedirects(false);
    request->setMaxResponseBytes(replyLimitOf(action));
    request->setTimeout(kServiceRequestSeconds);
    // A failed transfer is logged by the client, with the action as its tag; a refusal here. Neither
    // line holds the query, the body or an account.
    request->setResponseCallback(
        [action, handler](tessel::network::HttpClient* http, tessel::network::HttpResponse* response) {
            if (response && response->isSucceeded() && response->getResponseCode() != 200) {
                tessel::log("net: '%s' answered status %lld", action.c_str(),
                            static_cast<long long>(response->getResponseCode()));
            }
            // The handler gets refusals and failures too; NetDataMgr depends on that to see a 429
            // or an unknown account.
            if (handler) {
                handler(http, response);
            }
        });
    client->send(request);
    // Gives up this function's own reference; the client has to hold the request while it is under
    // way.
    request->release();
}

} // namespace

std::string jsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            // Six characters and the terminator fit.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Works byte by byte, so a character of several bytes gives several groups: 0xC3 0xA9 becomes
// %C3%A9. A space becomes %20, not a plus sign.
std::string percentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string sanitizeNick(const std::string& nick) {
    return cleanNick(nick, kMaxNickBytes);
}

// An empty text is no account, and upper-case digits are refused.
bool isServiceAccount(const std::string& account) {
    return account.size() == 32 && account.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "level" and "diamond" both carry totalFloor. The nick is cleaned and cut before it is escaped,
// so the limit counts its real bytes and cannot split an escape: 32 quotes are kept and take 64
// bytes in the body.
std::string buildUpdateRoleBody(const SaveRecord& record) {
    const std::string floors = std::to_string(record.totalFloor);
    return tessel::joinText(
        "{\"gameid\":2,\"chnlid\":\"1\",\"version\":3,\"account\":\"", jsonEscape(record.account),
        "\",\"nick\":\"", jsonEscape(sanitizeNick(record.nick)), "\",\"roleid\":", record.headId,
        ",\"level\":", floors, ",\"run\":", record.weeklyScore, ",\"diamond\":", floors, "}");
}

std::string buildSettleQuery(const std::string& account) {
    return tessel::joinText("gameid=2&version=3&account=", percentEncode(account));
}

std::string buildCheckCodeQuery(const std::string& code, const std::string& account) {
    std::string compact = code;
    // Only the space character is removed, so "AB CD 12" is sent as "ABCD12"; a tab would stay and
    // be percent-encoded.
    replaceAll(compact, " ", "");
    return tessel::joinText("appId=2&channel=1&code=", percentEncode(compact),
                            "&account=", percentEncode(account));
}

void sendGetRequest(const std::string& baseUrl, const std::string& action, const std::string& query,
                    const std::string& tag, const tessel::network::HttpRequestCallback& handler) {
    send(HttpRequest::Type::GET, urlOf(baseUrl, action, query), action, nullptr, tag, handler);
}

void sendPostRequest(const std::string& baseUrl, const std::string& action, const std::string& body,
                     const std::string& tag, const tessel::network::HttpRequestCallback& handler) {
    send(HttpRequest::Type::POST, urlOf(baseUrl, action, ""), action, &body, tag, handler);
}
