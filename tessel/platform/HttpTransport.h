// The host's HTTP transfer: one synchronous request and its reply. The HTTP client (network/) builds the
// request and reads the reply; the host file (platform/linux/CurlHttpTransport.cpp) does the wire work.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

/// Redirects followed before a transfer fails; each must go to http or https, and none from https to
/// plain http.
constexpr int kHttpMaxRedirects = 10;
/// Largest reply body kept in memory unless a request sets its own; a larger reply fails the transfer.
constexpr size_t kHttpMaxReplyBytes = 64u * 1024u * 1024u;
/// Largest reply head (status line and fields) taken; a larger one fails the transfer.
constexpr size_t kHttpMaxReplyHeadBytes = 64u * 1024u;

struct HttpTransferRequest {
    enum class Method { Get, Post, Put, Delete };

    Method method = Method::Get;
    /// Full URL; only http and https are accepted.
    std::string url;
    /// Name and value pairs, sent in this order. Neither may hold a carriage return or a line feed.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Sent only when hasBody is set (POST and PUT), even when empty.
    std::vector<char> body;
    bool hasBody = false;
    /// Bound on connecting, and on a reply that stalls (no byte received) for as long.
    int connectTimeoutSeconds = 30;
    /// Bound on the whole transfer, redirects included; past it the transfer fails as timed out. A reply
    /// that trickles in just above the stall rate would otherwise hold the transfer forever.
    int transferTimeoutSeconds = 120;
    /// PEM file of the only trusted certificate authorities; empty keeps the system's.
    std::string caFile;
    /// Whether redirects are followed; when not, a redirect is the reply.
    bool followRedirects = true;
    /// Largest body taken, counted after decoding (gzip, deflate): a body announced longer fails the
    /// transfer before it is read, one that grows longer fails it as soon as it does.
    size_t maxReplyBytes = kHttpMaxReplyBytes;
    /// The transfer ends with the reply head: the body, whatever its length, is not read.
    bool headOnly = false;
};

struct HttpTransferReply {
    /// One Set-Cookie field and the URL of the reply that carried it (a redirect may carry its own).
    struct SetCookie {
        std::string url;
        std::string value;
    };

    /// True when an HTTP reply arrived, whatever its status.
    bool replied = false;
    /// Status of the last reply head; -1 when none arrived.
    long statusCode = -1;
    /// Header fields of the last reply head, in the order received.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Body after the last reply head.
    std::vector<char> body;
    /// Set-Cookie fields of every reply head of the transfer, redirects included, in order.
    std::vector<SetCookie> setCookies;
    /// Why no reply arrived; empty when one did.
    std::string errorText;
};

/// Performs transfers one at a time on the thread that calls perform; an instance is not shared between
/// threads. Server certificates are always verified.
class HttpTransport {
public:
    /// The host's transport, or null when it cannot be made.
    static HttpTransport* create();

    virtual ~HttpTransport() = default;

    /// Runs one transfer to its end and fills the reply. Returns reply->replied.
    virtual bool perform(const HttpTransferRequest& request, HttpTransferReply* outReply) = 0;
};

} // namespace tessel
