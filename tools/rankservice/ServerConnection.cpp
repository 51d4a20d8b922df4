/*
 * Moves bytes between a non-blocking socket and two buffers, directly or through TLS. The polling
 * loop waits for pollEvents, then calls readAvailable or writePending, which go on until the limit
 * is met, the output is sent or the socket would block. startWriting replaces the output and
 * startWaiting drops it, so each belongs between replies, once isWritten holds. The handshake has
 * no step of its own: it advances inside the TLS reads.
 */
#include "ServerConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

ServerConnection::ServerConnection(uint64_t id, int fd, SSL* session, std::string peerAddress,
                                   Clock::time_point now)
    : _id(id), _fd(fd), _session(session), _peerAddress(std::move(peerAddress)), _waitStart(now),
      _handshaking(session != nullptr) {}

ServerConnection::~ServerConnection() {
    if (_session) {
        // One try, no wait: a peer that does not read its close notice must not hold the thread.
        if (!_handshaking) {
            SSL_shutdown(_session);
        }
        // The session was given the descriptor without owning it, so freeing it leaves the socket
        // open for the close below.
        SSL_free(_session);
        // OpenSSL's error queue belongs to the thread, not the session: a leftover entry could
        // make SSL_get_error misjudge the next connection handled here.
        ERR_clear_error();
    }
    ::close(_fd);
}

ServerConnection::Io ServerConnection::readAvailable(size_t limit) {
    char buffer[16 * 1024];
    while (_input.size() < limit) {
        const size_t room = std::min(sizeof buffer, limit - _input.size());
        if (_session) {
            // Each try decides afresh whether the session has to write first; a stale flag would
            // keep polling for POLLOUT, which an idle socket reports at once.
            _wantsWrite = false;
            const int got = SSL_read(_session, buffer, static_cast<int>(room));
            if (got > 0) {
                _handshaking = false;
                _input.append(buffer, static_cast<size_t>(got));
                continue;
            }
            const int error = SSL_get_error(_session, got);
            if (error == SSL_ERROR_WANT_READ) {
                // The handshake can finish before any request byte arrives. Clearing the flag here
                // makes requestBegun false again until input comes.
                _handshaking = _handshaking && !SSL_is_init_finished(_session);
                return Io::WouldBlock;
            }
            if (error == SSL_ERROR_WANT_WRITE) {
                _wantsWrite = true;
                return Io::WouldBlock;
            }
            ERR_clear_error();
            return Io::Closed;
        }
        const ssize_t got = ::recv(_fd, buffer, room, 0);
        if (got > 0) {
            _input.append(buffer, static_cast<size_t>(got));
            continue;
        }
        // An interrupted call counts as blocked too: nothing was read, and the next poll reports
        // the socket again.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return Io::WouldBlock;
        }
        return Io::Closed;
    }
    // Reached only when input holds `limit` bytes; a socket that runs dry earlier leaves through
    // WouldBlock, even if bytes were appended.
    return Io::Progress;
}

ServerConnection::Io ServerConnection::writePending() {
    while (_sent < _output.size()) {
        const size_t left = _output.size() - _sent;
        if (_session) {
            _wantsRead = false;
            // SSL_write takes an int length, so a try offers at most 1 MiB and the loop sends the
            // rest.
            const int put = SSL_write(_session, _output.data() + _sent,
                                      static_cast<int>(std::min<size_t>(left, 1 << 20)));
            if (put > 0) {
                _sent += static_cast<size_t>(put);
                continue;
            }
            const int error = SSL_get_error(_session, put);
            if (error == SSL_ERROR_WANT_WRITE) {
                return Io::WouldBlock;
            }
            if (error == SSL_ERROR_WANT_READ) {
                _wantsRead = true;
                return Io::WouldBlock;
            }
            ERR_clear_error();
            return Io::Closed;
        }
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t put = ::send(_fd, _output.data() + _sent, left, MSG_NOSIGNAL);
        if (put > 0) {
            _sent += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return Io::WouldBlock;
        }
        return Io::Closed;
    }
    return Io::Progress;
}

short ServerConnection::pollEvents() const {
    switch (_state) {
    case State::Reading:
        return static_cast<short>(POLLIN | (_wantsWrite ? POLLOUT : 0));
    case State::Writing:
        return static_cast<short>(POLLOUT | (_wantsRead ? POLLIN : 0));
    case State::Handling:
        break;
    }
    return 0;
}

void ServerConnection::startWaiting(Clock::time_point now) {
    // Must come before the output is cleared: a non-empty output is the sign that a reply went
    // out. On a fresh connection it is empty, so the flag stays false. Input is left alone, as it
    // may already hold the start of the next request.
    _served = _served || !_output.empty();
    _state = State::Reading;
    _waitStart = now;
    _output.clear();
    _sent = 0;
}

void ServerConnection::startWriting(std::string bytes, bool keepAlive, Clock::time_point now) {
    _state = State::Writing;
    _output = std::move(bytes);
    _sent = 0;
    _keepAlive = keepAlive;
    _writeStart = now;
}
