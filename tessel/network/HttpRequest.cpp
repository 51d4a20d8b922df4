#include "network/HttpRequest.h"

#include "base/Macros.h"

namespace tessel::network {

HttpRequest::~HttpRequest() {
    TS_SAFE_RELEASE(_target);
}

void HttpRequest::setRequestData(const char* data, size_t length) {
    if (!data) {
        length = 0;
    }
    _requestData.assign(data, data + length);
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector) {
    // Retain first: the new target may be the one already held.
    TS_SAFE_RETAIN(target);
    TS_SAFE_RELEASE(_target);
    _target = target;
    _selector = selector;
}

} // namespace tessel::network
