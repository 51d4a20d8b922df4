#include "platform/PvrtcDecoder.h"

#include <algorithm>

namespace tessel {

namespace {

// A block colour widened to 5-bit red, green, blue and 4-bit alpha.
struct Colour {
    int r, g, b, a;
};

// One 8-byte block: the 32-bit modulation word, then the colour word (bit 0 the modulation mode,
// colour A in bits 1-15, colour B in bits 16-31; bit 15 of each half says the colour is opaque).
struct Block {
    uint32_t modulation;
    uint32_t colours;
};

constexpr int kModulationWeights[4] = {0, 3, 5, 8};

bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

int widen4To5(int v) {
    return (v << 1) | (v >> 3);
}

int widen3To5(int v) {
    return (v << 2) | (v >> 1);
}

Colour unpackColourB(uint32_t half) {
    if (half & 0x8000) {
        return {int((half >> 10) & 0x1F), int((half >> 5) & 0x1F), int(half & 0x1F), 15};
    }
    return {widen4To5((half >> 8) & 0xF), widen4To5((half >> 4) & 0xF), widen4To5(half & 0xF),
            int(((half >> 12) & 7) << 1)};
}

// Colour A has one bit less of blue: bit 0 of its half is the modulation mode.
Colour unpackColourA(uint32_t half) {
    if (half & 0x8000) {
        return {int((half >> 10) & 0x1F), int((half >> 5) & 0x1F), widen4To5((half >> 1) & 0xF), 15};
    }
    return {widen4To5((half >> 8) & 0xF), widen4To5((half >> 4) & 0xF), widen3To5((half >> 1) & 7),
            int(((half >> 12) & 7) << 1)};
}

// Block index in Morton order: bits of the row and the column interleave (row in the lower bit of each
// pair) up to the smaller side; the larger coordinate's remaining bits follow above.
uint32_t twiddle(uint32_t blocksWide, uint32_t blocksHigh, uint32_t column, uint32_t row) {
    const uint32_t minSide = std::min(blocksWide, blocksHigh);
    uint32_t larger = blocksHigh < blocksWide ? column : row;
    uint32_t index = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < minSide; bit <<= 1, ++shift) {
        if (row & bit) {
            index |= 1u << (2 * shift);
        }
        if (column & bit) {
            index |= 1u << (2 * shift + 1);
        }
    }
    larger >>= shift;
    return index | (larger << (2 * shift));
}

class PvrtcImage {
public:
    PvrtcImage(const unsigned char* encoded, int width, int height, bool twoBitMode)
        : _encoded(encoded), _twoBitMode(twoBitMode), _blockWidth(twoBitMode ? 8 : 4),
          _blocksWide(std::max(width / _blockWidth, 2)), _blocksHigh(std::max(height / 4, 2)) {}

    int blockWidth() const { return _blockWidth; }
    int blocksWide() const { return _blocksWide; }
    int blocksHigh() const { return _blocksHigh; }

    Block block(int column, int row) const {
        const unsigned char* p = _encoded + 8 * size_t(twiddle(uint32_t(_blocksWide), uint32_t(_blocksHigh),
                                                               uint32_t(column), uint32_t(row)));
        return {uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24),
                uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24)};
    }

    // The modulation weight (0 to 8) at a pixel of the tiled surface; *punchThrough is set when the
    // 4-bit mode's punch-through code makes the pixel transparent.
    int modulation(int x, int y, bool* punchThrough) const {
        x = wrap(x, _blocksWide * _blockWidth);
        y = wrap(y, _blocksHigh * 4);
        const Block b = block(x / _blockWidth, y / 4);
        const int localX = x % _blockWidth;
        const int localY = y % 4;
        const bool modeFlag = (b.colours & 1) != 0;
        *punchThrough = false;
        if (!_twoBitMode) {
            const int code = int((b.modulation >> (2 * (localY * 4 + localX))) & 3);
            if (!modeFlag) {
                return kModulationWeights[code];
            }
            // Punch-through mode: 0, 4, 4 with no alpha, 8.
            *punchThrough = code == 2;
            return code == 0 ? 0 : (code == 3 ? 8 : 4);
        }
        if (!modeFlag) {
            // One bit per pixel: all A or all B.
            return ((b.modulation >> (localY * 8 + localX)) & 1) ? 8 : 0;
        }
        if (((localX ^ localY) & 1) == 0) {
            return kModulationWeights[storedCode(b.modulation, localX, localY)];
        }
        // Pixels off the checkerboard take the mean of their stored neighbours, which may lie in the
        // blocks around this one.
        const int mode = interpolationMode(b.modulation);
        const int left = neighbourWeight(x - 1, y);
        const int right = neighbourWeight(x + 1, y);
        const int up = neighbourWeight(x, y - 1);
        const int down = neighbourWeight(x, y + 1);
        if (mode == kHorizontalAndVertical) {
            return (left + right + up + down + 2) / 4;
        }
        if (mode == kHorizontal) {
            return (left + right + 1) / 2;
        }
        return (up + down + 1) / 2;
    }

private:
    static constexpr int kHorizontalAndVertical = 0;
    static constexpr int kHorizontal = 1;
    static constexpr int kVertical = 2;

    static int wrap(int v, int size) {
        v %= size;
        return v < 0 ? v + size : v;
    }

    static int interpolationMode(uint32_t modulation) {
        if ((modulation & 1) == 0) {
            return kHorizontalAndVertical;
        }
        return (modulation & (1u << 20)) ? kVertical : kHorizontal;
    }

    // The 2-bit code of a checkerboard pixel of a 2-bit-mode block. Bits 0 and 20 double as the
    // interpolation mode, so the codes that own them take their other bit twice.
    static int storedCode(uint32_t modulation, int localX, int localY) {
        if (modulation & 1) {
            modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
        }
        modulation = (modulation & ~1u) | ((modulation >> 1) & 1u);
        const int slot = localY * 4 + localX / 2;
        return int((modulation >> (2 * slot)) & 3);
    }

    // The weight of a neighbour: a checkerboard pixel of a block in the interpolated mode, or a pixel of
    // a block in the one-bit mode.
    int neighbourWeight(int x, int y) const {
        x = wrap(x, _blocksWide * _blockWidth);
        y = wrap(y, _blocksHigh * 4);
        const Block b = block(x / _blockWidth, y / 4);
        const int localX = x % _blockWidth;
        const int localY = y % 4;
        if ((b.colours & 1) == 0) {
            return ((b.modulation >> (localY * 8 + localX)) & 1) ? 8 : 0;
        }
        return kModulationWeights[storedCode(b.modulation, localX, localY)];
    }

    const unsigned char* _encoded;
    bool _twoBitMode;
    int _blockWidth;
    int _blocksWide;
    int _blocksHigh;
};

} // namespace

int64_t pvrtcLevelBytes(int width, int height, bool twoBitMode) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const int blockWidth = twoBitMode ? 8 : 4;
    return int64_t(std::max(width / blockWidth, 2)) * int64_t(std::max(height / 4, 2)) * 8;
}

bool decodePVRTC(const unsigned char* encoded, int width, int height, unsigned char* out, bool twoBitMode) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        return false;
    }
    const PvrtcImage image(encoded, width, height, twoBitMode);
    const int blockWidth = image.blockWidth();
    const int surfaceWidth = image.blocksWide() * blockWidth;
    const int surfaceHeight = image.blocksHigh() * 4;
    // Weights of the four blocks around a pixel sum to blockWidth x 4 (16 or 32); these shifts turn the
    // sum back into 8 bits, as (v << 3) | (v >> 2) does for a 5-bit and (v << 4) | v for a 4-bit value.
    const int colourShiftHigh = twoBitMode ? 2 : 1;
    const int colourShiftLow = twoBitMode ? 7 : 6;
    const int alphaShiftHigh = twoBitMode ? 1 : 0;
    const int alphaShiftLow = twoBitMode ? 5 : 4;

    // Each window spans from the centre of block (column, row) to the centre of the next block both
    // ways, so its four colours are unpacked once for all its pixels.
    for (int row = 0; row < image.blocksHigh(); ++row) {
        for (int column = 0; column < image.blocksWide(); ++column) {
            const int nextColumn = (column + 1) % image.blocksWide();
            const int nextRow = (row + 1) % image.blocksHigh();
            const Block corners[4] = {image.block(column, row), image.block(nextColumn, row),
                                      image.block(column, nextRow), image.block(nextColumn, nextRow)};
            Colour a[4];
            Colour b[4];
            for (int i = 0; i < 4; ++i) {
                a[i] = unpackColourA(corners[i].colours & 0xFFFF);
                b[i] = unpackColourB(corners[i].colours >> 16);
            }
            for (int fy = 0; fy < 4; ++fy) {
                const int y = (row * 4 + 2 + fy) % surfaceHeight;
                if (y >= height) {
                    continue;
                }
                for (int fx = 0; fx < blockWidth; ++fx) {
                    const int x = (column * blockWidth + blockWidth / 2 + fx) % surfaceWidth;
                    if (x >= width) {
                        continue;
                    }
                    const int w[4] = {(blockWidth - fx) * (4 - fy), fx * (4 - fy), (blockWidth - fx) * fy,
                                      fx * fy};
                    auto blend = [&w](const Colour c[4], int Colour::*channel) {
                        return c[0].*channel * w[0] + c[1].*channel * w[1] + c[2].*channel * w[2] +
                               c[3].*channel * w[3];
                    };
                    const int sumA[4] = {blend(a, &Colour::r), blend(a, &Colour::g), blend(a, &Colour::b),
                                         blend(a, &Colour::a)};
                    const int sumB[4] = {blend(b, &Colour::r), blend(b, &Colour::g), blend(b, &Colour::b),
                                         blend(b, &Colour::a)};
                    bool punchThrough = false;
                    const int weight = image.modulation(x, y, &punchThrough);
                    unsigned char* p = out + (size_t(y) * size_t(width) + size_t(x)) * 4;
                    for (int c = 0; c < 4; ++c) {
                        const int high = c < 3 ? colourShiftHigh : alphaShiftHigh;
                        const int low = c < 3 ? colourShiftLow : alphaShiftLow;
                        const int colourA = (sumA[c] >> high) + (sumA[c] >> low);
                        const int colourB = (sumB[c] >> high) + (sumB[c] >> low);
                        p[c] = static_cast<unsigned char>((colourA * (8 - weight) + colourB * weight) / 8);
                    }
                    if (punchThrough) {
                        p[3] = 0;
                    }
                }
            }
        }
    }
    return true;
}

} // namespace tessel
