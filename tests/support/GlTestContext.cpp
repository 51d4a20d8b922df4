/*
 * Gives GL tests a shared context, reads pixels back and compares them with expected ones. A
 * fixture's SetUp gets the context through GlTestContext::get() and points GL at the whole
 * surface; the test then draws, calls readPixels and passes the result to pixelsMatch, often
 * against RgbaPixels::filled. Images stay bottom-up throughout and are turned over only when
 * written as PNG.
 */
#include "support/GlTestContext.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/TextJoin.h"
#include "platform/GLCheck.h"
#include "platform/linux/EglContext.h"
#include "support/PngFile.h"

namespace tessel::test {

namespace {

// Read-back rows are bottom-up; the picture's first row is the top one.
bool writePng(const std::filesystem::path& path, const RgbaPixels& pixels) {
    return writePngFile(path.string(), pixels.width, pixels.height, pixels.bytes, PngChannels::Rgba, true);
}

// Eight zero-padded digits, so 0xFF prints as 0x000000FF; with prefix and terminator that takes 11
// of the 16 chars.
std::string hexColor(uint32_t rgba) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", rgba);
    return text;
}

} // namespace

// Checks no bounds: x and y must lie inside the image. In a 64-wide image, (3, 2) starts at byte
// (2 * 64 + 3) * 4 = 524. Each byte is widened before shifting, since 0xFF << 24 would not fit a
// signed int.
uint32_t RgbaPixels::at(int x, int y) const {
    size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
           uint32_t(bytes[offset + 2]) << 8 | uint32_t(bytes[offset + 3]);
}

// Stores the highest byte first, the order at() reads: 0xFF800040 becomes FF 80 00 40.
RgbaPixels RgbaPixels::filled(int width, int height, uint32_t rgba) {
    RgbaPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.bytes.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.bytes.size(); i += 4) {
        pixels.bytes[i] = uint8_t(rgba >> 24);
        pixels.bytes[i + 1] = uint8_t(rgba >> 16);
        pixels.bytes[i + 2] = uint8_t(rgba >> 8);
        pixels.bytes[i + 3] = uint8_t(rgba);
    }
    return pixels;
}

// The initialiser runs once, so a failed start is remembered as null and later calls do not try
// again. A context that is no longer current is made current here.
EglContext* GlTestContext::get() {
    // Deliberately never deleted (see the header); the static keeps it reachable for LeakSanitizer.
    static EglContext* s_context = [] {
        auto* context = new EglContext();
        if (!context->initHeadless(kWidthInPixels, kHeightInPixels)) {
            delete context;
            return static_cast<EglContext*>(nullptr);
        }
        return context;
    }();
    if (s_context != nullptr && !s_context->isCurrent() && !s_context->makeCurrent()) {
        return nullptr;
    }
    return s_context;
}

RgbaPixels readPixels(int x, int y, int width, int height) {
    RgbaPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.bytes.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows of 4-byte pixels are always 4-aligned, the default pack alignment, so no glPixelStorei here.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.bytes.data());
    return pixels;
}

::testing::AssertionResult pixelsMatch(const RgbaPixels& actual, const RgbaPixels& expected, int tolerance) {
    std::string failure;
    if (actual.width != expected.width || actual.height != expected.height ||
        actual.bytes.size() != expected.bytes.size()) {
        failure = tessel::joinText("size ", actual.width, "x", actual.height, ", expected ", expected.width,
                                   "x", expected.height);
    } else {
        // Equal sizes were established above, so one index serves both images. The loop ends at
        // the first failure: in a 64-wide image byte 521 belongs to pixel 130, which is (2, 2).
        for (size_t i = 0; i < actual.bytes.size() && failure.empty(); ++i) {
            if (std::abs(int(actual.bytes[i]) - int(expected.bytes[i])) > tolerance) {
                int pixel = static_cast<int>(i / 4);
                int x = pixel % actual.width;
                int y = pixel / actual.width;
                failure =
                    tessel::joinText("first differing pixel (", x, ", ", y,
                                     ") from the bottom-left: ", hexColor(actual.at(x, y)), ", expected ",
                                     hexColor(expected.at(x, y)), " (tolerance ", tolerance, ")");
            }
        }
    }
    if (failure.empty()) {
        return ::testing::AssertionSuccess();
    }

    // Stays "unknown" when no test is running, as current_test_info() is then null.
    std::string testName = "unknown";
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        testName = std::string(info->test_suite_name()) + "." + info->name();
    }
    // Parameterised names hold '/', which would open subfolders.
    for (char& c : testName) {
        if (c == '/') {
            c = '_';
        }
    }
    std::filesystem::path folder = std::filesystem::current_path() / "gl-mismatch" / testName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Stops at the first step that fails; the mismatch is still reported below, with a note that
    // the images could not be written.
    bool written =
        !error && writePng(folder / "actual.png", actual) && writePng(folder / "expected.png", expected);
    return ::testing::AssertionFailure()
           << failure << "; "
           << (written ? tessel::joinText("images written to ", folder.string())
                       : tessel::joinText("images could not be written to ", folder.string()));
}

void GlTest::SetUp() {
    TesselTest::SetUp();
    // A failed ASSERT returns from this function only, so the GL calls below are skipped, but a
    // derived SetUp has to check HasFatalFailure() itself.
    ASSERT_NE(GlTestContext::get(), nullptr) << "the headless EGL context could not be made (see the log)";
    glViewport(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlTest::TearDown() {
    // Bounded: a lost context may keep answering with an error.
    int count = 0;
    // glGetError hands out one recorded error per call, so it is asked until none is left.
    for (GLenum error = glGetError(); error != GL_NO_ERROR && count < 16; error = glGetError(), ++count) {
        ADD_FAILURE() << "GL error left pending by the test: " << glErrorName(error);
    }
    TesselTest::TearDown();
}

} // namespace tessel::test
