/*
 * Runs the main loop and answers the engine's questions about language, platform and opening web
 * pages. run() launches the game, starts the shared display-link caller, then calls it once per
 * pass and checks between frames whether to end. The caller and the director are looked up afresh
 * on each pass, because a frame may destroy them. The stop flag is static and atomic, so
 * requestStop needs no instance. Language lookup goes from environment variable to two-letter code
 * to enum value, with English as the fallback at both conversions.
 */
#include "platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLView.h"
#include "platform/ios/TSDirectorCaller.h"

extern char** environ;

namespace tessel {

Application* Application::s_sharedApplication = nullptr;
std::atomic<bool> Application::s_stopRequested{false};

namespace {

// Index = LanguageType value.
constexpr const char* kLanguageCodes[] = {"en", "zh", "fr", "it", "de", "es", "nl", "ru", "ko", "ja",
                                          "hu", "pt", "ar", "nb", "pl", "tr", "uk", "ro", "bg"};
// Catches a language added on one side only (19 codes, BULGARIAN = 18); it checks the count, not
// the order.
static_assert(std::size(kLanguageCodes) == size_t(LanguageType::BULGARIAN) + 1);

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool hasWebScheme(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const size_t length = std::strlen(scheme);
        if (url.size() > length && strncasecmp(url.c_str(), scheme, length) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

Application::Application() {
    TS_ASSERT(s_sharedApplication == nullptr, "a second Application: there is one application object");
    s_sharedApplication = this;
}

Application::~Application() {
    if (s_sharedApplication == this) {
        s_sharedApplication = nullptr;
    }
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

int Application::run() {
    _framesRun = 0;
    // Cleared before the launch hook, so a stop requested during launch still holds and no frame
    // runs; one requested before run() is dropped.
    s_stopRequested.store(false);
    if (!applicationDidFinishLaunching()) {
        return 0;
    }
    TSDirectorCaller::sharedDirectorCaller()->startMainLoop();
    while ((_frameLimit < 0 || _framesRun < _frameLimit) && !s_stopRequested.load()) {
        TSDirectorCaller* caller = TSDirectorCaller::getSharedIfExists();
        if (!caller || !caller->isRunning()) {
            break;
        }
        if (_paced) {
            caller->waitForNextFrame();
        }
        // May purge the director and destroy the caller: neither is used below without asking again.
        caller->doCaller();
        // Counted before the director check, so the frame that purges the director is included.
        ++_framesRun;
        Director* director = Director::getInstanceIfExists();
        if (!director) {
            break;
        }
        if (GLView* view = director->getOpenGLView()) {
            // A stopped animation draws nothing, so its frame polled nothing either.
            if (director->isAnimationStopped()) {
                view->pollEvents();
            }
            if (view->windowShouldClose()) {
                break;
            }
        }
    }
    return 0;
}

void Application::setAnimationInterval(float seconds) {
    TSDirectorCaller::sharedDirectorCaller()->setAnimationInterval(seconds);
}

void Application::languageCodeFromLocale(const char* locale, char outCode[3]) {
    // Written first so that each early return below leaves a complete "en".
    outCode[0] = 'e';
    outCode[1] = 'n';
    outCode[2] = '\0';
    if (!locale) {
        return;
    }
    size_t letters = 0;
    // Stops at the first non-letter, the terminating zero included: "pt_BR.UTF-8" gives 2, "POSIX"
    // gives 5.
    while (isAsciiLetter(locale[letters])) {
        ++letters;
    }
    // "C", "POSIX" and three-letter codes name no two-letter language.
    if (letters != 2) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const char c = locale[i];
        outCode[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
}

LanguageType Application::languageTypeFromCode(const char* code) {
    if (code) {
        for (size_t i = 0; i < std::size(kLanguageCodes); ++i) {
            if (std::strcmp(code, kLanguageCodes[i]) == 0) {
                return static_cast<LanguageType>(i);
            }
        }
    }
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode() {
    static char s_code[3] = {};
    const char* locale = std::getenv("LC_ALL");
    // An empty LC_ALL counts as unset. LANG may be null as well, which languageCodeFromLocale
    // turns into "en".
    if (!locale || !*locale) {
        locale = std::getenv("LANG");
    }
    languageCodeFromLocale(locale, s_code);
    return s_code;
}

LanguageType Application::getCurrentLanguage() {
    return languageTypeFromCode(getCurrentLanguageCode());
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
    return Platform::OS_IPHONE;
}

bool Application::openURL(const std::string& url) {
    // Only web pages: other schemes (file:, custom handlers) would let outside text start programs.
    TS_FAIL_IF(!hasWebScheme(url), false, "application: refusing to open '%s': not an http or https URL",
               url.c_str());
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number instead of setting errno, hence strerror(spawnError) below. The URL
    // travels as a single argument.
    const int spawnError = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    TS_FAIL_IF(spawnError != 0, false, "application: cannot run xdg-open: %s", std::strerror(spawnError));
    int status = 0;
    // Blocks the calling thread until xdg-open exits, and reaps it; a wait interrupted by a signal
    // is retried.
    while (waitpid(pid, &status, 0) < 0) {
        TS_FAIL_IF(errno != EINTR, false, "application: waiting for xdg-open failed: %s",
                   std::strerror(errno));
    }
    // The log shows the raw wait status, not the exit code: on Linux, exit code 3 appears as 768.
    TS_FAIL_IF(!WIFEXITED(status) || WEXITSTATUS(status) != 0, false,
               "application: xdg-open could not open '%s' (status %d)", url.c_str(), status);
    return true;
}

void Application::applicationScreenSizeChanged(int, int) {}

} // namespace tessel
