// Image decoding through the libraries (PNG, JPEG, TIFF, WebP), format detection, archives and files.
// Every fixture is written by the tests themselves with the libraries.
#include "platform/Image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "FileTestFixture.h"
#include "ImageFixtures.h"
#include "base/Configuration.h"
#include "base/ZipUtils.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

using test::Bytes;

// The configuration singleton lives for the process: made before the leak baseline.
class ImageTest : public test::TesselTest {
protected:
    // The base SetUp comes second because it takes the baseline; a singleton first made inside a
    // test would count as a leak of that test.
    void SetUp() override {
        Configuration::getInstance();
        TesselTest::SetUp();
    }
};

bool decode(Image& image, const Bytes& bytes) {
    return image.initWithImageData(bytes.data(), int64_t(bytes.size()));
}

Bytes imageBytes(const Image& image) {
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

// Channel values from the position, so that swapped rows or channels show.
Bytes makePixels(int width, int height, int channels, int seed = 0) {
    Bytes pixels(size_t(width * height * channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The sum wraps at 256: with 3 channels and seed 0, the pixel at x = 2, y = 1 is
                // 165, 218, 15.
                pixels[size_t((y * width + x) * channels + c)] =
                    static_cast<unsigned char>((x * 37 + y * 91 + c * 53 + seed) & 0xFF);
            }
        }
    }
    return pixels;
}

// Scales each colour by (alpha + 1) / 256, rounding down, and leaves alpha alone. Alpha 255 keeps
// a colour exactly, alpha 0 clears it, and 255 at alpha 128 gives 255 * 129 >> 8 = 128. The tests
// compare for equality, so this rounding has to agree with the decoder's to the last bit.
Bytes premultiplied(Bytes rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            rgba[i + c] = static_cast<unsigned char>((rgba[i + c] * (rgba[i + 3] + 1)) >> 8);
        }
    }
    return rgba;
}

// Largest difference between two equally long byte runs; lossy codecs are compared with it.
int maxDifference(const Bytes& a, const Bytes& b) {
    // A length mismatch is recorded as a failure but does not stop the helper, so the loop is
    // bounded by the shorter run.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

// Each row encodes a small PNG of one colour type and compares format, alpha flag and exact bytes
// after decoding. Only the images that end up as RGBA are expected to be premultiplied; grey with
// alpha keeps its colour as stored.
TEST_F(ImageTest, DecodesEachPngColourTypeToItsPixelFormat) {
    Bytes rgba = makePixels(3, 2, 4);
    // Alpha edge cases: opaque keeps colours, transparent clears them, and one mid value.
    rgba[3] = 255;
    // The second pixel is the transparent one. The third, at bytes 8 to 11, gets the mid alpha and
    // is checked again by itself at the end of the test.
    rgba[7] = 0;
    const unsigned char half[4] = {255, 128, 0, 128};
    std::memcpy(rgba.data() + 8, half, 4);
    const Bytes rgb = makePixels(3, 2, 3);
    const Bytes greyAlpha = makePixels(3, 2, 2);
    // 2-bit grey, 4 pixels a row: 0, 1, 2, 3 then 3, 2, 1, 0.
    const Bytes grey2 = {0x1B, 0xE4};
    // 16-bit RGB, little-endian samples: the high bytes survive.
    Bytes rgb16(2 * 1 * 3 * 2);
    // The six samples get high bytes 0x10 to 0x60 and the same low byte 0x34. A decoder that kept
    // the wrong half would return 0x34 throughout.
    for (size_t i = 0; i < rgb16.size(); i += 2) {
        rgb16[i] = 0x34;
        rgb16[i + 1] = static_cast<unsigned char>(0x10 * (i / 2 + 1));
    }
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const Bytes indices = {0, 1, 2, 1};
    // Entry 1 is half transparent and entry 2 fully, so green decodes to (0, 128, 0, 128) and blue
    // to four zeros.
    const Bytes alphaOfEntries = {255, 128, 0};

    // In the 2-bit row each value v widens to v * 85, which maps 0 to 3 onto the full range 0 to
    // 255.
    const struct {
        const char* name;
        Bytes png;
        PixelFormat format;
        bool premultipliedAlpha;
        int width;
        Bytes expected;
    } rows[] = {
        {"RGBA is premultiplied", test::encodePng(3, 2, PNG_COLOR_TYPE_RGBA, 8, rgba), PixelFormat::RGBA8888,
         true, 3, premultiplied(rgba)},
        {"RGB", test::encodePng(3, 2, PNG_COLOR_TYPE_RGB, 8, rgb), PixelFormat::RGB888, false, 3, rgb},
        {"grey with alpha is not premultiplied",
         test::encodePng(3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, greyAlpha), PixelFormat::AI88, false, 3,
         greyAlpha},
        {"2-bit grey widens to 8 bits", test::encodePng(4, 2, PNG_COLOR_TYPE_GRAY, 2, grey2), PixelFormat::I8,
         false, 4, Bytes{0, 85, 170, 255, 255, 170, 85, 0}},
        {"16-bit RGB is cut to 8 bits", test::encodePng(2, 1, PNG_COLOR_TYPE_RGB, 16, rgb16),
         PixelFormat::RGB888, false, 2, Bytes{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}},
        {"palette with transparency becomes premultiplied RGBA",
         test::encodePng(2, 2, PNG_COLOR_TYPE_PALETTE, 8, indices, palette, alphaOfEntries),
         PixelFormat::RGBA8888, true, 2,
         premultiplied(Bytes{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 0, 255, 0, 128})},
        {"palette without transparency is RGB",
         test::encodePng(2, 2, PNG_COLOR_TYPE_PALETTE, 8, indices, palette), PixelFormat::RGB888, false, 2,
         Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty fixture means the encoder failed; stopping here keeps that from looking like a
        // decoder fault.
        ASSERT_FALSE(row.png.empty());
        Image image;
        ASSERT_TRUE(decode(image, row.png));
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(image.getRenderFormat(), row.format);
        EXPECT_EQ(image.hasPremultipliedAlpha(), row.premultipliedAlpha);
        EXPECT_EQ(image.getWidth(), row.width);
        EXPECT_EQ(image.getNumberOfMipmaps(), 0);
        EXPECT_EQ(imageBytes(image), row.expected);
    }
    // (255, 128, 0, 128) premultiplies to (128, 64, 0, 128).
    Image image;
    // Row 0 is the RGBA image; its third pixel starts at byte 2 * 4 = 8.
    ASSERT_TRUE(decode(image, rows[0].png));
    EXPECT_EQ(Bytes(image.getData() + 8, image.getData() + 12), (Bytes{128, 64, 0, 128}));
    EXPECT_EQ(image.getBitPerPixel(), 32);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isCompressed());
}

// Each row breaks the file at a different stage, and the expected log line shows which stage
// turned it down: the read callback, libpng's own checks, or format detection.
TEST_F(ImageTest, CutOrDamagedPngFailsWithoutData) {
    const Bytes png = test::encodePng(16, 16, PNG_COLOR_TYPE_RGB, 8, makePixels(16, 16, 3));
    Bytes damaged = png;
    // Byte 16 follows 8 signature bytes, 4 of chunk length and 4 of chunk type. The width 16
    // becomes 0xFF000010, and the chunk's checksum no longer matches either.
    damaged[16] = 0xFF; // the width's top byte: far past any limit
    const struct {
        const char* name;
        Bytes bytes;
        const char* line;
    } rows[] = {
        {"data ends early", Bytes(png.begin(), png.begin() + long(png.size() / 2)),
         "pngReaderCallback failed"},
        {"header damaged", damaged, "libpng"},
        // More than 8 bytes are needed for a PNG: this goes on to the TGA attempt.
        {"signature alone", Bytes(png.begin(), png.begin() + 8), "not a readable TGA"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh capture for each row, made before decoding, so that a line logged for an earlier
        // row cannot satisfy this one.
        test::LogCapture capture;
        Image image;
        EXPECT_FALSE(decode(image, row.bytes));
        // A failed decode must leave neither a pointer nor a length behind, even if some rows were
        // already read.
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getDataLen(), 0);
        EXPECT_TRUE(capture.sawLineContaining(row.line));
    }
}

// JPEG is lossy, so sizes and formats are compared exactly but pixels only within a tolerance. The
// three inputs cover one, three and four components.
TEST_F(ImageTest, DecodesJpegAsGreyOrRgb) {
    // Smooth content: JPEG at full quality stays within a few steps of it.
    Bytes rgb(16 * 16 * 3);
    Bytes grey(16 * 16);
    Bytes cmyk(16 * 16 * 4);
    Bytes cmykAsRgb(16 * 16 * 3);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            // The ramps end at 15 * 16 = 240 and, for grey, at 30 * 8 = 240, so nothing wraps and
            // no sharp edge appears.
            rgb[3 * i] = static_cast<unsigned char>(x * 16);
            rgb[3 * i + 1] = static_cast<unsigned char>(y * 16);
            rgb[3 * i + 2] = 128;
            grey[i] = static_cast<unsigned char>((x + y) * 8);
            // Adobe CMYK files hold inverted inks: the stored value times K gives the colour.
            const unsigned char stored[4] = {static_cast<unsigned char>(255 - x * 4), 255,
                                             static_cast<unsigned char>(y * 16), 255};
            std::memcpy(cmyk.data() + 4 * i, stored, 4);
            // K is stored as 255, a factor of one, so the expected RGB is simply the first three
            // stored values.
            cmykAsRgb[3 * i] = stored[0];
            cmykAsRgb[3 * i + 1] = stored[1];
            cmykAsRgb[3 * i + 2] = stored[2];
        }
    }
    const struct {
        const char* name;
        Bytes jpeg;
        PixelFormat format;
        Bytes expected;
    } rows[] = {
        {"RGB (YCbCr) JPEG", test::encodeJpeg(16, 16, 3, rgb, 100), PixelFormat::RGB888, rgb},
        {"greyscale JPEG keeps one byte a pixel", test::encodeJpeg(16, 16, 1, grey, 100), PixelFormat::I8,
         grey},
        {"CMYK JPEG becomes RGB", test::encodeJpeg(16, 16, 4, cmyk, 100), PixelFormat::RGB888, cmykAsRgb},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Image image;
        ASSERT_TRUE(decode(image, row.jpeg));
        EXPECT_EQ(image.getFileType(), Image::Format::JPG);
        EXPECT_EQ(image.getRenderFormat(), row.format);
        EXPECT_FALSE(image.hasPremultipliedAlpha());
        EXPECT_EQ(image.getWidth(), 16);
        EXPECT_EQ(image.getHeight(), 16);
        // Even at quality 100, rounding in the colour conversion and the transform shifts values
        // slightly; 6 steps of 255 are allowed for that.
        EXPECT_LE(maxDifference(imageBytes(image), row.expected), 6);
    }

    test::LogCapture capture;
    Bytes broken = rows[0].jpeg;
    // The start marker takes 2 bytes and the JFIF segment 18, so the first table segment, 69 bytes
    // long, begins at byte 20 and is cut at 40. The file is still recognised as a JPEG and fails
    // inside libjpeg.
    broken.resize(40); // inside the quantisation tables
    Image image;
    EXPECT_FALSE(decode(image, broken));
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_TRUE(capture.sawLineContaining("libjpeg"));
}

// TIFF comes out as RGBA even when the file has no alpha, and is reported as premultiplied in both
// cases.
TEST_F(ImageTest, DecodesTiffAsPremultipliedRgba) {
    const Bytes rgb = makePixels(5, 3, 3);
    Bytes expectedFromRgb;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // RGB input gains alpha 255. Opaque pixels are the same straight or premultiplied, so the
        // flag holds for them too.
        expectedFromRgb.insert(expectedFromRgb.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    }
    // Associated alpha: the samples are already premultiplied and come out as stored.
    const Bytes rgba = premultiplied(makePixels(5, 3, 4, 7));
    const struct {
        const char* name;
        Bytes tiff;
        Bytes expected;
    } rows[] = {
        {"RGB", test::encodeTiff(5, 3, 3, rgb), expectedFromRgb},
        {"RGBA with associated alpha", test::encodeTiff(5, 3, 4, rgba), rgba},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.tiff.empty());
        Image image;
        ASSERT_TRUE(decode(image, row.tiff));
        EXPECT_EQ(image.getFileType(), Image::Format::TIFF);
        EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(image.hasPremultipliedAlpha());
        EXPECT_EQ(imageBytes(image), row.expected);
    }
}

// A copy of the TIFF whose last strip starts at `offset`. The offsets are 16- or 32-bit, held in the
// entry itself for one strip and in an array it points to for several.
Bytes withLastStripOffset(Bytes tiff, uint32_t offset) {
    // Reads little-endian, which fits the fixtures as long as libtiff writes them in the byte
    // order of a little-endian host.
    auto read32 = [&tiff](size_t at) {
        return uint32_t(tiff[at]) | (uint32_t(tiff[at + 1]) << 8) | (uint32_t(tiff[at + 2]) << 16) |
               (uint32_t(tiff[at + 3]) << 24);
    };
    // Bytes 4 to 7 of the header locate the first directory: a 2-byte entry count, then 12-byte
    // entries made of tag (2), type (2), value count (4) and value or offset (4).
    const uint32_t directory = read32(4);
    const uint16_t entries = uint16_t(tiff[directory] | (tiff[directory + 1] << 8));
    for (uint16_t e = 0; e < entries; ++e) {
        const size_t entry = directory + 2 + 12 * size_t(e);
        if ((tiff[entry] | (tiff[entry + 1] << 8)) != TIFFTAG_STRIPOFFSETS) {
            continue;
        }
        const bool isShort = (tiff[entry + 2] | (tiff[entry + 3] << 8)) == TIFF_SHORT;
        const uint32_t count = read32(entry + 4);
        const size_t width = isShort ? 2 : 4;
        // Up to 4 bytes of values sit in the entry itself. One strip is therefore patched at entry
        // + 8, while eight 32-bit offsets take 32 bytes elsewhere and the last lies 28 bytes into
        // that array.
        const size_t field =
            count * width <= 4 ? entry + 8 + (count - 1) * width : read32(entry + 8) + (count - 1) * width;
        if (isShort) {
            // Clamped because a larger offset would wrap: 70000 would become 4464 and might point
            // back into the file.
            test::putLittleEndian16(tiff, field, std::min<uint32_t>(offset, 0xFFFF));
        } else {
            test::putLittleEndian32(tiff, field, offset);
        }
        return tiff;
    }
    // Records the failure without ending the test; the caller gets the file unchanged.
    ADD_FAILURE() << "no strip offsets in the TIFF";
    return tiff;
}

// Only a strip offset is altered, so the header and directory still parse and the failure comes
// when the pixels are read. Partial pixels must not count as success.
TEST_F(ImageTest, TiffWhosePixelsCannotBeReadFails) {
    const Bytes oneStrip = test::encodeTiff(64, 64, 3, makePixels(64, 64, 3));
    // 64 rows in strips of 8 give eight strips, so moving the last one leaves 56 rows readable.
    const Bytes eightStrips = test::encodeTiff(64, 64, 3, makePixels(64, 64, 3), 8);
    // The uncompressed pixels alone take 12288 bytes. An empty fixture has to stop here, since
    // subtracting 600 from its size below would underflow.
    ASSERT_GT(oneStrip.size(), 64u * 64 * 3);
    const struct {
        const char* name;
        Bytes bytes;
    } rows[] = {
        {"strip past the end of the file", withLastStripOffset(oneStrip, uint32_t(oneStrip.size() + 4096))},
        {"strip cut short by the end of the file",
         withLastStripOffset(oneStrip, uint32_t(oneStrip.size() - 600))},
        // The first seven strips read: success here would hand out a picture with a hole in it.
        {"last of eight strips unreadable",
         withLastStripOffset(eightStrips, uint32_t(eightStrips.size() + 4096))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture capture;
        Image image;
        EXPECT_FALSE(decode(image, row.bytes));
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_TRUE(capture.sawLineContaining("libtiff"));
    }
}

// Unlike PNG and TIFF, WebP keeps straight alpha: the pixels must come back exactly as they were
// encoded and the flag must be false.
TEST_F(ImageTest, DecodesWebpAsStraightRgba) {
    Bytes rgba = makePixels(7, 5, 4, 3);
    for (size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<unsigned char>(rgba[i] | 1); // no fully transparent pixel: lossless keeps all
    }
    const Bytes webp = test::encodeWebpLossless(7, 5, rgba);
    Image image;
    ASSERT_TRUE(decode(image, webp));
    EXPECT_EQ(image.getFileType(), Image::Format::WEBP);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(image.hasPremultipliedAlpha());
    EXPECT_EQ(imageBytes(image), rgba);

    test::LogCapture capture;
    Bytes broken = webp;
    // The first half still holds the RIFF and WEBP tags, so the WebP decoder is chosen and is the
    // one that fails.
    broken.resize(broken.size() / 2);
    Image cut;
    EXPECT_FALSE(decode(cut, broken));
    EXPECT_EQ(cut.getData(), nullptr);
    EXPECT_TRUE(capture.sawLineContaining("WebP"));
}

// Detection is tested apart from decoding: the inputs are mostly zeros with a signature, and
// several rows sit right at the shortest accepted length or one byte below it.
TEST_F(ImageTest, DetectsFormatsFromTheirFirstBytes) {
    // Gives a zero-filled buffer of exactly `size` bytes with the signature at `at`; the signature
    // has to fit, as the copy is not bounded.
    auto withPrefix = [](std::initializer_list<unsigned char> prefix, size_t size, size_t at = 0) {
        Bytes b(size, 0);
        std::copy(prefix.begin(), prefix.end(), b.begin() + long(at));
        return b;
    };
    Bytes pkm = withPrefix({'P', 'K', 'M', ' ', '1', '0'}, 16);
    // The big-endian fields are encoded width 8 and height 4, then real width 5 and height 4.
    // Width 5 rounds up to 8 in blocks of 4, and 8 is below 5 + 4 = 9, while the 9 used further
    // down is not.
    test::putBigEndian16(pkm, 8, 8);
    test::putBigEndian16(pkm, 10, 4);
    test::putBigEndian16(pkm, 12, 5);
    test::putBigEndian16(pkm, 14, 4);
    Bytes pkmTooWide = pkm;
    test::putBigEndian16(pkmTooWide, 8, 9); // encoded width must stay below width + 4
    const struct {
        const char* name;
        Bytes bytes;
        Image::Format format;
    } rows[] = {
        {"PNG needs more than 8 bytes", withPrefix({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8),
         Image::Format::UNKNOWN},
        {"PNG", withPrefix({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 9), Image::Format::PNG},
        {"JPEG", withPrefix({0xFF, 0xD8}, 5), Image::Format::JPG},
        {"JPEG needs more than 4 bytes", withPrefix({0xFF, 0xD8}, 4), Image::Format::UNKNOWN},
        {"little-endian TIFF", withPrefix({'I', 'I', 0x2A, 0}, 5), Image::Format::TIFF},
        {"big-endian TIFF", withPrefix({'M', 'M', 0, 0x2A}, 5), Image::Format::TIFF},
        {"WebP",
         [&] {
             Bytes b = withPrefix({'R', 'I', 'F', 'F'}, 13);
             // The four size bytes between the two tags stay 0; the tags alone must be enough.
             std::memcpy(b.data() + 8, "WEBP", 4);
             return b;
         }(),
         Image::Format::WEBP},
        {"PVR version 2", withPrefix({'P', 'V', 'R', '!'}, 52, 44), Image::Format::PVR},
        {"PVR version 3", withPrefix({'P', 'V', 'R', 3}, 52), Image::Format::PVR},
        {"PVR version 3 shorter than its header", withPrefix({'P', 'V', 'R', 3}, 51), Image::Format::UNKNOWN},
        {"PKM", pkm, Image::Format::ETC},
        {"PKM whose encoded width is too large", pkmTooWide, Image::Format::UNKNOWN},
        {"DDS", withPrefix({'D', 'D', 'S'}, 3), Image::Format::S3TC},
        {"KTX", withPrefix({0xAB, 'K', 'T', 'X'}, 4), Image::Format::ATITC},
        {"anything else", withPrefix({1, 2, 3, 4}, 64), Image::Format::UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Called without an image object, so nothing is decoded or allocated for the check.
        EXPECT_EQ(Image::detectFormat(row.bytes.data(), int64_t(row.bytes.size())), row.format);
    }
}

// The same PNG is wrapped in three ways and must decode to the same pixels, with PNG reported as
// the file type rather than the wrapper.
TEST_F(ImageTest, UnpacksArchivesAndGzipBeforeDecoding) {
    const uint32_t key[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    for (int i = 0; i < 4; ++i) {
        // The key has to be set before the table is built: tszBytes enciphers with the current
        // key, and decoding needs the same one.
        ZipUtils::setArchiveKeyPart(i, key[i]);
    }
    const Bytes rgb = makePixels(9, 4, 3);
    const Bytes png = test::encodePng(9, 4, PNG_COLOR_TYPE_RGB, 8, rgb);
    const struct {
        const char* name;
        Bytes bytes;
    } rows[] = {
        {"gzip", test::gzipBytes(png)},
        {"plain archive", test::tszBytes(png, false)},
        {"enciphered archive", test::tszBytes(png, true)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Image image;
        ASSERT_TRUE(decode(image, row.bytes));
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        EXPECT_EQ(imageBytes(image), rgb);

        test::LogCapture capture;
        Bytes damaged = row.bytes;
        // Starting at 20 skips the gzip header and, in the archives, the tag and length field, so
        // the wrapper is still recognised and unpacking is what fails. XOR with a non-zero value
        // changes every byte in the range. The inputs must be at least 40 bytes long.
        for (size_t i = 20; i < 40; ++i) {
            damaged[i] ^= 0xA5;
        }
        Image broken;
        EXPECT_FALSE(decode(broken, damaged));
        EXPECT_EQ(broken.getData(), nullptr);
        EXPECT_TRUE(capture.sawLineContaining("archive does not unpack"));
    }
}

// Raw pixels carry no file format, so the type stays UNKNOWN while the render format is RGBA8888.
TEST_F(ImageTest, RawDataIsCopiedAsRgba) {
    const Bytes rgba = makePixels(2, 3, 4);
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), int64_t(rgba.size()), 2, 3, 8, false));
    // A different address shows that the image holds its own copy and does not depend on the
    // caller's buffer.
    EXPECT_NE(image.getData(), rgba.data());
    EXPECT_EQ(imageBytes(image), rgba);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image.getFileType(), Image::Format::UNKNOWN);
    EXPECT_FALSE(image.hasPremultipliedAlpha());

    test::LogCapture capture;
    Image empty;
    // Zero width is refused although the buffer holds data, and the log names the size that was
    // given.
    EXPECT_FALSE(empty.initWithRawData(rgba.data(), int64_t(rgba.size()), 0, 3, 8, true));
    EXPECT_TRUE(capture.sawLineContaining("image: raw pixels of 0 x 3"));
}

// Pins the state before any load. Premultiplied starts as true, so a load that yields straight
// alpha has to clear it.
TEST_F(ImageTest, ANewImageIsEmptyAndPremultiplied) {
    Image image;
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getDataLen(), 0);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getFileType(), Image::Format::UNKNOWN);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::NONE);
    EXPECT_EQ(image.getNumberOfMipmaps(), 0);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_TRUE(image.getFilePath().empty());
}

class ImageFileTest : public test::FileTestFixture {
protected:
    // Same order as in ImageTest, for the same reason.
    void SetUp() override {
        Configuration::getInstance();
        FileTestFixture::SetUp();
    }
};

// Covers loading by relative name and by full path, and shows that the content decides the format,
// not the extension.
TEST_F(ImageFileTest, ReadsFilesByTheirBytesAndKeepsThePath) {
    const Bytes rgba = makePixels(4, 4, 4);
    const Bytes png = test::encodePng(4, 4, PNG_COLOR_TYPE_RGBA, 8, rgba);
    const Bytes grey = makePixels(8, 8, 1);
    writeFile(_res + "ui/button.9.png", test::asString(png));
    // JPEG bytes under a .png name: a loader that trusted the extension would pick the wrong
    // decoder.
    writeFile(_res + "ui/photo.png", test::asString(test::encodeJpeg(8, 8, 1, grey, 100)));

    {
        // A nine-patch image is a plain RGBA PNG: its border is read from these pixels later.
        Image image;
        ASSERT_TRUE(image.initWithImageFile("ui/button.9.png"));
        // The relative name was resolved under the resource folder, and the image keeps the full
        // path.
        EXPECT_EQ(image.getFilePath(), _res + "ui/button.9.png");
        EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(imageBytes(image), premultiplied(rgba));
    }
    {
        Image image;
        ASSERT_TRUE(image.initWithImageFile("ui/photo.png"));
        EXPECT_EQ(image.getFileType(), Image::Format::JPG);
        // Only type and format are checked here, as the JPEG pixels are not exact.
        EXPECT_EQ(image.getRenderFormat(), PixelFormat::I8);
    }
    {
        Image image;
        // The thread-safe variant is given the full path, and that path is kept unchanged.
        ASSERT_TRUE(image.initWithImageFileThreadSafe(_res + "ui/photo.png"));
        EXPECT_EQ(image.getFilePath(), _res + "ui/photo.png");
    }
    {
        test::LogCapture capture;
        // The file exists but has no bytes, which must fail just as a missing one does.
        writeFile(_res + "empty.png", "");
        Image image;
        EXPECT_FALSE(image.initWithImageFile("missing.png"));
        EXPECT_TRUE(capture.sawLineContaining("missing.png"));
        EXPECT_FALSE(image.initWithImageFileThreadSafe(_res + "empty.png"));
        EXPECT_TRUE(capture.sawLineContaining("is missing or empty"));
    }
}

} // namespace
} // namespace tessel
