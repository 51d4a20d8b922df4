// The host's side of Device: screen facts, the screen-saver switch, vibration and the accelerometer's
// sample source. One implementation per build (platform/linux/LinuxDevice.cpp).
#pragma once

namespace tessel {

class DeviceHost {
public:
    /// What kind of device the host reports; it sets the base screen density.
    enum class Idiom { Unknown, Phone, Pad, Other };

    DeviceHost() = delete;

    /// Pixels per point of the main screen; 1 when the host cannot tell.
    static float getScreenScale();
    static Idiom getIdiom();
    static void setKeepScreenOn(bool keepScreenOn);
    static void vibrate(float durationSeconds);
    /// Starts or stops the host's sample source at the given interval. Samples go to
    /// TSAccelerometerDispatcher::accelerometer on the main thread.
    static void setAccelerometerUpdates(bool isEnabled, float intervalSeconds);
};

} // namespace tessel
