#include "base/ConsoleServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/ConsoleUpload.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

namespace {

constexpr const char* kUploadPrefix = "upload ";
// How often the listener wakes with nothing to do, to look at deadlines and the stop request.
constexpr int kPollMilliseconds = 50;
constexpr size_t kMaxTokenLineBytes = 1024;
constexpr size_t kMaxCommandLineBytes = 64 * 1024;
constexpr size_t kReadChunkBytes = 16 * 1024;
// An upload's rate is judged only after this, so that its first round trips do not count.
constexpr double kUploadRateGraceSeconds = 2.0;

double secondsSince(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point now) {
    return std::chrono::duration<double>(now - start).count();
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

} // namespace

struct ConsoleServer::Client {
    enum class State { LoggingIn, LoggedIn };

    std::shared_ptr<ConsoleConnection> connection;
    State state = State::LoggingIn;
    Clock::time_point connectedAt;
    // Bytes read and not yet consumed.
    std::string input;
    bool endOfStream = false;
    // Set when the client must go; it is dropped at the end of the turn, after a last flush.
    bool dropping = false;
    std::unique_ptr<ConsoleUpload> upload;
    Clock::time_point uploadStartedAt;
};

ConsoleServer::ConsoleServer(LineHandler handler, LogSource logSource)
    : _handler(std::move(handler)), _logSource(std::move(logSource)) {}

ConsoleServer::~ConsoleServer() {
    stop();
}

bool ConsoleServer::start(const ConsoleSettings& settings, const std::string& uploadDirectory) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    TS_FAIL_IF(fd < 0, false, "console: socket failed: %s", std::strerror(errno));
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(settings.port));
    // Loopback only: the console steers the whole engine and is never meant for the network.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 64) != 0) {
        log("console: cannot listen on 127.0.0.1:%d: %s", settings.port, std::strerror(errno));
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        log("console: eventfd failed: %s", std::strerror(errno));
        ::close(fd);
        return false;
    }
    _listenFd = fd;
    _wakeFd = wakeFd;
    _port = ntohs(address.sin_port);
    _settings = settings;
    _uploadDirectory = uploadDirectory;
    _stopRequested = false;
    _thread = std::thread(&ConsoleServer::run, this);
    return true;
}

void ConsoleServer::stop() {
    if (!_thread.joinable()) {
        return;
    }
    _stopRequested = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(_wakeFd, &one, sizeof(one));
    _thread.join();
    ::close(_listenFd);
    ::close(_wakeFd);
    _listenFd = -1;
    _wakeFd = -1;
    _port = 0;
}

void ConsoleServer::run() {
    std::vector<pollfd> fds;
    std::vector<int> order;
    while (!_stopRequested) {
        fds.clear();
        order.clear();
        fds.push_back({_listenFd, POLLIN, 0});
        fds.push_back({_wakeFd, POLLIN, 0});
        for (const auto& [fd, client] : _clients) {
            short events = 0;
            // A held client is not read: its lines wait in the kernel, and its sender with them.
            // One chunk past the line bound is read, so that an overlong line is seen and refused.
            if (!client->endOfStream && !isHeld(*client) && client->input.size() <= kMaxCommandLineBytes) {
                events |= POLLIN;
            }
            const bool hasOutgoing = client->connection->hasOutgoing();
            if (hasOutgoing) {
                events |= POLLOUT;
            }
            // A hung-up socket reports so on every poll: left out until its queued work is done and it
            // goes, or the listener would spin meanwhile.
            fds.push_back({client->endOfStream && !hasOutgoing ? -1 : fd, events, 0});
            order.push_back(fd);
        }
        const int ready = ::poll(fds.data(), fds.size(), kPollMilliseconds);
        if (ready < 0 && errno != EINTR) {
            log("console: poll failed: %s; the listener stops", std::strerror(errno));
            break;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(_wakeFd, &count, sizeof(count));
        }
        if (fds[0].revents & POLLIN) {
            acceptClients();
        }
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < order.size(); ++i) {
            auto it = _clients.find(order[i]);
            if (it == _clients.end()) {
                continue;
            }
            Client& client = *it->second;
            const short revents = fds[i + 2].revents;
            if ((revents & POLLIN) && !readInput(client)) {
                client.endOfStream = true;
            } else if ((revents & (POLLHUP | POLLERR)) && !(revents & POLLIN)) {
                // Both ways are shut: nothing more arrives, and no reply could reach the client.
                client.endOfStream = true;
            }
        }
        forwardLog();
        std::vector<int> leaving;
        for (auto& [fd, client] : _clients) {
            processInput(*client);
            checkLimits(*client, now);
            if (!client->connection->flush()) {
                client->dropping = true;
            }
            if (client->dropping) {
                leaving.push_back(fd);
            }
        }
        for (int fd : leaving) {
            dropClient(fd);
        }
    }
    while (!_clients.empty()) {
        dropClient(_clients.begin()->first);
    }
}

void ConsoleServer::acceptClients() {
    // A bounded number per turn, so that a flood of connections still leaves time for the others.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        // Only connections still logging in count: one that sent a wrong token is already gone.
        size_t waiting = 0;
        Client* oldest = nullptr;
        for (const auto& [otherFd, other] : _clients) {
            if (other->state == Client::State::LoggingIn && !other->dropping) {
                ++waiting;
                if (!oldest || other->connectedAt < oldest->connectedAt) {
                    oldest = other.get();
                }
            }
        }
        if (waiting >= kMaxPendingLogins && oldest) {
            oldest->dropping = true;
            dropClient(oldest->connection->fd());
        }
        auto client = std::make_unique<Client>();
        client->connection = std::make_shared<ConsoleConnection>(fd, _wakeFd, _settings.maxOutgoingBytes);
        client->connectedAt = Clock::now();
        _clients[fd] = std::move(client);
    }
}

bool ConsoleServer::readInput(Client& client) {
    char chunk[kReadChunkBytes];
    const ssize_t received = ::recv(client.connection->fd(), chunk, sizeof(chunk), MSG_DONTWAIT);
    if (received == 0) {
        return false;
    }
    if (received < 0) {
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    }
    client.input.append(chunk, static_cast<size_t>(received));
    return true;
}

bool ConsoleServer::isHeld(const Client& client) const {
    const ConsoleConnection& connection = *client.connection;
    return connection.isAwaitingReply() || connection.queuedJobCount() >= kMaxQueuedJobsPerClient;
}

void ConsoleServer::processInput(Client& client) {
    ConsoleConnection& connection = *client.connection;
    std::string& input = client.input;
    size_t used = 0;
    while (!client.dropping && !connection.isCloseRequested() && !connection.isOverflowed()) {
        if (client.upload) {
            used += client.upload->feed(input.data() + used, input.size() - used);
            connection.send(client.upload->takeReply());
            if (!client.upload->isDone()) {
                break;
            }
            const bool drops = client.upload->dropsClient();
            client.upload.reset();
            if (drops) {
                client.dropping = true;
                break;
            }
            connection.send(kConsolePrompt, std::strlen(kConsolePrompt));
            continue;
        }
        const size_t lineEnd = input.find('\n', used);
        if (client.state == Client::State::LoggingIn) {
            if (lineEnd == std::string::npos) {
                if (input.size() - used > kMaxTokenLineBytes) {
                    log("console: refused a client whose first line is longer than a token");
                    client.dropping = true;
                }
                break;
            }
            std::string line = input.substr(used, lineEnd - used);
            used = lineEnd + 1;
            processLoginLine(client, line);
            continue;
        }
        if (isHeld(client)) {
            break;
        }
        // The upload reads its name and data as they come, however long the line.
        const size_t prefixLength = std::strlen(kUploadPrefix);
        if (input.compare(used, prefixLength, kUploadPrefix) == 0) {
            used += prefixLength;
            client.upload = std::make_unique<ConsoleUpload>(_uploadDirectory, _settings.maxUploadBytes);
            client.uploadStartedAt = Clock::now();
            continue;
        }
        if (lineEnd == std::string::npos) {
            if (input.size() - used > kMaxCommandLineBytes) {
                log("console: dropped a client whose line is longer than %zu bytes", kMaxCommandLineBytes);
                client.dropping = true;
            }
            break;
        }
        std::string line = input.substr(used, lineEnd - used);
        used = lineEnd + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        _handler(client.connection, line);
        if (connection.isCloseRequested()) {
            break;
        }
        if (!connection.takePromptHeld()) {
            connection.send(kConsolePrompt, std::strlen(kConsolePrompt));
        }
    }
    input.erase(0, std::min(used, input.size()));
}

void ConsoleServer::processLoginLine(Client& client, const std::string& sent) {
    std::string line = sent;
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    ConsoleConnection& connection = *client.connection;
    if (!tokenMatches(line, _settings.token)) {
        // Closed at once: a connection held open after a wrong guess would only take a place that the
        // real user may need (every client comes from the loopback address, so there is no one else to
        // hold back).
        const char* reply = "console: wrong token\n";
        connection.send(reply, std::strlen(reply));
        log("console: refused a client that sent a wrong token");
        client.dropping = true;
        return;
    }
    if (loggedInCount() >= kMaxClients) {
        const char* reply = "console: too many clients\n";
        connection.send(reply, std::strlen(reply));
        log("console: refused a client: %zu are logged in already", kMaxClients);
        client.dropping = true;
        return;
    }
    client.state = Client::State::LoggedIn;
    connection.send(kConsolePrompt, std::strlen(kConsolePrompt));
}

void ConsoleServer::checkLimits(Client& client, Clock::time_point now) {
    ConsoleConnection& connection = *client.connection;
    if (connection.isOverflowed()) {
        log("console: dropped a client that does not read its replies (%zu bytes waiting)",
            connection.outgoingBytes());
        client.dropping = true;
        return;
    }
    if (connection.isCloseRequested()) {
        client.dropping = true;
        return;
    }
    switch (client.state) {
    case Client::State::LoggingIn:
        if (secondsSince(client.connectedAt, now) > _settings.loginDeadlineSeconds) {
            log("console: closed a client that did not log in within %.1f s", _settings.loginDeadlineSeconds);
            client.dropping = true;
        } else if (client.endOfStream) {
            client.dropping = true;
        }
        return;
    case Client::State::LoggedIn:
        break;
    }
    if (client.upload) {
        const double elapsed = secondsSince(client.uploadStartedAt, now);
        const char* why = nullptr;
        if (client.endOfStream) {
            why = "was cut off before its end";
        } else if (elapsed > _settings.uploadDeadlineSeconds) {
            why = "did not finish in time";
        } else if (elapsed > kUploadRateGraceSeconds &&
                   static_cast<double>(client.upload->receivedBytes()) <
                       static_cast<double>(_settings.uploadMinBytesPerSecond) * elapsed) {
            why = "arrived too slowly";
        }
        if (why) {
            client.upload->abandon(why);
            client.upload.reset();
            const std::string reply("upload: too slow!\n", 19);
            if (!client.endOfStream) {
                connection.send(reply);
            }
            client.dropping = true;
            return;
        }
    }
    // Lines that arrived before the end of the stream have run; a held client still waits for its work.
    if (client.endOfStream && !isHeld(client)) {
        client.dropping = true;
    }
}

void ConsoleServer::forwardLog() {
    const std::vector<std::string> lines = _logSource();
    if (lines.empty()) {
        return;
    }
    for (const auto& [fd, client] : _clients) {
        if (client->state != Client::State::LoggedIn) {
            continue;
        }
        for (const std::string& line : lines) {
            client->connection->send(line);
        }
    }
}

void ConsoleServer::dropClient(int fd) {
    auto it = _clients.find(fd);
    if (it == _clients.end()) {
        return;
    }
    std::unique_ptr<Client> client = std::move(it->second);
    _clients.erase(it);
    ConsoleConnection& connection = *client->connection;
    // What is queued (a last reply) goes out if the socket takes it; nothing waits for it.
    connection.flush();
    connection.close();
    // Read what the client sent last, so that closing does not reset the connection under a reply.
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof(sink), MSG_DONTWAIT) > 0; ++i) {
    }
    // The client sees the end now; the descriptor closes when the last queued function lets go.
    ::shutdown(fd, SHUT_RDWR);
}

size_t ConsoleServer::loggedInCount() const {
    return static_cast<size_t>(std::count_if(_clients.begin(), _clients.end(), [](const auto& entry) {
        return entry.second->state == Client::State::LoggedIn;
    }));
}

} // namespace tessel
