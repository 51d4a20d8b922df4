// The game program run as a child process by the shell tests: its standard output and error arrive
// through one pipe, so a test can wait for a line and then signal it.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace tessel::test {

class GameProcess {
public:
    GameProcess() = default;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    /// Kills a process still running and reaps it.
    ~GameProcess();

    /// Starts the game (the build's own, or the program TESSEL_TEST_GAME names: the measurement script
    /// plays a Release build's with the same scripts) with the arguments, in this environment without the
    /// variables named in `unset` and with the "NAME=VALUE" entries of `set`. Unless `set` names one, the
    /// game's writable folder is a new temporary folder of this object's (removed with it). False when it
    /// cannot be started.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& unset = {},
               const std::vector<std::string>& set = {});
    /// Processes started after this run as that user and group (the test must run as root).
    void runAs(uid_t user, gid_t group) {
        _user = user;
        _group = group;
    }
    /// Processes started after this run in that folder (relative files of theirs land there).
    void setWorkingDirectory(std::string folder) { _workingDirectory = std::move(folder); }
    /// Reads output until it holds the text; false when the process ends first or after maxSeconds (a
    /// bound against a hang, not a measurement).
    bool waitForOutput(const std::string& text, int maxSeconds = 60);
    /// Reads output for about that long (the game must never stall on a full pipe); false once the
    /// output has ended.
    bool readFor(int milliseconds);
    void sendSignal(int signal);
    /// Reads the rest of the output and waits for the end: the exit status, or -1 after a signal.
    int wait();
    const std::string& output() const { return _output; }
    /// The writable folder this object made for the game (ends in "/"), or empty.
    const std::string& writablePath() const { return _writable; }

private:
    /// One read of at most maxMilliseconds; false at the end of the output.
    bool readSome(int maxMilliseconds);

    pid_t _pid = -1;
    uid_t _user = static_cast<uid_t>(-1);
    gid_t _group = static_cast<gid_t>(-1);
    int _pipe = -1;
    std::string _output;
    std::string _writable;
    std::string _workingDirectory;
};

/// For a run named `run` of a played script: "--frame-times FOLDER/run.tsv" when the measurement script
/// (scripts/frame-times) set TESSEL_FRAME_TIMES_DIR to FOLDER, else nothing.
std::vector<std::string> frameTimesArguments(const std::string& run);

/// Runs the game to its end: its exit status (-1 after a signal), with its output in outOutput.
int runGame(const std::vector<std::string>& arguments, std::string* outOutput,
            const std::vector<std::string>& unset = {}, const std::vector<std::string>& set = {});

} // namespace tessel::test
