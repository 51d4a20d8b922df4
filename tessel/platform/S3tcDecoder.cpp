/*
 * Expands S3TC (DXT1, DXT3, DXT5) and ATITC blocks of 4 x 4 pixels into RGBA8888. The two public
 * decoders differ only in the alpha layout they pick and in the function they pass to build a
 * four-entry palette; decodeBlocks does the rest, reading the blocks in order, looking up each
 * pixel's palette entry, adding its alpha and handing the block to writeBlock. No sizes are passed
 * for the buffers, so the caller must supply every whole block of the level and room for width x
 * height x 4 output bytes.
 */
#include "platform/S3tcDecoder.h"

#include <cstring>

#include "base/ByteOrder.h"

namespace tessel {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// The largest sum is 2 * 255 + 255 = 765, which gives 16065 >> 6 = 251, so the cast never loses
// bits.
uint8_t mixTwoThirds(int major, int minor) {
    // ((2 * a + b) * 21) >> 6 is (2a + b) / 3 to within one step, without a division.
    return static_cast<uint8_t>(((2 * major + minor) * 21) >> 6);
}

// The first colour gets the double weight, so swapping the arguments gives the other intermediate
// colour. Alpha is passed in, not mixed.
Rgba mixTwoThirds(Rgba major, Rgba minor, uint8_t alpha) {
    return {mixTwoThirds(major.r, minor.r), mixTwoThirds(major.g, minor.g), mixTwoThirds(major.b, minor.b),
            alpha};
}

// Green repeats its top two bits in the low ones, so 63 becomes 255. Red and blue are only
// shifted, so 31 becomes 248.
Rgba expand565(uint16_t c, uint8_t alpha) {
    const int g = (c >> 5) & 0x3F;
    return {static_cast<uint8_t>(((c >> 11) & 0x1F) << 3), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((c & 0x1F) << 3), alpha};
}

// Alpha of the 16 pixels from the 8 leading bytes of a DXT3/DXT5 (or ATC alpha) block.
void decodeExplicitAlpha(uint64_t word, uint8_t alpha[16]) {
    for (int i = 0; i < 16; ++i) {
        // Pixel 0 sits in the lowest four bits. Multiplying by 17 spreads 0-15 over 0-255, so 8
        // becomes 136 and 15 becomes 255.
        alpha[i] = static_cast<uint8_t>(((word >> (4 * i)) & 0xF) * 17);
    }
}

// The order of the two endpoint bytes selects the mode, so they must not be sorted or swapped.
// Each pixel then picks one of eight values.
void decodeInterpolatedAlpha(uint64_t word, uint8_t alpha[16]) {
    const int a0 = int(word & 0xFF);
    const int a1 = int((word >> 8) & 0xFF);
    int values[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    // Equal endpoints take the seven-step mode too: every code then gives the same alpha.
    if (a0 >= a1) {
        // Fills codes 2 to 7, replacing the initial 255. Endpoints 200 and 100 give 185 for code 2
        // and 114 for code 7.
        for (int i = 1; i < 7; ++i) {
            values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        // Only codes 2 to 5 are blended here, with 6 and 7 fixed at 0 and 255. Endpoints 100 and
        // 200 give 120, 140, 160 and 180.
        for (int i = 1; i < 5; ++i) {
            values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        values[6] = 0;
        values[7] = 255;
    }
    for (int i = 0; i < 16; ++i) {
        // The 3-bit codes start after the two endpoint bytes; pixel 15 uses shift 61, the top
        // three bits of the word.
        alpha[i] = static_cast<uint8_t>(values[(word >> (16 + 3 * i)) & 7]);
    }
}

// Writes a decoded 4 x 4 block, clipped to the image.
void writeBlock(const Rgba pixels[16], unsigned char* out, int width, int height, int blockX, int blockY) {
    // An image 5 pixels wide has two blocks per row, and the second writes only its first column.
    // Without the clipping the rest would spill into the next row or past the buffer.
    for (int y = 0; y < 4 && blockY * 4 + y < height; ++y) {
        for (int x = 0; x < 4 && blockX * 4 + x < width; ++x) {
            unsigned char* p = out + (size_t(blockY * 4 + y) * size_t(width) + size_t(blockX * 4 + x)) * 4;
            const Rgba& c = pixels[y * 4 + x];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

// Also settles the block size: 8 bytes for None, 16 for the other two.
enum class AlphaKind { None, Explicit, Interpolated };

// The walk both decoders share: blocks row by row, an optional 8-byte alpha part, then the colour part
// that `decodeColours` turns into the four palette entries.
template <typename DecodeColours>
void decodeBlocks(const unsigned char* encoded, unsigned char* out, int width, int height,
                  AlphaKind alphaKind, DecodeColours decodeColours) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // Rounds up so that a partial block at the right or bottom edge is still read, the same count
    // that blockCompressedLevelBytes uses.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    const unsigned char* block = encoded;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            uint8_t alpha[16];
            bool hasAlpha = alphaKind != AlphaKind::None;
            if (alphaKind == AlphaKind::Explicit) {
                decodeExplicitAlpha(readLittleEndian64(block), alpha);
            } else if (alphaKind == AlphaKind::Interpolated) {
                decodeInterpolatedAlpha(readLittleEndian64(block), alpha);
            }
            const unsigned char* colour = hasAlpha ? block + 8 : block;
            Rgba palette[4];
            decodeColours(colour, palette);
            // Two bits per pixel, row by row, with the top left pixel in the lowest bits.
            const uint32_t indices = readLittleEndian32(colour + 4);
            Rgba pixels[16];
            for (int i = 0; i < 16; ++i) {
                pixels[i] = palette[(indices >> (2 * i)) & 3];
                if (hasAlpha) {
                    // The addition relies on palette entries having alpha 0 whenever the block
                    // carries its own alpha. An entry with 255 would wrap the sum in 8 bits.
                    pixels[i].a = static_cast<uint8_t>(pixels[i].a + alpha[i]);
                }
            }
            writeBlock(pixels, out, width, height, bx, by);
            block += hasAlpha ? 16 : 8;
        }
    }
}

} // namespace

// blockBytes must match the format: 8 without an alpha part, 16 with one. A 5 x 5 level at 16
// bytes takes 2 x 2 x 16 = 64 bytes, and a 1 x 1 level still takes a whole block.
int64_t blockCompressedLevelBytes(int width, int height, int blockBytes) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    return int64_t((width + 3) / 4) * int64_t((height + 3) / 4) * blockBytes;
}

void decodeS3TC(const unsigned char* encoded, unsigned char* out, int width, int height, S3tcKind kind) {
    const AlphaKind alphaKind = kind == S3tcKind::DXT1   ? AlphaKind::None
                                : kind == S3tcKind::DXT3 ? AlphaKind::Explicit
                                                         : AlphaKind::Interpolated;
    const bool isDxt1 = kind == S3tcKind::DXT1;
    decodeBlocks(encoded, out, width, height, alphaKind,
                 [isDxt1](const unsigned char* colour, Rgba palette[4]) {
                     const uint16_t c0 = readLittleEndian16(colour);
                     const uint16_t c1 = readLittleEndian16(colour + 2);
                     // DXT1 colours are opaque; DXT3 and DXT5 colours get their pixel's alpha added.
                     const uint8_t alpha = isDxt1 ? 255 : 0;
                     palette[0] = expand565(c0, alpha);
                     palette[1] = expand565(c1, alpha);
                     // DXT1 signals its mode by the order of the packed 16-bit endpoints, so the
                     // raw values are compared, not the expanded colours. Equal endpoints fall
                     // into the mode with a midpoint and a transparent entry; DXT3 and DXT5 always
                     // use four colours.
                     if (!isDxt1 || c0 > c1) {
                         palette[2] = mixTwoThirds(palette[0], palette[1], alpha);
                         palette[3] = mixTwoThirds(palette[1], palette[0], alpha);
                     } else {
                         palette[2] = {static_cast<uint8_t>((palette[0].r + palette[1].r) >> 1),
                                       static_cast<uint8_t>((palette[0].g + palette[1].g) >> 1),
                                       static_cast<uint8_t>((palette[0].b + palette[1].b) >> 1), alpha};
                         palette[3] = {0, 0, 0, 0}; // transparent black
                     }
                 });
}

// Shares the block walk with decodeS3TC, but endpoint 1 is palette entry 3 here and not entry 1,
// so the palettes are not interchangeable.
void decodeATITC(const unsigned char* encoded, unsigned char* out, int width, int height, AtitcKind kind) {
    const AlphaKind alphaKind = kind == AtitcKind::RGB             ? AlphaKind::None
                                : kind == AtitcKind::ExplicitAlpha ? AlphaKind::Explicit
                                                                   : AlphaKind::Interpolated;
    const uint8_t alpha = kind == AtitcKind::RGB ? 255 : 0;
    decodeBlocks(
        encoded, out, width, height, alphaKind, [alpha](const unsigned char* colour, Rgba palette[4]) {
            // Endpoint 0 is RGB 5-5-5 with the mode in bit 15, endpoint 1 RGB 5-6-5; blue is in the low bits.
            const uint16_t e0 = readLittleEndian16(colour);
            const uint16_t e1 = readLittleEndian16(colour + 2);
            const int g0 = (e0 >> 5) & 0x1F;
            const int g1 = (e1 >> 5) & 0x3F;
            const Rgba c0 = {static_cast<uint8_t>(((e0 >> 10) & 0x1F) << 3),
                             static_cast<uint8_t>((g0 << 3) | (g0 >> 2)),
                             static_cast<uint8_t>((e0 & 0x1F) << 3), alpha};
            const Rgba c1 = {static_cast<uint8_t>(((e1 >> 11) & 0x1F) << 3),
                             static_cast<uint8_t>((g1 << 2) | (g1 >> 4)),
                             static_cast<uint8_t>((e1 & 0x1F) << 3), alpha};
            // With the mode bit clear, the entries run evenly from endpoint 0 to endpoint 1.
            if ((e0 & 0x8000) == 0) {
                palette[0] = c0;
                palette[1] = mixTwoThirds(c0, c1, alpha);
                palette[2] = mixTwoThirds(c1, c0, alpha);
                palette[3] = c1;
            } else {
                // Colour 1 is endpoint 0 less a quarter of endpoint 1, on the packed fields: red and blue
                // wrap in 8 bits, and green keeps the quarter's fraction below its byte (so it rounds down).
                const uint32_t green = ((uint32_t(c0.g) << 8) - ((uint32_t(c1.g) << 8) >> 2)) & 0xFF00;
                // For the RGB kind this entry is fully transparent; for the alpha kinds it is
                // black with the alpha of its pixel.
                palette[0] = {0, 0, 0, 0};
                // Red 8 less a quarter of 248 is -54, stored as 202. Greens 99 and 65 give 82.75,
                // stored as 82, where whole-byte arithmetic would give 83.
                palette[1] = {static_cast<uint8_t>(c0.r - (c1.r >> 2)), static_cast<uint8_t>(green >> 8),
                              static_cast<uint8_t>(c0.b - (c1.b >> 2)), alpha};
                palette[2] = c0;
                palette[3] = c1;
            }
        });
}

} // namespace tessel
