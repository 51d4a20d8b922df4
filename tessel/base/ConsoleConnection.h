// One client connection of the debug console: its socket and its outgoing buffer. Replies are queued
// here from any thread and sent by the console's listener when the socket takes them, so a client that
// stops reading never blocks the game; past a bound its connection is dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

namespace tessel {

class ConsoleConnection {
public:
    /// Takes the connected socket (made non-blocking here) and closes it when destroyed. wakeFd is the
    /// listener's eventfd, written after each queued reply; maxOutgoingBytes bounds the buffer.
    ConsoleConnection(int fd, int wakeFd, size_t maxOutgoingBytes);
    ~ConsoleConnection();
    ConsoleConnection(const ConsoleConnection&) = delete;
    ConsoleConnection& operator=(const ConsoleConnection&) = delete;

    /// Queues bytes for the client; any thread. Nothing once closed. When the buffer would pass its
    /// bound the bytes are not queued and the connection is marked overflowed (the listener drops it).
    void send(const void* bytes, size_t length);
    void send(const std::string& text) { send(text.data(), text.size()); }
    /// One printf-formatted reply of at most 16,385 bytes; any thread.
    void sendFormatted(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    /// Sends what the socket takes now without waiting; listener thread. False when the socket failed.
    bool flush();
    /// Whether bytes wait to be sent; any thread.
    bool hasOutgoing() const;
    size_t outgoingBytes() const;
    bool isOverflowed() const {
        return _overflowed.load();
    }

    /// Asks the listener to drop the connection (the exit command); any thread.
    void requestClose();
    bool isCloseRequested() const {
        return _closeRequested.load();
    }
    /// Stops all further sends and wakes; the listener calls it when it drops the connection, before
    /// the wake descriptor can go away.
    void close();

    /// Main-thread work queued for this client and not yet finished; the listener reads no further
    /// lines of the client while a reply is outstanding or too much work waits.
    void beginJob(bool carriesReply);
    void endJob(bool carriesReply);
    int queuedJobCount() const {
        return _queuedJobs.load();
    }
    bool isAwaitingReply() const {
        return _awaitedReplies.load() > 0;
    }

    /// Set by a command whose reply (and its prompt) comes later from the main thread: the listener then
    /// sends no prompt of its own after the command.
    void holdPrompt() {
        _promptHeld = true;
    }
    /// Whether the prompt was held, clearing the mark; listener thread.
    bool takePromptHeld() {
        return std::exchange(_promptHeld, false);
    }

    int fd() const {
        return _fd;
    }

private:
    void wake();

    const int _fd;
    const int _wakeFd;
    const size_t _maxOutgoingBytes;
    mutable std::mutex _mutex;
    // Guarded by _mutex: bytes not yet sent, from _sentOffset on.
    std::string _outgoing;
    size_t _sentOffset = 0;
    bool _closed = false;
    std::atomic<bool> _overflowed{false};
    std::atomic<bool> _closeRequested{false};
    std::atomic<int> _queuedJobs{0};
    std::atomic<int> _awaitedReplies{0};
    // Listener thread only.
    bool _promptHeld = false;
};

} // namespace tessel
