// ".pvr.ccz" textures written by the bundle tool and opened by the engine's own image decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TextureArchive.h"
#include "base/ZipUtils.h"
#include "platform/Image.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace {

// Packs a small PNG into an archive with the bundle tool and opens it with the engine's Image,
// comparing pixels or expecting a refusal. The archive key is set through static calls on
// ZipUtils, so it is shared state that outlives a test. SetUp therefore installs this key before
// each test, and TearDown puts it back after the test that changes it.
constexpr uint32_t kKey[4] = {0x11223344u, 0x55667788u, 0x99aabbccu, 0xddeeff00u};

class TextureArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        setKey(kKey);
        ASSERT_FALSE(_scratch.path().empty());
        _folder = _scratch.path();
        // Colours with every alpha the premultiplication must treat: opaque, half, clear.
        const uint8_t pixels[] = {200, 100, 50, 255, 200, 100, 50,  128, 200, 100, 50, 0,
                                  10,  20,  30, 255, 255, 255, 255, 64,  0,   0,   0,  0};
        // Kept with straight, not premultiplied, alpha: the decoding test works out its expected
        // values from these bytes.
        _source.assign(std::begin(pixels), std::end(pixels));
        ASSERT_TRUE(tessel::test::writePngFile(png(), 3, 2, _source, true));
    }
    void TearDown() override { setKey(kKey); }

    // Taking the array by reference to exactly four elements makes the compiler reject a key of
    // another length, so the loop cannot run past its end.
    static void setKey(const uint32_t (&key)[4]) {
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, key[i]);
        }
    }
    std::string png() const { return (_folder / "sheet.png").string(); }

    static bool decode(const std::vector<uint8_t>& bytes, tessel::Image* image) {
        return image->initWithImageData(bytes.data(), int64_t(bytes.size()));
    }

    tessel::test::TempFolder _scratch{"tessel-ccz"};
    std::filesystem::path _folder;
    std::vector<uint8_t> _source;
};

TEST_F(TextureArchiveTest, DecodesAsTheSourcePixelsPremultiplied) {
    for (const bool encipher : {true, false}) {
        SCOPED_TRACE(encipher ? "TSZp" : "TSZ!");
        const std::vector<uint8_t> archive = bundletool::makeTextureArchive(png(), encipher);
        // Guards the read of byte 3, the last of the signature, which tells the enciphered form
        // ('p') from the plain one ('!').
        ASSERT_GE(archive.size(), 16u);
        EXPECT_EQ(archive[3], encipher ? 'p' : '!');
        auto* image = new tessel::Image();
        ASSERT_TRUE(decode(archive, image));
        EXPECT_EQ(image->getFileType(), tessel::Image::Format::PVR);
        EXPECT_EQ(image->getRenderFormat(), tessel::PixelFormat::RGBA8888);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        ASSERT_EQ(image->getWidth(), 3);
        ASSERT_EQ(image->getHeight(), 2);
        // 3 x 2 pixels of 4 bytes make 24, so there is no row padding and no further mipmap level.
        ASSERT_EQ(image->getDataLen(), 24);
        for (size_t p = 0; p < 6; ++p) {
            const unsigned alpha = _source[4 * p + 3];
            for (size_t c = 0; c < 3; ++c) {
                // For example, 200 at alpha 128 gives 25600 / 255 = 100 after truncation, 255 at
                // alpha 64 gives 64, and alpha 0 gives 0. The tolerance of 1 admits a
                // premultiplication that rounds differently.
                const int expected = int(_source[4 * p + c] * alpha / 255);
                EXPECT_NEAR(int(image->getData()[4 * p + c]), expected, 1)
                    << "pixel " << p << " channel " << c;
            }
            // Alpha itself is not scaled, so it must match exactly.
            EXPECT_EQ(image->getData()[4 * p + 3], alpha);
        }
        image->release();
    }
}

TEST_F(TextureArchiveTest, IsRefusedUnderAnotherArchiveKey) {
    const std::vector<uint8_t> archive = bundletool::makeTextureArchive(png(), true);
    ASSERT_FALSE(archive.empty());
    // Flips the lowest bit of the last part only, so a key that is wrong by a single bit must
    // already be refused. The archive has to be made before this key is set.
    const uint32_t other[4] = {kKey[0], kKey[1], kKey[2], kKey[3] ^ 1u};
    setKey(other);
    tessel::test::LogCapture log;
    auto* image = new tessel::Image();
    EXPECT_FALSE(decode(archive, image));
    // A refused archive must leave no pixels behind in the image.
    EXPECT_EQ(image->getData(), nullptr);
    image->release();
    EXPECT_TRUE(log.sawLineContaining("zip: TSZ archive"));
}

// The name ends in ".png" but the content is text, so the content decides. Failure is reported as
// an empty result and a log line naming the file.
TEST_F(TextureArchiveTest, RefusesAFileThatIsNoImage) {
    const std::string path = (_folder / "not.png").string();
    std::ofstream(path) << "plain text";
    tessel::test::LogCapture log;
    EXPECT_TRUE(bundletool::makeTextureArchive(path, true).empty());
    EXPECT_TRUE(log.sawLineContaining("not.png' is not an image the engine decodes"));
}

} // namespace
