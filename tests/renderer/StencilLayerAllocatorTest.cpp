// The shared stencil-layer allocator on the headless context: the bits it finds, the order it hands
// layers out and takes them back, the masks, and the refusal past the last bit.
#include "renderer/StencilLayerAllocator.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

namespace Stencil = StencilLayerAllocator;

using StencilLayerAllocatorTest = GlTest;

TEST_F(StencilLayerAllocatorTest, TheSharedContextHasAtLeastEightStencilBits) {
    // Clipping needs one bit per nesting level; a surface config without stencil would silently draw
    // every clipper unclipped.
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    EXPECT_GE(bits, 8);
    EXPECT_EQ(Stencil::getBitCount(), bits);
}

TEST_F(StencilLayerAllocatorTest, NestedClippersTakeIncreasingLayersAndSiblingsReuseOne) {
    ASSERT_EQ(Stencil::getCurrentLayer(), Stencil::kNoLayer);
    const int outer = Stencil::acquire("outer", nullptr);
    const int first = Stencil::acquire("first", nullptr);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(first, 1);
    Stencil::release(first);
    const int second = Stencil::acquire("second", nullptr);
    EXPECT_EQ(second, 1) << "a sibling takes the bit its predecessor gave back";
    EXPECT_EQ(Stencil::getCurrentLayer(), 1);
    Stencil::release(second);
    Stencil::release(outer);
    EXPECT_EQ(Stencil::getCurrentLayer(), Stencil::kNoLayer);
}

TEST_F(StencilLayerAllocatorTest, MasksHoldTheLayerBitAndEveryLowerBit) {
    const struct {
        int layer;
        uint32_t bit;
        uint32_t mask;
    } rows[] = {
        {0, 0x1, 0x1},
        {1, 0x2, 0x3},
        {2, 0x4, 0x7},
        {7, 0x80, 0xFF},
        {30, 0x40000000u, 0x7FFFFFFFu},
        // Outside the bits: no bit, so nothing is written or tested.
        {Stencil::kNoLayer, 0, 0},
        {31, 0, 0},
        {40, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layer);
        EXPECT_EQ(Stencil::layerBit(row.layer), row.bit);
        EXPECT_EQ(Stencil::layerMask(row.layer), row.mask);
    }
}

TEST_F(StencilLayerAllocatorTest, PastTheLastBitRefusesAndLogsOncePerClipper) {
    const int bits = Stencil::getBitCount();
    ASSERT_GE(bits, 8);
    std::vector<int> taken;
    for (int i = 0; i < bits; ++i) {
        taken.push_back(Stencil::acquire("clipper", nullptr));
        EXPECT_EQ(taken.back(), i);
    }
    LogCapture log;
    bool deepLogged = false;
    EXPECT_EQ(Stencil::acquire("deep clipper", &deepLogged), Stencil::kNoLayer);
    EXPECT_TRUE(deepLogged);
    EXPECT_TRUE(log.sawLineContaining("stencil: deep clipper nested"));
    // The same clipper again (the next frame): refused, not logged again; the refusal takes nothing.
    EXPECT_EQ(Stencil::acquire("deep clipper", &deepLogged), Stencil::kNoLayer);
    EXPECT_TRUE(log.takeLines().empty());
    Stencil::release(Stencil::kNoLayer);
    EXPECT_EQ(Stencil::getCurrentLayer(), bits - 1);
    // Another clipper has a flag of its own and says so once too.
    bool otherLogged = false;
    EXPECT_EQ(Stencil::acquire("other clipper", &otherLogged), Stencil::kNoLayer);
    EXPECT_TRUE(log.sawLineContaining("stencil: other clipper nested"));

    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        Stencil::release(*it);
    }
    EXPECT_EQ(Stencil::getCurrentLayer(), Stencil::kNoLayer);
}

} // namespace
} // namespace tessel::test
