/*
 * Serves HTTP with one poll loop and a pool of worker threads. The thread in run owns the
 * connections: it accepts, reads, cuts whole requests out of the input, writes replies and
 * enforces deadlines. Workers see only a Job taken from _jobs and hand back a Done with the
 * serialized reply through _done; each queue has its own mutex, and an eventfd wakes the poll.
 * Both name their connection by id, so a reply to one that has closed is dropped. Routes,
 * decorator and TLS belong before run, since they are read without a lock, and run returns at once
 * unless bind succeeded.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ServerConnection.h"
#include "ServiceLog.h"

namespace {

// Accepted in one round of the poll, so that a flood of connections cannot starve the clients already
// in.
constexpr int kAcceptsPerRound = 64;

// Gives an empty text for an address family other than IPv4 and IPv6.
std::string addressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

// Goes through a double duration so that fractions survive: 0.5 becomes half a second, not zero.
std::chrono::steady_clock::duration seconds(double value) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(value));
}

} // namespace

HttpServer::HttpServer(HttpServerSettings settings) : _settings(settings) {}

HttpServer::~HttpServer() {
    if (_listenFd >= 0) {
        ::close(_listenFd);
    }
    if (_wakeFd >= 0) {
        ::close(_wakeFd);
    }
}

bool HttpServer::useTls(const std::string& certificateFile, const std::string& keyFile) {
    return _tls.load(certificateFile, keyFile);
}

// A second handler for the same method and path replaces the first. A GET route answers HEAD as
// well.
void HttpServer::route(const std::string& method, const std::string& path, Handler handler) {
    _routes[{method, path}] = std::move(handler);
}

void HttpServer::setReplyDecorator(std::function<void(ServiceReply&)> decorator) {
    _decorator = std::move(decorator);
}

// Returns the port really bound, or -1 on failure. With port 0 the system picks one, which is why
// getsockname is asked afterwards. Only the first address found is tried.
int HttpServer::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        std::fprintf(stderr, "rankservice: '%s' is not an address to bind\n", host.c_str());
        return -1;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (fd >= 0) {
        // Lets a restarted service bind again while connections of the previous run linger in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    const bool bound =
        fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0;
    freeaddrinfo(found);
    if (!bound) {
        std::fprintf(stderr, "rankservice: cannot listen on %s port %d: %s\n", host.c_str(), port,
                     std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    _listenFd = fd;
    _wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

// Only raises the flag and wakes both sides; run itself joins the workers before it returns.
void HttpServer::stop() {
    _stopping = true;
    wake();
    _jobReady.notify_all();
}

// The eventfd is a counter, so several wakes before one read merge into a single round of the
// loop. That is enough, since a round takes all finished replies.
void HttpServer::wake() {
    if (_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(_wakeFd, &one, sizeof one);
    }
}

void HttpServer::run() {
    if (_listenFd < 0 || _wakeFd < 0) {
        return;
    }
    for (int i = 0; i < std::max(1, _settings.workerCount); ++i) {
        _workers.emplace_back([this] { workerLoop(); });
    }
    std::vector<pollfd> polled;
    std::vector<uint64_t> ids;
    int timeoutMs = 1000;
    while (!_stopping) {
        polled.clear();
        ids.clear();
        // The first two slots are fixed, so ids[i] belongs to polled[i + 2]. A connection that
        // wants no events gets no slot, and ids must skip it too.
        polled.push_back({_wakeFd, POLLIN, 0});
        polled.push_back({_listenFd, POLLIN, 0});
        for (const auto& [id, connection] : _connections) {
            if (const short events = connection->pollEvents()) {
                polled.push_back({connection->fd(), events, 0});
                ids.push_back(id);
            }
        }
        // An interrupted poll is no failure: revents were set to 0, so the round merely checks the
        // deadlines.
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) {
            std::fprintf(stderr, "rankservice: poll failed: %s\n", std::strerror(errno));
            break;
        }
        const Clock::time_point now = Clock::now();
        if (polled[0].revents) {
            uint64_t count = 0;
            // The counter is drained before the replies are taken. A reply finished after that
            // raises it again, and the next poll returns at once; the other order could lose a
            // wake.
            [[maybe_unused]] const ssize_t drained = ::read(_wakeFd, &count, sizeof count);
            takeFinishedReplies(now);
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            if (polled[i + 2].revents) {
                // Looked up again by id, because an earlier step of this round may have closed the
                // connection.
                auto found = _connections.find(ids[i]);
                if (found != _connections.end()) {
                    progress(*found->second, polled[i + 2].revents, now);
                }
            }
        }
        // Newcomers come last, so places freed earlier in the round already count against the
        // connection limit.
        if (polled[1].revents) {
            acceptClients(now);
        }
        timeoutMs = enforceDeadlines(Clock::now());
    }
    // Repeated for the exit after a failed poll, where nobody called stop; without it the joins
    // would wait forever.
    _stopping = true;
    _jobReady.notify_all();
    for (std::thread& worker : _workers) {
        worker.join();
    }
    _workers.clear();
    _connections.clear();
}

void HttpServer::workerLoop() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_jobMutex);
            _jobReady.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Stopping wins over waiting work: jobs still queued are dropped.
            if (_stopping) {
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Runs with neither queue locked, so handlers may run on several workers at once and must
        // guard what they share.
        const ServiceReply reply = handle(job.request);
        const bool withBody = job.request.method != "HEAD";
        Done done{job.connection, serializeReply(reply, job.request.keepAlive, withBody),
                  job.request.keepAlive};
        {
            std::lock_guard<std::mutex> lock(_doneMutex);
            _done.push_back(std::move(done));
        }
        wake();
    }
}

ServiceReply HttpServer::handle(const ServiceRequest& request) const {
    ServiceReply reply;
    // HEAD borrows the GET handler, which still sees "HEAD" in the request; the worker leaves the
    // body out when it serializes.
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    const auto route = _routes.find({method, request.path});
    if (route == _routes.end()) {
        reply.status = 404;
        reply.setContent("no such page\n", "text/plain");
    } else {
        try {
            route->second(request, reply);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "rankservice: %s %s failed: %s\n", request.method.c_str(),
                         request.path.c_str(), error.what());
            // Starts from a fresh reply, so nothing the handler had filled in before it threw is
            // sent.
            reply = ServiceReply();
            reply.status = 500;
            reply.setContent("the request failed\n", "text/plain");
        }
    }
    // Applies to the 404 and 500 replies as well as to those of handlers.
    if (_decorator) {
        _decorator(reply);
    }
    return reply;
}

void HttpServer::acceptClients(Clock::time_point now) {
    for (int round = 0; round < kAcceptsPerRound; ++round) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(_listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // These are ordinary ends of a round: nobody is left to accept, a signal came, or the
            // client gave up first.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                std::fprintf(stderr, "rankservice: accept failed: %s\n", std::strerror(errno));
            }
            return;
        }
        // At the limit, the connection that has waited longest in Reading gives up its place to
        // the newcomer.
        if (_connections.size() >= _settings.maxConnections && !closeOldestWaiting()) {
            // Every connection has a request in hand: the newcomer is the one that waits, elsewhere.
            ::close(fd);
            continue;
        }
        const int yes = 1;
        // Sends small replies at once instead of holding them back to be joined with later data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        SSL* session = nullptr;
        if (_tls.isLoaded() && !(session = _tls.newSession(fd))) {
            ::close(fd);
            continue;
        }
        // Ids count up and are not handed out again, unlike descriptors, so a late reply cannot
        // reach a newer client.
        const uint64_t id = _nextId++;
        _connections.emplace(id,
                             std::make_unique<ServerConnection>(id, fd, session, addressText(address), now));
    }
}

// Only connections in Reading qualify; one whose request is being handled or whose reply is being
// written is spared. False means there was none.
bool HttpServer::closeOldestWaiting() {
    const ServerConnection* oldest = nullptr;
    for (const auto& [id, connection] : _connections) {
        if (connection->state() == ServerConnection::State::Reading &&
            (!oldest || connection->waitStart() < oldest->waitStart())) {
            oldest = connection.get();
        }
    }
    if (!oldest) {
        return false;
    }
    close(oldest->id());
    return true;
}

// May destroy the connection, here or through takeRequest, so a caller must look the id up again
// before using the reference. Called with revents 0, it tries a write at once instead of waiting
// for the next poll.
void HttpServer::progress(ServerConnection& connection, short revents, Clock::time_point now) {
    const uint64_t id = connection.id();
    if (connection.state() == ServerConnection::State::Reading) {
        // The most one request can take: its head, the four bytes of "\r\n\r\n", and its body.
        const size_t limit = _settings.maxHeadBytes + 4 + _settings.maxBodyBytes;
        if (connection.readAvailable(limit) == ServerConnection::Io::Closed) {
            close(id);
            return;
        }
        takeRequest(connection, now);
    } else if (connection.state() == ServerConnection::State::Writing) {
        if (connection.writePending() == ServerConnection::Io::Closed) {
            close(id);
            return;
        }
        if (connection.isWritten()) {
            if (connection.closesAfterWrite()) {
                close(id);
                return;
            }
            connection.startWaiting(now);
            // A client may have sent its next request behind the first.
            takeRequest(connection, now);
        }
    } else if (revents & (POLLERR | POLLHUP)) {
        close(id);
    }
}

void HttpServer::takeRequest(ServerConnection& connection, Clock::time_point now) {
    std::string& input = connection.input();
    const size_t headEnd = input.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        // Without this, a client that never ends its head could keep the input growing. With a
        // limit of 100, the 101st byte without a blank line brings 431.
        if (input.size() > _settings.maxHeadBytes) {
            refuse(connection, 431, now);
        }
        return;
    }
    if (headEnd > _settings.maxHeadBytes) {
        refuse(connection, 431, now);
        return;
    }
    RequestHead head = parseRequestHead(input.substr(0, headEnd), _settings.maxBodyBytes);
    if (head.refusal != 0) {
        refuse(connection, head.refusal, now);
        return;
    }
    const size_t bodyStart = headEnd + 4;
    // The parsed head is not kept; it is parsed again when more bytes arrive. The sum cannot
    // overflow in practice, as bodyBytes was already held to maxBodyBytes.
    if (input.size() < bodyStart + head.bodyBytes) {
        return; // the body is still coming
    }
    Job job;
    job.connection = connection.id();
    job.request.method = std::move(head.method);
    job.request.path = std::move(head.path);
    job.request.query = std::move(head.query);
    job.request.headers = std::move(head.headers);
    job.request.body = input.substr(bodyStart, head.bodyBytes);
    job.request.peerAddress = connection.peerAddress();
    job.request.keepAlive = head.keepAlive;
    // Removes just this request, after its body was copied; bytes of a following one stay for the
    // next takeRequest.
    input.erase(0, bodyStart + head.bodyBytes);
    // No further request is taken from this connection until its reply is written, which keeps
    // replies in request order.
    connection.setState(ServerConnection::State::Handling);
    {
        std::lock_guard<std::mutex> lock(_jobMutex);
        _jobs.push_back(std::move(job));
    }
    _jobReady.notify_one();
}

void HttpServer::refuse(ServerConnection& connection, int status, Clock::time_point now) {
    serviceLog("a request from %s refused (%d): %s", connection.peerAddress().c_str(), status,
               status == 408 ? "not whole within the time a request has" : reasonPhrase(status));
    ServiceReply reply;
    reply.status = status;
    reply.setContent(std::string(reasonPhrase(status)) + "\n", "text/plain");
    if (_decorator) {
        _decorator(reply);
    }
    // What follows a refused request cannot be split reliably, so it is discarded and the
    // connection closes after the reply.
    connection.input().clear();
    connection.startWriting(serializeReply(reply, false, true), false, now);
    progress(connection, 0, now);
}

void HttpServer::takeFinishedReplies(Clock::time_point now) {
    std::vector<Done> finished;
    {
        std::lock_guard<std::mutex> lock(_doneMutex);
        // The swap keeps the lock short: workers can queue more replies while these are written to
        // sockets.
        finished.swap(_done);
    }
    for (Done& done : finished) {
        auto found = _connections.find(done.connection);
        if (found == _connections.end()) {
            continue;
        }
        found->second->startWriting(std::move(done.bytes), done.keepAlive, now);
        progress(*found->second, 0, now);
    }
}

// Closes what is overdue and returns the milliseconds until the next deadline, between 1 and 1000,
// as the timeout of the next poll.
int HttpServer::enforceDeadlines(Clock::time_point now) {
    Clock::time_point next = now + std::chrono::seconds(1);
    // Ids are collected first, since closing erases from the map this loop walks.
    std::vector<uint64_t> expired, late;
    for (const auto& [id, connection] : _connections) {
        Clock::time_point due;
        switch (connection->state()) {
        // The time a handler takes has no deadline here.
        case ServerConnection::State::Handling:
            continue;
        case ServerConnection::State::Writing:
            due = connection->writeStart() + seconds(_settings.replySeconds);
            break;
        case ServerConnection::State::Reading:
            // keepAliveSeconds covers only the idle gap between requests. A new connection, or one
            // that has begun a request, gets requestSeconds.
            due = connection->waitStart() + seconds(connection->hasServed() && !connection->requestBegun()
                                                        ? _settings.keepAliveSeconds
                                                        : _settings.requestSeconds);
            break;
        }
        if (due <= now) {
            // A client that began a request and did not finish it in time is told why.
            (connection->state() == ServerConnection::State::Reading && connection->requestBegun() ? late
                                                                                                   : expired)
                .push_back(id);
        } else {
            next = std::min(next, due);
        }
    }
    for (const uint64_t id : late) {
        ServerConnection& connection = *_connections[id];
        refuse(connection, 408, now);
        // One try at the refusal: it never waits for a client already too slow.
        if (_connections.count(id)) {
            close(id);
        }
    }
    for (const uint64_t id : expired) {
        close(id);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    // The cast rounds down, so 2.7 ms left would become 2 and wake the poll too early; the added 1
    // makes it 3.
    return static_cast<int>(std::clamp<long long>(wait + 1, 1, 1000));
}

// Destroys the ServerConnection, so references to it end here. An id no longer in the map does
// nothing.
void HttpServer::close(uint64_t id) {
    _connections.erase(id);
}
