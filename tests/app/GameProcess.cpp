/*
 * Launches the game as a child process, collects what it prints and reports how it ended. start()
 * forks and keeps the read end of a pipe, and the reading methods all go through readSome(), which
 * appends to one growing buffer. wait() drains that pipe before it reaps the child. A failure in
 * the child after the fork can't reach start(), which has returned true by then; it shows as exit
 * status 125, 126 or 127 from wait().
 */
#include "GameProcess.h"
#include "base/TextJoin.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tessel::test {

std::vector<std::string> frameTimesArguments(const std::string& run) {
    const char* folder = std::getenv("TESSEL_FRAME_TIMES_DIR");
    if (folder == nullptr || *folder == '\0') {
        return {};
    }
    return {"--frame-times", tessel::joinText(folder, "/", run, ".tsv")};
}

GameProcess::~GameProcess() {
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    if (_pipe >= 0) {
        ::close(_pipe);
    }
    if (!_writable.empty()) {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_writable, ignored);
    }
}

bool GameProcess::start(const std::vector<std::string>& arguments, const std::vector<std::string>& unset,
                        const std::vector<std::string>& set) {
    int ends[2];
    // Close-on-exec drops both original ends at execv. The dup2 copies don't inherit the flag, so
    // the program keeps the pipe only as its output and error.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    const char* program = std::getenv("TESSEL_TEST_GAME");
    std::vector<std::string> argumentCopies{program != nullptr && *program != '\0' ? program
                                                                                   : TESSEL_GAME_PROGRAM};
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers refer into argumentCopies, so it must be complete by now: growing it later
    // could move the strings.
    for (std::string& argument : argumentCopies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environmentCopies = set;
    // The game writes its save and reports there: never into the home folder of whoever runs the tests.
    const bool namesWritable = std::any_of(set.begin(), set.end(), [](const std::string& entry) {
        return entry.rfind("TESSEL_WRITABLE_PATH=", 0) == 0;
    });
    // A second start() of the same object finds _writable set and reuses that folder.
    if (!namesWritable && _writable.empty()) {
        static int s_count = 0;
        _writable = ::testing::TempDir() + "game-writable-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++s_count) + "/";
        std::filesystem::create_directories(_writable);
    }
    if (!namesWritable) {
        environmentCopies.push_back(tessel::joinText("TESSEL_WRITABLE_PATH=", _writable));
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (pid == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        if (!_workingDirectory.empty() && ::chdir(_workingDirectory.c_str()) != 0) {
            ::_exit(125);
        }
        // Removal comes before the additions, so a name in both lists ends up set.
        for (const std::string& name : unset) {
            ::unsetenv(name.c_str());
        }
        // putenv keeps the pointer itself, so the entries have to outlive this loop, up to execv.
        for (std::string& entry : environmentCopies) {
            ::putenv(entry.data());
        }
        // The user changes last, because setgroups and setgid need the root rights that setuid
        // gives up.
        if (_group != static_cast<gid_t>(-1) &&
            (::setgroups(0, nullptr) != 0 || ::setgid(_group) != 0 || ::setuid(_user) != 0)) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    _pipe = ends[0];
    _pid = pid;
    return true;
}

bool GameProcess::readSome(int maxMilliseconds) {
    pollfd one{_pipe, POLLIN, 0};
    // A timeout also returns true: it means the output may go on, not that something arrived.
    if (::poll(&one, 1, maxMilliseconds) <= 0) {
        return true;
    }
    char chunk[4096];
    const ssize_t n = ::read(_pipe, chunk, sizeof(chunk));
    if (n <= 0) {
        return false;
    }
    _output.append(chunk, static_cast<size_t>(n));
    return true;
}

bool GameProcess::waitForOutput(const std::string& text, int maxSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    // Searches everything read so far, so text split between two reads is found, and text from
    // before the call matches at once.
    while (_output.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !readSome(100)) {
            return _output.find(text) != std::string::npos;
        }
    }
    return true;
}

bool GameProcess::readFor(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // With 0.4 ms left the cast gives 0, and just past the deadline it can be negative, which
        // poll takes as no time limit; the floor of 1 prevents both.
        if (!readSome(std::max(1, int(left.count())))) {
            return false;
        }
    }
    return true;
}

void GameProcess::sendSignal(int signal) {
    if (_pid > 0) {
        ::kill(_pid, signal);
    }
}

int GameProcess::wait() {
    if (_pid <= 0) {
        return -1;
    }
    // Draining comes first, since a child blocked on a full pipe would never exit.
    while (readSome(1000)) {
    }
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // The reaped id may be reused by the system, so the destructor and sendSignal() must no longer
    // see it.
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runGame(const std::vector<std::string>& arguments, std::string* outOutput,
            const std::vector<std::string>& unset, const std::vector<std::string>& set) {
    GameProcess game;
    if (!game.start(arguments, unset, set)) {
        return -1;
    }
    const int status = game.wait();
    *outOutput = game.output();
    return status;
}

} // namespace tessel::test
