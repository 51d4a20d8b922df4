// The render base: its type word and parent-rotation flag, and what a copy takes along.
#include "nimbus/core/NBRender.h"

#include <gtest/gtest.h>

#include "NimbusTestSupport.h"

namespace tessel::test {
namespace {

class NBRenderTest : public NimbusTest {};

TEST_F(NBRenderTest, ACopyTakesTheBasicAttributesAndTheTypeWordButNotTheRotationFlag) {
    // Source and copy are made with opposite rotation flags, so a flag taken along by
    // copyAttributesTo() would show on the copy.
    RecordingRender* source = RecordingRender::create(nullptr, true);
    EXPECT_TRUE(source->isIgnoreParentRotation());
    EXPECT_TRUE(source->getRenderType().empty());
    source->setRenderType("Billboard");
    source->setDepthWrite(true);
    source->notifyRescaled({2, 3, 4});
    source->notifyStop();

    RecordingRender* copy = RecordingRender::create(nullptr, false);
    source->copyAttributesTo(copy);
    EXPECT_EQ(copy->getRenderType(), "Billboard");
    // The pointers are equal, so a later change to the block through either render shows in both.
    EXPECT_EQ(copy->getStateBlock(), source->getStateBlock()) << "one shared state block";
    EXPECT_TRUE(copy->isDepthWrite());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getRendererScale(), (Vec3{2, 3, 4}));
    EXPECT_FALSE(copy->isIgnoreParentRotation());

    // clone() keeps the flag although copyAttributesTo() leaves it out, so the flag has to reach
    // the new render by another way.
    NBRender* clone = source->clone();
    EXPECT_EQ(clone->getRenderType(), "Billboard");
    EXPECT_TRUE(clone->isIgnoreParentRotation());
}

} // namespace
} // namespace tessel::test
