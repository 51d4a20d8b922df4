// The process-wide pseudo-random engine for the engine's effects: one MT19937 seeded once from the
// system's entropy source.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace tessel {

class RandomHelper {
public:
    /// The entropy source the engine is seeded from: the system's non-blocking one.
    static constexpr const char* kEntropySource = "/dev/urandom";

    /// The shared engine, made and seeded on the first call (that call is safe from several threads at
    /// once). Drawing is not locked: all users draw on the main thread.
    static std::mt19937& getEngine();

    /// A float in [low, high] from one draw. Draws from 4294967168 up round to 2^32 and give high.
    static float randomReal(float low, float high) { return realFromDraw(low, high, getEngine()()); }

    /// A double in [low, high] from two draws, the first being the low word.
    static double randomReal(double low, double high) {
        std::mt19937& engine = getEngine();
        const uint32_t first = engine();
        const uint32_t second = engine();
        return realFromDraws(low, high, first, second);
    }

    /// low + (high - low) * draw * 2^-32, with the draw converted to float first.
    static constexpr float realFromDraw(float low, float high, uint32_t draw) {
        return low + (high - low) * (static_cast<float>(draw) * 0x1p-32f);
    }

    /// low + (high - low) * (first + second * 2^32) * 2^-64.
    static constexpr double realFromDraws(double low, double high, uint32_t first, uint32_t second) {
        return low +
               (high - low) * ((static_cast<double>(first) + static_cast<double>(second) * 0x1p32) * 0x1p-64);
    }

    /// One 32-bit seed from the named entropy source (a std::random_device token). When the source cannot
    /// be opened or read, logs once per call and returns a seed mixed from the clocks, the process and a
    /// counter, so that the engine still starts and two fallback seeds differ.
    static uint32_t seedFrom(const std::string& token);
};

} // namespace tessel
