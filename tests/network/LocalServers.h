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
    /// Serves https with the PEM certificate and key (see makeTestCertificate); server() is then an
    /// httplib::SSLServer. isValid() says whether the two files were taken.
    LocalHttpServer(const std::string& certificateFile, const std::string& keyFile);
    ~LocalHttpServer();

    bool isValid() const;

    httplib::Server& server() { return *_server; }

    /// Binds 127.0.0.1 on a free port and serves on a thread of its own. False when it cannot bind.
    bool start();

    /// "http://127.0.0.1:<port>" (https for a secure server) followed by the path.
    std::string url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    bool _secure = false;
};

/// Makes a self-signed certificate for 127.0.0.1 and its key with the openssl program, valid for two
/// days; whether it could.
bool makeTestCertificate(const std::string& certificateFile, const std::string& keyFile);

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
