// The interface of the engine's application object: the launch, background and foreground hooks the game
// implements, and the platform services the engine asks of it.
#pragma once

#include <string>

namespace tessel {

/// The language of the first preferred language; unknown languages count as English.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
    TURKISH = 15,
    UKRAINIAN = 16,
    ROMANIAN = 17,
    BULGARIAN = 18,
};

class ApplicationProtocol {
public:
    /// The device class the game runs on.
    enum class Platform {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    /// Destroys the script-engine holder, then the pool manager with its pools.
    virtual ~ApplicationProtocol();

    /// The game builds its view setup and first scene here; false starts no frames.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    /// Seconds between frames, passed on to the display link.
    virtual void setAnimationInterval(float seconds) = 0;
    /// Sets the GL context attributes before the view is made; does nothing by default.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    /// The two-letter code of the first preferred language, e.g. "pt".
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    /// Asks the system to open the URL; false when it cannot.
    virtual bool openURL(const std::string& url) = 0;
};

} // namespace tessel
