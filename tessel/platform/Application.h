// The engine's single application object. The game derives its delegate from it; the shell makes the
// view, hands it to the director and calls run, which drives the display link until the end.
#pragma once

#include <atomic>

#include "platform/ApplicationProtocol.h"

namespace tessel {

class Application : public ApplicationProtocol {
public:
    /// Registers this object as the single instance.
    Application();
    /// Clears the single instance.
    ~Application() override;

    /// The single instance, or null.
    static Application* getInstance();

    /// applicationDidFinishLaunching; when it answers true, starts the display link and runs frames
    /// until the surface is closed, the display link is destroyed, the frame limit is reached or
    /// requestStop is called. Returns 0. Main thread.
    int run();

    /// Frames run() draws at most before it returns; negative (the default) for no limit.
    void setFrameLimit(long frameCount) { _frameLimit = frameCount; }
    /// Whether run() waits for each frame's time (the default); off, frames follow each other as fast as
    /// they are drawn (a headless run on a fixed game clock).
    void setPaced(bool paced) { _paced = paced; }
    /// Display-link calls made by the last run().
    long getFramesRun() const { return _framesRun; }
    /// Makes run() return before its next frame. Safe from a signal handler.
    static void requestStop() { s_stopRequested.store(true); }

    void setAnimationInterval(float seconds) override;
    LanguageType getCurrentLanguage() override;
    /// From $LC_ALL, else $LANG; "en" when neither names a language. The same static storage each call.
    const char* getCurrentLanguageCode() override;
    /// A phone: this host has no tablet idiom.
    Platform getTargetPlatform() override;
    /// Opens http and https URLs with xdg-open (no shell involved); false for any other scheme or when
    /// xdg-open fails.
    bool openURL(const std::string& url) override;
    /// Called after a rotation with the view's size in pixels; does nothing.
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    /// The two-letter language code of a locale name ("pt_BR.UTF-8", "zh-Hans"), written with its
    /// terminating zero into `outCode`; "en" when the name has no two-letter language.
    static void languageCodeFromLocale(const char* locale, char outCode[3]);
    /// The language of a two-letter code; English for any code outside the table.
    static LanguageType languageTypeFromCode(const char* code);

private:
    long _frameLimit = -1;
    long _framesRun = 0;
    bool _paced = true;
    static Application* s_sharedApplication;
    static std::atomic<bool> s_stopRequested;
};

} // namespace tessel
