// The debug console's listener: one thread polls the listening socket and every client together, so a
// slow or hostile client never holds up another, the game's main thread or the accepting of new ones.
// It logs clients in, splits their lines, streams uploads and sends what is queued for each client; the
// commands themselves are the console's (base/Console.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/ConsoleConnection.h"

namespace tessel {

class ConsoleUpload;

/// What the console sends before each command it waits for.
inline constexpr const char* kConsolePrompt = "> ";

/// How the console's listener runs; every bound has a default fit for the game.
struct ConsoleSettings {
    /// 0 lets the system pick a free port.
    int port = 0;
    /// The first line a client sends must be exactly this; never empty.
    std::string token;
    /// The largest upload kept (decoded bytes); a larger one is refused and its file removed.
    size_t maxUploadBytes = 16u * 1024 * 1024;
    /// Replies and log lines waiting for one client; a client that lets more pile up is dropped.
    size_t maxOutgoingBytes = 4u * 1024 * 1024;
    /// A client that has not sent the token this long after connecting is closed.
    double loginDeadlineSeconds = 2.0;
    /// An upload must end within this, and after its first seconds arrive at least this fast.
    double uploadDeadlineSeconds = 120.0;
    size_t uploadMinBytesPerSecond = 4096;
};

class ConsoleServer {
public:
    /// Runs one command line of a logged-in client; listener thread.
    using LineHandler = std::function<void(const std::shared_ptr<ConsoleConnection>&, const std::string&)>;
    /// Moves out the log lines waiting to be forwarded (empty when forwarding is off); listener thread.
    using LogSource = std::function<std::vector<std::string>()>;

    /// Logged-in clients served at once; a further one is told so and closed.
    static constexpr size_t kMaxClients = 8;
    /// Connections still logging in; past it the oldest of them is closed for the newcomer, so a flood
    /// of idle connections cannot keep the real user out.
    static constexpr size_t kMaxPendingLogins = 32;
    /// Main-thread work queued for one client before the listener stops reading its lines.
    static constexpr int kMaxQueuedJobsPerClient = 16;

    ConsoleServer(LineHandler handler, LogSource logSource);
    ~ConsoleServer();
    ConsoleServer(const ConsoleServer&) = delete;
    ConsoleServer& operator=(const ConsoleServer&) = delete;

    /// Listens on 127.0.0.1 only and starts the thread; false, logged, when the socket cannot be opened.
    bool start(const ConsoleSettings& settings, const std::string& uploadDirectory);
    /// Closes every connection and the listener and waits for its thread.
    void stop();
    bool isRunning() const { return _thread.joinable(); }
    int getPort() const { return _port; }

private:
    using Clock = std::chrono::steady_clock;
    struct Client;

    void run();
    void acceptClients();
    /// Reads what the socket has; false at the end of the stream or on an error.
    bool readInput(Client& client);
    /// Runs the client's complete lines while it may; marks it for dropping when it must go.
    void processInput(Client& client);
    void processLoginLine(Client& client, const std::string& line);
    /// Deadlines, overflowing buffers and close requests; marks the clients that must go.
    void checkLimits(Client& client, Clock::time_point now);
    void forwardLog();
    void dropClient(int fd);
    size_t loggedInCount() const;
    bool isHeld(const Client& client) const;

    LineHandler _handler;
    LogSource _logSource;
    ConsoleSettings _settings;
    std::string _uploadDirectory;
    int _listenFd = -1;
    int _wakeFd = -1;
    int _port = 0;
    std::atomic<bool> _stopRequested{false};
    std::thread _thread;
    // Listener thread only.
    std::map<int, std::unique_ptr<Client>> _clients;
};

} // namespace tessel
