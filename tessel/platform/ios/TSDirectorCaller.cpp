/*
 * Paces the director's frames in whole display refreshes. setAnimationInterval turns seconds into
 * a refresh count and restarts the schedule, waitForNextFrame sleeps until the next due time, and
 * doCaller runs one frame on the view's surface.
 */
#include "platform/ios/TSDirectorCaller.h"

#include <cmath>
#include <new>
#include <thread>

#include "base/Director.h"
#include "base/Macros.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"

namespace tessel {

TSDirectorCaller* TSDirectorCaller::s_sharedCaller = nullptr;

namespace {

// The display refresh rate the frame interval counts in.
constexpr int kRefreshesPerSecond = 60;

} // namespace

TSDirectorCaller* TSDirectorCaller::sharedDirectorCaller() {
    if (!s_sharedCaller) {
        s_sharedCaller = new (std::nothrow) TSDirectorCaller();
        TS_ASSERT(s_sharedCaller, "display link: out of memory");
    }
    return s_sharedCaller;
}

// Clearing the pointer lets a later sharedDirectorCaller call make a fresh instance; pointers
// fetched earlier are dead.
void TSDirectorCaller::destroy() {
    if (s_sharedCaller) {
        s_sharedCaller->stopMainLoop();
        delete s_sharedCaller;
        s_sharedCaller = nullptr;
    }
}

int TSDirectorCaller::frameIntervalFor(double seconds) {
    // Truncated toward zero; a zero or negative interval still means every refresh.
    const double refreshes = seconds * kRefreshesPerSecond;
    // Written as a negation so that NaN also gives 1. An interval of 0.04 s is 2.4 refreshes and
    // becomes 2.
    if (!(refreshes >= 1.0)) {
        return 1;
    }
    // Capped before the cast, because converting a double outside int's range is undefined.
    return refreshes > 1e6 ? 1000000 : static_cast<int>(refreshes);
}

void TSDirectorCaller::startMainLoop() {
    stopMainLoop();
    _running = true;
    _nextFrame = Clock::now();
}

void TSDirectorCaller::stopMainLoop() {
    _running = false;
}

// Leaves the loop running even if it was stopped before the call.
void TSDirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    setInterval(frameIntervalFor(seconds));
    startMainLoop();
}

void TSDirectorCaller::waitForNextFrame() {
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(_interval) / kRefreshesPerSecond));
    const Clock::time_point now = Clock::now();
    // More than one period late, the missed frames are dropped and the schedule restarts from now.
    // With a lesser delay the old schedule is kept: at interval 1 (about 16.7 ms), a frame due at
    // 100 ms and reached at 110 ms runs at once, and the next stays due at 116.7 ms.
    if (now > _nextFrame + period) {
        _nextFrame = now;
    } else if (now < _nextFrame) {
        std::this_thread::sleep_until(_nextFrame);
    }
    _nextFrame += period;
}

void TSDirectorCaller::doCaller() {
    Director* director = Director::getInstance();
    // The cast gives null for no view or another kind of view; the frame then runs without
    // changing the current surface.
    if (auto* view = dynamic_cast<GLViewImpl*>(director->getOpenGLView())) {
        if (TSEAGLView* surface = view->getEAGLView()) {
            surface->makeCurrent();
        }
    }
    director->mainLoop();
}

} // namespace tessel
