// Whole numbers read from bytes in a stated order, whatever the machine's own: the image, texture and
// archive readers take their headers' fields through these.
#pragma once

#include <cstdint>

namespace tessel {

inline uint16_t readLittleEndian16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readLittleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t readLittleEndian64(const unsigned char* p) {
    return uint64_t(readLittleEndian32(p)) | (uint64_t(readLittleEndian32(p + 4)) << 32);
}

inline uint16_t readBigEndian16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace tessel
