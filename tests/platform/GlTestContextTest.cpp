// The tests' own GL support: the shared context, read-back row order and the mismatch images.
#include "support/GlTestContext.h"

#include <png.h>

#include <filesystem>

#include "platform/linux/EglContext.h"

namespace tessel::test {

namespace {

// The PNG's pixels, first row on top, packed 0xRRGGBBAA; empty when it cannot be read.
std::vector<uint32_t> readPng(const std::filesystem::path& path, int* outWidth, int* outHeight) {
    png_image image{};
    // libpng's simplified reader checks the version field, so it has to be set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGBA. It must come before
    // PNG_IMAGE_SIZE, which depends on the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows with the top one first.
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        return {};
    }
    *outWidth = static_cast<int>(image.width);
    *outHeight = static_cast<int>(image.height);
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        // Shifting the bytes together gives 0xRRGGBBAA on a machine of either byte order.
        pixels.push_back(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 |
                         uint32_t(bytes[i + 2]) << 8 | bytes[i + 3]);
    }
    return pixels;
}

// Blue everywhere, red on the bottom quarter.
void drawBlueOverRed() {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear obeys the scissor box, and GL counts y from the bottom, so a box at y 0 limits the
    // second clear to the lowest rows. The test is switched off again because the shared context
    // would otherwise clip later clears.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels / 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

// This name is part of the folder path in the mismatch tests below, so renaming the class or one
// of those tests means changing its path too.
class GlTestContextTest : public GlTest {};

TEST_F(GlTestContextTest, SharesOneContextThatIsCurrentInEveryTest) {
    EglContext* context = GlTestContext::get();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isCurrent());
    EXPECT_EQ(GlTestContext::get(), context);
    EXPECT_EQ(context->getWidthInPixels(), GlTestContext::kWidthInPixels);

    // A test that leaves another context current must not break the next one.
    {
        // Initialising this context makes it current, and destroying it doesn't bring the shared
        // one back. Only the next get() does that.
        EglContext other;
        ASSERT_TRUE(other.initHeadless(4, 4));
    }
    EXPECT_FALSE(context->isCurrent());
    EXPECT_EQ(GlTestContext::get(), context);
    EXPECT_TRUE(context->isCurrent());
}

TEST_F(GlTestContextTest, ReadsRowsBottomUp) {
    drawBlueOverRed();
    RgbaPixels pixels = readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    EXPECT_EQ(pixels.at(0, 0), 0xFF0000FFu);
    // The last red row and the first blue row are both checked, so an offset of a single row would
    // show.
    EXPECT_EQ(pixels.at(GlTestContext::kWidthInPixels - 1, GlTestContext::kHeightInPixels / 4 - 1),
              0xFF0000FFu);
    EXPECT_EQ(pixels.at(0, GlTestContext::kHeightInPixels / 4), 0x0000FFFFu);
    EXPECT_EQ(pixels.at(0, GlTestContext::kHeightInPixels - 1), 0x0000FFFFu);
}

TEST_F(GlTestContextTest, AMismatchNamesTheFirstPixelAndWritesBothImagesTopRowFirst) {
    std::filesystem::path folder =
        std::filesystem::current_path() / "gl-mismatch" /
        "GlTestContextTest.AMismatchNamesTheFirstPixelAndWritesBothImagesTopRowFirst";
    // Images left by an earlier run could otherwise pass for those written now.
    std::filesystem::remove_all(folder);

    drawBlueOverRed();
    RgbaPixels actual = readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    RgbaPixels expected = RgbaPixels::filled(actual.width, actual.height, 0x0000FFFF);

    ::testing::AssertionResult result = pixelsMatch(actual, expected, 8);
    ASSERT_FALSE(result);
    EXPECT_NE(
        std::string(result.message()).find("(0, 0) from the bottom-left: 0xFF0000FF, expected 0x0000FFFF"),
        std::string::npos)
        << result.message();

    int width = 0;
    int height = 0;
    std::vector<uint32_t> written = readPng(folder / "actual.png", &width, &height);
    // Also guards front() and back() below, which must not be called on an empty vector.
    ASSERT_EQ(written.size(), actual.bytes.size() / 4) << "actual.png missing or unreadable in " << folder;
    EXPECT_EQ(width, actual.width);
    EXPECT_EQ(height, actual.height);
    EXPECT_EQ(written.front(), 0x0000FFFFu) << "the top row of the file is the top of the picture";
    // The last pixel in the file is the bottom right of the picture, inside the red quarter.
    EXPECT_EQ(written.back(), 0xFF0000FFu);
    EXPECT_EQ(readPng(folder / "expected.png", &width, &height).size(), written.size());
    std::filesystem::remove_all(folder);
}

TEST_F(GlTestContextTest, ToleranceAndSizeDecideAMatch) {
    // The two images differ in red alone, by 0x83 - 0x80 = 3. A tolerance of 3 accepts that and 2
    // does not, so the limit is inclusive.
    RgbaPixels base = RgbaPixels::filled(2, 2, 0x80808080);
    RgbaPixels near = RgbaPixels::filled(2, 2, 0x83808080);
    EXPECT_TRUE(pixelsMatch(base, near, 3));
    EXPECT_FALSE(pixelsMatch(base, near, 2));
    // A tolerance of 255 would accept any byte, so only the size can refuse this pair.
    EXPECT_FALSE(pixelsMatch(base, RgbaPixels::filled(2, 1, 0x80808080), 255));
    std::filesystem::remove_all(std::filesystem::current_path() / "gl-mismatch" /
                                "GlTestContextTest.ToleranceAndSizeDecideAMatch");
}

} // namespace tessel::test
