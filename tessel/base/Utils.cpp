/*
 * Rounds up by smearing bits, parses decimals from a bounded copy, and reads the system clock.
 */
#include "base/Utils.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace tessel {

int nextPowerOfTwo(int x) {
    if (x <= 0) {
        return 0;
    }
    // Taking one off first keeps exact powers: 8 gives 7, then 8 again; 5 gives 4, whose bits
    // spread to 7, then 8.
    int v = x - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

double truncatedAtof(const char* text) {
    if (!text) {
        return 0.0;
    }
    constexpr size_t kBufferSize = 256;
    char buffer[kBufferSize] = {};
    std::strncpy(buffer, text, kBufferSize - 1);
    if (const char* point = std::strchr(buffer, '.')) {
        const size_t index = static_cast<size_t>(point - buffer);
        // For "0.123456789" the point is at 1, so the cut at 9 leaves "0.1234567".
        if (index + 8 < kBufferSize) {
            buffer[index + 8] = '\0';
        }
    }
    return std::strtod(buffer, nullptr);
}

int64_t getTimeInMilliseconds() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
    const int64_t seconds = micros / 1000000;
    return seconds * 1000 + (micros % 1000000) / 1000;
}

} // namespace tessel
