// Parsing of TGA files (uncompressed and run-length true colour, uncompressed greyscale) into pixels.
#pragma once

#include <cstdint>

namespace tessel {

enum TgaStatus : int32_t {
    kTgaOk = 0,
    kTgaPixelDataMissing = 2, // the pixel data ends early (plain or run-length)
    kTgaColourMapped = 3,     // type 1 is not read
    kTgaHeaderUnreadable = 4, // header short, or memory exhausted
    kTgaTypeNotSupported = 5, // another image type, or a depth other than 8, 16, 24 or 32 bits
};

/// A loaded TGA, allocated with malloc; the caller frees `pixels` (unless it adopted them) and the record
/// itself with free(). Pixels are R, G, B(, A) for 24 and 32 bits, the file's 16-bit words for 16, and
/// grey bytes for 8; rows come in the file's order unless reversed for bit 5 of the descriptor.
struct TgaImage {
    int32_t status;
    uint8_t type;       // 2 true colour, 3 greyscale, 10 run-length true colour
    uint8_t pixelDepth; // bits per pixel
    uint8_t alphaBits;  // attribute bits per pixel (descriptor bits 0-3): 0 means no alpha
    uint16_t width;
    uint16_t height;
    unsigned char* pixels; // width x height x pixelDepth / 8 bytes, malloc'd; null unless loaded
    int32_t flipped;       // non-zero while the rows still have to be reversed
};

/// Parses the bytes; null only for null bytes. The result's status tells whether pixels were loaded;
/// a record whose status is not kTgaOk holds no pixels. Any thread.
TgaImage* loadTgaFromMemory(const unsigned char* bytes, int64_t length);

/// Frees the record and, unless adopted (set to null), its pixels.
void freeTga(TgaImage* image);

} // namespace tessel
