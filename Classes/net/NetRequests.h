// The texts of the requests to the ranking and gift-code services, and their sending through the
// engine's HTTP client. Every outside text is escaped for where it goes: JSON strings in the body,
// percent-encoding in queries.
#pragma once

#include <cstdint>
#include <string>

#include "network/HttpRequest.h"

struct SaveRecord;

/// The longest nickname sent, in bytes (cut at a UTF-8 boundary).
inline constexpr size_t kMaxNickBytes = 32;

/// The text as the inside of a JSON string: quote, backslash and control characters escaped.
std::string jsonEscape(const std::string& text);
/// The text with every byte outside RFC 3986's unreserved characters percent-encoded.
std::string percentEncode(const std::string& text);
/// The nickname as sent: invalid UTF-8 and control characters dropped, cut to kMaxNickBytes at a
/// character boundary.
std::string sanitizeNick(const std::string& nick);
/// Whether the text is an account as the ranking service makes them: 32 lower-case hex digits.
bool isServiceAccount(const std::string& account);

/// The "updaterole" body: {"gameid":2,"chnlid":"1","version":3,"account":..,"nick":..,"roleid":..,
/// "level":..,"run":..,"diamond":..} from the save record, without blanks.
std::string buildUpdateRoleBody(const SaveRecord& record);
/// "gameid=2&version=3&account=<account>".
std::string buildSettleQuery(const std::string& account);
/// "appId=2&channel=1&code=<code without blanks>&account=<account>".
std::string buildCheckCodeQuery(const std::string& code, const std::string& account);

/// Sends a GET of "<base>/<action>?<query>" (no "?" for an empty query) through the HTTP client; the
/// handler runs on the main thread with the response. Main thread.
void sendGetRequest(const std::string& baseUrl, const std::string& action, const std::string& query,
                    const std::string& tag, const tessel::network::HttpRequestCallback& handler);
/// Sends a POST of the body to "<base>/<action>". Main thread.
void sendPostRequest(const std::string& baseUrl, const std::string& action, const std::string& body,
                     const std::string& tag, const tessel::network::HttpRequestCallback& handler);
