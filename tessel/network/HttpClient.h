// The HTTP client: one worker thread performs the transfers one after another; each response reaches
// its request's callback on the main thread, in the order the transfers finished.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "base/RefVector.h"
#include "network/HttpRequest.h"

namespace tessel {
class HttpTransport;
class Scheduler;
} // namespace tessel

namespace tessel::network {

class HttpCookieJar;
class HttpResponse;

class HttpClient {
public:
    /// The one client, made on first use; null when it cannot be allocated (the next call tries again).
    /// Any thread.
    static HttpClient* getInstance();

    /// Shuts the client down: the requests already sent are still transferred and answered, then the
    /// worker stops and the client is deleted (writing its cookie file). The next getInstance makes a
    /// new client. Main thread.
    static void destroyInstance();

    /// Starts the worker on first use, then queues the request, which is retained until its callback
    /// has run. A null request only starts the worker. Main thread.
    void send(HttpRequest* request);

    /// Seconds allowed for connecting, and for a reply to stall with no byte received (30 by default).
    /// Any thread; applies to transfers that start afterwards.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect();

    /// Seconds a whole transfer may take before it fails as timed out; 0 (the default) allows
    /// kTransferTimeoutsPerConnectTimeout times the connect timeout. Any thread; applies to transfers
    /// that start afterwards.
    void setTimeoutForTransfer(int seconds);
    int getTimeoutForTransfer();
    /// The default transfer deadline as a multiple of the connect timeout: room for a slow but moving
    /// reply, while a dripping one cannot hold the worker (and every request behind it) for ever.
    static constexpr int kTransferTimeoutsPerConnectTimeout = 4;

    /// Keeps cookies in the given file (Netscape cookie-file format), reading what it holds now; the
    /// file is written when the client is destroyed. An empty name keeps no cookies. Any thread.
    void enableCookies(const std::string& cookieFileName);
    std::string getCookieFilename();

    /// PEM file of the only certificate authorities trusted for https; empty keeps the system's.
    void setSSLVerification(const std::string& caFileName);
    std::string getSSLVerification();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

protected:
    HttpClient();
    /// Runs when the last holder lets go: the client itself, the worker, and queued deliveries.
    virtual ~HttpClient();

private:
    friend struct HttpDeliveryHold;

    void lazyInitThread();
    void networkThread();
    /// Calls the request's callback with the response, then drops the two references the worker and
    /// send took. Main thread, queued on the scheduler by the worker.
    void dispatchResponseCallbacks(HttpResponse* response);
    /// Performs the request's transfer and fills the response; errorText receives the failure text.
    void processResponse(HttpResponse* response, char* errorText);
    /// Hands the response to the scheduler for delivery on the main thread. Worker thread.
    void queueDelivery(HttpResponse* response);
    /// Tells the scheduler that an announced answer will not come (the request was dropped). Worker.
    void dropExpectedAnswer();
    /// Points deliveries at the current director's scheduler. Main thread.
    void refreshScheduler();
    void addHolder();
    void releaseHolder();

    bool _workerStarted = false;

    std::mutex _timeoutMutex;
    int _connectTimeout = 30;
    int _transferTimeout = 0;

    std::mutex _holderMutex;
    int _holderCount = 1;

    // Retained, so that a delivery queued just after a director purge reaches a live scheduler.
    std::mutex _schedulerMutex;
    Scheduler* _scheduler = nullptr;

    std::mutex _requestQueueMutex;
    RefVector<HttpRequest*> _requestQueue;

    // Also guards the jar: the worker uses it during transfers, enableCookies may replace it.
    std::mutex _cookieFileMutex;
    std::string _cookieFileName;
    HttpCookieJar* _cookieJar = nullptr;

    std::mutex _sslCaFileMutex;
    std::string _sslCaFileName;

    std::condition_variable_any _sleepCondition;
    // Worker only.
    char _errorText[256] = {0};
    HttpRequest* _stopSentinel = nullptr;
    // Worker only.
    HttpTransport* _transport = nullptr;
};

} // namespace tessel::network
