/*
 * Performs HTTP requests one at a time on a detached worker thread and hands the answers back
 * through the engine's scheduler. A sent request is queued, the worker turns it into a transfer
 * and fills a response, and a scheduled function then runs the callback. A holder count covers the
 * singleton, the worker and each queued delivery, so destroyInstance can return while a transfer
 * is still running; whoever gives up the last count deletes the client. Separate mutexes guard the
 * request queue, scheduler, timeouts, cookies, certificate file name and count.
 */
#include "network/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "network/HttpCookieJar.h"
#include "network/HttpResponse.h"
#include "platform/HttpTransport.h"

namespace tessel::network {

namespace {

std::mutex s_instanceMutex;
HttpClient* s_instance = nullptr;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// URLs are logged without their query: it may carry tokens or codes.
std::string urlForLog(const std::string& url) {
    // With neither mark present the search gives npos and the whole URL is kept; "/login?code=7"
    // becomes "/login".
    return url.substr(0, url.find_first_of("?#"));
}

// The standard reason phrases; a 200 always reads "OK".
const char* statusText(long code) {
    struct Status {
        long code;
        const char* text;
    };
    static constexpr Status kStatuses[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {422, "Unprocessable Content"},
        {426, "Upgrade Required"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    for (const Status& status : kStatuses) {
        if (status.code == code) {
            return status.text;
        }
    }
    // The status line built by processResponse needs some phrase even for a code outside the
    // table, such as 418.
    return "Unknown Status";
}

HttpTransferRequest::Method methodFor(HttpRequest::Type type) {
    switch (type) {
    case HttpRequest::Type::POST:
        return HttpTransferRequest::Method::Post;
    case HttpRequest::Type::PUT:
        return HttpTransferRequest::Method::Put;
    case HttpRequest::Type::DELETE:
        return HttpTransferRequest::Method::Delete;
    case HttpRequest::Type::GET:
    case HttpRequest::Type::UNKNOWN:
        break; // a request with no method is a GET
    }
    return HttpTransferRequest::Method::Get;
}

// Sets a field as a dictionary of fields would: a later line with the same name replaces the earlier.
void setField(std::vector<std::pair<std::string, std::string>>* fields, std::string name, std::string value) {
    // Names match without regard to case, and the first spelling and place stay: "accept: b" after
    // "Accept: a" leaves one field, "Accept", with the value of b.
    auto same = std::find_if(fields->begin(), fields->end(),
                             [&name](const auto& field) { return equalsIgnoringCase(field.first, name); });
    if (same != fields->end()) {
        same->second = std::move(value);
    } else {
        fields->emplace_back(std::move(name), std::move(value));
    }
}

} // namespace

// One queued delivery. It keeps the client alive until the delivery function is gone, and when a
// scheduler is destroyed with the function never run, it lets the response and request go unseen.
struct HttpDeliveryHold {
    // Takes over a holder count that the caller has already added, along with the references to
    // the response and its request.
    HttpDeliveryHold(HttpClient* client, HttpResponse* response) : client(client), response(response) {}
    HttpDeliveryHold(const HttpDeliveryHold&) = delete;
    HttpDeliveryHold& operator=(const HttpDeliveryHold&) = delete;

    ~HttpDeliveryHold() {
        // When the function did run, dispatchResponseCallbacks has released both objects already.
        // Otherwise the request is fetched before the response that leads to it goes, and then
        // loses the reference taken by send.
        if (!delivered) {
            HttpRequest* request = response->getHttpRequest();
            response->release();
            request->release();
        }
        // Comes last because it may delete the client.
        client->releaseHolder();
    }

    HttpClient* client;
    HttpResponse* response;
    bool delivered = false;
};

HttpClient* HttpClient::getInstance() {
    // Held through creation, so that two threads asking at once cannot make two clients.
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) {
        HttpClient* client = new (std::nothrow) HttpClient();
        // A client lacking either part is deleted directly, as nothing else holds it yet. The
        // instance stays null, and a later call tries again.
        if (client && (!client->_stopSentinel || !client->_transport)) {
            log("http: cannot make the client: %s",
                client->_transport ? "out of memory" : "no HTTP transport");
            delete client;
            client = nullptr;
        }
        s_instance = client;
    }
    return s_instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = nullptr;
    {
        // Once swapped out, the client is no longer reachable through getInstance, and a second
        // destroyInstance finds null.
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        std::swap(client, s_instance);
    }
    if (!client) {
        return;
    }
    if (client->_workerStarted) {
        {
            std::lock_guard<std::mutex> lock(client->_requestQueueMutex);
            // The sentinel goes to the back of the queue, so requests already waiting are still
            // performed before the worker stops.
            client->_requestQueue.pushBack(client->_stopSentinel);
        }
        client->_sleepCondition.notify_one();
    }
    // Gives up the singleton's own count. The client is deleted here only if neither the worker
    // nor a delivery still holds it.
    client->releaseHolder();
}

HttpClient::HttpClient() {
    // Never sent: the worker recognises this object by its address as the order to stop.
    // getInstance checks both allocations.
    _stopSentinel = new (std::nothrow) HttpRequest();
    _transport = HttpTransport::create();
}

// Reached through releaseHolder, possibly on the worker thread, or from getInstance for a client
// that could not be completed.
HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(_cookieFileMutex);
        if (!_cookieFileName.empty() && _cookieJar) {
            _cookieJar->writeFile();
        }
        delete _cookieJar;
        _cookieJar = nullptr;
    }
    delete _transport;
    Scheduler* scheduler = nullptr;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        std::swap(scheduler, _scheduler);
    }
    TS_SAFE_RELEASE(scheduler);
    // Last, so that a live-object count that drops tells a watcher the cookie file is complete.
    TS_SAFE_RELEASE_NULL(_stopSentinel);
}

void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    _connectTimeout = seconds;
}

int HttpClient::getTimeoutForConnect() {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    return _connectTimeout;
}

void HttpClient::setTimeoutForTransfer(int seconds) {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    // Zero means that no transfer limit is set, and getTimeoutForTransfer then derives one;
    // negative values are stored as zero.
    _transferTimeout = std::max(0, seconds);
}

int HttpClient::getTimeoutForTransfer() {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    // A connect timeout below 1 counts as 1 here, so the derived limit is never shorter than the
    // multiplier itself.
    return _transferTimeout > 0 ? _transferTimeout
                                : std::max(1, _connectTimeout) * kTransferTimeoutsPerConnectTimeout;
}

void HttpClient::enableCookies(const std::string& cookieFileName) {
    // The old jar is written before the new one reads, so that naming the same file again keeps it.
    HttpCookieJar* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(_cookieFileMutex);
        // The jar is taken out under the lock but written outside it, so the worker does not wait
        // for the file; a request prepared meanwhile goes without stored cookies.
        std::swap(old, _cookieJar);
        _cookieFileName.clear();
    }
    if (old) {
        old->writeFile();
        delete old;
    }
    if (cookieFileName.empty()) {
        return;
    }
    auto* jar = new (std::nothrow) HttpCookieJar(cookieFileName);
    TS_FAIL_IF(!jar, , "http: no memory for the cookie jar of '%s'", cookieFileName.c_str());
    jar->readFile();
    // The jar is published only after it has been read, so the worker cannot see it half loaded.
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    _cookieJar = jar;
    _cookieFileName = cookieFileName;
}

std::string HttpClient::getCookieFilename() {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    return _cookieFileName;
}

void HttpClient::setSSLVerification(const std::string& caFileName) {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    _sslCaFileName = caFileName;
}

std::string HttpClient::getSSLVerification() {
    std::lock_guard<std::mutex> lock(_sslCaFileMutex);
    return _sslCaFileName;
}

void HttpClient::send(HttpRequest* request) {
    // Runs before the null check, so sending null merely starts the worker.
    lazyInitThread();
    if (!request) {
        return;
    }
    // Makes sure that the answer is announced to the Director's current scheduler.
    refreshScheduler();
    request->retain(); // released by dispatchResponseCallbacks after the callback
    {
        // The answer is announced, so that a run on a fixed frame step can wait for it.
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        // Announced before the request is queued; otherwise a quick worker could deliver an answer
        // that was not yet expected.
        if (_scheduler) {
            _scheduler->expectFunction();
        }
    }
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.pushBack(request);
    }
    _sleepCondition.notify_one();
}

void HttpClient::lazyInitThread() {
    if (_workerStarted) {
        return;
    }
    // The worker's count is taken here, before it runs, so that a shutdown cannot free the client under
    // a worker that has not started yet.
    addHolder();
    try {
        // Nobody joins the thread; the holder count taken above is what keeps the client valid for
        // it.
        std::thread(&HttpClient::networkThread, this).detach();
        _workerStarted = true;
    } catch (const std::system_error& error) {
        // The flag stays false, so the next send tries to start a thread again, and queued
        // requests wait until one runs.
        log("http: cannot start the worker thread: %s", error.what());
        releaseHolder();
    }
}

void HttpClient::networkThread() {
    while (true) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            // The condition is tested under the queue's mutex, so a request pushed before the wait
            // is not missed and a spurious wake-up goes back to sleep.
            _sleepCondition.wait(lock, [this] { return !_requestQueue.empty(); });
            request = _requestQueue.front();
            // Retained before it leaves the queue, so that erasing the entry cannot free it.
            request->retain();
            _requestQueue.erase(size_t(0));
        }
        if (request == _stopSentinel) {
            request->release();
            break;
        }
        auto* response = new (std::nothrow) HttpResponse(request);
        request->release(); // the response holds it now, and send's reference is still held
        if (!response) {
            log("http: no memory for the response to '%s'; the request is dropped",
                urlForLog(request->getUrl()).c_str());
            // No callback will follow, so the reference from send is released here and the
            // announced answer is withdrawn.
            request->release();
            dropExpectedAnswer();
            continue;
        }
        // The error buffer belongs to the client and needs no lock, because this thread alone
        // processes responses.
        processResponse(response, _errorText);
        queueDelivery(response);
    }
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.clear();
    }
    // Must be the thread's last use of the client, which this call may delete.
    releaseHolder();
}

void HttpClient::queueDelivery(HttpResponse* response) {
    // This count belongs to the hold created next, whose destructor gives it back.
    addHolder();
    // Declared before the lock: if nobody takes it, its release runs after the lock is let go.
    std::shared_ptr<HttpDeliveryHold> hold(new (std::nothrow) HttpDeliveryHold(this, response));
    if (!hold) {
        log("http: no memory to deliver the response to '%s'",
            urlForLog(response->getHttpRequest()->getUrl()).c_str());
        HttpRequest* request = response->getHttpRequest();
        response->release();
        request->release();
        // Undoes the count added above. The worker's own count still keeps the client alive for
        // the call that follows.
        releaseHolder();
        dropExpectedAnswer();
        return;
    }
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (!_scheduler) {
        log("http: no scheduler to deliver the response to '%s'",
            urlForLog(response->getHttpRequest()->getUrl()).c_str());
        // Leaving here destroys the hold undelivered, which releases the response, the request and
        // the count.
        return;
    }
    // The function shares the hold, so the clean-up happens once, when the last copy of the
    // function and this local pointer are gone.
    _scheduler->performExpectedFunctionInEngineThread([hold] {
        // Set before the dispatch, which takes over releasing the response and request.
        hold->delivered = true;
        hold->client->dispatchResponseCallbacks(hold->response);
    });
}

// Takes back one announcement made by send, so that a run waiting for answers does not wait for
// one that will not come.
void HttpClient::dropExpectedAnswer() {
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (_scheduler) {
        _scheduler->dropExpectedFunction();
    }
}

void HttpClient::refreshScheduler() {
    Scheduler* current = Director::getInstance()->getScheduler();
    Scheduler* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        if (current == _scheduler) {
            return;
        }
        // Retained so that the worker can still post to this scheduler after the Director has
        // switched to another.
        TS_SAFE_RETAIN(current);
        old = _scheduler;
        _scheduler = current;
    }
    // Outside the lock: a scheduler that goes away destroys its queued deliveries, which release holds.
    TS_SAFE_RELEASE(old);
}

void HttpClient::dispatchResponseCallbacks(HttpResponse* response) {
    refreshScheduler();
    HttpRequest* request = response->getHttpRequest();
    // A callback function takes precedence over a target and selector. With neither, the response
    // is simply released.
    if (request->getCallback()) {
        request->getCallback()(this, response);
    } else if (request->getTarget() && request->getSelector()) {
        (request->getTarget()->*request->getSelector())(this, response);
    }
    // A callback that wants the response after it returns must retain it. The request goes second,
    // with the reference taken by send.
    response->release();
    request->release();
}

void HttpClient::processResponse(HttpResponse* response, char* errorText) {
    HttpRequest* request = response->getHttpRequest();
    const std::string& url = request->getUrl();
    auto fail = [&](const std::string& why) {
        // The size comes from the member because errorText is only a pointer, so a buffer passed
        // in must be at least that large. Longer messages are cut.
        std::snprintf(errorText, sizeof(_errorText), "%s", why.c_str());
        response->setSucceeded(false);
        // The code -1 marks a request that got no HTTP status at all.
        response->setResponseCode(-1);
        response->setErrorBuffer(errorText);
    };

    HttpTransferRequest transfer;
    transfer.method = methodFor(request->getRequestType());
    transfer.url = url;
    const std::vector<std::string>& lines = request->getHeaders();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Text from outside must not be able to start a header line of its own.
        if (line.find_first_of("\r\n") != std::string::npos) {
            log("http: request to '%s' refused: header line %zu holds a line break", urlForLog(url).c_str(),
                i);
            fail("header line holds a line break");
            return;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            setField(&transfer.headers, line, line);
        } else if (colon == 0) {
            log("http: header line %zu of a request to '%s' has no name; not sent", i,
                urlForLog(url).c_str());
        } else {
            // The value keeps what follows the colon untouched: "Accept: text/html" gives the name
            // "Accept" and the value " text/html" with its space.
            setField(&transfer.headers, line.substr(0, colon), line.substr(colon + 1));
        }
    }
    if (transfer.method == HttpTransferRequest::Method::Post ||
        transfer.method == HttpTransferRequest::Method::Put) {
        if (transfer.method == HttpTransferRequest::Method::Put) {
            // Replaces any Content-Type the caller supplied for a PUT; a POST keeps the caller's.
            setField(&transfer.headers, "Content-Type", "application/x-www-form-urlencoded");
        }
        transfer.body = request->getRequestData();
        // Set even when the data is empty, which tells an empty body from no body.
        transfer.hasBody = true;
    }

    bool keepsCookies = false;
    {
        std::lock_guard<std::mutex> lock(_cookieFileMutex);
        keepsCookies = !_cookieFileName.empty() && _cookieJar;
        bool callerSetCookie =
            std::any_of(transfer.headers.begin(), transfer.headers.end(),
                        [](const auto& field) { return equalsIgnoringCase(field.first, "Cookie"); });
        // A Cookie header from the caller wins over the jar; the two are not merged.
        if (keepsCookies && !callerSetCookie) {
            std::string cookies;
            for (const CookieEntry* entry : _cookieJar->findAllForUrl(url)) {
                // Cookies a=1 and b=2 become "a=1; b=2". The space put in front below matches
                // values split from the caller's header lines.
                cookies += tessel::joinText((cookies.empty() ? "" : "; "), entry->name, "=", entry->value);
            }
            if (!cookies.empty()) {
                transfer.headers.emplace_back("Cookie", tessel::joinText(" ", cookies));
            }
        }
    }
    transfer.connectTimeoutSeconds = getTimeoutForConnect();
    transfer.transferTimeoutSeconds = getTimeoutForTransfer();
    // A request's own timeout replaces the transfer limit and caps the connect limit. With a
    // connect timeout of 30, a request timeout of 5 makes both 5, while 60 gives 60 and 30.
    if (request->getTimeout() > 0) {
        transfer.transferTimeoutSeconds = request->getTimeout();
        transfer.connectTimeoutSeconds = std::min(transfer.connectTimeoutSeconds, request->getTimeout());
    }
    transfer.caFile = getSSLVerification();
    transfer.followRedirects = request->getFollowRedirects();
    transfer.maxReplyBytes = request->getMaxResponseBytes();

    HttpTransferReply reply;
    // No lock is held here: the settings were copied into the transfer, so a long request does not
    // block the setters.
    if (!_transport->perform(transfer, &reply)) {
        log("http: request '%s' to '%s' failed: %s", request->getTag().c_str(), urlForLog(url).c_str(),
            reply.errorText.c_str());
        fail(reply.errorText);
        return;
    }
    response->setResponseCode(reply.statusCode);

    if (keepsCookies) {
        int64_t now = static_cast<int64_t>(std::time(nullptr));
        std::lock_guard<std::mutex> lock(_cookieFileMutex);
        for (const HttpTransferReply::SetCookie& setCookie : reply.setCookies) {
            CookieEntry entry;
            // The jar is tested again because enableCookies may have removed or replaced it during
            // the transfer. Each cookie is parsed against the URL it came with, which may differ
            // from the request's after a redirect.
            if (_cookieJar && HttpCookieJar::parseSetCookie(setCookie.url, setCookie.value, now, &entry)) {
                _cookieJar->updateOrAdd(entry, now);
            }
        }
    }

    char statusLine[64];
    // The longest phrase in the table has 29 characters, which makes a line of 43 with a
    // three-digit code, so it fits. The protocol version is fixed text, not read from the reply.
    std::snprintf(statusLine, sizeof(statusLine), "HTTP/1.1 %ld %s\n", reply.statusCode,
                  statusText(reply.statusCode));
    std::string head = statusLine;
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\n";
    }
    head.pop_back(); // the last line feed
    response->setResponseHeader(std::vector<char>(head.begin(), head.end()));
    response->setResponseData(std::move(reply.body));
    // Any reply the transport completes counts as a success, a 404 included, so callbacks must
    // look at the response code as well.
    response->setSucceeded(true);
}

void HttpClient::addHolder() {
    std::lock_guard<std::mutex> lock(_holderMutex);
    ++_holderCount;
}

void HttpClient::releaseHolder() {
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(_holderMutex);
        last = --_holderCount == 0;
    }
    // Deleting waits until the lock is released, because the mutex is a member of the object being
    // destroyed. Callers must not touch the client afterwards unless they hold another count.
    if (last) {
        delete this;
    }
}

} // namespace tessel::network
