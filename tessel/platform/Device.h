// Static device services: screen density, the accelerometer switch, keep-screen-on, vibration and text
// bitmaps in a system font. The host parts are in platform/linux/LinuxDevice.cpp.
#pragma once

#include <cstdint>

#include "base/Data.h"

namespace tessel {

struct FontDefinition;

class Device {
public:
    /// Where the text sits in its bitmap. High four bits: vertical (1 top, 2 bottom, 3 centre); low
    /// four bits: horizontal (1 left, 2 right, 3 centre).
    enum class TextAlign : uint8_t {
        Center = 0x33,
        Top = 0x13,
        TopRight = 0x12,
        Right = 0x32,
        BottomRight = 0x22,
        Bottom = 0x23,
        BottomLeft = 0x21,
        Left = 0x31,
        TopLeft = 0x11,
    };

    Device() = delete;

    /// Dots per inch of the main screen: the screen scale times the base density of the device kind
    /// (163 where the host reports no kind). Computed once per process.
    static int getDPI();

    /// Starts or stops accelerometer updates; samples reach "__ts_acceleration" listeners as
    /// EventAcceleration on the main thread. Call from the main thread. See TSAccelerometerDispatcher for
    /// hosts without a sensor.
    static void setAccelerometerEnabled(bool isEnabled);
    /// Seconds between samples (0.02 until set).
    static void setAccelerometerInterval(float intervalSeconds);

    /// Asks the host to keep the screen from dimming; a host that cannot says so once in the log.
    static void setKeepScreenOn(bool keepScreenOn);
    /// Vibrates for about the given seconds where the host can; otherwise does nothing.
    static void vibrate(float durationSeconds);

    /// Renders UTF-8 text in the definition's font (a family name; an unknown family falls back to a
    /// sans font, characters it lacks to a font that has them) laid out in its dimensions (a component
    /// of 0 is unconstrained; text wider than the width wraps at words; the dimensions never clip: a
    /// larger text makes a larger bitmap). The bitmap is RGBA, 8 bits per channel, alpha premultiplied,
    /// rows from the top down, outWidth x outHeight x 4 bytes. With the stroke on it grows by
    /// ceil(stroke size) pixels on each side; the text starts at x = 0 when left aligned.
    /// Returns an empty Data, and leaves the out values untouched, for a null text, a font size below 1,
    /// when no font is available, or when the bitmap would be empty (an empty text without dimensions).
    /// Main thread.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& outWidth, int& outHeight, bool& outHasPremultipliedAlpha);
};

} // namespace tessel
