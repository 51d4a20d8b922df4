// Materials, techniques and passes: their structure, their clones, and what binding a pass does to GL.
#include "renderer/Material.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "3d/MeshIndexData.h"
#include "DrawTestSupport.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"

namespace tessel::test {

class MaterialTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        _program = buildProgram(kMeshVertexSource, kMeshFragmentSource, "mesh");
        ASSERT_NE(_program, nullptr);
    }
    void TearDown() override {
        // Google Test runs TearDown even when an ASSERT in SetUp has failed, so the program can be
        // null here. It is released before the base class tears down, the reverse of the order in
        // SetUp.
        TS_SAFE_RELEASE(_program);
        GLStateCache::useProgram(0);
        DrawTest::TearDown();
    }
    GLProgram* _program = nullptr;
};

TEST_F(MaterialTest, AMaterialOfAProgramStateHasOneTechniqueOfOnePass) {
    GLProgramState* state = GLProgramState::create(_program);
    Material* material = Material::createWithGLStateProgram(state);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getTechniqueCount(), 1u);
    Technique* technique = material->getTechnique();
    EXPECT_EQ(technique, material->getTechniqueByIndex(0));
    EXPECT_EQ(technique->getParent(), material);
    ASSERT_EQ(technique->getPassCount(), 1u);
    Pass* pass = technique->getPassByIndex(0);
    EXPECT_EQ(pass->getParent(), technique);
    // The pass holds the very state that was passed in, not a copy; only cloning the material
    // makes new states.
    EXPECT_EQ(pass->getGLProgramState(), state);
    EXPECT_EQ(pass->getVertexAttribBinding(), nullptr);
    // An index past the last pass gives null, so a caller can probe for a pass without checking
    // the count first.
    EXPECT_EQ(technique->getPassByIndex(1), nullptr);
    // Without a program state there is no material at all, rather than one with an empty
    // technique.
    EXPECT_EQ(Material::createWithGLStateProgram(nullptr), nullptr);
}

TEST_F(MaterialTest, AClonesTechniquesPassesAndProgramStatesButSharesBindingsAndTextures) {
    GLProgramState* state = GLProgramState::create(_program);
    Material* material = Material::createWithGLStateProgram(state);
    material->setName("stone");
    material->getStateBlock()->setCullFace(true);
    material->setTextureName(17);
    Technique* first = material->getTechnique();
    first->setName("plain");
    // Creating a technique with a parent does not add it to that parent. The addTechnique call
    // below does, which is why the clone ends up with two techniques and not three.
    Technique* second = Technique::createWithGLProgramState(material, state);
    second->setName("lit");
    material->addTechnique(second);
    // The second technique is made current so that a clone which simply fell back to its first one
    // would be caught.
    material->setTechnique("lit");
    SquareMesh mesh = makeSquareMesh(0, 0, 8, 0, Vec2(1, 0), false);
    VertexAttribBinding* binding = VertexAttribBinding::create(mesh.indexData, state);
    Pass* pass = second->getPassByIndex(0);
    pass->setVertexAttribBinding(binding);
    // Taken after the pass has its binding, so that the difference measured later comes from the
    // clone alone.
    const unsigned int bindingReferences = binding->getReferenceCount();

    Material* clone = material->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getName(), "") << "a clone does not take the material's name";
    EXPECT_TRUE(clone->getStateBlock()->isCullFace());
    EXPECT_EQ(clone->getTextureName(), 17u);
    ASSERT_EQ(clone->getTechniqueCount(), 2u);
    EXPECT_EQ(clone->getTechnique(), clone->getTechniqueByIndex(1)) << "the clone's own second technique";
    EXPECT_EQ(clone->getTechnique()->getName(), "lit");
    EXPECT_NE(clone->getTechnique(), second);
    EXPECT_EQ(clone->getTechnique()->getParent(), clone);
    Pass* clonedPass = clone->getTechnique()->getPassByIndex(0);
    EXPECT_NE(clonedPass, pass);
    EXPECT_EQ(clonedPass->getParent(), clone->getTechnique());
    EXPECT_NE(clonedPass->getGLProgramState(), state) << "program states are cloned";
    EXPECT_EQ(clonedPass->getGLProgramState()->getGLProgram(), _program);
    EXPECT_EQ(clonedPass->getVertexAttribBinding(), binding) << "bindings are shared";
    // Exactly one reference is added because only the second technique's pass carries a binding;
    // the first technique's pass has none to share.
    EXPECT_EQ(binding->getReferenceCount(), bindingReferences + 1);

    // Two techniques of one name: the clone's current one is the first of them.
    second->setName("plain");
    // The material's current technique is still its second, but the clone finds its own by name.
    // With both called "plain" the search stops at index 0, so a clone keeps the choice only if
    // technique names are unique.
    Material* sameNames = material->clone();
    EXPECT_EQ(sameNames->getTechnique(), sameNames->getTechniqueByIndex(0));
}

TEST_F(MaterialTest, BindingAPassAppliesTheHierarchyAndUnbindingPutsTheDefaultsBack) {
    GLProgramState* state = GLProgramState::create(_program);
    Material* material = Material::createWithGLStateProgram(state);
    material->getStateBlock()->setCullFace(true);
    // Depth writing is off once the defaults are restored, as the end of this test shows, so
    // turning it on here makes both the bind and the unbind visible.
    material->getStateBlock()->setDepthWrite(true);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    // The pass sets only which side is culled, while the material switches culling on. GL shows
    // both only if the two blocks are combined.
    pass->getStateBlock()->setCullFaceSide(GL_FRONT);
    pass->setTextureName(23);
    SquareMesh mesh = makeSquareMesh(0, 0, 8, 0, Vec2(1, 0), false);
    VertexAttribBinding* binding = VertexAttribBinding::create(mesh.indexData, state);
    pass->setVertexAttribBinding(binding);

    pass->bind(Mat4());
    EXPECT_TRUE(glEnabled(GL_CULL_FACE));
    EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), GL_FRONT);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE) << "the material's setting holds: the pass sets no depth write";
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), GLint(_program->getProgram()));
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 23);
    // A binding has no vertex array object when they are not usable, and its VAO is then 0, so
    // there is nothing to compare.
    if (binding->getVAO() != 0) {
        EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), GLint(binding->getVAO()));
    }

    pass->unbind();
    EXPECT_FALSE(glEnabled(GL_CULL_FACE));
    EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), GL_BACK);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    // Zero bits mean the default block no longer records any state as changed, so the next bind
    // starts from the defaults.
    EXPECT_EQ(RenderState::getDefaultStateBlock()->getBits(), 0);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0);
    // Drops texture 23 through the cache, so that cache and GL agree on the empty binding for
    // whatever runs next.
    GLStateCache::bindTexture2D(0);
}

} // namespace tessel::test
