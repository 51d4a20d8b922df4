// Servers the network tests start on 127.0.0.1 only, each on a port the system picks.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tessel::test {

/// A cpp-httplib server; add handlers through server() before start().
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();

    httplib::Server& server() { return *_server; }

    /// Binds 127.0.0.1 on a free port and serves on a thread of its own. False when it cannot bind.
    bool start();

    /// "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
};

/// A TCP listener on 127.0.0.1 that does not speak HTTP: it either accepts and never answers, or
/// answers every connection with the given bytes and closes it.
class RawTcpServer {
public:
    /// Empty reply: accept and stay silent until the server is destroyed.
    explicit RawTcpServer(std::string reply);
    ~RawTcpServer();

    bool start();
    std::string url(const std::string& path) const;

private:
    void serve();

    std::string _reply;
    int _listenFd = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace tessel::test
