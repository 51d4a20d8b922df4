// The answer to one HttpRequest, filled by the client's worker and handed to the callback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace tessel::network {

class HttpRequest;

/// Made and filled on the worker thread; read on the main thread in the request's callback.
class HttpResponse : public Ref {
public:
    /// Retains the request until this response is destroyed.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }

    /// True when an HTTP reply arrived, whatever its status; the caller judges the status.
    bool isSucceeded() const { return _succeeded; }
    void setSucceeded(bool succeeded) { _succeeded = succeeded; }

    /// The reply body.
    const std::vector<char>& getResponseData() const { return _responseData; }
    void setResponseData(std::vector<char> data) { _responseData = std::move(data); }

    /// The reply head as text: the status line, then one "Name: value" line per field, with no final
    /// line feed.
    const std::vector<char>& getResponseHeader() const { return _responseHeader; }
    void setResponseHeader(std::vector<char> header) { _responseHeader = std::move(header); }

    /// The HTTP status, or -1 when no reply arrived.
    int64_t getResponseCode() const { return _responseCode; }
    void setResponseCode(int64_t code) { _responseCode = code; }

    /// Why no reply arrived (at most 255 bytes); empty when one did.
    const std::string& getErrorBuffer() const { return _errorBuffer; }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }

private:
    HttpRequest* _request;
    bool _succeeded = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    int64_t _responseCode = -1;
    std::string _errorBuffer;
};

} // namespace tessel::network
