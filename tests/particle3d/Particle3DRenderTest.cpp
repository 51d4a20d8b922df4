// The render base: the state block it starts with, the flags that set it, and the copy that shares it.
#include "particle3d/Particle3DRender.h"

#include <gtest/gtest.h>

#include "Particle3DTestSupport.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

using Particle3DRenderTest = TesselTest;

TEST_F(Particle3DRenderTest, StartsWithCullingAndDepthOffAndBlendingOn) {
    CountingRender* render = CountingRender::create();
    RenderState::StateBlock* block = render->getStateBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->isCullFace());
    EXPECT_EQ(block->getCullFaceSide(), GLenum(GL_BACK));
    EXPECT_FALSE(block->isDepthTest());
    EXPECT_FALSE(block->isDepthWrite());
    EXPECT_TRUE(block->isBlend());
    // The flag reads true while the block's test is off, until it is set.
    EXPECT_TRUE(render->isDepthTest());
    EXPECT_FALSE(render->isDepthWrite());
    EXPECT_TRUE(render->isVisible());
    EXPECT_EQ(render->getRendererScale(), Vec3(1, 1, 1));

    render->setDepthTest(true);
    render->setDepthWrite(true);
    render->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_TRUE(block->isDepthTest());
    EXPECT_TRUE(block->isDepthWrite());
    EXPECT_EQ(block->getBlendSrc(), BlendFunc::ADDITIVE.src);
    EXPECT_EQ(block->getBlendDst(), BlendFunc::ADDITIVE.dst);
    render->setDepthTest(false);
    EXPECT_FALSE(render->isDepthTest());
    EXPECT_FALSE(block->isDepthTest());

    render->notifyRescaled(Vec3(2, 3, 4));
    EXPECT_EQ(render->getRendererScale(), Vec3(2, 3, 4));
    render->notifyStop();
    EXPECT_FALSE(render->isVisible());
    render->notifyStart();
    EXPECT_TRUE(render->isVisible());
}

TEST_F(Particle3DRenderTest, ACopySharesTheStateBlockAndTakesTheFlags) {
    CountingRender* source = CountingRender::create();
    CountingRender* copy = CountingRender::create();
    source->setDepthWrite(true);
    source->setDepthTest(false);
    source->notifyStop();
    source->notifyRescaled(Vec3(2, 2, 2));
    RenderState::StateBlock* shared = source->getStateBlock();
    RenderState::StateBlock* dropped = copy->getStateBlock();
    dropped->retain();
    const unsigned int sharedBefore = shared->getReferenceCount();
    const unsigned int droppedBefore = dropped->getReferenceCount();

    source->copyAttributesTo(copy);
    EXPECT_EQ(copy->getStateBlock(), shared);
    EXPECT_EQ(shared->getReferenceCount(), sharedBefore + 1);
    EXPECT_EQ(dropped->getReferenceCount(), droppedBefore - 1); // the copy let its old block go
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getRendererScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(copy->isDepthTest());
    EXPECT_TRUE(copy->isDepthWrite());
    // One block: a state set through either render is the other's too.
    copy->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(source->getStateBlock()->getBlendSrc(), BlendFunc::ADDITIVE.src);

    source->copyAttributesTo(copy); // again: the same block, no extra reference
    EXPECT_EQ(shared->getReferenceCount(), sharedBefore + 1);
    source->copyAttributesTo(nullptr);
    dropped->release();
}

} // namespace
} // namespace tessel::test
