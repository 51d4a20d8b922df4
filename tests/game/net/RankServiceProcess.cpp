/*
 * Runs the service program as a child process and learns its addresses from what it prints. Both
 * ways of starting go through launch, which ends an earlier child, sends the new one's standard
 * output into a pipe and reads the ranking and gift lines from it. The process id is kept even
 * when the addresses never come, so that a later stop, launch or the destructor still ends and
 * reaps the child.
 */
#include "net/RankServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace net_test {

namespace {

// Reads lines from the pipe until both addresses came, the program ended or 10 s passed.
bool readAddresses(int fd, std::string* rank, std::string* gift) {
    // Holds an unfinished line until a later read brings the rest.
    std::string buffer;
    for (int waited = 0; waited < 10000 && (rank->empty() || gift->empty());) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 100);
        // Each poll counts as a full 100 ms even if it returned sooner, so at most 100 are made.
        waited += 100;
        if (polled <= 0) {
            continue;
        }
        char bytes[256];
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        // End of file: every write end is closed, so no further address can come.
        if (got <= 0) {
            return false;
        }
        buffer.append(bytes, static_cast<size_t>(got));
        size_t end = 0;
        while ((end = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.rfind("ranking ", 0) == 0) {
                *rank = line.substr(8);
            } else if (line.rfind("gift ", 0) == 0) {
                *gift = line.substr(5);
            }
        }
    }
    return !rank->empty() && !gift->empty();
}

// Runs the program to its end and gives its exit status: 127 if it could not be executed, -1 if a
// signal ended it.
int run(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(RANKSERVICE_PATH, argv.data());
        // Leaves without running the exit handlers copied from the test program.
        _exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

RankServiceProcess::~RankServiceProcess() {
    stop();
}

bool RankServiceProcess::start(const std::string& databasePath, const std::string& date) {
    return launch({"--db", databasePath, "--port", "0", "--gift-port", "0", "--date", date});
}

bool RankServiceProcess::startSecure(const std::string& databasePath, const std::string& date,
                                     const std::string& certificate, const std::string& key) {
    return launch({"--db", databasePath, "--port", "0", "--gift-port", "0", "--date", date, "--cert",
                   certificate, "--key", key});
}

bool RankServiceProcess::launch(const std::vector<std::string>& arguments) {
    stop();
    // Addresses left from an earlier start would make readAddresses return at once.
    _rankUrl.clear();
    _giftUrl.clear();
    int ends[2];
    // Both ends close at exec; the copy dup2 makes on standard output does not carry the flag and
    // stays open.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> all = {RANKSERVICE_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::execv(RANKSERVICE_PATH, argv.data());
        _exit(127);
    }
    ::close(ends[1]);
    // The parent's write end had to be closed first, or the pipe would never report end of file
    // when the child dies.
    const bool started = _pid > 0 && readAddresses(ends[0], &_rankUrl, &_giftUrl);
    ::close(ends[0]);
    if (started) {
        const size_t colon = _rankUrl.rfind(':');
        _rankPort = std::atoi(_rankUrl.c_str() + colon + 1);
    }
    return started;
}

bool RankServiceProcess::stop() {
    if (_pid <= 0) {
        return true;
    }
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // Keeps a second stop from signalling an id the system may have given to another process.
    _pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int RankServiceProcess::addCode(const std::string& databasePath, const std::string& code, int type,
                                int uses) {
    return run({RANKSERVICE_PATH, "add-code", "--db", databasePath, code, std::to_string(type),
                std::to_string(uses)});
}

} // namespace net_test
