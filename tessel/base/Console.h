// The engine's remote debugging console: named text commands that inspect and steer the running engine,
// a loopback-only listener that a setting switches on, and the copy of log lines for its clients.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/Ref.h"

namespace tessel {

/// One console command: its name, the line "help" prints for it, and what it does with the client's
/// connection and the text after the command word.
struct ConsoleCommand {
    std::string name;
    std::string help;
    std::function<void(int fd, const std::string& args)> handler;
};

class Console : public Ref, public LogSink {
public:
    /// The environment setting that switches the listener on: "PORT:TOKEN" (port 0 picks a free one).
    /// Without it the console opens no socket.
    static constexpr const char* kSettingEnv = "TESSEL_CONSOLE";
    /// Uploads land here, under the writable folder, and nowhere else.
    static constexpr const char* kUploadFolder = "console-uploads/";
    /// The largest upload kept (decoded bytes); a larger one is refused and its file removed.
    static constexpr size_t kDefaultMaxUploadBytes = 16u * 1024 * 1024;
    /// Longest file name an upload takes, in bytes.
    static constexpr size_t kMaxUploadNameBytes = 511;

    /// How the listener runs.
    struct Settings {
        /// 0 lets the system pick a free port (getPort tells which).
        int port = 0;
        /// The first line a client sends must be exactly this; never empty.
        std::string token;
        size_t maxUploadBytes = kDefaultMaxUploadBytes;
    };

    /// Reads "PORT:TOKEN" (the token is everything after the first colon). False, with a log line that
    /// never shows the token, when the text is malformed or the token empty.
    static bool parseSettings(const std::string& text, Settings* outSettings);

    /// The 15 commands, forwarding off, no listener.
    Console();
    /// Stops the listener when it runs.
    ~Console() override;

    // --- Log forwarding ----------------------------------------------------------------------------

    /// Keeps a copy of a finished log line (line feed included) while forwarding is on; any thread.
    void queueLogLine(const std::string& line) override;

    /// Whether log lines are copied into the pending list; off after construction.
    bool isForwardingLog() const { return _forwardLog.load(std::memory_order_relaxed); }
    void setForwardingLog(bool on) { _forwardLog.store(on, std::memory_order_relaxed); }

    /// Moves the pending lines out, leaving the list empty; any thread.
    std::vector<std::string> takePendingLog();

    // --- Listener ----------------------------------------------------------------------------------

    /// Listens on 127.0.0.1 only, on a thread of its own. A client's first line must be the token, or it
    /// is told so and closed; afterwards each line is one command, answered with the prompt "> ".
    /// Takes the writable folder now (main thread). False, logged, when the token is empty, the console
    /// listens already or the socket cannot be opened.
    bool listen(const Settings& settings);
    /// listen with the settings of kSettingEnv; false, and no socket, when the setting is absent or bad.
    bool listenFromEnvironment();
    /// Closes every connection and the listener and waits for its thread; nothing when it is not running.
    void stop();
    bool isListening() const { return _running; }
    /// The port listened on, or 0.
    int getPort() const { return _port; }

    const std::map<std::string, ConsoleCommand>& getCommands() const { return _commands; }

    // --- Commands ----------------------------------------------------------------------------------
    // Each takes the client's connection (a connected stream socket) and the argument as sent. Work on
    // engine objects is queued to the main thread through the director's scheduler and ends its output
    // with the prompt "> ".

    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandDirector(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTouch(int fd, const std::string& args);
    /// Reads "NAME BASE64\n" from the connection itself (the argument is ignored): the name as sent, the
    /// data as base64 groups of four up to the line feed.
    void commandUpload(int fd, const std::string& args);
    void commandVersion(int fd, const std::string& args);

    /// The touch command's argument cut at every blank; a trailing blank adds no part.
    static std::vector<std::string> splitArguments(const std::string& args);
    /// Whether the whole text is one floating-point number without leading blanks.
    static bool isFloatText(const std::string& text);

    /// One printf-formatted reply of at most 16,385 bytes in one send; any thread.
    static void sendFormatted(int fd, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    struct Connection;

private:
    struct Client;

    void addCommand(const std::string& name, const std::string& help,
                    std::function<void(int, const std::string&)> handler);
    /// The connection for a descriptor, shared with the functions queued for it so that its descriptor
    /// is not closed (and reused) under them; a descriptor the listener does not know is wrapped unowned.
    std::shared_ptr<Connection> connectionFor(int fd);
    /// Queues on the director's scheduler; false (the work dropped) without a director.
    static bool queueOnMainThread(std::function<void()> function);

    void run();
    void acceptClient();
    /// Reads what the client sent and runs its complete lines; false when the client is gone.
    bool serveClient(Client& client);
    void runCommandLine(int fd, const std::string& line);
    void forwardPendingLog();
    void dropClient(int fd);

    /// One byte of the connection, bytes already read by the listener first. False at the end of the
    /// stream, on an error, after a long silence or when the listener is stopping.
    bool receiveByte(int fd, char* outByte);
    /// Up to `count` bytes; a line feed is stored and ends the read. True when all came without one.
    bool receiveUpTo(int fd, char* buffer, size_t count, size_t* outReceived, bool* outSawLineFeed);
    /// Drops the rest of a refused upload line; false when it runs past every limit (the client is then
    /// closed, so its data never reads as commands).
    bool discardRestOfLine(int fd);

    std::map<std::string, ConsoleCommand> _commands;
    // Read without the lock by every logging thread.
    std::atomic<bool> _forwardLog{false};
    std::mutex _pendingLogMutex;
    std::vector<std::string> _pendingLog;

    // The listener. Clients and their buffers belong to its thread.
    std::thread _listenerThread;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stopRequested{false};
    int _listenFd = -1;
    int _port = 0;
    Settings _settings;
    std::string _uploadDirectory;
    bool _attachedToLog = false;
    std::vector<int> _clientSockets;
    std::map<int, std::unique_ptr<Client>> _clients;
    std::mutex _connectionsMutex;
    std::map<int, std::shared_ptr<Connection>> _connections;
};

} // namespace tessel
