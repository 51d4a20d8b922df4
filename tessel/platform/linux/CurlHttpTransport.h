// Implements: HTTP and HTTPS transfers on libcurl: GET, POST, PUT, DELETE, request headers and body,
// redirects to http and https (none from https to http, or none at all), certificate checks, connect
// and stall bounds, gzip and deflate replies, bodies bounded per request (or not read at all).
// Not: HTTP authentication, proxies for loopback addresses, curl's own cookie engine (the client's jar
// chooses and records cookies).
#pragma once

#include "platform/HttpTransport.h"

namespace tessel {

class CurlHttpTransport : public HttpTransport {
public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;

    bool perform(const HttpTransferRequest& request, HttpTransferReply* outReply) override;

private:
    // The curl easy handle, kept between transfers so that connections are reused; made on first use.
    void* _handle = nullptr;
};

} // namespace tessel
