/*
 * Keeps a reference on the answered request from construction to destruction, so the callback can
 * read it.
 */
#include "network/HttpResponse.h"

#include "base/Macros.h"
#include "network/HttpRequest.h"

namespace tessel::network {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {
    TS_SAFE_RETAIN(_request);
}

HttpResponse::~HttpResponse() {
    TS_SAFE_RELEASE(_request);
}

} // namespace tessel::network
