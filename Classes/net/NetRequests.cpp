#include "net/NetRequests.h"

#include <cstdio>

#include "base/TextJoin.h"
#include "data/SaveRecord.h"
#include "data/TextUtils.h"
#include "net/NetSettings.h"
#include "network/HttpClient.h"

using tessel::network::HttpClient;
using tessel::network::HttpRequest;

namespace {

// The length of the valid UTF-8 sequence at `at`, 0 when none starts there (overlong forms and
// surrogates included).
size_t utf8SequenceAt(const std::string& text, size_t at, uint32_t* outCodePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        *outCodePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    *outCodePoint = code;
    return length;
}

bool isControl(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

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

void send(HttpRequest::Type type, const std::string& url, const std::string* body, const std::string& tag,
          const tessel::network::HttpRequestCallback& handler) {
    HttpClient* client = HttpClient::getInstance();
    if (!client) {
        return;
    }
    const std::string caFile = NetSettings::get().caFile;
    if (caFile != client->getSSLVerification()) {
        client->setSSLVerification(caFile);
    }
    auto* request = new HttpRequest();
    request->setRequestType(type);
    request->setUrl(url);
    if (body) {
        request->setRequestData(body->data(), body->size());
    }
    request->setTag(tag);
    request->setResponseCallback(handler);
    client->send(request);
    request->release();
}

} // namespace

std::string jsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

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
    std::string out;
    size_t at = 0;
    while (at < nick.size()) {
        uint32_t code = 0;
        const size_t length = utf8SequenceAt(nick, at, &code);
        if (length == 0) {
            ++at;
            continue;
        }
        if (!isControl(code)) {
            if (out.size() + length > kMaxNickBytes) {
                break;
            }
            out.append(nick, at, length);
        }
        at += length;
    }
    return out;
}

bool isServiceAccount(const std::string& account) {
    return account.size() == 32 && account.find_first_not_of("0123456789abcdef") == std::string::npos;
}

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
    replaceAll(compact, " ", "");
    return tessel::joinText("appId=2&channel=1&code=", percentEncode(compact),
                            "&account=", percentEncode(account));
}

void sendGetRequest(const std::string& baseUrl, const std::string& action, const std::string& query,
                    const std::string& tag, const tessel::network::HttpRequestCallback& handler) {
    send(HttpRequest::Type::GET, urlOf(baseUrl, action, query), nullptr, tag, handler);
}

void sendPostRequest(const std::string& baseUrl, const std::string& action, const std::string& body,
                     const std::string& tag, const tessel::network::HttpRequestCallback& handler) {
    send(HttpRequest::Type::POST, urlOf(baseUrl, action, ""), &body, tag, handler);
}
