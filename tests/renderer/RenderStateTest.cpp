/*
 * Checks render-state blocks against what the GL context really holds. A block's bits record which
 * states differ from the defaults; binding a level applies the states marked along its parent
 * chain, and restore puts back those its mask does not name. Both work with one shared default
 * block that mirrors the current GL state. Tests that bind therefore read GL back and most also
 * compare it with the mirror, since later binds rely on it.
 */
#include "renderer/RenderState.h"

#include <gtest/gtest.h>

#include <functional>

#include "RendererTest.h"
#include "renderer/GLStateCache.h"

namespace tessel::test {

namespace {

using StateBlock = RenderState::StateBlock;

// A level of a render-state hierarchy (material, technique or pass) with nothing of its own.
class Level : public RenderState {
public:
    explicit Level(RenderState* parent = nullptr) { setParent(parent); }
};

// The fixed-function states a block can set, as GL has them.
struct GlStates {
    bool blend;
    GLint blendSrc;
    GLint blendDst;
    bool cullFace;
    GLint cullFaceSide;
    GLint frontFace;
    bool depthTest;
    bool depthWrite;
    GLint depthFunc;
};

// Asks GL itself, so a wrong value in the mirror cannot hide. The braces fill GlStates by
// position, so their order must follow its members. Only the RGB blend factors are read.
GlStates readGlStates() {
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    return {glEnabled(GL_BLEND),      glInteger(GL_BLEND_SRC_RGB),  glInteger(GL_BLEND_DST_RGB),
            glEnabled(GL_CULL_FACE),  glInteger(GL_CULL_FACE_MODE), glInteger(GL_FRONT_FACE),
            glEnabled(GL_DEPTH_TEST), depthMask == GL_TRUE,         glInteger(GL_DEPTH_FUNC)};
}

// Blending on with (GL_ONE, GL_ZERO) draws as blending off: compare what a draw would do.
bool blendsTheSame(const GlStates& a, const GlStates& b) {
    auto blends = [](const GlStates& s) {
        return s.blend && !(s.blendSrc == GL_ONE && s.blendDst == GL_ZERO);
    };
    // Blending off with GL_SRC_ALPHA left as the source and blending on with (GL_ONE, GL_ZERO)
    // both count as not blending, so they compare equal.
    if (blends(a) != blends(b)) {
        return false;
    }
    return !blends(a) || (a.blendSrc == b.blendSrc && a.blendDst == b.blendDst);
}

// The default block must describe GL exactly: every later bind trusts it.
void expectMirrorMatchesGl() {
    // Blending is compared value by value here, not by effect as in blendsTheSame: the mirror must
    // hold the very factors GL holds, even while they make no difference to a draw.
    const StateBlock* d = RenderState::getDefaultStateBlock();
    GlStates gl = readGlStates();
    EXPECT_EQ(d->isBlend(), gl.blend);
    EXPECT_EQ(GLint(d->getBlendSrc()), gl.blendSrc);
    EXPECT_EQ(GLint(d->getBlendDst()), gl.blendDst);
    EXPECT_EQ(d->isCullFace(), gl.cullFace);
    EXPECT_EQ(GLint(d->getCullFaceSide()), gl.cullFaceSide);
    EXPECT_EQ(GLint(d->getFrontFace()), gl.frontFace);
    EXPECT_EQ(d->isDepthTest(), gl.depthTest);
    EXPECT_EQ(d->isDepthWrite(), gl.depthWrite);
    EXPECT_EQ(GLint(d->getDepthFunction()), gl.depthFunc);
}

} // namespace

class RenderStateTest : public RendererTest {};

// The expected bits also show the defaults: blending on with (GL_ONE, GL_ZERO), culling off, depth
// test on, depth writing off, depth function GL_LESS. Setting a default value clears the bit.
TEST_F(RenderStateTest, SettersMarkExactlyTheStatesThatDifferFromTheDefaults) {
    struct Row {
        const char* name;
        std::function<void(StateBlock*)> set;
        int64_t bits;
    };
    // Source and destination share the kBlendFunc bit, which goes by the pair after the last call.
    // In the row that returns to the default, GL_SRC_ALPHA sets it, and it clears only once the
    // pair is (GL_ONE, GL_ZERO) again.
    const Row rows[] = {
        {"new block", [](StateBlock*) {}, 0},
        {"culling on", [](StateBlock* b) { b->setCullFace(true); }, StateBlock::kCullFace},
        {"culling on then off", [](StateBlock* b) { b->setCullFace(true), b->setCullFace(false); }, 0},
        {"blending off", [](StateBlock* b) { b->setBlend(false); }, StateBlock::kBlend},
        {"depth function LEQUAL", [](StateBlock* b) { b->setDepthFunction(GL_LEQUAL); },
         StateBlock::kDepthFunc},
        {"depth function back to LESS",
         [](StateBlock* b) { b->setDepthFunction(GL_LEQUAL), b->setDepthFunction(GL_LESS); }, 0},
        {"blend func ONE, ZERO", [](StateBlock* b) { b->setBlendFunc(BlendFunc::DISABLE); }, 0},
        {"blend func straight alpha",
         [](StateBlock* b) { b->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED); }, StateBlock::kBlendFunc},
        {"source ONE over destination ONE_MINUS_SRC_ALPHA",
         [](StateBlock* b) { b->setBlendDst(GL_ONE_MINUS_SRC_ALPHA), b->setBlendSrc(GL_ONE); },
         StateBlock::kBlendFunc},
        {"source and destination back to the default pair",
         [](StateBlock* b) { b->setBlendSrc(GL_SRC_ALPHA), b->setBlendDst(GL_ZERO), b->setBlendSrc(GL_ONE); },
         0},
        {"depth test off", [](StateBlock* b) { b->setDepthTest(false); }, StateBlock::kDepthTest},
        {"depth write on", [](StateBlock* b) { b->setDepthWrite(true); }, StateBlock::kDepthWrite},
        {"cull front faces", [](StateBlock* b) { b->setCullFaceSide(GL_FRONT); }, StateBlock::kCullFaceSide},
        {"clockwise front faces", [](StateBlock* b) { b->setFrontFace(GL_CW); }, StateBlock::kFrontFace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StateBlock* block = StateBlock::create();
        row.set(block);
        EXPECT_EQ(block->getBits(), row.bits);
    }
}

TEST_F(RenderStateTest, CloneIntoCopiesEveryValueAndTheBits) {
    StateBlock* source = StateBlock::create();
    // None of these values is a default, so a copy that kept its own would fail. ADDITIVE is the
    // pair (GL_SRC_ALPHA, GL_ONE) expected below.
    source->setBlendFunc(BlendFunc::ADDITIVE);
    source->setCullFace(true);
    source->setCullFaceSide(GL_FRONT);
    source->setDepthWrite(true);
    source->setDepthFunction(GL_GEQUAL);
    StateBlock* copy = StateBlock::create();
    source->cloneInto(copy);
    EXPECT_EQ(copy->getBits(), source->getBits());
    EXPECT_EQ(copy->getBlendSrc(), GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(copy->getBlendDst(), GLenum(GL_ONE));
    EXPECT_TRUE(copy->isCullFace());
    EXPECT_EQ(copy->getCullFaceSide(), GLenum(GL_FRONT));
    EXPECT_TRUE(copy->isDepthWrite());
    EXPECT_EQ(copy->getDepthFunction(), GLenum(GL_GEQUAL));
}

TEST_F(RenderStateTest, ABlockAppliedAndRestoredLeavesGlAsItWas) {
    const GlStates before = readGlStates();
    StateBlock* block = StateBlock::create();
    // Everything in GlStates but the blend switch is moved off its default, so a state that bind
    // or restore passes over shows up.
    block->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    block->setCullFace(true);
    block->setCullFaceSide(GL_FRONT);
    block->setFrontFace(GL_CW);
    block->setDepthTest(false);
    block->setDepthWrite(true);
    block->setDepthFunction(GL_LEQUAL);

    block->bind();
    GlStates applied = readGlStates();
    EXPECT_TRUE(applied.blend);
    EXPECT_EQ(applied.blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(applied.blendDst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(applied.cullFace);
    EXPECT_EQ(applied.cullFaceSide, GL_FRONT);
    EXPECT_EQ(applied.frontFace, GL_CW);
    EXPECT_FALSE(applied.depthTest);
    EXPECT_TRUE(applied.depthWrite);
    EXPECT_EQ(applied.depthFunc, GL_LEQUAL);
    expectMirrorMatchesGl();

    // The mask names the states to leave alone, so 0 puts back everything the block changed.
    StateBlock::restore(0);
    GlStates after = readGlStates();
    // A restore can leave blending switched off, or on with (GL_ONE, GL_ZERO); both draw alike, so
    // only the effect is compared.
    EXPECT_TRUE(blendsTheSame(after, before));
    EXPECT_EQ(after.cullFace, before.cullFace);
    EXPECT_EQ(after.cullFaceSide, before.cullFaceSide);
    EXPECT_EQ(after.frontFace, before.frontFace);
    EXPECT_EQ(after.depthTest, before.depthTest);
    EXPECT_EQ(after.depthWrite, before.depthWrite);
    EXPECT_EQ(after.depthFunc, before.depthFunc);
    expectMirrorMatchesGl();
}

TEST_F(RenderStateTest, RestoringBlendingTwiceDoesNotBringBackOldFactors) {
    StateBlock* block = StateBlock::create();
    block->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    block->bind();
    // The first restore turns blending off through the state cache; the second turns it on again.
    StateBlock::restore(0);
    StateBlock::restore(0);
    // Were the factors of the bind still in GL, switching blending on again would draw with
    // straight alpha, although the defaults ask for (GL_ONE, GL_ZERO).
    EXPECT_TRUE(glEnabled(GL_BLEND));
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_ZERO);
    expectMirrorMatchesGl();
}

TEST_F(RenderStateTest, RestoreLeavesOverriddenStatesAlone) {
    StateBlock* block = StateBlock::create();
    block->setCullFace(true);
    block->setDepthWrite(true);
    block->bind();
    const int64_t changed = StateBlock::kCullFace | StateBlock::kDepthWrite;
    ASSERT_EQ(RenderState::getDefaultStateBlock()->getBits(), changed);

    // Both changed states are in the mask, so neither is touched. Their bits must stay set in the
    // default block, since a later restore still has to undo them.
    StateBlock::restore(changed);
    EXPECT_TRUE(glEnabled(GL_CULL_FACE));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_EQ(RenderState::getDefaultStateBlock()->getBits(), changed);

    StateBlock::restore(StateBlock::kCullFace);
    EXPECT_TRUE(glEnabled(GL_CULL_FACE));
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE);
    expectMirrorMatchesGl();
}

TEST_F(RenderStateTest, BindingAPassThatSetsNothingUndoesAnEarlierPass) {
    // Two passes share one technique and only the first sets anything. Nothing in the second one's
    // chain mentions culling, so its bind must undo earlier states as well as apply its own.
    Level material;
    Level technique(&material);
    Level cullingPass(&technique);
    Level plainPass(&technique);
    cullingPass.getStateBlock()->setCullFace(true);

    cullingPass.bind(nullptr);
    EXPECT_TRUE(glEnabled(GL_CULL_FACE));
    plainPass.bind(nullptr);
    EXPECT_FALSE(glEnabled(GL_CULL_FACE));
    EXPECT_EQ(RenderState::getDefaultStateBlock()->getBits() & StateBlock::kCullFace, 0);
    expectMirrorMatchesGl();
}

TEST_F(RenderStateTest, TheLowestLevelThatSetsAStateWinsAndDefaultsDoNotUndoAncestors) {
    Level material;
    Level technique(&material);
    Level pass(&technique);
    material.getStateBlock()->setDepthWrite(true);
    material.getStateBlock()->setDepthFunction(GL_GREATER);
    // Down the chain the depth function goes GL_GREATER, GL_GEQUAL, GL_LEQUAL, and the last one
    // wins.
    technique.getStateBlock()->setDepthFunction(GL_GEQUAL);
    pass.getStateBlock()->setDepthWrite(false); // the default: clears the bit, applies nothing
    pass.getStateBlock()->setDepthFunction(GL_LEQUAL);

    pass.bind(nullptr);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    // Still on from the material: a level cannot switch off what an ancestor switched on by
    // setting the default value, because that leaves no bit to apply.
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    expectMirrorMatchesGl();
}

TEST_F(RenderStateTest, TopmostWalksFromTheRootDownToThisLevel) {
    Level material;
    Level technique(&material);
    Level pass(&technique);
    // The result is the level just below the given one on the way down to this level; null gives
    // the root, and the level itself gives null. Passing each result back in walks material,
    // technique, pass and then ends.
    EXPECT_EQ(pass.getTopmost(nullptr), &material);
    EXPECT_EQ(pass.getTopmost(&material), &technique);
    EXPECT_EQ(pass.getTopmost(&technique), &pass);
    EXPECT_EQ(pass.getTopmost(&pass), nullptr);
}

TEST_F(RenderStateTest, CloneIntoCopiesBlockValuesNameAndParent) {
    Level material;
    Level pass(&material);
    pass.setName("outline");
    pass.getStateBlock()->setCullFace(true);
    Level copy;
    pass.cloneInto(&copy);
    EXPECT_EQ(copy.getName(), "outline");
    EXPECT_EQ(copy.getParent(), &material);
    // The copy has a block of its own, so changing one level's states later does not reach the
    // other.
    EXPECT_NE(copy.getStateBlock(), pass.getStateBlock());
    EXPECT_EQ(copy.getStateBlock()->getBits(), StateBlock::kCullFace);
}

TEST_F(RenderStateTest, SetStateBlockRetainsTheNewBlockAndReleasesTheOld) {
    Level level;
    StateBlock* block = StateBlock::create();
    level.setStateBlock(block);
    EXPECT_EQ(block->getReferenceCount(), 2u); // the pool's and the level's
    // Setting the block the level already holds must not change the count: an extra retain would
    // leak it, and an extra release could free it while still in use.
    level.setStateBlock(block);
    EXPECT_EQ(block->getReferenceCount(), 2u);
    level.setStateBlock(nullptr);
    EXPECT_EQ(block->getReferenceCount(), 1u);
}

} // namespace tessel::test
