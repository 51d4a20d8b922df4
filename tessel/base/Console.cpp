// The console's commands and its loopback listener (POSIX sockets). Engine objects are only touched by
// functions queued to the main thread; the listener's thread owns the sockets and the client buffers.
#include "base/Console.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>
#include <utility>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Base64.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "base/Version.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/TextureCache.h"

namespace tessel {

struct Console::Connection {
    int fd;
    // Descriptors of the listener's clients are closed here, once no queued function can still use them.
    bool owned;
    ~Connection() {
        if (owned) {
            ::close(fd);
        }
    }
};

struct Console::Client {
    int fd = -1;
    bool authenticated = false;
    // Bytes read and not yet consumed, from inputPos on.
    std::string input;
    size_t inputPos = 0;
    std::chrono::steady_clock::time_point connectedAt;
};

namespace {

constexpr const char* kPrompt = "> ";
// How often the listener wakes up to look at the stop request and the pending log lines.
constexpr int kPollMilliseconds = 100;
// A client that sends nothing for this long while an upload reads from it is given up.
constexpr auto kReceiveTimeout = std::chrono::seconds(10);
// A client has this long to send its token.
constexpr auto kTokenTimeout = std::chrono::seconds(10);
constexpr size_t kMaxTokenLineBytes = 1024;
constexpr size_t kMaxCommandLineBytes = 64 * 1024;
constexpr size_t kMaxClients = 8;
constexpr size_t kReadChunkBytes = 4096;
// Room for a tap or a swipe across any screen; a longer swipe would queue millions of moves.
constexpr float kMaxSwipeSteps = 10000.0f;

void sendBytes(int fd, const void* bytes, size_t length) {
    // A client that went away must not raise SIGPIPE in the game. A failed or short send is not retried.
    (void)::send(fd, bytes, length, MSG_NOSIGNAL);
}

void sendText(int fd, const char* text) {
    sendBytes(fd, text, std::strlen(text));
}

// The few fixed replies that carry their terminating zero byte on the wire.
void sendTextWithZero(int fd, const char* text) {
    sendBytes(fd, text, std::strlen(text) + 1);
}

bool tokenMatches(const std::string& sent, const std::string& token) {
    // Every byte is compared whatever the first difference, so the time taken tells nothing.
    unsigned char difference = sent.size() == token.size() ? 0 : 1;
    const size_t length = std::max(sent.size(), token.size());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char a = i < sent.size() ? static_cast<unsigned char>(sent[i]) : 0;
        const unsigned char b = i < token.size() ? static_cast<unsigned char>(token[i]) : 0;
        difference |= static_cast<unsigned char>(a ^ b);
    }
    return difference == 0;
}

bool isForbiddenNameByte(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return std::strchr(":/\\?%*<>\"|\r\n\t", c) != nullptr || byte < 0x20 || byte == 0x7f;
}

int printSceneGraph(int fd, Node* node, int depth) {
    const std::string dashes(static_cast<size_t>(depth), '-');
    sendText(fd, dashes.c_str());
    Console::sendFormatted(fd, " %s\n", node->getDescription().c_str());
    int total = 1;
    for (Node* child : node->getChildren()) {
        total += printSceneGraph(fd, child, depth + 1);
    }
    return total;
}

void printRunningScene(int fd) {
    Director* director = Director::getInstanceIfExists();
    Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene) {
        sendText(fd, "scenegraph: no scene is running\n");
        sendText(fd, kPrompt);
        return;
    }
    sendText(fd, "\n");
    const int total = printSceneGraph(fd, scene, 0);
    Console::sendFormatted(fd, "Total Nodes: %d\n", total);
    sendText(fd, kPrompt);
}

void printFileUtilsInfo(int fd) {
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils) {
        sendText(fd, "fileutils: not available\n");
        sendText(fd, kPrompt);
        return;
    }
    sendText(fd, "\nSearch Paths:\n");
    for (const std::string& path : fileUtils->getSearchPaths()) {
        Console::sendFormatted(fd, "%s\n", path.c_str());
    }
    sendText(fd, "\nResolution Order:\n");
    for (const std::string& order : fileUtils->getSearchResolutionsOrder()) {
        Console::sendFormatted(fd, "%s\n", order.c_str());
    }
    sendText(fd, "\nWritable Path:\n");
    Console::sendFormatted(fd, "%s\n", fileUtils->getWritablePath().c_str());
    sendText(fd, "\nFull Path Cache:\n");
    for (const auto& [name, fullPath] : fileUtils->getFullPathCache()) {
        Console::sendFormatted(fd, "%s -> %s\n", name.c_str(), fullPath.c_str());
    }
    sendText(fd, kPrompt);
}

enum class TouchPhase { Begin, Move, End };

std::function<void()> simulatedTouch(TouchPhase phase, intptr_t touchId, float x, float y) {
    return [phase, touchId, x, y] {
        Director* director = Director::getInstanceIfExists();
        GLView* view = director ? director->getOpenGLView() : nullptr;
        if (!view) {
            return;
        }
        switch (phase) {
        case TouchPhase::Begin:
            view->handleTouchesBegin(1, &touchId, &x, &y);
            break;
        case TouchPhase::Move:
            view->handleTouchesMove(1, &touchId, &x, &y);
            break;
        case TouchPhase::End:
            view->handleTouchesEnd(1, &touchId, &x, &y);
            break;
        }
    };
}

intptr_t newTouchId() {
    // A fresh id per gesture; the engine's own random state is left alone.
    std::minstd_rand engine(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    return static_cast<intptr_t>(engine());
}

} // namespace

// --- Construction ----------------------------------------------------------------------------------------

Console::Console() {
    addCommand("allocator", "Display allocator diagnostics for all allocators",
               [this](int fd, const std::string& args) { commandAllocator(fd, args); });
    addCommand("config", "Print the Configuration object",
               [this](int fd, const std::string& args) { commandConfig(fd, args); });
    addCommand("debugmsg", "Whether or not to forward the debug messages on the console. Args: [on | off]",
               [this](int fd, const std::string& args) { commandDebugMsg(fd, args); });
    addCommand("director", "director commands, type -h or [director help] to list supported directives",
               [this](int fd, const std::string& args) { commandDirector(fd, args); });
    addCommand("exit", "Close connection to the console",
               [this](int fd, const std::string& args) { commandExit(fd, args); });
    addCommand("fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
               [this](int fd, const std::string& args) { commandFileUtils(fd, args); });
    addCommand("fps", "Turn on / off the FPS. Args: [on | off] ",
               [this](int fd, const std::string& args) { commandFps(fd, args); });
    addCommand("help", "Print this message",
               [this](int fd, const std::string& args) { commandHelp(fd, args); });
    addCommand("projection", "Change or print the current projection. Args: [2d | 3d]",
               [this](int fd, const std::string& args) { commandProjection(fd, args); });
    addCommand("resolution",
               "Change or print the window resolution. Args: [width height resolution_policy | ]",
               [this](int fd, const std::string& args) { commandResolution(fd, args); });
    addCommand("scenegraph", "Print the scene graph",
               [this](int fd, const std::string& args) { commandSceneGraph(fd, args); });
    addCommand("texture", "Flush or print the TextureCache info. Args: [flush | ] ",
               [this](int fd, const std::string& args) { commandTextures(fd, args); });
    addCommand("touch",
               "simulate touch event via console, type -h or [touch help] to list supported directives",
               [this](int fd, const std::string& args) { commandTouch(fd, args); });
    addCommand("upload", "upload file. Args: [filename base64_encoded_data]",
               [this](int fd, const std::string& args) { commandUpload(fd, args); });
    addCommand("version", "print version string ",
               [this](int fd, const std::string& args) { commandVersion(fd, args); });
}

Console::~Console() {
    stop();
}

void Console::addCommand(const std::string& name, const std::string& help,
                         std::function<void(int, const std::string&)> handler) {
    _commands[name] = ConsoleCommand{name, help, std::move(handler)};
}

// --- Log forwarding --------------------------------------------------------------------------------------

void Console::queueLogLine(const std::string& line) {
    if (!_forwardLog.load(std::memory_order_relaxed)) {
        return;
    }
    std::lock_guard<std::mutex> lock(_pendingLogMutex);
    _pendingLog.push_back(line);
}

std::vector<std::string> Console::takePendingLog() {
    std::lock_guard<std::mutex> lock(_pendingLogMutex);
    return std::exchange(_pendingLog, {});
}

// --- Settings and listener -------------------------------------------------------------------------------

bool Console::parseSettings(const std::string& text, Settings* outSettings) {
    const size_t colon = text.find(':');
    TS_FAIL_IF(colon == std::string::npos || colon == 0, false,
               "console: %s must be PORT:TOKEN; the console stays off", kSettingEnv);
    const std::string portText = text.substr(0, colon);
    char* end = nullptr;
    errno = 0;
    const long port = std::strtol(portText.c_str(), &end, 10);
    TS_FAIL_IF(errno != 0 || *end != '\0' || port < 0 || port > 65535, false,
               "console: port '%s' of %s is not a port number; the console stays off", portText.c_str(),
               kSettingEnv);
    TS_FAIL_IF(colon + 1 >= text.size(), false, "console: %s has no token; the console stays off",
               kSettingEnv);
    outSettings->port = static_cast<int>(port);
    outSettings->token = text.substr(colon + 1);
    return true;
}

bool Console::listenFromEnvironment() {
    const char* setting = std::getenv(kSettingEnv);
    if (!setting || setting[0] == '\0') {
        return false;
    }
    Settings settings;
    if (!parseSettings(setting, &settings)) {
        return false;
    }
    return listen(settings);
}

bool Console::listen(const Settings& settings) {
    TS_FAIL_IF(_running, false, "console: already listening on 127.0.0.1:%d", _port);
    TS_FAIL_IF(settings.token.empty(), false, "console: not started: a token is required");
    TS_FAIL_IF(settings.port < 0 || settings.port > 65535, false, "console: port %d is out of range",
               settings.port);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    TS_FAIL_IF(fd < 0, false, "console: socket failed: %s", std::strerror(errno));
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(settings.port));
    // Loopback only: the console steers the whole engine and is never meant for the network.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 4) != 0) {
        log("console: cannot listen on 127.0.0.1:%d: %s", settings.port, std::strerror(errno));
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);

    // Taken here, on the main thread, and kept: the file utilities are not for the listener's thread.
    if (FileUtils* fileUtils = FileUtils::getInstance()) {
        std::string writable = fileUtils->getWritablePath();
        if (!writable.empty() && writable.back() != '/') {
            writable += '/';
        }
        _uploadDirectory = writable.empty() ? "" : fileUtils->getSuitableFOpen(writable + kUploadFolder);
    }

    _listenFd = fd;
    _port = ntohs(address.sin_port);
    _settings = settings;
    _stopRequested = false;
    _running = true;
    if (!getLogConsole()) {
        setLogConsole(this);
        _attachedToLog = true;
    }
    _listenerThread = std::thread(&Console::run, this);
    log("console: listening on 127.0.0.1:%d", _port);
    return true;
}

void Console::stop() {
    if (!_running) {
        return;
    }
    _stopRequested = true;
    if (_listenerThread.joinable()) {
        _listenerThread.join();
    }
    if (_attachedToLog && getLogConsole() == this) {
        setLogConsole(nullptr);
    }
    _attachedToLog = false;
    _running = false;
    _port = 0;
}

void Console::run() {
    while (!_stopRequested) {
        std::vector<pollfd> fds;
        fds.push_back({_listenFd, POLLIN, 0});
        for (int fd : _clientSockets) {
            fds.push_back({fd, POLLIN, 0});
        }
        const int ready = ::poll(fds.data(), fds.size(), kPollMilliseconds);
        if (ready < 0 && errno != EINTR) {
            log("console: poll failed: %s; the listener stops", std::strerror(errno));
            break;
        }
        if (ready > 0) {
            if (fds[0].revents & POLLIN) {
                acceptClient();
            }
            for (size_t i = 1; i < fds.size() && !_stopRequested; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    continue;
                }
                auto it = _clients.find(fds[i].fd);
                if (it != _clients.end() && !serveClient(*it->second)) {
                    dropClient(fds[i].fd);
                }
            }
        }
        const auto now = std::chrono::steady_clock::now();
        std::vector<int> late;
        for (const auto& [fd, client] : _clients) {
            if (!client->authenticated && now - client->connectedAt > kTokenTimeout) {
                late.push_back(fd);
            }
        }
        for (int fd : late) {
            dropClient(fd);
        }
        forwardPendingLog();
    }
    std::vector<int> open = _clientSockets;
    for (int fd : open) {
        dropClient(fd);
    }
    ::close(_listenFd);
    _listenFd = -1;
}

void Console::acceptClient() {
    const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (_clients.size() >= kMaxClients) {
        sendText(fd, "console: too many clients\n");
        ::close(fd);
        return;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->connectedAt = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(_connectionsMutex);
        _connections[fd] = std::shared_ptr<Connection>(new Connection{fd, true});
        _clients[fd] = std::move(client);
    }
    _clientSockets.push_back(fd);
}

void Console::dropClient(int fd) {
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(_connectionsMutex);
        _clients.erase(fd);
        auto it = _connections.find(fd);
        if (it != _connections.end()) {
            connection = std::move(it->second);
            _connections.erase(it);
        }
    }
    _clientSockets.erase(std::remove(_clientSockets.begin(), _clientSockets.end(), fd), _clientSockets.end());
    if (connection) {
        // The client sees the end now; the descriptor closes when the last queued function lets go.
        ::shutdown(fd, SHUT_RDWR);
    }
}

std::shared_ptr<Console::Connection> Console::connectionFor(int fd) {
    std::lock_guard<std::mutex> lock(_connectionsMutex);
    auto it = _connections.find(fd);
    if (it != _connections.end()) {
        return it->second;
    }
    return std::shared_ptr<Connection>(new Connection{fd, false});
}

bool Console::serveClient(Client& client) {
    const int fd = client.fd;
    char chunk[kReadChunkBytes];
    const ssize_t received = ::recv(fd, chunk, sizeof(chunk), 0);
    if (received == 0) {
        return false;
    }
    if (received < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    client.input.append(chunk, static_cast<size_t>(received));

    for (;;) {
        // A command may have dropped this client: look it up again every turn.
        auto it = _clients.find(fd);
        if (it == _clients.end()) {
            return false;
        }
        Client& current = *it->second;
        if (current.inputPos > 0) {
            current.input.erase(0, current.inputPos);
            current.inputPos = 0;
        }
        std::string& input = current.input;
        const size_t lineEnd = input.find('\n');

        if (!current.authenticated) {
            if (lineEnd == std::string::npos) {
                return input.size() <= kMaxTokenLineBytes;
            }
            std::string line = input.substr(0, lineEnd);
            input.erase(0, lineEnd + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!tokenMatches(line, _settings.token)) {
                sendText(fd, "console: wrong token\n");
                log("console: refused a client that sent a wrong token");
                return false;
            }
            current.authenticated = true;
            sendText(fd, kPrompt);
            continue;
        }

        // The upload reads its name and data from the connection itself, however long the line.
        static const std::string kUploadPrefix = "upload ";
        if (input.compare(0, kUploadPrefix.size(), kUploadPrefix) == 0) {
            input.erase(0, kUploadPrefix.size());
            commandUpload(fd, "");
            if (_clients.count(fd) == 0) {
                return false;
            }
            sendText(fd, kPrompt);
            continue;
        }
        if (lineEnd == std::string::npos) {
            return input.size() <= kMaxCommandLineBytes;
        }
        std::string line = input.substr(0, lineEnd);
        input.erase(0, lineEnd + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        runCommandLine(fd, line);
        if (_clients.count(fd) == 0) {
            return false;
        }
        sendText(fd, kPrompt);
    }
}

void Console::runCommandLine(int fd, const std::string& line) {
    if (line.empty()) {
        return;
    }
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::string args = blank == std::string::npos ? "" : line.substr(blank + 1);
    auto it = _commands.find(name);
    if (it == _commands.end()) {
        sendFormatted(fd, "Unknown command '%s'. Type 'help' for options\n", name.c_str());
        return;
    }
    if (name == "upload") {
        // Here the line is read already: an upload without a name and data on it has nothing to store.
        sendTextWithZero(fd, "upload: invalid file name!\n");
        return;
    }
    it->second.handler(fd, args);
}

void Console::forwardPendingLog() {
    if (!_forwardLog.load(std::memory_order_relaxed)) {
        return;
    }
    const std::vector<std::string> lines = takePendingLog();
    for (const auto& [fd, client] : _clients) {
        if (!client->authenticated) {
            continue;
        }
        for (const std::string& line : lines) {
            sendBytes(fd, line.data(), line.size());
        }
    }
}

bool Console::queueOnMainThread(std::function<void()> function) {
    Director* director = Director::getInstanceIfExists();
    Scheduler* scheduler = director ? director->getScheduler() : nullptr;
    if (!scheduler) {
        return false;
    }
    scheduler->performFunctionInEngineThread(std::move(function));
    return true;
}

// --- Receiving -------------------------------------------------------------------------------------------

bool Console::receiveByte(int fd, char* outByte) {
    {
        std::lock_guard<std::mutex> lock(_connectionsMutex);
        auto it = _clients.find(fd);
        if (it != _clients.end() && it->second->inputPos < it->second->input.size()) {
            Client& client = *it->second;
            *outByte = client.input[client.inputPos++];
            return true;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + kReceiveTimeout;
    while (!_stopRequested && std::chrono::steady_clock::now() < deadline) {
        pollfd one{fd, POLLIN, 0};
        const int ready = ::poll(&one, 1, kPollMilliseconds);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (ready == 0) {
            continue;
        }
        for (;;) {
            const ssize_t received = ::recv(fd, outByte, 1, 0);
            if (received == 1) {
                return true;
            }
            if (received < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
    }
    return false;
}

bool Console::receiveUpTo(int fd, char* buffer, size_t count, size_t* outReceived, bool* outSawLineFeed) {
    *outReceived = 0;
    *outSawLineFeed = false;
    for (size_t i = 0; i < count; ++i) {
        char byte = 0;
        if (!receiveByte(fd, &byte)) {
            return false;
        }
        buffer[i] = byte;
        *outReceived = i + 1;
        if (byte == '\n') {
            *outSawLineFeed = true;
            return false;
        }
    }
    return true;
}

bool Console::discardRestOfLine(int fd) {
    // Base64 of the largest upload, and some.
    const size_t limit = _settings.maxUploadBytes / 3 * 4 + 4096;
    char byte = 0;
    for (size_t i = 0; i < limit; ++i) {
        if (!receiveByte(fd, &byte)) {
            return false;
        }
        if (byte == '\n') {
            return true;
        }
    }
    return false;
}

// --- Commands --------------------------------------------------------------------------------------------

void Console::sendFormatted(int fd, const char* format, ...) {
    char buffer[16386];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length <= 0) {
        return;
    }
    sendBytes(fd, buffer, std::min(static_cast<size_t>(length), sizeof(buffer) - 1));
}

void Console::commandAllocator(int fd, const std::string&) {
    sendFormatted(fd, "%s",
                  "allocator diagnostics not available. TS_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
                  "tsConfig");
}

void Console::commandConfig(int fd, const std::string&) {
    queueOnMainThread([connection = connectionFor(fd)] {
        sendFormatted(connection->fd, "%s", Configuration::getInstance()->getInfo().c_str());
        sendText(connection->fd, kPrompt);
    });
}

void Console::commandDebugMsg(int fd, const std::string& args) {
    if (args == "on") {
        setForwardingLog(true);
    } else if (args == "off") {
        setForwardingLog(false);
    } else {
        sendFormatted(fd, "Debug message is: %s\n", isForwardingLog() ? "on" : "off");
    }
}

void Console::commandDirector(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendText(
            fd, "available director directives:\n"
                "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption\n"
                "\tend, exit this app.\n"
                "\tresume, resume all scheduled timers\n"
                "\tstop, Stops the animation. Nothing will be drawn.\n"
                "\tstart, Restart the animation again, Call this function only if [director stop] was "
                "called earlier\n");
        return;
    }
    void (Director::*directive)() = nullptr;
    if (args == "pause") {
        directive = &Director::pause;
    } else if (args == "resume") {
        directive = &Director::resume;
    } else if (args == "stop") {
        directive = &Director::stopAnimation;
    } else if (args == "start") {
        directive = &Director::startAnimation;
    } else if (args == "end") {
        directive = &Director::end;
    }
    if (directive) {
        queueOnMainThread([directive] {
            if (Director* director = Director::getInstanceIfExists()) {
                (director->*directive)();
            }
        });
    }
}

void Console::commandExit(int fd, const std::string&) {
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(_connectionsMutex);
        known = _connections.count(fd) != 0;
    }
    if (known) {
        dropClient(fd);
    } else {
        _clientSockets.erase(std::remove(_clientSockets.begin(), _clientSockets.end(), fd),
                             _clientSockets.end());
        ::close(fd);
    }
}

void Console::commandFileUtils(int fd, const std::string& args) {
    if (args == "flush") {
        queueOnMainThread([] {
            if (FileUtils* fileUtils = FileUtils::getInstance()) {
                fileUtils->purgeCachedEntries();
            }
        });
    } else if (args.empty()) {
        queueOnMainThread([connection = connectionFor(fd)] { printFileUtilsInfo(connection->fd); });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

void Console::commandFps(int fd, const std::string& args) {
    if (args == "on" || args == "off") {
        const bool on = args == "on";
        queueOnMainThread([on] {
            if (Director* director = Director::getInstanceIfExists()) {
                director->setDisplayStats(on);
            }
        });
        return;
    }
    Director* director = Director::getInstanceIfExists();
    sendFormatted(fd, "FPS is: %s\n", director && director->isDisplayStats() ? "on" : "off");
}

void Console::commandHelp(int fd, const std::string&) {
    sendTextWithZero(fd, "\nAvailable commands:\n");
    std::string listing;
    for (const auto& [name, command] : _commands) {
        listing += '\t';
        listing += name;
        const int tabs = 3 - static_cast<int>(name.size() / 8);
        if (tabs > 0) {
            listing.append(static_cast<size_t>(tabs), '\t');
        }
        listing += command.help;
        listing += '\n';
    }
    sendBytes(fd, listing.data(), listing.size());
}

void Console::commandProjection(int fd, const std::string& args) {
    if (args == "2d" || args == "3d") {
        const Director::Projection projection =
            args == "2d" ? Director::Projection::TwoD : Director::Projection::ThreeD;
        queueOnMainThread([projection] {
            if (Director* director = Director::getInstanceIfExists()) {
                director->setProjection(projection);
            }
        });
    } else if (!args.empty()) {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
    } else {
        Director* director = Director::getInstanceIfExists();
        const char* name = "unknown";
        if (director) {
            switch (static_cast<int>(director->getProjection())) {
            case 0:
                name = "2d";
                break;
            case 1:
                name = "3d";
                break;
            case 2:
                name = "custom";
                break;
            default:
                break;
            }
        }
        sendFormatted(fd, "Current projection: %s\n", name);
    }
}

void Console::commandResolution(int fd, const std::string& args) {
    if (!args.empty()) {
        std::istringstream in(args);
        int width = 0;
        int height = 0;
        int policy = 0;
        in >> width >> height >> policy;
        const bool read = !in.fail();
        in >> std::ws;
        // Three whole numbers and nothing after them; a size of zero or less would break the view's scales.
        if (!read || !in.eof() || width <= 0 || height <= 0 || policy < 0 ||
            policy > static_cast<int>(ResolutionPolicy::UNSET)) {
            sendFormatted(
                fd,
                "Unsupported argument: '%s'. Supported arguments: 'width height resolution_policy' or "
                "nothing\n",
                args.c_str());
            return;
        }
        queueOnMainThread([width, height, policy] {
            Director* director = Director::getInstanceIfExists();
            if (GLView* view = director ? director->getOpenGLView() : nullptr) {
                view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                              static_cast<ResolutionPolicy>(policy));
            }
        });
        return;
    }
    Director* director = Director::getInstanceIfExists();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view) {
        sendText(fd, "resolution: there is no GL view\n");
        return;
    }
    const Size points = director->getWinSize();
    const Size pixels = points * director->getContentScaleFactor();
    const Size design = view->getDesignResolutionSize();
    const Rect visible = view->getVisibleRect();
    sendFormatted(fd,
                  "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                  "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                  static_cast<int>(points.width), static_cast<int>(points.height),
                  static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                  static_cast<int>(design.width), static_cast<int>(design.height),
                  static_cast<int>(view->getResolutionPolicy()), static_cast<int>(visible.origin.x),
                  static_cast<int>(visible.origin.y), static_cast<int>(visible.size.width),
                  static_cast<int>(visible.size.height));
}

void Console::commandSceneGraph(int fd, const std::string&) {
    queueOnMainThread([connection = connectionFor(fd)] { printRunningScene(connection->fd); });
}

void Console::commandTextures(int fd, const std::string& args) {
    if (args == "flush") {
        queueOnMainThread([] {
            Director* director = Director::getInstanceIfExists();
            if (TextureCache* cache = director ? director->getTextureCache() : nullptr) {
                cache->removeAllTextures();
            }
        });
    } else if (args.empty()) {
        queueOnMainThread([connection = connectionFor(fd)] {
            Director* director = Director::getInstanceIfExists();
            TextureCache* cache = director ? director->getTextureCache() : nullptr;
            // Without a cache (after a reset) the listing is the one of an empty cache.
            const std::string listing = cache
                                            ? cache->dumpDebugInfo()
                                            : "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n";
            sendFormatted(connection->fd, "%s", listing.c_str());
            sendText(connection->fd, kPrompt);
        });
    } else {
        sendFormatted(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
                      args.c_str());
    }
}

std::vector<std::string> Console::splitArguments(const std::string& args) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t blank = args.find(' ', start);
        if (blank == std::string::npos) {
            if (start < args.size()) {
                parts.push_back(args.substr(start));
            }
            return parts;
        }
        parts.push_back(args.substr(start, blank - start));
        start = blank + 1;
    }
}

bool Console::isFloatText(const std::string& text) {
    std::istringstream in(text);
    double value = 0.0;
    in >> std::noskipws >> value;
    return !in.fail() && in.eof();
}

void Console::commandTouch(int fd, const std::string& args) {
    if (args == "help" || args == "-h") {
        sendText(fd, "available touch directives:\n"
                     "\ttap x y: simulate touch tap at (x,y)\n"
                     "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n");
        return;
    }
    const std::vector<std::string> parts = splitArguments(args);
    if (parts.empty()) {
        return;
    }
    auto allFloats = [&parts] {
        return std::all_of(parts.begin() + 1, parts.end(),
                           [](const std::string& part) { return isFloatText(part); });
    };
    auto coordinate = [&parts](size_t i) { return static_cast<float>(truncatedAtof(parts[i].c_str())); };

    if (parts[0] == "tap") {
        if (parts.size() != 3 || !allFloats()) {
            sendText(fd, "touch: invalid arguments.\n");
            return;
        }
        const float x = coordinate(1);
        const float y = coordinate(2);
        // One id per gesture, copied into its functions: a later gesture gets its own.
        const intptr_t touchId = newTouchId();
        queueOnMainThread([begin = simulatedTouch(TouchPhase::Begin, touchId, x, y),
                           end = simulatedTouch(TouchPhase::End, touchId, x, y)] {
            begin();
            end();
        });
        return;
    }
    if (parts[0] != "swipe") {
        return;
    }
    if (parts.size() != 5 || !allFloats()) {
        sendText(fd, "touch: invalid arguments.\n");
        return;
    }
    const float x1 = coordinate(1);
    const float y1 = coordinate(2);
    const float x2 = coordinate(3);
    const float y2 = coordinate(4);
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::max(dx, dy) > kMaxSwipeSteps) {
        sendText(fd, "touch: invalid arguments.\n");
        return;
    }
    const intptr_t touchId = newTouchId();
    queueOnMainThread(simulatedTouch(TouchPhase::Begin, touchId, x1, y1));
    float x = x1;
    float y = y1;
    if (dx > dy) {
        while (dx > 1.0f) {
            x += x1 < x2 ? 1.0f : (x1 > x2 ? -1.0f : 0.0f);
            // The step is the minor distance over the major distance still to go.
            if (y1 < y2) {
                y += dy / dx;
            } else if (y1 > y2) {
                y -= dy / dx;
            }
            queueOnMainThread(simulatedTouch(TouchPhase::Move, touchId, x, y));
            dx -= 1.0f;
        }
    } else {
        while (dy > 1.0f) {
            if (x1 < x2) {
                x += dx / dy;
            } else if (x1 > x2) {
                x -= dx / dy;
            }
            y += y1 < y2 ? 1.0f : (y1 > y2 ? -1.0f : 0.0f);
            queueOnMainThread(simulatedTouch(TouchPhase::Move, touchId, x, y));
            dy -= 1.0f;
        }
    }
    queueOnMainThread(simulatedTouch(TouchPhase::End, touchId, x2, y2));
}

void Console::commandUpload(int fd, const std::string&) {
    // The name, up to the blank before the data.
    std::string name;
    bool nameIsValid = true;
    bool lineEnded = false;
    for (;;) {
        char byte = 0;
        if (!receiveByte(fd, &byte)) {
            break;
        }
        if (byte == ' ') {
            break;
        }
        if (isForbiddenNameByte(byte) || name.size() == kMaxUploadNameBytes) {
            nameIsValid = false;
            lineEnded = byte == '\n';
            break;
        }
        name.push_back(byte);
    }
    // Nothing that could leave the upload folder or hide in it: no path separators (refused above), no
    // name starting with a dot ("." and ".." among them).
    if (name.empty() || name[0] == '.') {
        nameIsValid = false;
    }
    auto refuse = [this, fd, &lineEnded](const char* reply) {
        sendTextWithZero(fd, reply);
        // The rest of a refused line is data, never commands.
        if (!lineEnded && !discardRestOfLine(fd)) {
            dropClient(fd);
        }
    };
    if (!nameIsValid) {
        refuse("upload: invalid file name!\n");
        return;
    }
    if (_uploadDirectory.empty()) {
        log("console: upload of '%s' refused: no writable folder", name.c_str());
        refuse("can't create file!\n");
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(_uploadDirectory, error);
    const std::string path = _uploadDirectory + name;
    // "x": an existing file (or a link planted under the name) is never replaced or followed.
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) {
        log("console: upload of '%s' refused: %s", name.c_str(),
            errno == EEXIST ? "a file of that name exists" : std::strerror(errno));
        refuse("can't create file!\n");
        return;
    }

    enum class Outcome { Stored, InvalidData, TooLarge, WriteFailed } outcome = Outcome::Stored;
    size_t written = 0;
    int writeError = 0;
    for (;;) {
        unsigned char group[4] = {'=', '=', '=', '='};
        size_t received = 0;
        bool sawLineFeed = false;
        if (!receiveUpTo(fd, reinterpret_cast<char*>(group), sizeof(group), &received, &sawLineFeed)) {
            lineEnded = sawLineFeed;
            // Base64 comes in whole groups: a broken last group would lose bytes without a word.
            for (size_t i = 0; i < received; ++i) {
                if (group[i] != '\n' && group[i] != '\r') {
                    outcome = Outcome::InvalidData;
                }
            }
            break;
        }
        unsigned char* decoded = nullptr;
        const int decodedLength = base64DecodeAlloc(group, sizeof(group), &decoded);
        if (decodedLength <= 0) {
            std::free(decoded);
            outcome = Outcome::InvalidData;
            break;
        }
        if (written + static_cast<size_t>(decodedLength) > _settings.maxUploadBytes) {
            std::free(decoded);
            outcome = Outcome::TooLarge;
            break;
        }
        const size_t stored = std::fwrite(decoded, 1, static_cast<size_t>(decodedLength), file);
        std::free(decoded);
        if (stored != static_cast<size_t>(decodedLength)) {
            writeError = errno;
            outcome = Outcome::WriteFailed;
            break;
        }
        written += stored;
    }
    if (std::fclose(file) != 0 && outcome == Outcome::Stored) {
        writeError = errno;
        outcome = Outcome::WriteFailed;
    }
    switch (outcome) {
    case Outcome::Stored:
        log("console: uploaded '%s' (%zu bytes)", name.c_str(), written);
        return;
    case Outcome::InvalidData:
        std::remove(path.c_str());
        log("console: upload of '%s' refused: the data is not base64", name.c_str());
        refuse("upload: invalid data!\n");
        return;
    case Outcome::TooLarge:
        std::remove(path.c_str());
        log("console: upload of '%s' refused: larger than %zu bytes", name.c_str(), _settings.maxUploadBytes);
        sendTextWithZero(fd, "upload: file too large!\n");
        // What is left of it is far too long to skip: the connection goes.
        dropClient(fd);
        return;
    case Outcome::WriteFailed:
        std::remove(path.c_str());
        log("console: upload of '%s' failed: %s", name.c_str(), std::strerror(writeError));
        refuse("can't create file!\n");
        return;
    }
}

void Console::commandVersion(int fd, const std::string&) {
    sendFormatted(fd, "%s\n", tesselVersion());
}

} // namespace tessel
