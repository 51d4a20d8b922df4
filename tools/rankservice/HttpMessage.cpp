/*
 * Turns the text of an HTTP/1.x request head into a checked RequestHead, and a ServiceReply into
 * the bytes to send. The parser splits the head into lines, checks the request line and then walks
 * the fields, leaving at the first fault with a head that carries only a refusal status. Path and
 * query stay undecoded, and escapes are resolved only when a parameter is looked up.
 */
#include "HttpMessage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "base/TextJoin.h"

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // The size test keeps std::equal inside b. The casts matter because std::tolower is undefined
    // for a negative char, which a byte above 0x7F can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return std::string();
    }
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool isTokenCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
}

// Whether the comma-separated field holds the token (any case).
bool listHolds(const std::string& field, const char* token) {
    size_t at = 0;
    // The "<=" admits at == size, a valid start for substr, so an empty field or one ending in a
    // comma gives a last empty item.
    while (at <= field.size()) {
        const size_t comma = field.find(',', at);
        const std::string item =
            trimmed(field.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (equalsIgnoringCase(item, token)) {
            return true;
        }
        if (comma == std::string::npos) {
            break;
        }
        at = comma + 1;
    }
    return false;
}

// The byte that the two hex digits at `at` write, or -1 when they are not two hex digits.
int hexByte(const std::string& text, size_t at) {
    // For the text "%4", at is 1 and 1 + 2 > 2, so the pointers below never pass the end.
    if (at + 2 > text.size()) {
        return -1;
    }
    unsigned value = 0;
    const char* first = text.data() + at;
    const std::from_chars_result read = std::from_chars(first, first + 2, value, 16);
    // from_chars stops at the first character that is no digit: "2F" gives 47, while "4G" ends
    // after one character and gives -1.
    return read.ec == std::errc() && read.ptr == first + 2 ? static_cast<int>(value) : -1;
}

// Keep-alive is off because the start of a next request cannot be relied on after a refused head.
RequestHead refused(int status) {
    RequestHead head;
    head.refusal = status;
    head.keepAlive = false;
    return head;
}

} // namespace

std::string ServiceRequest::header(const std::string& name) const {
    for (const auto& [field, value] : headers) {
        if (equalsIgnoringCase(field, name)) {
            return value;
        }
    }
    return std::string();
}

std::string ServiceRequest::param(const std::string& name) const {
    size_t at = 0;
    while (at <= query.size()) {
        const size_t amp = query.find('&', at);
        const std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        const size_t equals = pair.find('=');
        // The pair is split before it is decoded, so an escaped separator stays part of the value:
        // in "a=1%262&b", a reads as "1&2". For b there is no "=", so the whole pair is the name
        // and the value is empty.
        if (percentDecode(pair.substr(0, equals)) == name) {
            return equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        }
        if (amp == std::string::npos) {
            break;
        }
        at = amp + 1;
    }
    return std::string();
}

std::string percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (const int byte = c == '%' ? hexByte(text, i + 1) : -1; byte >= 0) {
            out += static_cast<char>(byte);
            // With the loop's own step this passes all three characters. Output is not decoded
            // again: "%2541" becomes "%41".
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

RequestHead parseRequestHead(const std::string& text, size_t maxBodyBytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            break;
        }
        at = end + 2;
    }
    if (lines.empty()) {
        return refused(400);
    }
    // The request line: METHOD SP TARGET SP HTTP/1.x, the target in origin form.
    const std::string& requestLine = lines[0];
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace =
        firstSpace == std::string::npos ? std::string::npos : requestLine.find(' ', firstSpace + 1);
    // Exactly two spaces are accepted, so a target with a raw blank in it is refused instead of
    // being cut at a guess.
    if (secondSpace == std::string::npos || requestLine.find(' ', secondSpace + 1) != std::string::npos) {
        return refused(400);
    }
    RequestHead head;
    head.method = requestLine.substr(0, firstSpace);
    const std::string target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string version = requestLine.substr(secondSpace + 1);
    if (head.method.empty() || !std::all_of(head.method.begin(), head.method.end(), isTokenCharacter) ||
        target.empty() || target[0] != '/' || (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return refused(400);
    }
    for (const char c : target) {
        // Stops control characters, such as a tab or a lone CR, before they reach the path or
        // query. Bytes above 0x7F pass.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            return refused(400);
        }
    }
    const size_t question = target.find('?');
    head.path = target.substr(0, question);
    head.query = question == std::string::npos ? std::string() : target.substr(question + 1);

    bool sawLength = false;
    std::string connection;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t colon = line.find(':');
        // No folded lines, no field without a name: both have served to smuggle requests.
        if (colon == std::string::npos || colon == 0 ||
            !std::all_of(line.begin(), line.begin() + static_cast<long>(colon), isTokenCharacter)) {
            return refused(400);
        }
        std::string name = line.substr(0, colon);
        std::string value = trimmed(line.substr(colon + 1));
        if (equalsIgnoringCase(name, "Content-Length")) {
            // Eighteen digits stay below 10^18, which strtoull holds without overflow. The
            // digits-only test also refuses a sign, which strtoull would accept.
            if (value.empty() || value.size() > 18 ||
                value.find_first_not_of("0123456789") != std::string::npos) {
                return refused(400);
            }
            const size_t length = std::strtoull(value.c_str(), nullptr, 10);
            // A repeated equal length is harmless, but two different ones leave the end of the
            // body ambiguous.
            if (sawLength && length != head.bodyBytes) {
                return refused(400);
            }
            sawLength = true;
            head.bodyBytes = length;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            return refused(411);
        } else if (equalsIgnoringCase(name, "Connection")) {
            connection = value;
        }
        head.headers.emplace_back(std::move(name), std::move(value));
    }
    // Checked after the last field, so a malformed field further down gives 400 rather than 413.
    if (head.bodyBytes > maxBodyBytes) {
        return refused(413);
    }
    // HTTP/1.1 stays open unless the client lists "close"; HTTP/1.0 closes unless it lists
    // "keep-alive".
    head.keepAlive =
        version == "HTTP/1.1" ? !listHolds(connection, "close") : listHolds(connection, "keep-alive");
    return head;
}

std::string serializeReply(const ServiceReply& reply, bool keepAlive, bool withBody) {
    char statusLine[64];
    // The longest phrase below, that of 431, makes a line of 46 characters. A longer one must
    // still fit the buffer, or the line loses its CRLF.
    std::snprintf(statusLine, sizeof statusLine, "HTTP/1.1 %d %s\r\n", reply.status,
                  reasonPhrase(reply.status));
    std::string out = statusLine;
    for (const auto& [name, value] : reply.headers) {
        out += tessel::joinText(name, ": ", value, "\r\n");
    }
    if (!reply.contentType.empty()) {
        out += tessel::joinText("Content-Type: ", reply.contentType, "\r\n");
    }
    // The length is that of the body even when withBody is false, so a HEAD reply announces what
    // GET would send.
    if (reply.status != 204) {
        out += tessel::joinText("Content-Length: ", reply.body.size(), "\r\n");
    }
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (withBody && reply.status != 204) {
        out += reply.body;
    }
    return out;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}
