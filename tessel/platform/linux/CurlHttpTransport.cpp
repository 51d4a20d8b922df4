#include "platform/linux/CurlHttpTransport.h"
#include "base/TextJoin.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

namespace tessel {

namespace {

// Loopback addresses never go through a proxy: the engine's tests serve on them, and a proxy that
// answered for 127.0.0.1 would be talking about another machine.
constexpr const char* kNoProxyHosts = "localhost,127.0.0.1,::1";
// A reply slower than one byte a second for the connect timeout counts as stalled.
constexpr long kStallBytesPerSecond = 1;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool holdsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string_view trimmed(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

struct TransferState {
    CURL* handle = nullptr;
    HttpTransferReply* reply = nullptr;
    size_t maxBodyBytes = kHttpMaxReplyBytes;
    bool headOnly = false;
    size_t headBytes = 0; // of the current reply head
    // Why the transfer was stopped by this side, if it was.
    bool bodyTooLarge = false;
    unsigned long long announcedBytes = 0; // a Content-Length above the limit
    bool headTooLarge = false;
    bool stoppedAtHead = false;
    bool downgraded = false;
    // The scheme of the request sent before, to check each hop of a redirect.
    bool previousWasHttps = false;
    bool sentBefore = false;
};

bool isHttpsUrl(const char* url) {
    return url && strncasecmp(url, "https://", 8) == 0;
}

// Called before each request of the transfer is sent, the first and every redirect: a request that
// went over https never goes on over plain http.
int onRequestReady(void* userData, char*, char*, int, int) {
    auto* state = static_cast<TransferState*>(userData);
    char* url = nullptr;
    curl_easy_getinfo(state->handle, CURLINFO_EFFECTIVE_URL, &url);
    const bool https = isHttpsUrl(url);
    if (state->sentBefore && state->previousWasHttps && !https) {
        state->downgraded = true;
        return CURL_PREREQFUNC_ABORT;
    }
    state->sentBefore = true;
    state->previousWasHttps = https;
    return CURL_PREREQFUNC_OK;
}

// Called once per header line, status lines of redirects and interim replies included.
size_t onHeaderLine(char* buffer, size_t size, size_t count, void* userData) {
    auto* state = static_cast<TransferState*>(userData);
    HttpTransferReply* reply = state->reply;
    size_t length = size * count;
    std::string_view line(buffer, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    state->headBytes = line.starts_with("HTTP/") ? length : state->headBytes + length;
    if (state->headBytes > kHttpMaxReplyHeadBytes) {
        state->headTooLarge = true;
        return 0; // makes curl stop the transfer with a write error
    }
    if (line.starts_with("HTTP/")) {
        // A new reply head: only the head and body of the last reply are kept.
        reply->headers.clear();
        reply->body.clear();
        size_t space = line.find(' ');
        reply->statusCode =
            space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1)).c_str());
        return length;
    }
    if (line.empty()) {
        return length;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !reply->headers.empty()) {
        // An obsolete folded line continues the previous field.
        reply->headers.back().second.append(" ").append(trimmed(line));
        return length;
    }
    size_t colon = line.find(':');
    std::string_view name = colon == std::string_view::npos ? line : line.substr(0, colon);
    std::string_view value =
        colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(colon + 1));
    if (!state->headOnly && equalsIgnoringCase(name, "Content-Length")) {
        // Known before a byte of the body: a body longer than the request takes is not read at all.
        const unsigned long long announced = std::strtoull(std::string(value).c_str(), nullptr, 10);
        if (announced > state->maxBodyBytes) {
            state->announcedBytes = announced;
            return 0;
        }
    }
    reply->headers.emplace_back(std::string(name), std::string(value));
    if (equalsIgnoringCase(name, "Set-Cookie")) {
        char* url = nullptr;
        curl_easy_getinfo(state->handle, CURLINFO_EFFECTIVE_URL, &url);
        reply->setCookies.push_back({url ? url : "", std::string(value)});
    }
    return length;
}

size_t onBodyBytes(char* buffer, size_t size, size_t count, void* userData) {
    auto* state = static_cast<TransferState*>(userData);
    size_t length = size * count;
    if (state->headOnly) {
        state->stoppedAtHead = true;
        return 0;
    }
    // Decoded bytes: a compressed body counts at the size it unpacks to.
    std::vector<char>& body = state->reply->body;
    if (body.size() + length > state->maxBodyBytes) {
        state->bodyTooLarge = true;
        return 0; // makes curl stop the transfer with a write error
    }
    body.insert(body.end(), buffer, buffer + length);
    return length;
}

bool hasHeader(const HttpTransferRequest& request, std::string_view name) {
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [name](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

} // namespace

HttpTransport* HttpTransport::create() {
    return new (std::nothrow) CurlHttpTransport();
}

CurlHttpTransport::CurlHttpTransport() {
    // curl's global set-up is not safe to race with transfers on other threads; do it once, up front.
    static std::once_flag s_globalInit;
    std::call_once(s_globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHttpTransport::~CurlHttpTransport() {
    if (_handle) {
        curl_easy_cleanup(static_cast<CURL*>(_handle));
    }
}

bool CurlHttpTransport::perform(const HttpTransferRequest& request, HttpTransferReply* outReply) {
    *outReply = HttpTransferReply();
    for (const auto& [name, value] : request.headers) {
        if (holdsLineBreak(name) || holdsLineBreak(value)) {
            outReply->errorText = tessel::joinText(
                "header field '", name.substr(0, name.find_first_of("\r\n")), "' holds a line break");
            return false;
        }
    }
    if (!_handle) {
        _handle = curl_easy_init();
        if (!_handle) {
            outReply->errorText = "curl_easy_init failed";
            return false;
        }
    }
    CURL* handle = static_cast<CURL*>(_handle);
    curl_easy_reset(handle);

    TransferState state;
    state.handle = handle;
    state.reply = outReply;
    state.maxBodyBytes = request.maxReplyBytes;
    state.headOnly = request.headOnly;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L); // the worker is not the main thread: no SIGALRM
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR,
                     isHttpsUrl(request.url.c_str()) ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, onRequestReady);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &state);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(kHttpMaxRedirects));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, request.caFile.c_str());
    }
    long timeoutSeconds = std::max(1, request.connectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(std::max(1, request.transferTimeoutSeconds)));
    curl_easy_setopt(handle, CURLOPT_NOPROXY, kNoProxyHosts);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ""); // every encoding this curl can decode
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBodyBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);

    switch (request.method) {
    case HttpTransferRequest::Method::Get:
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        break;
    case HttpTransferRequest::Method::Post:
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        break;
    case HttpTransferRequest::Method::Put:
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case HttpTransferRequest::Method::Delete:
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    if (request.hasBody) {
        // Never a null pointer: curl would then read the body from standard input.
        const char* bytes = request.body.empty() ? "" : request.body.data();
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bytes);
    }

    curl_slist* headerList = nullptr;
    auto appendHeader = [&headerList](const std::string& line) {
        if (curl_slist* grown = curl_slist_append(headerList, line.c_str())) {
            headerList = grown;
        }
    };
    for (const auto& [name, value] : request.headers) {
        // "Name;" is curl's way to send a field with an empty value ("Name:" would remove the field).
        appendHeader(value.empty() ? name + ";" : name + ":" + value);
    }
    // curl adds a form content type to every body and a 100-continue wait to large ones; the caller's
    // fields decide both.
    if (request.hasBody && !hasHeader(request, "Content-Type")) {
        appendHeader("Content-Type:");
    }
    if (!hasHeader(request, "Expect")) {
        appendHeader("Expect:");
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);

    CURLcode result = curl_easy_perform(handle);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headerList);

    // Stopped on purpose once the head was in: a reply like any other.
    if (result == CURLE_WRITE_ERROR && state.stoppedAtHead) {
        outReply->body.clear();
        result = CURLE_OK;
    }
    // The first address was https, so only a redirect can have named a scheme refused here.
    if (result == CURLE_UNSUPPORTED_PROTOCOL && isHttpsUrl(request.url.c_str())) {
        state.downgraded = true;
    }
    if (result != CURLE_OK) {
        std::string why;
        if (state.bodyTooLarge) {
            why = tessel::joinText("reply body above ", state.maxBodyBytes, " bytes");
        } else if (state.announcedBytes > 0) {
            why = tessel::joinText("reply body of ", state.announcedBytes, " bytes announced, above ",
                                   state.maxBodyBytes);
        } else if (state.headTooLarge) {
            why = tessel::joinText("reply head above ", kHttpMaxReplyHeadBytes, " bytes");
        } else if (state.downgraded) {
            why = "a redirect from https is followed only to https";
        } else {
            why = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        }
        *outReply = HttpTransferReply();
        outReply->errorText = why;
        return false;
    }
    long statusCode = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &statusCode);
    outReply->statusCode = statusCode;
    outReply->replied = true;
    return true;
}

} // namespace tessel
