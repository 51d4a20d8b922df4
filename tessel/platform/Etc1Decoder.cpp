/*
 * Turns ETC1 blocks into RGB888 or RGB565 pixels with integer arithmetic alone. decodeETC1Image
 * walks the blocks left to right and top to bottom, has decodeBlock expand each 8 bytes into a 4 x
 * 4 tile, and copies out the part of the tile that lies inside the image. Nothing is kept between
 * blocks or calls. The input length is not passed in, so the caller must supply
 * etc1ImageBytes(width, height) bytes.
 */
#include "platform/Etc1Decoder.h"

namespace tessel {

namespace {

// The intensity modifiers of the two codeword tables' eight rows: +small, +large (and their negatives).
constexpr int kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};

int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

int expand4(int v) {
    return (v << 4) | v;
}

// Refills the low three bits from the top ones, so that 31 gives 248 | 7 = 255; a bare shift would
// stop at 248 and full white could not be reached.
int expand5(int v) {
    return (v << 3) | (v >> 2);
}

// A 3-bit two's-complement delta.
int signed3(int v) {
    return v >= 4 ? v - 8 : v;
}

// Decodes one 8-byte block into 16 RGB triples, row-major.
void decodeBlock(const unsigned char* block, unsigned char rgb[16][3]) {
    const bool differential = (block[3] & 2) != 0;
    const bool flipped = (block[3] & 1) != 0;
    int base[2][3];
    for (int c = 0; c < 3; ++c) {
        const int byte = block[c];
        if (differential) {
            const int first = byte >> 3;
            // Encoders never let the sum leave 0..31; masking keeps a bad block harmless.
            const int second = (first + signed3(byte & 7)) & 0x1F;
            base[0][c] = expand5(first);
            base[1][c] = expand5(second);
        } else {
            base[0][c] = expand4(byte >> 4);
            base[1][c] = expand4(byte & 0xF);
        }
    }
    const int table[2] = {block[3] >> 5, (block[3] >> 2) & 7};
    // Read big-endian: the upper 16 bits hold the pixels' signs, the lower 16 choose between the
    // small and the large modifier.
    const uint32_t indices = (uint32_t(block[4]) << 24) | (uint32_t(block[5]) << 16) |
                             (uint32_t(block[6]) << 8) | uint32_t(block[7]);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Pixels are numbered down the columns: index x * 4 + y.
            const int bit = x * 4 + y;
            const int lsb = (indices >> bit) & 1;
            const int msb = (indices >> (bit + 16)) & 1;
            const int half = flipped ? (y >= 2) : (x >= 2);
            const int magnitude = kModifiers[table[half]][lsb];
            const int modifier = msb ? -magnitude : magnitude;
            for (int c = 0; c < 3; ++c) {
                rgb[y * 4 + x][c] = static_cast<unsigned char>(clampByte(base[half][c] + modifier));
            }
        }
    }
}

} // namespace

int64_t etc1ImageBytes(int width, int height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Sizes round up to whole blocks: 5 x 4 takes 2 x 1 blocks, 16 bytes. Widening before the
    // product keeps large sizes from overflowing int.
    return int64_t((width + 3) / 4) * int64_t((height + 3) / 4) * 8;
}

int decodeETC1Image(const unsigned char* encoded, unsigned char* out, int width, int height,
                    int bytesPerPixel, int stride) {
    if (bytesPerPixel != 2 && bytesPerPixel != 3) {
        return -1;
    }
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    const unsigned char* block = encoded;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx, block += 8) {
            unsigned char rgb[16][3];
            decodeBlock(block, rgb);
            // Edge blocks are decoded whole but clipped here: at width 5 the second block gives
            // only its column 0.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
                unsigned char* row = out + int64_t(by * 4 + y) * stride;
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const unsigned char* c = rgb[y * 4 + x];
                    unsigned char* p = row + int64_t(bx * 4 + x) * bytesPerPixel;
                    if (bytesPerPixel == 3) {
                        p[0] = c[0];
                        p[1] = c[1];
                        p[2] = c[2];
                    } else {
                        // Pure red (255, 0, 0) becomes 31 << 11 = 0xF800 and is stored as 0x00,
                        // 0xF8.
                        const unsigned value = ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3);
                        p[0] = static_cast<unsigned char>(value);
                        p[1] = static_cast<unsigned char>(value >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

} // namespace tessel
