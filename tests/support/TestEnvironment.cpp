// The environment of every test program, however it is started (CTest or by hand): SDL without a
// display, OpenAL's silent driver, and the sanitizers' options. Compiled into each test program itself
// (not the support library), so the linker never drops it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

extern "C" {

// The leak checker's own tracking of dynamic TLS guesses a block's bounds from a header an old C
// library put in front of it; when a block from our allocator happens to start 16 bytes into a page,
// it reads garbage bounds and the checker crashes at exit (which depends on nothing but where the
// environment put the heap). The blocks stay reachable through the thread's vector anyway, so the
// leak check loses nothing without the interception.
const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1";
}

// The thread checker's suppressions come from scripts/tsan-suppressions.txt, compiled into each test
// program beside this file (TsanSuppressions.cpp in the build).

// The same driver keeps an allocation of its own past exit on some paths; it
// is not ours to free, and the leak check would otherwise fail the test that happened to draw it.
const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}

} // extern "C"

namespace {

// Before main, so that nothing has read them yet; a value set by the caller wins.
const bool s_environmentSet = [] {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

// The writable folder of the whole program, and of the game processes it starts: a temporary folder of
// its own, set before anything asks for the writable path, so that no test writes into the person's
// game-data folder (whatever the caller's environment says). Removed at exit by the process that made
// it, not by forked children that exit on their own.
class ProgramWritableFolder {
public:
    ProgramWritableFolder() {
        std::error_code error;
        const std::filesystem::path root = std::filesystem::temp_directory_path(error);
        std::string pattern =
            ((error ? std::filesystem::path("/tmp") : root) / "tessel-writable-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            // Without a folder of its own the program would write into the default one: it stops.
            std::fputs("tests: cannot make a temporary writable folder\n", stderr);
            std::_Exit(1);
        }
        _path = pattern;
        ::setenv("TESSEL_WRITABLE_PATH", (_path + "/").c_str(), 1);
    }
    ~ProgramWritableFolder() {
        if (!_path.empty() && ::getpid() == _owner) {
            std::error_code ignored;
            std::filesystem::remove_all(_path, ignored);
        }
    }
    ProgramWritableFolder(const ProgramWritableFolder&) = delete;
    ProgramWritableFolder& operator=(const ProgramWritableFolder&) = delete;

private:
    std::string _path;
    pid_t _owner = ::getpid();
};

const ProgramWritableFolder s_writableFolder;

} // namespace
