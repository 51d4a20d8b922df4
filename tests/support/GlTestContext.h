// The tests' one headless GL context, a fixture that makes it current, and pixel read-back and compare.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/TesselTest.h"

namespace tessel {
class EglContext;
} // namespace tessel

namespace tessel::test {

/// Pixels as glReadPixels gives them: RGBA8, rows bottom-up.
struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    /// The pixel at (x, y) counted from the bottom-left corner, packed as 0xRRGGBBAA.
    uint32_t at(int x, int y) const;

    /// width x height pixels of one colour, packed as 0xRRGGBBAA.
    static RgbaPixels filled(int width, int height, uint32_t rgba);
};

class GlTestContext {
public:
    static constexpr int kWidthInPixels = 64;
    static constexpr int kHeightInPixels = 64;

    /// The process-wide headless context (kWidthInPixels x kHeightInPixels pbuffer), made on the first
    /// call and current on the calling thread on return; null when EGL fails (logged). It is never
    /// destroyed: terminating the display at exit leaks inside Mesa and LeakSanitizer reports it.
    static EglContext* get();
};

/// Reads a rectangle of the current framebuffer.
RgbaPixels readPixels(int x, int y, int width, int height);

/// Success when both have one size and every channel differs by at most `tolerance`. Otherwise writes
/// actual.png and expected.png (top row first) into gl-mismatch/<Suite>.<Test>/ under the working
/// directory and fails with the first differing pixel.
::testing::AssertionResult pixelsMatch(const RgbaPixels& actual, const RgbaPixels& expected, int tolerance);

/// Fixture for GL tests: the shared context current, the viewport on the whole surface; fails the test
/// when a GL error is left pending at its end.
class GlTest : public TesselTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace tessel::test
