/*
 * Turns the program's arguments into one CommandLine value in a single pass from left to right.
 * Flags set a field at once, while options with a value consume the argument after them, checked
 * by small helpers that report success as a bool and write their result only then. The first bad
 * argument ends the pass with a message in the error field, and whatever was read before it stays
 * in the result. Nothing is printed or acted on here, so the caller has to look at the error and
 * help fields itself.
 */
#include "CommandLine.h"
#include "base/TextJoin.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool parseCount(const char* text, long* outValue) {
    if (!text || !*text) {
        return false;
    }
    // strtol sets errno on overflow but doesn't clear it on success, so an old value left here
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The end pointer must have reached the terminator, so "12x" is refused because it stops at
    // 'x', and "abc" because nothing was converted. Zero passes.
    if (errno != 0 || *end != '\0' || value < 0) {
        return false;
    }
    *outValue = value;
    return true;
}

bool parseSeed(const char* text, uint32_t* outValue) {
    long value = 0;
    // The bound is tested before the narrowing cast, which would otherwise wrap: 4294967295 is
    // accepted, 4294967296 is refused instead of becoming 0.
    if (!parseCount(text, &value) || value > long(UINT32_MAX)) {
        return false;
    }
    *outValue = uint32_t(value);
    return true;
}

// The value of an option that needs a non-empty one; false (error set) when it is missing.
bool takeValue(int argc, char** argv, int* i, const char* what, std::string* outValue, std::string* error) {
    // The count is tested first, so that the argument after the last one is never dereferenced.
    // The index moves only on success, and then rests on the value, so the caller must not advance
    // it again.
    if (*i + 1 >= argc || !*argv[*i + 1]) {
        *error = what;
        return false;
    }
    *outValue = argv[++*i];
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
            // Parsing goes on after a help request, so a bad argument later on still sets the
            // error as well.
            result.showHelp = true;
        } else if (std::strcmp(arg, "--headless") == 0) {
            result.headless = true;
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (i + 1 >= argc || !parseCount(argv[i + 1], &result.frameCount)) {
                result.error = "--frames needs a count of frames (0 or more)";
                return result;
            }
            // Steps onto the number just read, and the loop's own increment then passes it. With
            // "--frames 600 --stats", the next argument looked at is "--stats", not "600".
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
        } else if (std::strcmp(arg, "--save-dir") == 0) {
            if (!takeValue(argc, argv, &i, "--save-dir needs a folder", &result.saveDir, &result.error)) {
                return result;
            }
        } else if (std::strcmp(arg, "--seed") == 0) {
            if (i + 1 >= argc || !parseSeed(argv[i + 1], &result.seed)) {
                result.error = "--seed needs a number from 0 to 4294967295";
                return result;
            }
            // Tells a given seed of 0 from no seed at all.
            result.hasSeed = true;
            ++i;
        } else if (std::strcmp(arg, "--fixed-step") == 0) {
            result.fixedStep = true;
        } else if (std::strcmp(arg, "--play") == 0) {
            if (!takeValue(argc, argv, &i, "--play needs a script file", &result.playPath, &result.error)) {
                return result;
            }
        } else if (std::strcmp(arg, "--frame-times") == 0) {
            if (!takeValue(argc, argv, &i, "--frame-times needs a file name", &result.frameTimesPath,
                           &result.error)) {
                return result;
            }
        } else if (std::strcmp(arg, "--audit") == 0) {
            result.audit = true;
        } else if (std::strcmp(arg, "--test-ad-client") == 0) {
            result.testAdClient = true;
        } else {
            // Plain words without dashes end here too, as no positional arguments are taken.
            result.error = tessel::joinText("unknown option '", arg, "'");
            return result;
        }
    }
    return result;
}

// The text is a literal, so the caller must not free it. It is kept by hand apart from the
// comparisons in parse, so a new option has to be added in both places. The defaults it names
// aren't applied by parse, which leaves the field as constructed when the option is absent.
const char* CommandLine::usage() {
    return "usage: game [options]\n"
           "  --frames N         run N frames, then exit\n"
           "  --headless         draw off screen, with no window\n"
           "  --resources DIR    read the game's resources from DIR (default: $TESSEL_RESOURCES,\n"
           "                     else Resources/ beside the program)\n"
           "  --stats            show the frame rate, draw calls and vertices at the bottom left\n"
           "  --screenshot FILE  write the last frame drawn to FILE as a PNG\n"
           "  --save-dir DIR     keep the save, settings and downloads in DIR (created when missing;\n"
           "                     default: $TESSEL_WRITABLE_PATH, else the per-user data folder)\n"
           "  --seed N           start the game's random numbers from N, so that boards and rolls repeat\n"
           "  --fixed-step       advance the game clock by exactly one frame interval per frame\n"
           "                     (headless, frames then run as fast as they are drawn)\n"
           "  --play FILE        run the script FILE against the game; exit 1 when it fails\n"
           "  --frame-times FILE write a line per frame drawn to FILE: its number, the running scene's\n"
           "                     class, the topmost screen's class, its cost in ms from its start to\n"
           "                     its buffer swap and its draw calls, separated by tabs\n"
           "  --audit            at exit, list the resources asked for and not found or found damaged;\n"
           "                     exit 3 if any\n"
           "  --test-ad-client   (tests only) a stand-in video-ad client reports a video ready, so that\n"
           "                     the free-crystal button shows; it shows no video and grants nothing\n"
           "  --help             print this text\n";
}
