// One client connection of the service's server: its socket (and TLS session), what it has sent and
// what waits to go back, where it stands and since when. Used by the server's polling thread only,
// except that a worker reads the request it was handed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

typedef struct ssl_st SSL;

class ServerConnection {
public:
    using Clock = std::chrono::steady_clock;

    enum class State {
        Reading,  ///< waiting for (the rest of) a request, or idle between two
        Handling, ///< its request is with a worker: neither polled nor timed out
        Writing,  ///< a reply is going out
    };
    enum class Io { Progress, WouldBlock, Closed };

    /// Takes the socket (and the session, when TLS); both go with the connection.
    ServerConnection(uint64_t id, int fd, SSL* session, std::string peerAddress, Clock::time_point now);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    /// Appends what the socket has to input, keeping at most `limit` bytes there; Closed at the end of
    /// the stream or on an error.
    Io readAvailable(size_t limit);
    /// Sends what output still holds; Closed on an error.
    Io writePending();
    /// The poll events it waits for in its state.
    short pollEvents() const;

    /// Starts the wait for a next request: its deadlines count from now.
    void startWaiting(Clock::time_point now);
    /// Puts a reply out; the connection closes after it when keepAlive is false.
    void startWriting(std::string bytes, bool keepAlive, Clock::time_point now);
    bool isWritten() const { return _sent >= _output.size(); }

    uint64_t id() const { return _id; }
    int fd() const { return _fd; }
    const std::string& peerAddress() const { return _peerAddress; }
    State state() const { return _state; }
    void setState(State state) { _state = state; }
    std::string& input() { return _input; }
    bool closesAfterWrite() const { return !_keepAlive; }
    /// When the wait for the current request began (its accept, or the end of the reply before).
    Clock::time_point waitStart() const { return _waitStart; }
    Clock::time_point writeStart() const { return _writeStart; }
    /// Whether a byte of the current request has come.
    bool requestBegun() const { return !_input.empty() || _handshaking; }
    /// Whether a request was answered on it before: the wait for a next one is a keep-alive wait.
    bool hasServed() const { return _served; }

private:
    uint64_t _id;
    int _fd;
    SSL* _session;
    std::string _peerAddress;
    State _state = State::Reading;
    std::string _input;
    std::string _output;
    size_t _sent = 0;
    bool _keepAlive = true;
    bool _served = false;
    Clock::time_point _waitStart;
    Clock::time_point _writeStart;
    // A TLS session may need to write while reading (the handshake) and read while writing.
    bool _wantsRead = false;
    bool _wantsWrite = false;
    bool _handshaking = false;
};
