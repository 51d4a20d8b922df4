#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool parseCount(const char* text, long* outValue) {
    if (!text || !*text) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0) {
        return false;
    }
    *outValue = value;
    return true;
}

} // namespace

CommandLine CommandLine::parse(int argc, char** argv) {
    CommandLine result;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            // The separator scripts put between their own arguments and the program's.
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            result.showHelp = true;
        } else if (std::strcmp(arg, "--headless") == 0) {
            result.headless = true;
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (i + 1 >= argc || !parseCount(argv[i + 1], &result.frameCount)) {
                result.error = "--frames needs a count of frames (0 or more)";
                return result;
            }
            ++i;
        } else if (std::strcmp(arg, "--resources") == 0) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                result.error = "--resources needs a folder";
                return result;
            }
            result.resourceRoot = argv[++i];
        } else if (std::strcmp(arg, "--stats") == 0) {
            result.showStats = true;
        } else if (std::strcmp(arg, "--screenshot") == 0) {
            if (i + 1 >= argc || !*argv[i + 1]) {
                result.error = "--screenshot needs a file name";
                return result;
            }
            result.screenshotPath = argv[++i];
        } else {
            result.error = std::string("unknown option '") + arg + "'";
            return result;
        }
    }
    return result;
}

const char* CommandLine::usage() {
    return "usage: game [options]\n"
           "  --frames N         run N frames, then exit\n"
           "  --headless         draw off screen, with no window\n"
           "  --resources DIR    read the game's resources from DIR (default: $TESSEL_RESOURCES,\n"
           "                     else Resources/ beside the program)\n"
           "  --stats            show the frame rate, draw calls and vertices at the bottom left\n"
           "  --screenshot FILE  write the last frame drawn to FILE as a PNG\n"
           "  --help             print this text\n";
}
