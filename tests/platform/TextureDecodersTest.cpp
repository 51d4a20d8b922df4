// The software decoders: S3TC and ATITC blocks, ETC1, PVRTC and the TGA loader, on blocks and files
// written here bit by bit from the formats' descriptions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ImageFixtures.h"
#include "platform/Etc1Decoder.h"
#include "platform/PvrtcDecoder.h"
#include "platform/S3tcDecoder.h"
#include "platform/TgaLoader.h"

namespace tessel {
namespace {

using test::Bytes;

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

Rgba pixelAt(const Bytes& rgba, int width, int x, int y) {
    const unsigned char* p = rgba.data() + size_t(y * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// ---- S3TC ----

// An 8-byte colour part: endpoints and 2-bit indices, pixel i in bits 2i.
Bytes colourPart(uint16_t c0, uint16_t c1, const int indices[16]) {
    Bytes b(8);
    test::putLittleEndian16(b, 0, c0);
    test::putLittleEndian16(b, 2, c1);
    uint32_t word = 0;
    for (int i = 0; i < 16; ++i) {
        word |= uint32_t(indices[i]) << (2 * i);
    }
    test::putLittleEndian32(b, 4, word);
    return b;
}

constexpr int kIndexRamp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

TEST(S3tcDecoder, Dxt1PicksFourOrThreeColourModeByEndpointOrder) {
    // Red 5-6-5 and blue: 248, 0, 0 and 0, 0, 248 once widened.
    const Bytes fourColour = colourPart(0xF800, 0x001F, kIndexRamp);
    Bytes out(16 * 4, 0xEE);
    decodeS3TC(fourColour.data(), out.data(), 4, 4, S3tcKind::DXT1);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 2), (Rgba{(2 * 248 * 21) >> 6, 0, (248 * 21) >> 6, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 3), (Rgba{(248 * 21) >> 6, 0, (2 * 248 * 21) >> 6, 255}));

    // Equal endpoints: three colours, and index 3 is transparent black.
    const uint16_t green = 0x07E0; // green 63 widens to 255
    const Bytes threeColour = colourPart(green, green, kIndexRamp);
    decodeS3TC(threeColour.data(), out.data(), 4, 4, S3tcKind::DXT1);
    EXPECT_EQ(pixelAt(out, 4, 0, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 1), (Rgba{0, 0, 0, 0}));
}

TEST(S3tcDecoder, Dxt3AndDxt5CarryTheirAlpha) {
    const int allZero[16] = {};
    const Bytes colour = colourPart(0xFFFF, 0x0000, allZero); // white, always four-colour
    // DXT3: nibble i is pixel i's alpha times 17.
    Bytes dxt3(8, 0);
    dxt3[0] = 0xF1; // pixel 0: 0x1, pixel 1: 0xF
    dxt3.insert(dxt3.end(), colour.begin(), colour.end());
    Bytes out(16 * 4);
    decodeS3TC(dxt3.data(), out.data(), 4, 4, S3tcKind::DXT3);
    // White 5-6-5 widens to 248, 255, 248.
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 255, 248, 17}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{248, 255, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0).a, 0);

    const struct {
        const char* name;
        int a0, a1;
        int expected[8];
    } rows[] = {
        {"equal endpoints use the seven-step mode", 200, 200, {200, 200, 200, 200, 200, 200, 200, 200}},
        {"a0 below a1 has 0 and 255 at codes 6 and 7", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {"a0 above a1", 255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Codes 0..7 for pixels 0..7, 3 bits each from bit 16 of the alpha word.
        uint64_t word = uint64_t(row.a0) | (uint64_t(row.a1) << 8);
        for (int i = 0; i < 8; ++i) {
            word |= uint64_t(i) << (16 + 3 * i);
        }
        Bytes dxt5(8);
        test::putLittleEndian64(dxt5, 0, word);
        dxt5.insert(dxt5.end(), colour.begin(), colour.end());
        decodeS3TC(dxt5.data(), out.data(), 4, 4, S3tcKind::DXT5);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(pixelAt(out, 4, i % 4, i / 4).a, row.expected[i]) << "code " << i;
        }
    }
}

TEST(S3tcDecoder, SmallAndUnevenLevelsDecodeTheirPartOfEachBlock) {
    // A level narrower or lower than a block, or not a multiple of 4, still takes its pixels from the
    // blocks that cover it (mip levels 2 x 2 and 1 x 1 are real pictures).
    int indices[16];
    for (int i = 0; i < 16; ++i) {
        indices[i] = (i % 4 + i / 4) % 2; // checkerboard of red and blue
    }
    const Bytes block = colourPart(0xF800, 0x001F, indices);
    const struct {
        const char* name;
        int width, height;
    } rows[] = {{"8 x 2", 8, 2}, {"2 x 2", 2, 2}, {"1 x 1", 1, 1}, {"5 x 5", 5, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int64_t blockCount = blockCompressedLevelBytes(row.width, row.height, 8) / 8;
        Bytes encoded;
        for (int64_t i = 0; i < blockCount; ++i) {
            encoded.insert(encoded.end(), block.begin(), block.end());
        }
        Bytes out(size_t(row.width * row.height * 4), 0);
        decodeS3TC(encoded.data(), out.data(), row.width, row.height, S3tcKind::DXT1);
        for (int y = 0; y < row.height; ++y) {
            for (int x = 0; x < row.width; ++x) {
                const bool red = ((x % 4) + (y % 4)) % 2 == 0;
                EXPECT_EQ(pixelAt(out, row.width, x, y),
                          red ? (Rgba{248, 0, 0, 255}) : (Rgba{0, 0, 248, 255}))
                    << "pixel " << x << ", " << y;
            }
        }
    }
}

// ---- ATITC ----

TEST(AtitcDecoder, DecodesBothColourModesWithRedFirst) {
    // Endpoint 0: red 5-5-5 (red in bits 10-14); endpoint 1: blue 5-6-5 (blue in bits 0-4).
    const Bytes plain = colourPart(0x7C00, 0x001F, kIndexRamp);
    Bytes out(16 * 4);
    decodeATITC(plain.data(), out.data(), 4, 4, AtitcKind::RGB);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{(2 * 248 * 21) >> 6, 0, (248 * 21) >> 6, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{(248 * 21) >> 6, 0, (2 * 248 * 21) >> 6, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba{0, 0, 248, 255}));

    // Mode bit set: black, endpoint 0 less a quarter of endpoint 1, endpoint 0, endpoint 1.
    const Bytes mode = colourPart(0x8000 | 0x7C00 | 0x0010, 0x001F | 0xF800, kIndexRamp);
    decodeATITC(mode.data(), out.data(), 4, 4, AtitcKind::RGB);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Rgba{248 - 62, 0, 128 - 62, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Rgba{248, 0, 128, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Rgba{248, 0, 248, 255}));

    // Explicit alpha: the same nibbles as DXT3.
    Bytes withAlpha(8, 0);
    withAlpha[0] = 0x2F;
    withAlpha.insert(withAlpha.end(), plain.begin(), plain.end());
    decodeATITC(withAlpha.data(), out.data(), 4, 4, AtitcKind::ExplicitAlpha);
    EXPECT_EQ(pixelAt(out, 4, 0, 0).a, 255);
    EXPECT_EQ(pixelAt(out, 4, 1, 0).a, 34);
}

// ---- ETC1 ----

constexpr int kEtcModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                     {18, 60}, {24, 80}, {33, 106}, {47, 183}};

// codes[y][x]: 0 +small, 1 +large, 2 -small, 3 -large. Pixel bits are numbered down the columns.
Bytes etcBlock(const unsigned char colourBytes[3], bool differential, bool flipped, int table0, int table1,
               const int codes[4][4]) {
    Bytes b(8);
    std::memcpy(b.data(), colourBytes, 3);
    b[3] = static_cast<unsigned char>((table0 << 5) | (table1 << 2) | (differential ? 2 : 0) |
                                      (flipped ? 1 : 0));
    uint32_t indices = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int bit = x * 4 + y;
            indices |= uint32_t(codes[y][x] & 1) << bit;
            indices |= uint32_t(codes[y][x] >> 1) << (bit + 16);
        }
    }
    for (int i = 0; i < 4; ++i) {
        b[4 + i] = static_cast<unsigned char>(indices >> (24 - 8 * i));
    }
    return b;
}

int clampByte(int v) {
    return std::min(255, std::max(0, v));
}

TEST(Etc1Decoder, DecodesIndividualAndDifferentialBlocks) {
    int codes[4][4];
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            codes[y][x] = (x + 3 * y) % 4;
        }
    }
    const unsigned char individual[3] = {0x8F, 0x40, 0xC2}; // 4-bit pairs: R 8|15, G 4|0, B 12|2
    // Differential: R 20 with delta -3, G 10 with +3, B 31 with 0.
    const unsigned char differential[3] = {(20 << 3) | 5, (10 << 3) | 3, (31 << 3) | 0};
    auto expand5 = [](int v) { return (v << 3) | (v >> 2); };
    const struct {
        const char* name;
        Bytes block;
        int base[2][3];
        bool flipped;
        int tables[2];
    } rows[] = {
        {"individual, halves side by side",
         etcBlock(individual, false, false, 2, 7, codes),
         {{8 * 17, 4 * 17, 12 * 17}, {15 * 17, 0, 2 * 17}},
         false,
         {2, 7}},
        {"differential, halves stacked",
         etcBlock(differential, true, true, 0, 5, codes),
         {{expand5(20), expand5(10), expand5(31)}, {expand5(17), expand5(13), expand5(31)}},
         true,
         {0, 5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes out(4 * 4 * 3);
        ASSERT_EQ(decodeETC1Image(row.block.data(), out.data(), 4, 4, 3, 12), 0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int half = row.flipped ? (y >= 2) : (x >= 2);
                const int code = codes[y][x];
                const int magnitude = kEtcModifiers[row.tables[half]][code & 1];
                const int modifier = (code & 2) ? -magnitude : magnitude;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(out[size_t((y * 4 + x) * 3 + c)], clampByte(row.base[half][c] + modifier))
                        << "pixel " << x << ", " << y << " channel " << c;
                }
            }
        }
    }
}

TEST(Etc1Decoder, WritesOnlyTheImageAndRefusesOtherPixelSizes) {
    int codes[4][4] = {};
    const unsigned char grey[3] = {0x88, 0x88, 0x88};
    const Bytes block = etcBlock(grey, false, false, 0, 0, codes);
    Bytes encoded;
    for (int i = 0; i < 4; ++i) { // 5 x 5 needs 2 x 2 blocks
        encoded.insert(encoded.end(), block.begin(), block.end());
    }
    ASSERT_EQ(etc1ImageBytes(5, 5), int64_t(encoded.size()));
    // Rows of 16 bytes for 15 bytes of pixels: the padding must stay untouched.
    Bytes out(16 * 5, 0xEE);
    ASSERT_EQ(decodeETC1Image(encoded.data(), out.data(), 5, 5, 3, 16), 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(out[size_t(y * 16 + x * 3)], 0x88 + 2);
        }
        EXPECT_EQ(out[size_t(y * 16 + 15)], 0xEE) << "row " << y;
    }
    // Two bytes a pixel: RGB 5-6-5, low byte first.
    Bytes out565(4 * 4 * 2);
    ASSERT_EQ(decodeETC1Image(block.data(), out565.data(), 4, 4, 2, 8), 0);
    const unsigned v = ((0x8A >> 3) << 11) | ((0x8A >> 2) << 5) | (0x8A >> 3);
    EXPECT_EQ(out565[0], v & 0xFF);
    EXPECT_EQ(out565[1], v >> 8);

    Bytes untouched(4 * 4 * 4, 0xEE);
    EXPECT_EQ(decodeETC1Image(block.data(), untouched.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(untouched, Bytes(4 * 4 * 4, 0xEE));
}

// ---- PVRTC ----

// Colour word: mode in bit 0, colour A in bits 1-15, colour B in bits 16-31.
uint32_t opaqueA(int r5, int g5, int b4) {
    return 0x8000u | uint32_t(r5 << 10) | uint32_t(g5 << 5) | uint32_t(b4 << 1);
}

uint32_t opaqueB(int r5, int g5, int b5) {
    return (0x8000u | uint32_t(r5 << 10) | uint32_t(g5 << 5) | uint32_t(b5)) << 16;
}

Bytes uniformPvrtc(int width, int height, bool twoBit, uint32_t modulation, uint32_t colours) {
    Bytes b(size_t(pvrtcLevelBytes(width, height, twoBit)));
    for (size_t i = 0; i < b.size(); i += 8) {
        test::putLittleEndian32(b, i, modulation);
        test::putLittleEndian32(b, i + 4, colours);
    }
    return b;
}

TEST(PvrtcDecoder, BlendsColoursByTheModulationWeights) {
    // Every block alike, so the bilinear step gives the block colours exactly: red A, blue B.
    const uint32_t colours = opaqueA(31, 0, 0) | opaqueB(0, 0, 31);
    uint32_t modulation = 0;
    for (int i = 0; i < 16; ++i) {
        modulation |= uint32_t(i % 4) << (2 * i);
    }
    const Bytes encoded = uniformPvrtc(8, 8, false, modulation, colours);
    Bytes out(8 * 8 * 4);
    ASSERT_TRUE(decodePVRTC(encoded.data(), 8, 8, out.data(), false));
    // Weights 0, 3, 5 and 8 eighths of B.
    const int weights[4] = {0, 3, 5, 8};
    for (int x = 0; x < 4; ++x) {
        const int w = weights[x];
        EXPECT_EQ(pixelAt(out, 8, x, 1), (Rgba{255 * (8 - w) / 8, 0, 255 * w / 8, 255})) << "weight " << w;
    }

    // Punch-through mode (bit 0 of the colour word): code 2 weighs 4 and is transparent, code 1 weighs 4.
    const Bytes punch = uniformPvrtc(8, 8, false, modulation, colours | 1u);
    ASSERT_TRUE(decodePVRTC(punch.data(), 8, 8, out.data(), false));
    EXPECT_EQ(pixelAt(out, 8, 1, 0), (Rgba{127, 0, 127, 255}));
    EXPECT_EQ(pixelAt(out, 8, 2, 0), (Rgba{127, 0, 127, 0}));
    EXPECT_EQ(pixelAt(out, 8, 3, 0), (Rgba{0, 0, 255, 255}));

    // Translucent colours: A with 3-bit alpha 7 (14 of 15) and grey, B fully transparent.
    const uint32_t translucent = (7u << 12) | (8u << 8) | (8u << 4) | (4u << 1);
    const Bytes soft = uniformPvrtc(8, 8, false, 0, translucent);
    ASSERT_TRUE(decodePVRTC(soft.data(), 8, 8, out.data(), false));
    // 4-bit 8 widens to 5-bit 17 (8 bits 140); 3-bit 4 to 5-bit 18 (148); alpha 14 to 238.
    EXPECT_EQ(pixelAt(out, 8, 5, 6), (Rgba{140, 140, 148, 238}));
}

TEST(PvrtcDecoder, TwoBitModeReadsDirectAndInterpolatedModulation) {
    const uint32_t colours = opaqueA(0, 31, 0) | opaqueB(31, 0, 0);
    Bytes out(16 * 8 * 4);
    // Direct mode: one bit a pixel, here set for the odd columns.
    const Bytes direct = uniformPvrtc(16, 8, true, 0xAAAAAAAA, colours);
    ASSERT_TRUE(decodePVRTC(direct.data(), 16, 8, out.data(), true));
    EXPECT_EQ(pixelAt(out, 16, 2, 3), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(out, 16, 3, 3), (Rgba{255, 0, 0, 255}));

    // Interpolated mode, all stored codes 3: the pixels between them average to full B as well.
    const Bytes stored = uniformPvrtc(16, 8, true, 0xFFFFFFFF, colours | 1u);
    ASSERT_TRUE(decodePVRTC(stored.data(), 16, 8, out.data(), true));
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(pixelAt(out, 16, x, 5), (Rgba{255, 0, 0, 255})) << "pixel " << x;
    }
    // Stored codes 0 except each block's row-0 codes, which are 3: horizontal and vertical averaging
    // gives row 1's pixels (3 + 0 + 8 + 8 ... ) -- checked on one pixel between four stored ones.
    // Row 0 stored (bits 0-7) = 3 (weight 8); bit 0 then is 1 -> H/V flag set, bit 20 clear: horizontal.
    const Bytes horizontal = uniformPvrtc(16, 8, true, 0x000000FF, colours | 1u);
    ASSERT_TRUE(decodePVRTC(horizontal.data(), 16, 8, out.data(), true));
    // Pixel (1, 0) sits between stored (0, 0) and (2, 0), both weight 8: B. Pixel (0, 1) sits between
    // stored (-1, 1) and (1, 1), both 0: A.
    EXPECT_EQ(pixelAt(out, 16, 1, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 16, 0, 1), (Rgba{0, 255, 0, 255}));
}

TEST(PvrtcDecoder, FindsBlocksInMortonOrder) {
    // 16 x 8 pixels in 4 bpp: 4 x 2 blocks, each with its own colour A; modulation 0 shows A, and the
    // pixel at a block's centre takes that block's colour alone.
    const int blocksWide = 4;
    const int blocksHigh = 2;
    Bytes encoded(size_t(pvrtcLevelBytes(16, 8, false)));
    ASSERT_EQ(encoded.size(), size_t(blocksWide * blocksHigh * 8));
    for (int row = 0; row < blocksHigh; ++row) {
        for (int column = 0; column < blocksWide; ++column) {
            // Row bit lowest, then the column's low bit, then the column's remaining bits.
            const size_t index = size_t((row & 1) | ((column & 1) << 1) | ((column >> 1) << 2));
            test::putLittleEndian32(encoded, index * 8, 0);
            test::putLittleEndian32(encoded, index * 8 + 4, opaqueA(column * 8, row * 16, 0));
        }
    }
    Bytes out(16 * 8 * 4);
    ASSERT_TRUE(decodePVRTC(encoded.data(), 16, 8, out.data(), false));
    auto widen5 = [](int v) { return (v << 3) | (v >> 2); };
    for (int row = 0; row < blocksHigh; ++row) {
        for (int column = 0; column < blocksWide; ++column) {
            SCOPED_TRACE(testing::Message() << "block " << column << ", " << row);
            const Rgba pixel = pixelAt(out, 16, column * 4 + 2, row * 4 + 2);
            EXPECT_EQ(pixel.r, widen5(column * 8));
            EXPECT_EQ(pixel.g, widen5(row * 16));
        }
    }
}

TEST(PvrtcDecoder, SmallImagesUseTwoByTwoBlocksAndSidesMustBePowersOfTwo) {
    EXPECT_EQ(pvrtcLevelBytes(2, 2, false), 32);
    EXPECT_EQ(pvrtcLevelBytes(8, 4, true), 32);
    const Bytes encoded = uniformPvrtc(2, 2, false, 0, opaqueA(0, 0, 15) | opaqueB(0, 0, 0));
    Bytes out(2 * 2 * 4, 0xEE);
    ASSERT_TRUE(decodePVRTC(encoded.data(), 2, 2, out.data(), false));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pixelAt(out, 2, i % 2, i / 2), (Rgba{0, 0, 255, 255}));
    }
    Bytes untouched(6 * 4 * 4, 0xEE);
    EXPECT_FALSE(decodePVRTC(encoded.data(), 6, 4, untouched.data(), false));
    EXPECT_EQ(untouched, Bytes(6 * 4 * 4, 0xEE));
}

// ---- TGA ----

Bytes tgaHeader(int type, int width, int height, int depth, int descriptor, int idLength = 0) {
    Bytes b(18, 0);
    b[0] = static_cast<unsigned char>(idLength);
    b[2] = static_cast<unsigned char>(type);
    test::putLittleEndian16(b, 12, uint32_t(width));
    test::putLittleEndian16(b, 14, uint32_t(height));
    b[16] = static_cast<unsigned char>(depth);
    b[17] = static_cast<unsigned char>(descriptor);
    b.resize(18 + size_t(idLength), 'i');
    return b;
}

struct TgaResult {
    TgaImage* image;
    explicit TgaResult(const Bytes& bytes) : image(loadTgaFromMemory(bytes.data(), int64_t(bytes.size()))) {}
    ~TgaResult() { freeTga(image); }
};

TEST(TgaLoader, ReadsPlainPixelsSwappingRedAndBlue) {
    // 2 x 2, 24 bits, an image-ID field of 5 bytes before the pixels; stored B, G, R.
    Bytes file = tgaHeader(2, 2, 2, 24, 0, 5);
    const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    file.insert(file.end(), stored.begin(), stored.end());
    TgaResult plain(file);
    ASSERT_EQ(plain.image->status, kTgaOk);
    EXPECT_EQ(Bytes(plain.image->pixels, plain.image->pixels + 12),
              (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));

    // Bit 5 of the descriptor reverses the rows.
    file[17] = 0x20;
    TgaResult flipped(file);
    ASSERT_EQ(flipped.image->status, kTgaOk);
    EXPECT_EQ(flipped.image->flipped, 0);
    EXPECT_EQ(Bytes(flipped.image->pixels, flipped.image->pixels + 12),
              (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));

    // A colour map in front of true-colour pixels is skipped as well: 3 entries of 24 bits.
    Bytes mapped = tgaHeader(2, 2, 2, 24, 0);
    mapped[1] = 1;
    test::putLittleEndian16(mapped, 5, 3);
    mapped[7] = 24;
    mapped.insert(mapped.end(), 9, 0x77);
    mapped.insert(mapped.end(), stored.begin(), stored.end());
    TgaResult withMap(mapped);
    ASSERT_EQ(withMap.image->status, kTgaOk);
    EXPECT_EQ(withMap.image->pixels[0], 3);
}

TEST(TgaLoader, DecodesRunLengthPackets) {
    Bytes file = tgaHeader(10, 6, 1, 32, 8);
    // 0x83: one pixel repeated four times; 0x01: two raw pixels.
    const Bytes packets = {0x83, 10, 20, 30, 40, 0x01, 1, 2, 3, 4, 5, 6, 7, 8};
    file.insert(file.end(), packets.begin(), packets.end());
    TgaResult rle(file);
    ASSERT_EQ(rle.image->status, kTgaOk);
    const Bytes expected = {30, 20, 10, 40, 30, 20, 10, 40, 30, 20, 10, 40,
                            30, 20, 10, 40, 3,  2,  1,  4,  7,  6,  5,  8};
    EXPECT_EQ(Bytes(rle.image->pixels, rle.image->pixels + 24), expected);

    // Data that ends before the last pixel is a failure, not a partly written picture.
    const struct {
        const char* name;
        size_t keep;
    } rows[] = {{"cut inside a raw packet", file.size() - 2}, {"cut before a packet byte", 18 + 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TgaResult cut(Bytes(file.begin(), file.begin() + long(row.keep)));
        EXPECT_EQ(cut.image->status, kTgaPixelDataMissing);
        EXPECT_EQ(cut.image->pixels, nullptr);
    }
}

TEST(TgaLoader, ReportsEachKindOfBadFile) {
    Bytes shortPlain = tgaHeader(3, 4, 4, 8, 0);
    shortPlain.insert(shortPlain.end(), 15, 0); // one byte short
    // A huge run-length image with a few bytes: refused before its pixels are allocated.
    Bytes hugeRle = tgaHeader(10, 0xFFFF, 0xFFFF, 32, 0);
    hugeRle.insert(hugeRle.end(), {0xFF, 1, 2, 3, 4});
    const struct {
        const char* name;
        Bytes bytes;
        int32_t status;
    } rows[] = {
        {"header cut", Bytes(10, 0), kTgaHeaderUnreadable},
        {"colour-mapped", tgaHeader(1, 2, 2, 8, 0), kTgaColourMapped},
        {"run-length colour-mapped (type 9)", tgaHeader(9, 2, 2, 8, 0), kTgaTypeNotSupported},
        {"depth of 15 bits", tgaHeader(2, 2, 2, 15, 0), kTgaTypeNotSupported},
        {"plain pixels cut", shortPlain, kTgaPixelDataMissing},
        {"huge run-length image", hugeRle, kTgaPixelDataMissing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TgaResult result(row.bytes);
        ASSERT_NE(result.image, nullptr);
        EXPECT_EQ(result.image->status, row.status);
        EXPECT_EQ(result.image->pixels, nullptr);
    }
    EXPECT_EQ(loadTgaFromMemory(nullptr, 10), nullptr);
}

TEST(TgaLoader, SidesAreUnsigned) {
    // 32,768 pixels wide: a negative width if read as signed.
    Bytes file = tgaHeader(3, 0x8000, 1, 8, 0);
    file.insert(file.end(), 0x8000, 0x42);
    TgaResult wide(file);
    ASSERT_EQ(wide.image->status, kTgaOk);
    EXPECT_EQ(wide.image->width, 0x8000);
    EXPECT_EQ(wide.image->pixels[0x7FFF], 0x42);
}

} // namespace
} // namespace tessel
