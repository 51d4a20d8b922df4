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
/// A request to the ranking or gift-code service gives up after this, connecting included.
inline constexpr int kServiceRequestSeconds = 15;
/// The largest gift-code verdict taken: a few members.
inline constexpr size_t kCodeReplyMaxBytes = 4 * 1024;

/// The text as the inside of a JSON string: quote, backslash and control characters escaped.
std::string jsonEscape(const std::string& text);
/// The text with every byte outside RFC 3986's unreserved characters percent-encoded.
std::string percentEncode(const std::string& text);
/// The nickname as sent: invalid UTF-8 and hidden characters (NickText.h) dropped, cut to
/// kMaxNickBytes at a character boundary.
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
/// handler runs on the main thread with the response. The request follows no redirect, takes a reply
/// of the action's size only and gives up after kServiceRequestSeconds; a failure is logged once (the
/// action and the status or the error). An empty tag is the action. Main thread.
void sendGetRequest(const std::string& baseUrl, const std::string& action, const std::string& query,
                    const std::string& tag, const tessel::network::HttpRequestCallback& handler);
/// Sends a POST of the body to "<base>/<action>". Main thread.
void sendPostRequest(const std::string& baseUrl, const std::string& action, const std::string& body,
                     const std::string& tag, const tessel::network::HttpRequestCallback& handler);
