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
#include <vector>

#include "base/ConsoleConnection.h"
#include "base/ConsoleServer.h"
#include "base/Log.h"
#include "base/Ref.h"

namespace tessel {

/// One console command: its name, the line "help" prints for it, and what it does with the client's
/// connection and the text after the command word. Handlers run on the console's listener thread.
struct ConsoleCommand {
    std::string name;
    std::string help;
    std::function<void(const std::shared_ptr<ConsoleConnection>&, const std::string& args)> handler;
};

class Console : public Ref, public LogSink {
public:
    using Connection = std::shared_ptr<ConsoleConnection>;
    using Settings = ConsoleSettings;

    /// The environment setting that switches the listener on: "PORT:TOKEN" (port 0 picks a free one).
    /// Without it the console opens no socket.
    static constexpr const char* kSettingEnv = "TESSEL_CONSOLE";
    /// Uploads land here, under the writable folder, and nowhere else.
    static constexpr const char* kUploadFolder = "console-uploads/";
    /// Log lines kept for forwarding while the listener has not taken them; later ones are dropped
    /// (and counted in a line of their own) rather than piling up without bound.
    static constexpr size_t kMaxPendingLogBytes = 1024 * 1024;
    /// The shortest token the listener starts with: a shorter one is guessed too soon.
    static constexpr size_t kMinTokenLength = 16;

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

    /// Moves the pending lines out, leaving the list empty; after lines were dropped for the bound, a
    /// line saying how many comes first. Any thread.
    std::vector<std::string> takePendingLog();

    // --- Listener ----------------------------------------------------------------------------------

    /// Listens on 127.0.0.1 only, on a thread of its own. A client's first line must be the token, or it
    /// is told so and closed; afterwards each line is one command, answered with the prompt "> ".
    /// Takes the writable folder now (main thread). False, logged, when the token is shorter than
    /// kMinTokenLength, the console listens already or the socket cannot be opened.
    bool listen(const Settings& settings);
    /// listen with the settings of kSettingEnv; false, and no socket, when the setting is absent or bad.
    bool listenFromEnvironment();
    /// Closes every connection and the listener and waits for its thread; nothing when it is not running.
    void stop();
    bool isListening() const { return _server.isRunning(); }
    /// The port listened on, or 0.
    int getPort() const { return _server.getPort(); }

    const std::map<std::string, ConsoleCommand>& getCommands() const { return _commands; }

    // --- Commands ----------------------------------------------------------------------------------
    // Each takes the client's connection and the argument as sent, on the listener thread. Whatever
    // reads or changes engine state is queued to the main thread through the director's scheduler; a
    // reply made there ends with its own prompt "> ".

    void commandAllocator(const Connection& client, const std::string& args);
    void commandConfig(const Connection& client, const std::string& args);
    void commandDebugMsg(const Connection& client, const std::string& args);
    void commandDirector(const Connection& client, const std::string& args);
    void commandExit(const Connection& client, const std::string& args);
    void commandFileUtils(const Connection& client, const std::string& args);
    void commandFps(const Connection& client, const std::string& args);
    void commandHelp(const Connection& client, const std::string& args);
    void commandProjection(const Connection& client, const std::string& args);
    void commandResolution(const Connection& client, const std::string& args);
    void commandSceneGraph(const Connection& client, const std::string& args);
    void commandTextures(const Connection& client, const std::string& args);
    void commandTouch(const Connection& client, const std::string& args);
    /// Reached only for a line "upload" with nothing after it: the listener streams "upload NAME BASE64"
    /// itself (base/ConsoleUpload).
    void commandUpload(const Connection& client, const std::string& args);
    void commandVersion(const Connection& client, const std::string& args);

    /// The touch command's argument cut at every blank; a trailing blank adds no part.
    static std::vector<std::string> splitArguments(const std::string& args);
    /// Whether the whole text is one floating-point number without leading blanks.
    static bool isFloatText(const std::string& text);

private:
    /// How a command's prompt relates to work it queues: the listener prompts now and the work adds
    /// its own output and prompt later, or the reply made on the main thread carries the only prompt.
    enum class Prompt { Now, WithReply };

    void addCommand(const std::string& name, const std::string& help,
                    void (Console::*command)(const Connection&, const std::string&));
    void runCommandLine(const Connection& client, const std::string& line);
    /// Queues work for the main thread on the director's scheduler, counted against the client so the
    /// listener stops reading its lines while too much waits; false (the work dropped) without one.
    static bool queueOnMainThread(const Connection& client, std::function<void()> work);
    /// Queues a reply made on the main thread; the client's further lines wait until it is sent.
    static void replyOnMainThread(const Connection& client, Prompt prompt,
                                  std::function<void(ConsoleConnection&)> reply);

    std::map<std::string, ConsoleCommand> _commands;
    // Read without the lock by every logging thread.
    std::atomic<bool> _forwardLog{false};
    std::mutex _pendingLogMutex;
    std::vector<std::string> _pendingLog;
    size_t _pendingLogBytes = 0;
    size_t _droppedLogLines = 0;

    ConsoleServer _server;
    bool _attachedToLog = false;
};

} // namespace tessel
