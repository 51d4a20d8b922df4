// Ribbon trails: chains following nodes, keeping their length and fading with time, and the render
// that gives each particle of a technique such a trail.
#include <gtest/gtest.h>

#include <string>

#include "2d/Node.h"
#include "NimbusRenderSupport.h"
#include "NimbusScriptSupport.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/renderers/NBRibbonTrail.h"
#include "nimbus/renderers/NBRibbonTrailRender.h"
#include "nimbus/renderers/NBRibbonTrailVisualData.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using NBRibbonTrailTest = NimbusTest;

TEST_F(NBRibbonTrailTest, AFreshTrailHoldsTwoElementsAtItsNode) {
    Node* node = Node::create();
    node->setPosition3D(Vec3(3, 4, 5));
    // Ten elements per chain and two chains, so a third node finds none free.
    NBRibbonTrail trail("", 10, 2);
    ASSERT_TRUE(trail.addNode(node));
    const size_t chain = trail.getChainIndexForNode(node);
    EXPECT_EQ(chain, 0u) << "the lowest free chain first";
    // Both elements start at the node's position, so the trail has no length until the node moves.
    ASSERT_EQ(trail.getNumChainElements(chain), 2u);
    EXPECT_EQ(trail.getChainElement(chain, 0).position, Vec3(3, 4, 5));
    EXPECT_EQ(trail.getChainElement(chain, 1).position, Vec3(3, 4, 5));
    EXPECT_EQ(trail.getChainElement(chain, 0).width, 10.0f);

    Node* second = Node::create();
    Node* third = Node::create();
    ASSERT_TRUE(trail.addNode(second));
    EXPECT_EQ(trail.getChainIndexForNode(second), 1u);
    EXPECT_FALSE(trail.addNode(third)) << "no free chain: no trail";
    // This value stands for no chain, so a caller has to compare with it before using the result
    // as an index.
    EXPECT_EQ(trail.getChainIndexForNode(third), NBBillboardChain::kSegmentEmpty);
    EXPECT_FALSE(trail.addNode(second)) << "a node is followed once";

    // A removed node frees its chain for the next.
    trail.removeNode(node);
    EXPECT_EQ(trail.getNumChainElements(0), 0u);
    // Chain 0 is free again while chain 1 is still in use, so the third node gets 0.
    ASSERT_TRUE(trail.addNode(third));
    EXPECT_EQ(trail.getChainIndexForNode(third), 0u);
    trail.removeNode(node); // not followed any more: ignored
    // Chain 0 once belonged to the removed node, and a second removal must not take it away from
    // the node that has it now.
    EXPECT_EQ(trail.getChainIndexForNode(third), 0u);
}

TEST_F(NBRibbonTrailTest, KeepsItsElementsOneElementLengthApart) {
    Node* node = Node::create();
    NBRibbonTrail trail("", 10, 1);
    trail.setTrailLength(400);
    // The trail length is divided by the elements a chain can hold: 400 / 10 = 40.
    EXPECT_EQ(trail.getElementLength(), 40.0f);
    ASSERT_TRUE(trail.addNode(node));
    node->setPosition3D(Vec3(100, 0, 0));
    trail.update(1.0f / 60.0f);
    ASSERT_EQ(trail.getNumChainElements(0), 4u);
    // The trail begins at 0 and the node jumps to 100. Elements are left at 40 and 80, one element
    // length apart, and the head takes the remaining 20, which makes four with the old one at 0.
    const float expected[] = {100, 80, 40, 0};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(trail.getChainElement(0, i).position.x, expected[i], 1e-4f);
    }

    // A short move only drags the head.
    node->setPosition3D(Vec3(110, 0, 0));
    trail.update(1.0f / 60.0f);
    // From the element at 80 to the head at 110 is 30, still less than 40, so no new element is
    // due.
    EXPECT_EQ(trail.getNumChainElements(0), 4u);
    EXPECT_NEAR(trail.getChainElement(0, 0).position.x, 110.0f, 1e-4f);
}

TEST_F(NBRibbonTrailTest, AFullTrailKeepsItsLengthAndAFarJumpEndsInTime) {
    Node* node = Node::create();
    NBRibbonTrail trail("", 4, 1);
    trail.setTrailLength(40); // elements 10 apart
    ASSERT_TRUE(trail.addNode(node));
    // Twenty moves of 5 cover 100 units. Elements lie 10 apart and a chain holds four, so the
    // trail fills up early and for the rest of the way gives up its oldest part as it grows in
    // front.
    for (int step = 1; step <= 20; ++step) {
        node->setPosition3D(Vec3(5.0f * step, 0, 0));
        trail.update(1.0f / 60.0f);
    }
    ASSERT_EQ(trail.getNumChainElements(0), 4u);
    const float head = trail.getChainElement(0, 0).position.x;
    // With the head at 100 the tail lies at 80: the middle gap is a full 10, and the two outer
    // gaps share another 10.
    const float tail = trail.getChainElement(0, 3).position.x;
    EXPECT_NEAR(head, 100.0f, 1e-3f);
    // The gap behind the head and the one before the tail add up to one element length.
    EXPECT_NEAR(head - tail, 20.0f, 1e-3f);

    // A jump of a billion units makes a bounded number of elements, not a billion passes.
    node->setPosition3D(Vec3(1e9f, 0, 0));
    // Near 1e9 neighbouring floats are 64 apart, so adding an element length of 10 there changes
    // nothing. A loop that walked the distance in such steps would make no headway.
    trail.update(1.0f / 60.0f);
    EXPECT_EQ(trail.getNumChainElements(0), 4u);
}

TEST_F(NBRibbonTrailTest, WidthAndColourFadeWithTimeBehindTheHeadAndStayInRange) {
    Node* node = Node::create();
    NBRibbonTrail trail("", 10, 1);
    trail.setTrailLength(100);
    trail.setInitialWidth(0, 5);
    trail.setInitialColour(0, 0.5f, 1.0f, 1.0f, 1.0f);
    // The changes are what each second takes away, so 2 makes the trail narrower, while the -1 for
    // the second colour channel makes it brighter.
    trail.setWidthChange(0, 2);
    trail.setColourChange(0, 1.0f, -1.0f, 0.0f, 0.25f);
    // The node never moves, so no element is added and element 1 is the same one throughout.
    ASSERT_TRUE(trail.addNode(node));
    // Two steps of 0.3 s: the loss applies once 0.5 s have gathered, for all 0.6 s.
    trail.update(0.3f);
    // Only 0.3 s have gathered, less than the 0.5 s needed, so nothing is taken off yet.
    EXPECT_EQ(trail.getChainElement(0, 1).width, 5.0f);
    trail.update(0.3f);
    // The loss is 2 x 0.6 = 1.2, which leaves 3.8. Taking off only the last 0.3 s would leave 4.4.
    EXPECT_NEAR(trail.getChainElement(0, 1).width, 5.0f - 2.0f * 0.6f, 1e-5f);
    EXPECT_EQ(trail.getChainElement(0, 0).width, 5.0f) << "the head keeps its own";
    const Vec4 colour = trail.getChainElement(0, 1).colour;
    EXPECT_NEAR(colour.x, 0.0f, 1e-6f) << "0.5 - 0.6 stops at 0";
    EXPECT_NEAR(colour.y, 1.0f, 1e-6f) << "1 + 0.6 stops at 1";
    EXPECT_NEAR(colour.w, 1.0f - 0.25f * 0.6f, 1e-5f);
    // Each of these updates passes 0.5 s by itself, so together they would take 12 off a width of
    // 3.8.
    for (int i = 0; i < 10; ++i) {
        trail.update(0.6f);
    }
    EXPECT_EQ(trail.getChainElement(0, 1).width, 0.0f) << "width stops at 0";
}

class NBRibbonTrailRenderTest : public NimbusScriptTest {};

TEST_F(NBRibbonTrailRenderTest, ReadsItsPropertiesWithTheirDefaults) {
    // One script holds three techniques: one sets nothing and shows the defaults, one sets every
    // property, and one has values that cannot be used and must fall back to those same defaults.
    NBParticleSystem3D* system =
        loadText("system S\n{\n technique Plain\n {\n  renderer RibbonTrail\n  {\n  }\n }\n"
                 " technique Set\n {\n  renderer RibbonTrail\n  {\n   ribbontrail_vertex_colours false\n"
                 "   max_elements 30\n   ribbontrail_length 120\n   ribbontrail_width 7\n"
                 "   random_initial_colour false\n   initial_colour 1 0 0 1\n"
                 "   ribbontrail_colour_change 0.1 0.2 0.3 0.4\n  }\n }\n"
                 " technique Bad\n {\n  renderer RibbonTrail\n  {\n   initial_colour 1 0 0\n"
                 "   max_elements -3\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    auto* plain = dynamic_cast<NBRibbonTrailRender*>(techniqueOf(system, "Plain")->getRender());
    auto* set = dynamic_cast<NBRibbonTrailRender*>(techniqueOf(system, "Set")->getRender());
    auto* bad = dynamic_cast<NBRibbonTrailRender*>(techniqueOf(system, "Bad")->getRender());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(plain->getUseVertexColours());
    EXPECT_EQ(plain->getMaxChainElements(), 10u);
    EXPECT_EQ(plain->getTrailLength(), 400.0f);
    EXPECT_EQ(plain->getTrailWidth(), 5.0f);
    EXPECT_TRUE(plain->getRandomInitialColour());
    EXPECT_EQ(plain->getInitialColour(), Vec4(1, 1, 1, 1));
    EXPECT_EQ(plain->getColourChange(), Vec4(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(set->getUseVertexColours());
    EXPECT_EQ(set->getMaxChainElements(), 30u);
    EXPECT_EQ(set->getTrailLength(), 120.0f);
    EXPECT_EQ(set->getTrailWidth(), 7.0f);
    EXPECT_FALSE(set->getRandomInitialColour());
    EXPECT_EQ(set->getInitialColour(), Vec4(1, 0, 0, 1));
    EXPECT_EQ(set->getColourChange(), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(bad->getInitialColour(), Vec4(1, 1, 1, 1)) << "three values are not a colour";
    EXPECT_EQ(bad->getMaxChainElements(), 10u);

    // The clone is made from the technique with its own values, so one that merely had the
    // defaults would fail.
    auto* copy = dynamic_cast<NBRibbonTrailRender*>(set->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTrailLength(), 120.0f);
    EXPECT_EQ(copy->getMaxChainElements(), 30u);
    EXPECT_EQ(copy->getInitialColour(), Vec4(1, 0, 0, 1));
}

TEST_F(NBRibbonTrailRenderTest, PreparesANodeAndAChainPerParticleAndUndoesIt) {
    NBParticleSystem3D* system =
        loadText("system S\n{\n technique T\n {\n  visual_particle_quota 3\n  default_particle_height 90\n"
                 "  renderer RibbonTrail\n  {\n  }\n }\n}\n");
    ASSERT_NE(system, nullptr);
    NBParticleSystem3D* technique = techniqueOf(system, "T");
    auto* ribbon = dynamic_cast<NBRibbonTrailRender*>(technique->getRender());
    ASSERT_NE(ribbon, nullptr);
    // Counted before the start, so that the difference is only what preparing the render adds to
    // the system.
    const size_t childrenBefore = system->getChildren().size();
    system->startParticleSystem();
    step(0.1f);
    ASSERT_NE(ribbon->getTrail(), nullptr);
    ASSERT_NE(ribbon->getChildNode(), nullptr);
    EXPECT_EQ(ribbon->getChildNode()->getParent(), system) << "beside the technique";
    EXPECT_EQ(system->getChildren().size(), childrenBefore + 1);
    // The quota of 3 sets all three numbers: one node to follow, one visual data and one chain for
    // each particle.
    EXPECT_EQ(ribbon->getChildNode()->getChildren().size(), 3u);
    EXPECT_EQ(ribbon->getVisualDataCount(), 3u);
    EXPECT_EQ(ribbon->getTrail()->getNumberOfChains(), 3u);
    EXPECT_EQ(ribbon->getTrail()->getTrailLength(), 90.0f) << "the default height without a length";
    // The length takes the y scale, 400 x 3 = 1200, and the width the x scale, 5 x 2 = 10. The
    // length starts again from the render's own value and not from the 90 in use until now.
    ribbon->notifyRescaled(Vec3(2, 3, 1));
    EXPECT_EQ(ribbon->getTrail()->getTrailLength(), 1200.0f) << "the render's 400 times the scale";
    EXPECT_EQ(ribbon->getTrail()->getInitialWidth(2), 10.0f);

    // Everything made for the particles goes again, including the child of the system, so that
    // preparing once more does not add a second one.
    technique->unPrepared();
    EXPECT_EQ(ribbon->getTrail(), nullptr);
    EXPECT_EQ(ribbon->getChildNode(), nullptr);
    EXPECT_EQ(ribbon->getVisualDataCount(), 0u);
    EXPECT_EQ(system->getChildren().size(), childrenBefore);
}

class NBRibbonTrailPixelTest : public NimbusRenderTest {};

TEST_F(NBRibbonTrailPixelTest, AMovingParticleLeavesARibbonBehindIt) {
    // A quota of 1 allows a single particle despite the rate of 100, and an angle of 0 keeps it on
    // the x axis. The fixed white colour without any change lets the pixels be compared exactly.
    const std::string name = writeScript(
        "ribbon.nimbus", "system R\n{\n technique T\n {\n  visual_particle_quota 1\n"
                         "  renderer RibbonTrail\n  {\n   ribbontrail_length 60\n   ribbontrail_width 8\n"
                         "   random_initial_colour false\n   colour_change 0 0 0 0\n  }\n"
                         "  emitter Point\n  {\n   emission_rate 100\n   time_to_live 1000\n   velocity 60\n"
                         "   direction 1 0 0\n   angle 0\n   position -30 0 0\n  }\n }\n}\n");
    NBParticleSystem3D* system = showInScene(name);
    ASSERT_NE(system, nullptr);
    // One second at 60 a second: the particle goes from -30 to about 30, its ribbon of 10 elements 6
    // apart reaching some 48 behind it.
    // The followed nodes move where the particles are drawn, so every frame is drawn.
    RgbaPixels pixels;
    for (int frame = 0; frame < 60; ++frame) {
        stepFrames(1);
        pixels = drawScene();
    }
    // The ribbon reaches from about 30 back to about -18, so these three points lie well inside
    // it.
    for (float x : {-10.0f, 0.0f, 20.0f}) {
        int px = 0;
        int py = 0;
        screenOf(x, 0, &px, &py);
        EXPECT_EQ(pixels.at(px, py), 0xFFFFFFFFu) << "on the ribbon at " << x;
    }
    int px = 0;
    int py = 0;
    // The ribbon is 8 wide and so reaches only 4 to each side of y = 0.
    screenOf(0, 15, &px, &py);
    EXPECT_EQ(pixels.at(px, py), kBlack) << "beside it";
    screenOf(-45, 0, &px, &py);
    EXPECT_EQ(pixels.at(px, py), kBlack) << "behind where it started";
}

// Sprout and Spark have an emission rate of 0, so they add no particles of their own. The only
// things that move are the emitter particle sent out by Sower and the technique particle sent out
// by Launcher, each limited to one by its quota.
TEST_F(NBRibbonTrailPixelTest, EmittedEmittersAndTechniquesLeaveRibbonsToo) {
    // No visual particle: one emitter particle moves along y = 12 and one technique particle along
    // y = -12, both from x = -30 at 60 a second.
    const std::string name = writeScript(
        "emitted_ribbons.nimbus",
        "system R\n{\n technique T\n {\n  visual_particle_quota 2\n  emitted_emitter_quota 1\n"
        "  emitted_technique_quota 1\n"
        "  renderer RibbonTrail\n  {\n   ribbontrail_length 60\n   ribbontrail_width 8\n"
        "   random_initial_colour false\n   colour_change 0 0 0 0\n  }\n"
        "  emitter Point Sower\n  {\n   emission_rate 100\n   time_to_live 1000\n   velocity 60\n"
        "   direction 1 0 0\n   angle 0\n   position -30 12 0\n   emits emitter_particle Sprout\n  }\n"
        "  emitter Point Sprout\n  {\n   emission_rate 0\n  }\n"
        "  emitter Point Launcher\n  {\n   emission_rate 100\n   time_to_live 1000\n   velocity 60\n"
        "   direction 1 0 0\n   angle 0\n   position -30 -12 0\n   emits technique_particle Sparks\n  }\n"
        " }\n technique Sparks\n {\n  emitter Point Spark\n  {\n   emission_rate 0\n  }\n }\n}\n");
    NBParticleSystem3D* system = showInScene(name);
    ASSERT_NE(system, nullptr);
    RgbaPixels pixels;
    for (int frame = 0; frame < 60; ++frame) {
        stepFrames(1);
        pixels = drawScene();
    }
    for (float y : {12.0f, -12.0f}) {
        for (float x : {-10.0f, 0.0f, 20.0f}) {
            int px = 0;
            int py = 0;
            screenOf(x, y, &px, &py);
            EXPECT_EQ(pixels.at(px, py), 0xFFFFFFFFu) << "on the ribbon of y " << y << " at " << x;
        }
    }
    int px = 0;
    int py = 0;
    // With a width of 8 the ribbons cover y from 8 to 16 and from -16 to -8, so y = 0 lies between
    // them and y = 25 above both.
    screenOf(0, 0, &px, &py);
    EXPECT_EQ(pixels.at(px, py), kBlack) << "between the two";
    screenOf(0, 25, &px, &py);
    EXPECT_EQ(pixels.at(px, py), kBlack) << "above the emitter particle's";

    // A restart takes the visual data back from the records of every pool, and the trails start anew.
    auto* technique = dynamic_cast<NBParticleSystem3D*>(system->getChildByName("T"));
    ASSERT_NE(technique, nullptr);
    system->startParticleSystem();
    // Counted right after the start and before the next frame, which may hand out visual data
    // again.
    int holding = 0;
    technique->forEachPool([&holding](const ParticlePool& pool, NBParticle3D::ParticleType) {
        // Both lists are searched, because a record that has gone back to the unused ones could
        // still hold its visual data.
        for (const ParticlePool::PoolList* list : {&pool.getActiveDataList(), &pool.getUnActiveDataList()}) {
            for (const Particle3D* record : *list) {
                // The lists hold base class pointers, and the cast relies on every record in these
                // pools being an NBParticle3D.
                holding += static_cast<const NBParticle3D*>(record)->visualData != nullptr ? 1 : 0;
            }
        }
    });
    EXPECT_EQ(holding, 0);
    // The same sixty frames as before the restart bring the technique particle to the same place,
    // so its ribbon must cover x = 0 again.
    for (int frame = 0; frame < 60; ++frame) {
        stepFrames(1);
        pixels = drawScene();
    }
    screenOf(0, -12, &px, &py);
    EXPECT_EQ(pixels.at(px, py), 0xFFFFFFFFu) << "the technique particle's trail after the restart";
}

} // namespace
} // namespace tessel::test
