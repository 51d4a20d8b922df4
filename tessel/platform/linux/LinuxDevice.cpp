// Implements: the device host on Linux: screen scale from the director's view, the screen saver through
// SDL while an SDL window is up. Not: a device idiom (the desktop reports none), vibration, an
// accelerometer (samples come only through TSAccelerometerDispatcher::accelerometer).
#include <SDL.h>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/DeviceHost.h"
#include "platform/GLView.h"

namespace tessel {

float DeviceHost::getScreenScale() {
    Director* director = Director::getInstanceIfExists();
    GLView* view = director != nullptr ? director->getOpenGLView() : nullptr;
    if (view == nullptr) {
        return 1.0f;
    }
    const float scale = view->getContentScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

DeviceHost::Idiom DeviceHost::getIdiom() {
    return Idiom::Unknown;
}

void DeviceHost::setKeepScreenOn(bool keepScreenOn) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        static bool s_told = false;
        if (!s_told) {
            s_told = true;
            log("device: keep-screen-on is not available without a window on this host");
        }
        return;
    }
    if (keepScreenOn) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void DeviceHost::vibrate(float) {
    static bool s_told = false;
    if (!s_told) {
        s_told = true;
        log("device: vibrate is not available on this host");
    }
}

void DeviceHost::setAccelerometerUpdates(bool isEnabled, float) {
    static bool s_told = false;
    if (isEnabled && !s_told) {
        s_told = true;
        log("device: this host has no accelerometer; samples come only through "
            "TSAccelerometerDispatcher::accelerometer");
    }
}

} // namespace tessel
