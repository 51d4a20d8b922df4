// The HTTP/1.1 messages the service's server reads and writes: a request as its handlers see it (the
// head parsed, the body whole), a reply as they fill it, and the text forms of both.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ServiceRequest {
    std::string method;
    std::string path;  ///< before the "?", as sent
    std::string query; ///< after the "?", as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string peerAddress; ///< the client's IP address as text
    bool keepAlive = true;

    /// The first field of the name (any case); empty when absent.
    std::string header(const std::string& name) const;
    /// The first query parameter of the name, percent-decoded ('+' read as a blank); empty when absent.
    std::string param(const std::string& name) const;
};

struct ServiceReply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    void setContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }
};

/// How a request head reads: its fields, or the status that refuses it.
struct RequestHead {
    int refusal = 0; ///< 0 when the head is usable, else the status to answer (and close)
    std::string method, path, query;
    std::vector<std::pair<std::string, std::string>> headers;
    size_t bodyBytes = 0;
    bool keepAlive = true;
};

/// Parses the head (the bytes before the blank line, without it); a body is announced by Content-Length
/// only, up to maxBodyBytes (413 above it; 411 for another transfer coding; 400 for a malformed head).
RequestHead parseRequestHead(const std::string& head, size_t maxBodyBytes);

/// Decodes %XX escapes and '+' of a query value; a malformed escape stays as it is.
std::string percentDecode(const std::string& text);

/// The reply's bytes: status line, fields, Content-Length (none for 204), Connection, body (none when
/// withBody is false, as for HEAD).
std::string serializeReply(const ServiceReply& reply, bool keepAlive, bool withBody);

/// The standard reason phrase of a status.
const char* reasonPhrase(int status);
