/*
 * Runs Xvfb and the X tools as child processes and turns xwd's output into plain RGB pixels. start
 * forks the server and waits on a pipe for its display number, which run then puts into each
 * tool's environment. findWindow and capture are both built on run: the first yields a window id,
 * the second passes such an id to xwd and hands the bytes to WindowShot::readXwd. start must
 * therefore have succeeded before the others are used, and the destructor stops the server.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/TextJoin.h"

namespace tessel::test {

namespace {

// XWD's header: 25 big-endian 32-bit fields, then the window's name, then the colour map.
constexpr size_t kXwdHeaderFields = 25;
// The only file version, pixmap format and pixel size that readXwd accepts are checked against
// these and 32 bits; the last constant is the size of one colour map entry.
constexpr uint32_t kXwdVersion = 7;
constexpr uint32_t kZPixmap = 2;
constexpr size_t kXwdColorBytes = 12;

// Positions in the header counted in 32-bit fields, not bytes: kPixmapWidth is field 4 and so
// starts at byte 16. Fields that are not needed are left out.
enum XwdField : size_t {
    kHeaderSize = 0,
    kFileVersion = 1,
    kPixmapFormat = 2,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColorCount = 19,
};

uint32_t bigEndianAt(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The cast to uint8_t matters: a plain char of 0x80 or more may be negative and would fill
        // the upper bits with ones. The caller makes sure that four bytes follow the offset.
        value = value << 8 | uint8_t(bytes[offset + i]);
    }
    return value;
}

// A channel's 8-bit value from a pixel by its mask (0xff0000 and the like).
uint8_t channel(uint32_t pixel, uint32_t mask) {
    // A mask without a set bit would give the loop below nothing to stop at.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const uint32_t top = mask >> shift;
    // Scales the mask's range to 0 to 255. With mask 0xf800 the shift is 11 and top is 31, so a
    // channel value of 31 gives 255 and 16 gives 131.
    return uint8_t(((pixel & mask) >> shift) * 255u / top);
}

// Runs the words as a child with DISPLAY set, its output into outOutput; the exit status.
int runChild(const std::string& display, const std::vector<std::string>& arguments, std::string* outOutput) {
    int ends[2];
    if (arguments.empty() || ::pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    // DISPLAY is changed only in the child, after the fork, so the test's own environment stays as
    // it was.
    if (pid == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& word : arguments) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string output;
    char buffer[65536];
    // Reads to the end of the output before waiting for the child: a tool that fills the pipe
    // would block, and waiting first would then never end. The parent's own write end is closed
    // above, or the end would not be seen.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        output.append(buffer, size_t(got));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (outOutput != nullptr) {
        *outOutput = std::move(output);
    }
    // A child ended by a signal has no exit status and gives -1. A program that could not be
    // executed shows up as 127, from the _exit after execvp.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool WindowShot::readXwd(const std::string& bytes, std::string* outError) {
    rgb.clear();
    if (bytes.size() < kXwdHeaderFields * 4) {
        *outError = joinText("an XWD file of ", bytes.size(), " bytes has no header");
        return false;
    }
    uint32_t field[kXwdHeaderFields];
    for (size_t i = 0; i < kXwdHeaderFields; ++i) {
        field[i] = bigEndianAt(bytes, i * 4);
    }
    if (field[kFileVersion] != kXwdVersion || field[kPixmapFormat] != kZPixmap ||
        field[kBitsPerPixel] != 32) {
        *outError =
            joinText("an XWD file of version ", field[kFileVersion], ", format ", field[kPixmapFormat], ", ",
                     field[kBitsPerPixel], " bits a pixel: only version 7 ZPixmaps of 32 bits are read");
        return false;
    }
    // The header size includes the window's name, so the pixels begin after it and the colour map:
    // 107 bytes of header and 256 colours put them at 107 + 3072 = 3179.
    const size_t start = size_t(field[kHeaderSize]) + size_t(field[kColorCount]) * kXwdColorBytes;
    const size_t line = field[kBytesPerLine];
    width = int(field[kPixmapWidth]);
    height = int(field[kPixmapHeight]);
    // Sizes too large for an int turn negative and are refused here. Since each line must hold
    // four bytes a pixel and all lines must lie within the bytes, the reads below stay in range
    // and the buffer cannot outgrow the input.
    if (width <= 0 || height <= 0 || line < size_t(width) * 4 ||
        bytes.size() < start + line * size_t(height)) {
        *outError =
            joinText("an XWD file of ", width, " x ", height, " pixels holds only ", bytes.size(), " bytes");
        width = height = 0;
        return false;
    }
    const bool leastFirst = field[kByteOrder] == 0;
    rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are stepped by the file's line length, which may be more than width times 4
            // when lines are padded.
            const size_t at = start + size_t(y) * line + size_t(x) * 4;
            uint32_t pixel = 0;
            for (size_t i = 0; i < 4; ++i) {
                // Takes the most significant byte first in either order. Stored least first, 33 22
                // 11 00 becomes 0x00112233, whose red under mask 0xff0000 is 0x11.
                const uint32_t byte = uint8_t(bytes[at + (leastFirst ? 3 - i : i)]);
                pixel = pixel << 8 | byte;
            }
            uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            out[0] = channel(pixel, field[kRedMask]);
            out[1] = channel(pixel, field[kGreenMask]);
            out[2] = channel(pixel, field[kBlueMask]);
        }
    }
    return true;
}

VirtualDisplay::~VirtualDisplay() {
    // The check matters because kill with -1 would signal every process it may reach. Waiting
    // afterwards reaps the server, so it does not stay behind as a zombie.
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
    }
}

bool VirtualDisplay::start(int width, int height, std::string* outError, int maxSeconds) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        *outError = "no pipe for the display number";
        return false;
    }
    const std::string screen = joinText(width, "x", height, "x24");
    _pid = ::fork();
    if (_pid < 0) {
        *outError = "fork failed";
        return false;
    }
    if (_pid == 0) {
        // The write end, kept open across exec, is where Xvfb writes the display it took.
        const int fd = ::dup(ends[1]);
        // The copy made by dup lacks the close-on-exec flag of the pipe's own ends, which is why
        // this number is still valid in Xvfb.
        const std::string fdText = std::to_string(fd);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                 "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    // The number may arrive in pieces, so only the line end completes it. Polling in steps of 200
    // ms lets the deadline be noticed while the server is silent.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{ends[0], POLLIN, 0};
        if (::poll(&wait, 1, 200) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        // If Xvfb cannot be executed, its write end closes with the child, and the wait stops here
        // at once instead of at the deadline.
        if (got <= 0) {
            break;
        }
        number.append(buffer, size_t(got));
    }
    ::close(ends[0]);
    if (number.find('\n') == std::string::npos) {
        *outError = joinText("Xvfb named no display within ", maxSeconds,
                             " s (is it installed? scripts/install-deps)");
        // _pid stays set, so a server that was merely slow is still stopped by the destructor.
        return false;
    }
    _display = joinText(":", number.substr(0, number.find('\n')));
    return true;
}

int VirtualDisplay::run(const std::vector<std::string>& arguments, std::string* outOutput) const {
    return runChild(_display, arguments, outOutput);
}

std::string VirtualDisplay::findWindow(const std::string& namePattern, int maxSeconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string output;
        // A window may appear some time after its program starts, so a failed or empty search is
        // repeated every 250 ms. Of several matches the first line is taken.
        if (run({"xdotool", "search", "--onlyvisible", "--name", namePattern}, &output) == 0 &&
            !output.empty()) {
            return output.substr(0, output.find('\n'));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return "";
}

WindowShot VirtualDisplay::capture(const std::string& window, std::string* outError) const {
    WindowShot shot;
    std::string bytes;
    if (run({"xwd", "-silent", "-id", window}, &bytes) != 0) {
        *outError = joinText("xwd could not take window ", window);
        return shot;
    }
    // The result needs no check here: a failed read leaves the pixels cleared, so the caller sees
    // empty() and finds the reason in outError.
    shot.readXwd(bytes, outError);
    return shot;
}

} // namespace tessel::test
