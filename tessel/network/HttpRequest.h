// A request for the HTTP client: method, URL, headers, body, tag and the callback for its response.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "platform/HttpTransport.h"

namespace tessel::network {

class HttpClient;
class HttpResponse;

/// Member-function callback of a retained target.
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
/// Function-object callback.
using HttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

#define TS_HTTP_RESPONSE_SELECTOR(_SELECTOR) static_cast<::tessel::network::SEL_HttpResponse>(&_SELECTOR)

/// Built and filled on the main thread, then handed to HttpClient::send. Its reference count changes on
/// the worker thread too (Ref's count is atomic); its fields must not change after send.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    HttpRequest() = default;
    /// Releases the callback target.
    ~HttpRequest() override;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }

    /// The full URL, query included.
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    /// Copies the body bytes; sent only with POST and PUT.
    void setRequestData(const char* data, size_t length);
    const std::vector<char>& getRequestData() const { return _requestData; }

    /// The caller's label, carried untouched.
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    /// The function-object callback; when set it is the only one called.
    void setResponseCallback(const HttpRequestCallback& callback) { _callback = callback; }
    /// The member-function callback; the target is retained until this request is destroyed.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);

    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }
    const HttpRequestCallback& getCallback() const { return _callback; }

    /// Lines "Name:value", split at the first ':' when sent. A line holding a carriage return or a
    /// line feed makes the transfer fail.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    /// Whether redirects are followed (the default; never from https to plain http). When not, a
    /// redirect is the response, with its status.
    void setFollowRedirects(bool follow) { _followRedirects = follow; }
    bool getFollowRedirects() const { return _followRedirects; }

    /// The largest response body taken, counted after decoding (kHttpMaxReplyBytes by default): a body
    /// announced or growing longer fails the transfer without being kept.
    void setMaxResponseBytes(size_t bytes) { _maxResponseBytes = bytes; }
    size_t getMaxResponseBytes() const { return _maxResponseBytes; }

    /// Seconds the whole transfer may take, connecting included; 0 (the default) takes the client's
    /// timeouts.
    void setTimeout(int seconds) { _timeoutSeconds = seconds; }
    int getTimeout() const { return _timeoutSeconds; }

private:
    Type _type = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    HttpRequestCallback _callback;
    std::vector<std::string> _headers;
    bool _followRedirects = true;
    size_t _maxResponseBytes = kHttpMaxReplyBytes;
    int _timeoutSeconds = 0;
};

} // namespace tessel::network
