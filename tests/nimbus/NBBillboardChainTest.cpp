// The billboard chain: its rings of elements, and the strips it builds from them facing the eye.
#include <gtest/gtest.h>

#include <string>

#include "NimbusRenderSupport.h"
#include "math/Mat4.h"
#include "nimbus/renderers/NBBillboardChain.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using Element = NBBillboardChain::Element;

Element at(float x, float width = 2.0f, float texCoord = 0.0f) {
    return Element(Vec3(x, 0, 0), width, texCoord, Vec4(1, 0, 0, 1), Quaternion());
}

using NBBillboardChainTest = TesselTest;

TEST_F(NBBillboardChainTest, AFullRingDropsItsOldestElement) {
    NBBillboardChain chain("", 3, 2);
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) {
        chain.addChainElement(1, at(x));
    }
    ASSERT_EQ(chain.getNumChainElements(1), 3u);
    EXPECT_EQ(chain.getChainElement(1, 0).position.x, 4.0f) << "the newest first";
    EXPECT_EQ(chain.getChainElement(1, 1).position.x, 3.0f);
    EXPECT_EQ(chain.getChainElement(1, 2).position.x, 2.0f);
    EXPECT_EQ(chain.getNumChainElements(0), 0u) << "the other chain is untouched";

    // Removing takes the oldest; an empty chain stays empty.
    chain.removeChainElement(1);
    EXPECT_EQ(chain.getNumChainElements(1), 2u);
    EXPECT_EQ(chain.getChainElement(1, 1).position.x, 3.0f);
    chain.removeChainElement(1);
    chain.removeChainElement(1);
    EXPECT_EQ(chain.getNumChainElements(1), 0u);
    EXPECT_EQ(chain.getChainSegment(1).head, NBBillboardChain::kSegmentEmpty);
    chain.removeChainElement(1);
    EXPECT_EQ(chain.getChainSegment(1).head, NBBillboardChain::kSegmentEmpty);
    EXPECT_EQ(chain.getChainSegment(1).tail, NBBillboardChain::kSegmentEmpty);

    // Updating counts from the newest element.
    chain.addChainElement(0, at(1));
    chain.addChainElement(0, at(2));
    chain.updateChainElement(0, 1, at(9));
    EXPECT_EQ(chain.getChainElement(0, 1).position.x, 9.0f);
    EXPECT_EQ(chain.getChainElement(0, 0).position.x, 2.0f);
    chain.clearAllChains();
    EXPECT_EQ(chain.getNumChainElements(0), 0u);
}

TEST_F(NBBillboardChainTest, ResizingEmptiesTheChainsAndIndicesOutsideAreIgnored) {
    NBBillboardChain chain("", 4, 1);
    chain.addChainElement(0, at(1));
    chain.setMaxChainElements(5);
    EXPECT_EQ(chain.getNumChainElements(0), 0u);
    chain.setNumberOfChains(3);
    EXPECT_EQ(chain.getNumberOfChains(), 3u);
    EXPECT_EQ(chain.getChainSegment(2).start, 10u);
    // A chain past the list, and a ring of no slots, take nothing rather than writing out of range.
    chain.addChainElement(7, at(1));
    EXPECT_EQ(chain.getNumChainElements(7), 0u);
    chain.setMaxChainElements(0);
    chain.addChainElement(0, at(1));
    EXPECT_EQ(chain.getNumChainElements(0), 0u);
}

class NBBillboardChainDrawTest : public NimbusRenderTest {};

TEST_F(NBBillboardChainDrawTest, BuildsAStripFacingTheEyeFromTheChainsWithTwoOrMoreElements) {
    NBBillboardChain chain("", 4, 3);
    chain.setTextureCoordDirection(1);
    chain.addChainElement(0, at(0, 2, 0.0f));
    chain.addChainElement(0, at(10, 2, 0.25f));
    chain.addChainElement(0, at(20, 2, 0.5f));
    chain.addChainElement(1, at(5)); // one element: nothing to draw
    Mat4 camera;
    Mat4::createTranslation(Vec3(0, 0, 100), &camera);
    chain.updateVertexBuffer(camera);
    chain.updateIndexBuffer();

    // Two segments of one chain: 12 indices, only those drawn.
    ASSERT_EQ(chain.getIndexCount(), 12u);
    const std::vector<VertexInfo>& vertices = chain.getVertices();
    ASSERT_EQ(vertices.size(), 3u * 4u * 2u);
    // Chain 0 fills slots 1 to 3 (the head is the newest): the element at 10 has slot 2.
    const VertexInfo& minus = vertices[4];
    const VertexInfo& plus = vertices[5];
    EXPECT_NEAR(minus.position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(plus.position.x, 10.0f, 1e-4f);
    // The tangent runs from the newer neighbour to the older, here -x; seen from +z the side
    // tangent x (eye - p) is +y, so the minus vertex lies below.
    EXPECT_NEAR(minus.position.y, -1.0f, 1e-4f);
    EXPECT_NEAR(plus.position.y, 1.0f, 1e-4f);
    EXPECT_EQ(minus.uv, Vec2(0.0f, 0.25f));
    EXPECT_EQ(plus.uv, Vec2(1.0f, 0.25f));
    EXPECT_EQ(minus.color, Vec4(1, 0, 0, 1));
    // The single element of chain 1 is left at the default vertex.
    EXPECT_EQ(vertices[2 * 7].position, Vec3(0, 0, 0));
    for (size_t i = 0; i < chain.getIndexCount(); ++i) {
        EXPECT_LT(chain.getIndices()[i], 8u) << "chain 0's vertices only";
    }

    // Emptying the chain leaves nothing to draw, whatever the vector held before.
    chain.clearChain(0);
    chain.updateIndexBuffer();
    EXPECT_EQ(chain.getIndexCount(), 0u);
}

TEST_F(NBBillboardChainDrawTest, ChainsPastTheIndexRangeAreNotDrawnWithOneLogLine) {
    LogCapture capture;
    // 2,000 chains of 20 elements need 80,000 vertices: 1,638 chains fit 65,536.
    NBBillboardChain chain("", 20, 2000);
    chain.addChainElement(1999, at(0));
    chain.addChainElement(1999, at(10));
    chain.updateVertexBuffer(Mat4());
    chain.updateIndexBuffer();
    EXPECT_EQ(chain.getVertices().size(), 1638u * 20u * 2u);
    EXPECT_EQ(chain.getIndexCount(), 0u);
    EXPECT_TRUE(capture.sawLineContaining("draws 1638 of 2000 chains"));
}

} // namespace
} // namespace tessel::test
