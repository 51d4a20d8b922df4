// The display link: a frame timer that calls the director's main loop every `interval` display refreshes
// (60 Hz) with the GL view's context current. It paces itself with the steady clock, since a swap does not
// wait for vertical sync on every host (headless surfaces never do).
#pragma once

#include <chrono>

namespace tessel {

class TSDirectorCaller {
public:
    /// The shared caller, made on first use. Main thread.
    static TSDirectorCaller* sharedDirectorCaller();
    /// The shared caller, or null when none exists.
    static TSDirectorCaller* getSharedIfExists() { return s_sharedCaller; }
    /// Stops the shared caller's main loop and destroys it. The GL view's end calls it.
    static void destroy();

    /// Display refreshes per frame for an interval in seconds: the whole part of seconds x 60, at least 1.
    static int frameIntervalFor(double seconds);

    /// (Re)starts the frame timer at the current frame interval; the first frame is due at once.
    void startMainLoop();
    void stopMainLoop();
    bool isRunning() const { return _running; }
    /// Replaces the frame timer with one of the interval's frame count.
    void setAnimationInterval(double seconds);

    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval < 1 ? 1 : interval; }

    /// Sleeps until the next frame is due. A late frame starts the schedule anew rather than running the
    /// missed frames in a burst.
    void waitForNextFrame();
    /// One tick: makes the director's GL view current and runs the director's main loop. The main loop may
    /// purge the director, which destroys this caller: the caller is not touched afterwards.
    void doCaller();

private:
    TSDirectorCaller() = default;

    using Clock = std::chrono::steady_clock;
    bool _running = false;
    int _interval = 1;
    Clock::time_point _nextFrame;
    static TSDirectorCaller* s_sharedCaller;
};

} // namespace tessel
