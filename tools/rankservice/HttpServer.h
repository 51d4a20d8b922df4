// The service's HTTP/1.1 server. One thread polls the listening socket and every connection, so a slow
// client costs a socket and a buffer, never a thread: each client has a few seconds for its whole
// request, head and body together, however it trickles the bytes in; a complete request goes to a small
// pool of workers, and the polling thread sends the reply. The connections held at once are capped: at
// the cap, the one that has waited longest for its request is closed for the newcomer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HttpMessage.h"
#include "TlsContext.h"

class ServerConnection;

struct HttpServerSettings {
    /// Connections held at once (reading, handled or answered).
    size_t maxConnections = 256;
    /// The whole request, head and body, must arrive within this from the start of its wait.
    double requestSeconds = 5.0;
    /// A kept-alive connection is closed when no byte of a next request came within this.
    double keepAliveSeconds = 1.0;
    /// A reply must be taken by the client within this.
    double replySeconds = 10.0;
    size_t maxHeadBytes = 8 * 1024;
    size_t maxBodyBytes = 16 * 1024;
    /// Threads that run the handlers.
    int workerCount = 4;
};

class HttpServer {
public:
    using Handler = std::function<void(const ServiceRequest&, ServiceReply&)>;

    explicit HttpServer(HttpServerSettings settings = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Serves https with the PEM certificate chain and key; false (logged) when they cannot be used.
    bool useTls(const std::string& certificateFile, const std::string& keyFile);
    /// Answers requests of the method (GET also answers HEAD) and the exact path. Before run.
    void route(const std::string& method, const std::string& path, Handler handler);
    /// Runs on every reply just before it is sent, the server's own refusals included. Before run.
    void setReplyDecorator(std::function<void(ServiceReply&)> decorator);

    /// Binds the address and port (0: one the system picks) and listens; the port, or -1 (logged).
    int bind(const std::string& host, int port);
    /// Serves until stop: polls on this thread, runs the workers. Once, after bind.
    void run();
    /// Makes run return after closing every connection. Any thread.
    void stop();

    const HttpServerSettings& settings() const { return _settings; }

private:
    using Clock = std::chrono::steady_clock;
    struct Job {
        uint64_t connection;
        ServiceRequest request;
    };
    struct Done {
        uint64_t connection;
        std::string bytes;
        bool keepAlive;
    };

    void workerLoop();
    ServiceReply handle(const ServiceRequest& request) const;
    void acceptClients(Clock::time_point now);
    /// Closes the reading connection that has waited longest; false when every one is busy.
    bool closeOldestWaiting();
    void progress(ServerConnection& connection, short revents, Clock::time_point now);
    /// Parses what a reading connection holds: hands a complete request to the workers, answers a bad one.
    void takeRequest(ServerConnection& connection, Clock::time_point now);
    void refuse(ServerConnection& connection, int status, Clock::time_point now);
    void takeFinishedReplies(Clock::time_point now);
    /// Closes connections past their deadlines; the milliseconds until the next one is due.
    int enforceDeadlines(Clock::time_point now);
    void close(uint64_t id);
    void wake();

    HttpServerSettings _settings;
    TlsContext _tls;
    std::map<std::pair<std::string, std::string>, Handler> _routes;
    std::function<void(ServiceReply&)> _decorator;
    int _listenFd = -1;
    int _wakeFd = -1;
    std::atomic<bool> _stopping{false};

    // Polling thread only.
    std::map<uint64_t, std::unique_ptr<ServerConnection>> _connections;
    uint64_t _nextId = 1;

    std::mutex _jobMutex;
    std::condition_variable _jobReady;
    std::deque<Job> _jobs;
    std::mutex _doneMutex;
    std::vector<Done> _done;
    std::vector<std::thread> _workers;
};
