#include "base/ConsoleConnection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace tessel {

ConsoleConnection::ConsoleConnection(int fd, int wakeFd, size_t maxOutgoingBytes)
    : _fd(fd), _wakeFd(wakeFd), _maxOutgoingBytes(maxOutgoingBytes) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

ConsoleConnection::~ConsoleConnection() {
    ::close(_fd);
}

void ConsoleConnection::send(const void* bytes, size_t length) {
    if (length == 0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_closed || _overflowed.load()) {
            return;
        }
        if (_outgoing.size() - _sentOffset + length > _maxOutgoingBytes) {
            _overflowed = true;
        } else {
            if (_sentOffset > 0 && _sentOffset == _outgoing.size()) {
                _outgoing.clear();
                _sentOffset = 0;
            }
            _outgoing.append(static_cast<const char*>(bytes), length);
        }
    }
    wake();
}

void ConsoleConnection::sendFormatted(const char* format, ...) {
    char buffer[16386];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length <= 0) {
        return;
    }
    send(buffer, std::min(static_cast<size_t>(length), sizeof(buffer) - 1));
}

bool ConsoleConnection::flush() {
    std::lock_guard<std::mutex> lock(_mutex);
    while (_sentOffset < _outgoing.size()) {
        // MSG_NOSIGNAL: a client that went away must not raise SIGPIPE in the game.
        const ssize_t sent = ::send(_fd, _outgoing.data() + _sentOffset, _outgoing.size() - _sentOffset,
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            _sentOffset += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        return false;
    }
    // Drop what went out once it is a good part of the buffer, so it neither grows nor copies often.
    if (_sentOffset == _outgoing.size()) {
        _outgoing.clear();
        _sentOffset = 0;
    } else if (_sentOffset > 64 * 1024 && _sentOffset * 2 > _outgoing.size()) {
        _outgoing.erase(0, _sentOffset);
        _sentOffset = 0;
    }
    return true;
}

bool ConsoleConnection::hasOutgoing() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _sentOffset < _outgoing.size();
}

size_t ConsoleConnection::outgoingBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _outgoing.size() - _sentOffset;
}

void ConsoleConnection::requestClose() {
    _closeRequested = true;
    wake();
}

void ConsoleConnection::close() {
    std::lock_guard<std::mutex> lock(_mutex);
    _closed = true;
    _outgoing.clear();
    _sentOffset = 0;
}

void ConsoleConnection::beginJob(bool carriesReply) {
    _queuedJobs.fetch_add(1);
    if (carriesReply) {
        _awaitedReplies.fetch_add(1);
    }
}

void ConsoleConnection::endJob(bool carriesReply) {
    if (carriesReply) {
        _awaitedReplies.fetch_sub(1);
    }
    _queuedJobs.fetch_sub(1);
    wake();
}

void ConsoleConnection::wake() {
    // The listener drops its connections (closing each) before it closes the wake descriptor: a send
    // or a job that ends after that finds the connection closed.
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_closed) {
            return;
        }
        const uint64_t one = 1;
        // A full counter means the listener is awake anyway.
        [[maybe_unused]] const ssize_t written = ::write(_wakeFd, &one, sizeof(one));
    }
}

} // namespace tessel
