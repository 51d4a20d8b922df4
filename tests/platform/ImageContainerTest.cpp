// The texture containers read by Image itself: PVR version 2 and 3, PKM, DDS, KTX and TGA, written
// header field by header field. The configuration has surveyed no GPU, as on a loader thread before
// the first context: no PVRTC, no BGRA8888, no non-power-of-two sides.
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ImageFixtures.h"
#include "base/Configuration.h"
#include "platform/Etc1Decoder.h"
#include "platform/PvrtcDecoder.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

using test::Bytes;

class ImageContainerTest : public test::TesselTest {
protected:
    void SetUp() override {
        // Called for its effect alone: the configuration exists before the base SetUp runs instead
        // of being created in the middle of a test.
        Configuration::getInstance();
        TesselTest::SetUp();
    }
    void TearDown() override {
        // The switch is static and shared by all images. The version 2 test leaves it on, and a
        // failed ASSERT can leave a test early, so it is reset here and not at the end of that
        // test.
        Image::setPVRImagesHavePremultipliedAlpha(false);
        TesselTest::TearDown();
    }
};

bool decodeInto(Image& image, const Bytes& bytes) {
    return image.initWithImageData(bytes.data(), int64_t(bytes.size()));
}

// Copies one level out of the image. The level must be below getNumberOfMipmaps(), which the
// callers check first.
Bytes levelBytes(const Image& image, int level) {
    const MipmapLevel& l = image.getMipmaps()[level];
    return Bytes(l.address, l.address + l.length);
}

// Bytes that count up from start and wrap after 255. Since each value tells its position,
// sequence(8, 32) equals bytes 32 to 39 of sequence(44), and a level taken from the wrong offset
// can't compare equal.
Bytes sequence(size_t size, int start = 0) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) {
        b[i] = static_cast<unsigned char>(start + int(i));
    }
    return b;
}

// Each failure is refused with a log line naming the cause, and the image keeps no data.
void expectRefused(const Bytes& bytes, const char* line) {
    // The capture has to exist before the decode, or the line that names the cause would be
    // missed.
    test::LogCapture capture;
    Image image;
    EXPECT_FALSE(decodeInto(image, bytes));
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getNumberOfMipmaps(), 0);
    EXPECT_TRUE(capture.sawLineContaining(line)) << "expected a line containing '" << line << "'";
}

// ---- PVR version 2 ----

Bytes pvr2(uint32_t width, uint32_t height, uint8_t pixelType, const Bytes& levels, uint32_t declaredBytes) {
    // A 52-byte header with height before width, then the levels. Fields not written here stay
    // zero. declaredBytes is separate from the real size so that a test can promise more than the
    // file holds.
    Bytes b(52, 0);
    test::putLittleEndian32(b, 0, 52);
    test::putLittleEndian32(b, 4, height);
    test::putLittleEndian32(b, 8, width);
    b[16] = pixelType;
    test::putLittleEndian32(b, 20, declaredBytes);
    std::memcpy(b.data() + 44, "PVR!", 4);
    b.insert(b.end(), levels.begin(), levels.end());
    return b;
}

// The usual case, where the header declares exactly the bytes that follow.
Bytes pvr2(uint32_t width, uint32_t height, uint8_t pixelType, const Bytes& levels) {
    return pvr2(width, height, pixelType, levels, uint32_t(levels.size()));
}

TEST_F(ImageContainerTest, PvrVersion2WalksItsLevels) {
    // RGBA8888 4 x 2 with its 2 x 1 and 1 x 1 levels: 32 + 8 + 4 bytes.
    const Bytes levels = sequence(44);
    for (bool premultiplied : {false, true}) {
        SCOPED_TRACE(premultiplied ? "premultiplied switch on" : "premultiplied switch off");
        Image::setPVRImagesHavePremultipliedAlpha(premultiplied);
        Image image;
        // The header gives no level count, so the three levels come from the 44 declared bytes:
        // the sides are halved, never below 1, until the bytes are used up.
        ASSERT_TRUE(decodeInto(image, pvr2(4, 2, 0x12, levels)));
        EXPECT_EQ(image.getFileType(), Image::Format::PVR);
        EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(image.hasPremultipliedAlpha(), premultiplied);
        ASSERT_EQ(image.getNumberOfMipmaps(), 3);
        EXPECT_EQ(levelBytes(image, 0), sequence(32));
        EXPECT_EQ(levelBytes(image, 1), sequence(8, 32));
        EXPECT_EQ(levelBytes(image, 2), sequence(4, 40));
    }
    // 16-bit and 8-bit formats map through the version 2 table.
    Image grey;
    // One byte per pixel makes 4 bytes for 2 x 2. The grey with alpha below has two bytes per
    // pixel and so takes 8.
    ASSERT_TRUE(decodeInto(grey, pvr2(2, 2, 0x16, sequence(4))));
    EXPECT_EQ(grey.getRenderFormat(), PixelFormat::I8);
    Image greyAlpha;
    ASSERT_TRUE(decodeInto(greyAlpha, pvr2(2, 2, 0x17, sequence(8))));
    EXPECT_EQ(greyAlpha.getRenderFormat(), PixelFormat::AI88);
}

TEST_F(ImageContainerTest, PvrtcIsDecodedInSoftwareWithoutGpuSupport) {
    // One level of 8 x 8 PVRTC 4 bpp (2 x 2 blocks), all blocks opaque green as colour A.
    Bytes blocks(size_t(pvrtcLevelBytes(8, 8, false)));
    for (size_t i = 0; i < blocks.size(); i += 8) {
        // The first word holds the per-pixel weights, and zero means colour A alone, so the black
        // in colour B never shows. In the second word 0x8000 marks colour A as opaque and 31 << 5
        // fills its five green bits.
        test::putLittleEndian32(blocks, i, 0);
        test::putLittleEndian32(blocks, i + 4, 0x8000u | (31u << 5));
    }
    Image image;
    ASSERT_TRUE(decodeInto(image, pvr2(8, 8, 0x19, blocks)));
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 1);
    // The 32 bytes of blocks grow to four bytes per pixel, 256 in all.
    ASSERT_EQ(image.getDataLen(), 8 * 8 * 4);
    EXPECT_EQ(image.getData(), image.getMipmaps()[0].address);
    for (int i = 0; i < 64; ++i) {
        // A full five-bit channel becomes 255 here, while the DDS and ATC tests below expect 248
        // for full red or blue.
        EXPECT_EQ(Bytes(image.getData() + 4 * i, image.getData() + 4 * i + 4), (Bytes{0, 255, 0, 255}));
    }
}

TEST_F(ImageContainerTest, PvrVersion2RefusesWhatItCannotUse) {
    // These three files have all the bytes their size needs, 3 * 3 * 4 = 36 in the second, so only
    // the format or the sides can be the cause.
    expectRefused(pvr2(4, 4, 0x1A, sequence(64)), "BGRA8888 PVR needs");
    expectRefused(pvr2(3, 3, 0x12, sequence(36)), "power-of-two sides");
    expectRefused(pvr2(4, 4, 0x14, sequence(64)), "pixel type 0x14 is not supported");
    // The header promises more level bytes than the file holds.
    expectRefused(pvr2(4, 4, 0x12, sequence(64), 1000), "PVR header says 1000 bytes");
    // A level that is only partly present would let the upload read past the buffer.
    expectRefused(pvr2(4, 4, 0x12, sequence(60)), "ends inside a level");
    // 1 x 1 levels: 17 of them do not fit the table of 16.
    expectRefused(pvr2(1, 1, 0x12, sequence(17 * 4)), "more than 16 levels");
    expectRefused(pvr2(4, 4, 0x12, Bytes()), "holds no level");
    // The file is also far too short for this width, yet the size is what gets reported, so the
    // limit is checked before the levels are walked.
    expectRefused(pvr2(0x40000, 4, 0x12, sequence(64)), "too large");
}

// ---- PVR version 3 ----

Bytes pvr3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t flags, uint32_t mipmapCount,
           const Bytes& metadata, const Bytes& levels) {
    // Version 3 also has 52 bytes but another layout: a 64-bit pixel format at 8, an explicit
    // level count at 44 and the metadata size at 48. The levels start only after the metadata, at
    // 52 + metadata.size().
    Bytes b(52, 0);
    test::putLittleEndian32(b, 0, 0x03525650);
    test::putLittleEndian32(b, 4, flags);
    test::putLittleEndian64(b, 8, pixelFormat);
    test::putLittleEndian32(b, 24, height);
    test::putLittleEndian32(b, 28, width);
    test::putLittleEndian32(b, 32, 1);
    test::putLittleEndian32(b, 36, 1);
    test::putLittleEndian32(b, 40, 1);
    test::putLittleEndian32(b, 44, mipmapCount);
    test::putLittleEndian32(b, 48, uint32_t(metadata.size()));
    b.insert(b.end(), metadata.begin(), metadata.end());
    b.insert(b.end(), levels.begin(), levels.end());
    return b;
}

// For uncompressed data the low half spells the channels, the first one in the lowest byte (0x72
// is 'r'), and the high half gives the bits of each. A zero high half, as in kEtc1, means a number
// from the list of compressed formats.
constexpr uint64_t kRgb888 = 0x0008080800626772ULL;
constexpr uint64_t kRgba8888 = 0x0808080861626772ULL;
constexpr uint64_t kEtc1 = 6;

TEST_F(ImageContainerTest, PvrVersion3TakesPremultiplicationFromItsFlags) {
    // The filler is a value that neither row's levels contain, so metadata read as pixels would
    // show at once.
    const Bytes metadata(12, 0xCC);
    const struct {
        const char* name;
        uint64_t format;
        uint32_t flags;
        PixelFormat expected;
        bool premultiplied;
        size_t bytesPerPixel;
    } rows[] = {
        {"RGB888 without the flag", kRgb888, 0, PixelFormat::RGB888, false, 3},
        {"RGBA8888 with bit 1 set", kRgba8888, 0x02, PixelFormat::RGBA8888, true, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Two levels: 2 x 2 and 1 x 1; the metadata in front is skipped.
        const Bytes levels = sequence(5 * row.bytesPerPixel, 1);
        Image image;
        ASSERT_TRUE(decodeInto(image, pvr3(2, 2, row.format, row.flags, 2, metadata, levels)));
        EXPECT_EQ(image.getRenderFormat(), row.expected);
        // This test never touches the static switch. The result has to follow bit 1 of the flags.
        EXPECT_EQ(image.hasPremultipliedAlpha(), row.premultiplied);
        ASSERT_EQ(image.getNumberOfMipmaps(), 2);
        EXPECT_EQ(levelBytes(image, 0), sequence(4 * row.bytesPerPixel, 1));
        // For RGB888 level 0 holds the values 1 to 12, so level 1 starts at 1 + 12 = 13.
        EXPECT_EQ(levelBytes(image, 1), sequence(row.bytesPerPixel, 1 + int(4 * row.bytesPerPixel)));
    }
}

TEST_F(ImageContainerTest, PvrVersion3Etc1BecomesRgb) {
    // One ETC1 block: individual mode, base grey 0x88, table 0, all codes +2.
    const Bytes block = {0x88, 0x88, 0x88, 0x00, 0, 0, 0, 0};
    Image image;
    ASSERT_TRUE(decodeInto(image, pvr3(4, 4, kEtc1, 0, 1, {}, block)));
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGB888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 1);
    EXPECT_EQ(image.getDataLen(), 4 * 4 * 3);
    // Grey 0x88 plus 2 is 0x8A, for 16 pixels of three bytes.
    EXPECT_EQ(Bytes(image.getData(), image.getData() + image.getDataLen()), Bytes(48, 0x8A));
}

TEST_F(ImageContainerTest, PvrVersion3RefusesBadHeaders) {
    // Exactly one 4 x 4 level of RGBA8888. Declaring two levels therefore leaves nothing for the 2
    // x 2 one.
    const Bytes levels = sequence(16 * 4);
    // The count is refused before the levels are walked, otherwise the message would be about a
    // missing level.
    expectRefused(pvr3(4, 4, kRgba8888, 0, 17, {}, levels), "declares 17 levels");
    expectRefused(pvr3(4, 4, kRgba8888, 0, 2, {}, levels), "ends inside a level");
    // The same form as kRgba8888 with the 'r' and 'b' bytes exchanged, hence BGRA.
    expectRefused(pvr3(4, 4, 0x0808080861726762ULL, 0, 1, {}, levels), "BGRA8888 PVR needs");
    expectRefused(pvr3(4, 4, 7 /* DXT1 */, 0, 1, {}, levels), "is not supported");
    Bytes metadataPastTheEnd = pvr3(4, 4, kRgba8888, 0, 1, {}, levels);
    // Read as a signed 32-bit number this would be -256, which a simple check against the file
    // size would let through.
    test::putLittleEndian32(metadataPastTheEnd, 48, 0xFFFFFF00u);
    expectRefused(metadataPastTheEnd, "metadata of");
}

// ---- ETC1 in PKM ----

Bytes pkm(int width, int height, const Bytes& blocks) {
    // PKM numbers are big-endian. Offsets 8 and 10 hold the sides rounded up to whole blocks, 12
    // and 14 the real ones: 5 becomes (5 + 3) / 4 * 4 = 8.
    Bytes b(16, 0);
    std::memcpy(b.data(), "PKM 10", 6);
    test::putBigEndian16(b, 8, uint32_t((width + 3) / 4 * 4));
    test::putBigEndian16(b, 10, uint32_t((height + 3) / 4 * 4));
    test::putBigEndian16(b, 12, uint32_t(width));
    test::putBigEndian16(b, 14, uint32_t(height));
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

TEST_F(ImageContainerTest, PkmDecodesToRgbOfItsOwnSize) {
    // 5 x 5 pixels in 2 x 2 blocks, each block a different grey.
    Bytes blocks;
    // Each byte repeats one hex digit because the block holds two 4-bit base colours per channel,
    // one for each half. Equal digits give both halves the same grey.
    for (unsigned char grey : {0x11, 0x44, 0x77, 0xAA}) {
        blocks.insert(blocks.end(), {grey, grey, grey, 0, 0, 0, 0, 0});
    }
    Image image;
    ASSERT_TRUE(decodeInto(image, pkm(5, 5, blocks)));
    EXPECT_EQ(image.getFileType(), Image::Format::ETC);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(image.hasPremultipliedAlpha());
    ASSERT_EQ(image.getDataLen(), 5 * 5 * 3);
    // Rows are 5 pixels apart, not the 8 of the padded blocks. The four corners checked below fall
    // in four different blocks, so the block order is covered as well.
    auto red = [&](int x, int y) { return image.getData()[(y * 5 + x) * 3]; };
    EXPECT_EQ(red(0, 0), 0x11 + 2);
    EXPECT_EQ(red(4, 0), 0x44 + 2);
    EXPECT_EQ(red(0, 4), 0x77 + 2);
    EXPECT_EQ(red(4, 4), 0xAA + 2);

    // Four blocks of 8 bytes are needed, and this file has 31.
    expectRefused(pkm(5, 5, Bytes(blocks.begin(), blocks.end() - 1)), "PKM of 5 x 5 needs 32 bytes");
}

// ---- S3TC in DDS ----

Bytes dds(uint32_t width, uint32_t height, uint32_t mipmapCount, const char* fourCc, const Bytes& blocks) {
    // The offsets count from the start of the file, with the 4-byte magic included: height at 12,
    // width at 16, level count at 28 and the four-character code at 84.
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    test::putLittleEndian32(b, 12, height);
    test::putLittleEndian32(b, 16, width);
    test::putLittleEndian32(b, 28, mipmapCount);
    std::memcpy(b.data() + 84, fourCc, 4);
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

// A DXT1 block of one colour (both endpoints equal, index 0 everywhere).
Bytes solidDxt1(uint16_t colour) {
    // Equal endpoints select the block mode that has a transparent entry, but index 0 is the first
    // endpoint in either mode, so the block stays opaque.
    Bytes b(8, 0);
    test::putLittleEndian16(b, 0, colour);
    test::putLittleEndian16(b, 2, colour);
    return b;
}

TEST_F(ImageContainerTest, DdsLevelsAreDecodedIntoOneBuffer) {
    // A level count of 0 has to be read as one level.
    for (uint32_t count : {0u, 1u}) {
        SCOPED_TRACE(count);
        Image image;
        ASSERT_TRUE(decodeInto(image, dds(4, 4, count, "DXT1", solidDxt1(0xF800))));
        EXPECT_EQ(image.getFileType(), Image::Format::S3TC);
        EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_FALSE(image.hasPremultipliedAlpha());
        ASSERT_EQ(image.getNumberOfMipmaps(), 1);
        EXPECT_EQ(levelBytes(image, 0).size(), 64u);
        // 0xF800 is a red of 31 in 5-6-5, and 31 * 8 = 248.
        EXPECT_EQ(Bytes(image.getData(), image.getData() + 4), (Bytes{248, 0, 0, 255}));
    }
    // 8 x 4 with its 4 x 2, 2 x 1 and 1 x 1 levels, each a colour of its own: 2 + 1 + 1 + 1 blocks.
    Bytes blocks = solidDxt1(0xF800);
    // The 8 x 4 level is two blocks wide, and both are red.
    const Bytes second = solidDxt1(0xF800);
    blocks.insert(blocks.end(), second.begin(), second.end());
    for (uint16_t colour : {0x07E0, 0x001F, 0xFFFF}) {
        const Bytes block = solidDxt1(colour);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    Image image;
    ASSERT_TRUE(decodeInto(image, dds(8, 4, 4, "DXT1", blocks)));
    ASSERT_EQ(image.getNumberOfMipmaps(), 4);
    // In the file a level smaller than 4 x 4 still takes a whole 8-byte block, but the decoded
    // buffer holds only its own pixels: 4 x 2 gives 32 bytes, 1 x 1 gives 4.
    const int sizes[4] = {8 * 4 * 4, 4 * 2 * 4, 2 * 1 * 4, 1 * 1 * 4};
    const Bytes firstPixels[4] = {{248, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 248, 255}, {248, 255, 248, 255}};
    int64_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The levels lie in the buffer without gaps, at offsets 0, 128, 160 and 168, and end at
        // 172.
        EXPECT_EQ(image.getMipmaps()[i].address, image.getData() + offset);
        EXPECT_EQ(image.getMipmaps()[i].length, sizes[i]);
        EXPECT_EQ(Bytes(image.getMipmaps()[i].address, image.getMipmaps()[i].address + 4), firstPixels[i]);
        offset += sizes[i];
    }
    EXPECT_EQ(image.getDataLen(), offset);
}

TEST_F(ImageContainerTest, DdsRefusesShortOrUnknownData) {
    // 8 x 8 needs four blocks of 8 bytes, and one is given.
    expectRefused(dds(8, 8, 1, "DXT1", solidDxt1(0)), "needs 32 bytes, 8 remain");
    expectRefused(dds(4, 4, 1, "DXT2", solidDxt1(0)), "is not DXT1, DXT3 or DXT5");
    // There is data for 17 levels of one DXT5 block each, so the count alone is at fault.
    expectRefused(dds(4, 4, 17, "DXT5", Bytes(16 * 17, 0)), "declares 17 levels");
    // The magic is complete, so these bytes go to the DDS reader and don't fall through to TGA.
    expectRefused(Bytes{'D', 'D', 'S', ' ', 0, 0}, "shorter than its header");
}

// ---- ATITC in KTX ----

Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t mipmapCount,
          const Bytes& keyValues, const std::vector<Bytes>& levels) {
    Bytes b(64, 0);
    const unsigned char magic[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::memcpy(b.data(), magic, 12);
    // Marks the byte order: written little-endian, the bytes are 01 02 03 04.
    test::putLittleEndian32(b, 12, 0x04030201);
    test::putLittleEndian32(b, 28, internalFormat);
    test::putLittleEndian32(b, 36, width);
    test::putLittleEndian32(b, 40, height);
    test::putLittleEndian32(b, 56, mipmapCount);
    test::putLittleEndian32(b, 60, uint32_t(keyValues.size()));
    b.insert(b.end(), keyValues.begin(), keyValues.end());
    // Each level is preceded by its size as a 32-bit word. No padding is written, as the levels
    // used here are whole 8-byte blocks.
    for (const Bytes& level : levels) {
        Bytes size(4);
        test::putLittleEndian32(size, 0, uint32_t(level.size()));
        b.insert(b.end(), size.begin(), size.end());
        b.insert(b.end(), level.begin(), level.end());
    }
    return b;
}

TEST_F(ImageContainerTest, KtxAtcLevelsSkipTheirSizeWords) {
    // ATC RGB: endpoint 0 red (5-5-5), index 0 everywhere; level 2 endpoint 0 blue.
    Bytes red(8, 0);
    test::putLittleEndian16(red, 0, 0x7C00);
    Bytes blue(8, 0);
    test::putLittleEndian16(blue, 0, 0x001F);
    Bytes first = red;
    first.insert(first.end(), red.begin(), red.end()); // 8 x 4: two blocks
    Image image;
    ASSERT_TRUE(decodeInto(image, ktx(0x8C92, 8, 4, 2, Bytes(8, 0x55), {first, blue})));
    EXPECT_EQ(image.getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image.getNumberOfMipmaps(), 2);
    // The last pixel of the first row lies in the second block, so this shows that both blocks
    // were decoded.
    EXPECT_EQ(Bytes(image.getData() + 7 * 4, image.getData() + 8 * 4), (Bytes{248, 0, 0, 255}));
    EXPECT_EQ(levelBytes(image, 1).size(), 4u * 2 * 4);
    // Blue proves that the second size word was skipped. Taken as pixel data, it would shift the
    // block by four bytes.
    EXPECT_EQ(Bytes(image.getMipmaps()[1].address, image.getMipmaps()[1].address + 4),
              (Bytes{0, 0, 248, 255}));

    // Even a 4 x 2 level takes one whole block of 8 bytes, and here the file ends after level 0.
    expectRefused(ktx(0x8C92, 8, 4, 2, {}, {first}), "level 1 of 4 x 2 needs 8 bytes");
    expectRefused(ktx(0x9274, 4, 4, 1, {}, {red}), "is not an ATC format");
    Bytes keyValuesPastTheEnd = ktx(0x8C92, 4, 4, 1, {}, {red});
    // The largest signed 32-bit number: adding the 64 header bytes to it in 32 bits would
    // overflow, so it also tries the range check itself.
    test::putLittleEndian32(keyValuesPastTheEnd, 60, 0x7FFFFFFF);
    expectRefused(keyValuesPastTheEnd, "key/value data");
}

// ---- TGA ----

Bytes tga(int type, int width, int height, int depth, int descriptor, const Bytes& pixels) {
    // The 18-byte header starts with no signature, which is why this reader comes last. The low
    // bits of the descriptor at 17 give the number of alpha bits per pixel.
    Bytes b(18, 0);
    b[2] = static_cast<unsigned char>(type);
    test::putLittleEndian16(b, 12, uint32_t(width));
    test::putLittleEndian16(b, 14, uint32_t(height));
    b[16] = static_cast<unsigned char>(depth);
    b[17] = static_cast<unsigned char>(descriptor);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TEST_F(ImageContainerTest, TgaIsTheFallbackForUnknownBytes) {
    const struct {
        const char* name;
        // In the run-length row the top bit of 0x82 marks a run and the low bits hold its length
        // less one, so 9, 8, 7 is repeated for 3 pixels.
        Bytes file;
        PixelFormat format;
        // True colour is stored blue first, so 1, 2, 3, 4 becomes 3, 2, 1, 4. 16-bit pixels move
        // up one bit and take alpha at the bottom: 0xFC00 gives 0xF801, and 0x001F gives 0x003E
        // with the alpha bit set, 0x003F. The grey rows keep the order of the file.
        Bytes expected;
    } rows[] = {
        {"32-bit true colour",
         tga(2, 2, 1, 32, 8, {1, 2, 3, 4, 5, 6, 7, 8}),
         PixelFormat::RGBA8888,
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"24-bit run-length",
         tga(10, 3, 1, 24, 0, {0x82, 9, 8, 7}),
         PixelFormat::RGB888,
         {7, 8, 9, 7, 8, 9, 7, 8, 9}},
        {"8-bit grey", tga(3, 2, 2, 8, 0, {10, 20, 30, 40}), PixelFormat::I8, {10, 20, 30, 40}},
        // A1 R5 G5 B5 (red 31, alpha set) becomes R5 G5 B5 A1 for the texture: 0xF801.
        {"16-bit with an alpha bit", tga(2, 1, 1, 16, 1, {0x00, 0xFC}), PixelFormat::RGB5A1, {0x01, 0xF8}},
        // Without attribute bits the pixel is opaque whatever its top bit.
        {"16-bit without alpha bits", tga(2, 1, 1, 16, 0, {0x1F, 0x00}), PixelFormat::RGB5A1, {0x3F, 0x00}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Image image;
        ASSERT_TRUE(decodeInto(image, row.file));
        EXPECT_EQ(image.getFileType(), Image::Format::TGA);
        EXPECT_EQ(image.getRenderFormat(), row.format);
        EXPECT_FALSE(image.hasPremultipliedAlpha());
        EXPECT_EQ(Bytes(image.getData(), image.getData() + image.getDataLen()), row.expected);
    }
    // 0x81 is a run of 2 pixels, but the row has 4 and the data ends there.
    expectRefused(tga(10, 4, 1, 24, 0, {0x81, 9, 8, 7}), "not a readable TGA (status 2)");
    // 2 x 2 pixels of two bytes are all present, so the pair of type and depth is what gets
    // refused.
    expectRefused(tga(3, 2, 2, 16, 0, Bytes(8, 0)), "TGA type 3 of 16 bits");
    expectRefused(tga(1, 2, 2, 8, 0, Bytes(4, 0)), "not a readable TGA (status 3)");
    // All 20000 * 3 = 60000 bytes are there, so the refusal comes from the width and not from
    // missing data.
    expectRefused(tga(2, 20000, 1, 8 * 3, 0, Bytes(60000, 0)), "20000 x 1, is not supported");
}

} // namespace
} // namespace tessel
