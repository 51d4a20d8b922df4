/*
 * Runs two loopback servers for tests, one around httplib and one on plain sockets, each served
 * from a thread of its own. In both, start() binds without naming a port, keeps the one the system
 * gave in _port and then launches the thread, so url() is of use only after start() has returned
 * true. The destructors end the serving loop and join the thread before the members it works on go
 * away.
 */
#include "LocalServers.h"
#include "base/TextJoin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace tessel::test {

LocalHttpServer::LocalHttpServer() : _server(std::make_unique<httplib::Server>()) {
    // One request per connection: a connection the client keeps open would hold stop() for seconds.
    _server->set_keep_alive_max_count(1);
}

LocalHttpServer::LocalHttpServer(const std::string& certificateFile, const std::string& keyFile)
    : _server(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())), _secure(true) {
    _server->set_keep_alive_max_count(1);
}

bool LocalHttpServer::isValid() const {
    return _server->is_valid();
}

LocalHttpServer::~LocalHttpServer() {
    _server->stop();
    // Not joinable when start() was never called or could not bind; join() would throw then.
    if (_thread.joinable()) {
        _thread.join();
    }
}

bool LocalHttpServer::start() {
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) {
        return false;
    }
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Bounded wait for the accept loop, so that stop() in the destructor cannot come first.
    for (int i = 0; i < 400 && !_server->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Still false after about 2 s (400 waits of 5 ms); the thread exists by then and is left to
    // the destructor to join.
    return _server->is_running();
}

std::string LocalHttpServer::url(const std::string& path) const {
    return tessel::joinText(_secure ? "https" : "http", "://127.0.0.1:", _port, path);
}

bool makeTestCertificate(const std::string& certificateFile, const std::string& keyFile) {
    const std::string command =
        tessel::joinText("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                         "-addext subjectAltName=IP:127.0.0.1 -keyout '",
                         keyFile, "' -out '", certificateFile, "' >/dev/null 2>&1");
    return std::system(command.c_str()) == 0;
}

RawTcpServer::RawTcpServer(std::string reply) : _reply(std::move(reply)) {}

RawTcpServer::~RawTcpServer() {
    // serve() tests the flag between connections, so the join below waits out at most its current
    // polls.
    _stop = true;
    if (_thread.joinable()) {
        _thread.join();
    }
    // Closed only after the join, because serve() polls this descriptor; this also covers a
    // start() that failed after socket().
    if (_listenFd >= 0) {
        ::close(_listenFd);
    }
}

bool RawTcpServer::start() {
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listenFd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Port 0 lets the system choose, and getsockname() then writes the chosen port back into
    // address.
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(_listenFd, 8) != 0 ||
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    _port = ntohs(address.sin_port);
    // No wait is needed here: from listen() on, the kernel queues connections until serve()
    // accepts them.
    _thread = std::thread([this] { serve(); });
    return true;
}

std::string RawTcpServer::url(const std::string& path) const {
    return tessel::joinText("http://127.0.0.1:", _port, path);
}

void RawTcpServer::serve() {
    std::vector<int> held;
    while (!_stop) {
        pollfd waiting{_listenFd, POLLIN, 0};
        // The 20 ms timeout brings the loop back to _stop even when no client comes.
        if (::poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (_reply.empty()) {
            // Kept open, since a close would reach the client as an end of stream instead of
            // silence.
            held.push_back(fd);
            continue;
        }
        // Read what the client sent first, so that closing does not reset the connection under it.
        char buffer[4096];
        pollfd request{fd, POLLIN, 0};
        // A client that sends nothing still gets the reply, after 500 ms.
        if (::poll(&request, 1, 500) > 0) {
            [[maybe_unused]] ssize_t ignored = ::recv(fd, buffer, sizeof(buffer), 0);
        }
        // With MSG_NOSIGNAL a client that has already gone makes send() fail instead of raising
        // SIGPIPE, which would end the test process.
        [[maybe_unused]] ssize_t sent = ::send(fd, _reply.data(), _reply.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    for (int fd : held) {
        ::close(fd);
    }
}

} // namespace tessel::test
