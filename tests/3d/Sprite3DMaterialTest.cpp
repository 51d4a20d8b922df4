// The built-in 3D materials: which program each kind and skinning draws with, clones that share
// nothing a mesh changes, and a prototype whose program is missing.
#include "3d/Sprite3DMaterial.h"

#include <gtest/gtest.h>

#include "renderer/DrawTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"
#include "support/LogCapture.h"

namespace tessel::test {

using Kind = Sprite3DMaterial::MaterialType;

class Sprite3DMaterialTest : public DrawTest {
protected:
    // The prototypes are shared between requests and outlive a single test, and their program
    // states hold references to the cached programs. Dropping them here, before the base fixture
    // tears down, lets the next test of this fixture start without prototypes, which the reference
    // counts further down rely on.
    void TearDown() override {
        Sprite3DMaterial::releaseBuiltInMaterial();
        DrawTest::TearDown();
    }

    // Follows the current technique to its first pass. No step is checked for null, so a caller
    // first asserts that the material, its technique and one pass exist.
    static GLProgram* programOf(Material* material) {
        return material->getTechnique()->getPassByIndex(0)->getGLProgramState()->getGLProgram();
    }
    static GLProgram* cached(const char* key) { return GLProgramCache::getInstance()->getGLProgram(key); }
};

TEST_F(Sprite3DMaterialTest, EachKindDrawsWithItsBuiltInProgram) {
    struct Row {
        const char* name;
        // An int rather than the enum, so rows can hold numbers such as 2, 5 and -1 without naming
        // an enumerator; the cast happens at the call.
        int kind;
        bool skinned;
        const char* programKey; // null: no material
        Kind expectedKind;
    };
    const Row rows[] = {
        {"unlit", 0, false, GLProgram::kShaderName3DPositionTexture, Kind::Unlit},
        {"skinned unlit", 0, true, GLProgram::kShaderName3DSkinPositionTexture, Kind::Unlit},
        {"unlit without texture", 1, false, GLProgram::kShaderName3DPosition, Kind::UnlitNoTexture},
        {"skinned unlit without texture", 1, true, GLProgram::kShaderName3DPosition, Kind::UnlitNoTexture},
        {"kind 2", 2, false, nullptr, Kind::Unlit},
        {"skinned kind 2", 2, true, nullptr, Kind::Unlit},
        {"diffuse", 3, false, GLProgram::kShaderName3DPositionNormalTexture, Kind::Diffuse},
        {"skinned diffuse", 3, true, GLProgram::kShaderName3DSkinPositionNormalTexture, Kind::Diffuse},
        {"diffuse without texture", 4, false, GLProgram::kShaderName3DPositionNormal, Kind::DiffuseNoTexture},
        {"skinned diffuse without texture", 4, true, GLProgram::kShaderName3DPositionNormal,
         Kind::DiffuseNoTexture},
        {"kind 5", 5, false, nullptr, Kind::Unlit},
        {"kind -1", -1, true, nullptr, Kind::Unlit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sprite3DMaterial* material = Sprite3DMaterial::createBuiltInMaterial(Kind(row.kind), row.skinned);
        // Rows without a program key end here, so their expectedKind is a filler that is not
        // compared.
        if (row.programKey == nullptr) {
            EXPECT_EQ(material, nullptr);
            continue;
        }
        // Checked before the comparison at the end of the loop, which would also hold if both the
        // cache and the state gave null.
        ASSERT_NE(cached(row.programKey), nullptr);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->getMaterialType(), row.expectedKind);
        ASSERT_EQ(material->getTechniqueCount(), 1u);
        Technique* technique = material->getTechnique();
        ASSERT_NE(technique, nullptr);
        EXPECT_EQ(technique->getParent(), material);
        ASSERT_EQ(technique->getPassCount(), 1u);
        EXPECT_EQ(technique->getPassByIndex(0)->getParent(), technique);
        EXPECT_EQ(programOf(material), cached(row.programKey));
    }
}

TEST_F(Sprite3DMaterialTest, EveryRequestIsAMaterialOfItsOwn) {
    Sprite3DMaterial* first = Sprite3DMaterial::createBuiltInMaterial(Kind::Diffuse, false);
    Sprite3DMaterial* second = Sprite3DMaterial::createBuiltInMaterial(Kind::Diffuse, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->getStateBlock(), second->getStateBlock());
    EXPECT_NE(first->getTechnique(), second->getTechnique());
    EXPECT_NE(first->getTechnique()->getPassByIndex(0)->getGLProgramState(),
              second->getTechnique()->getPassByIndex(0)->getGLProgramState());

    // Both changes go to the first material only: one to its state block, one to a uniform of its
    // pass. The second material already exists by now, so a shared state block would show up in
    // it.
    first->getStateBlock()->setCullFace(true);
    first->getTechnique()->getPassByIndex(0)->getGLProgramState()->setUniformVec4("u_color",
                                                                                  Vec4(1, 0, 0, 1));
    EXPECT_FALSE(second->getStateBlock()->isCullFace());
    // Requested after the change, so it is copied from the prototype as it is now. Had the first
    // material shared its state block with the prototype, culling would be on here.
    Sprite3DMaterial* third = Sprite3DMaterial::createBuiltInMaterial(Kind::Diffuse, false);
    EXPECT_FALSE(third->getStateBlock()->isCullFace()) << "the prototype was not touched";
}

TEST_F(Sprite3DMaterialTest, AFirstRequestOfAKindWithoutPrototypeStillMakesThePrototypes) {
    GLProgram* diffuse = cached(GLProgram::kShaderName3DPositionNormalTexture);
    ASSERT_NE(diffuse, nullptr);
    // Read before the first request, since that request makes the prototypes. In the table above
    // only the unskinned diffuse kind draws with this program, so exactly one more reference is
    // expected.
    const unsigned int before = diffuse->getReferenceCount();

    EXPECT_EQ(Sprite3DMaterial::createBuiltInMaterial(Kind(2), false), nullptr);
    EXPECT_EQ(diffuse->getReferenceCount(), before + 1) << "the diffuse prototype's state holds the program";

    // Releasing the prototypes does not lower the count at once. The pool still holds their
    // program states, so the frame has to end before the count is back at its starting value.
    Sprite3DMaterial::releaseBuiltInMaterial();
    endFrame(); // the program states were autoreleased
    EXPECT_EQ(diffuse->getReferenceCount(), before);
}

TEST_F(Sprite3DMaterialTest, ACloneKeepsNameKindAndCurrentTechnique) {
    Sprite3DMaterial* material = Sprite3DMaterial::createBuiltInMaterial(Kind::Unlit, true);
    ASSERT_NE(material, nullptr);
    material->setName("skin");
    material->getStateBlock()->setDepthWrite(true);
    GLProgramState* state = material->getTechnique()->getPassByIndex(0)->getGLProgramState();
    // The new technique is built from the state the first one already uses. It is added as index 1
    // and made current, so a clone that fell back to index 0 would fail below.
    Technique* outline = Technique::createWithGLProgramState(material, state);
    outline->setName("outline");
    material->addTechnique(outline);
    material->setTechnique("outline");

    Sprite3DMaterial* clone = material->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getName(), "skin");
    EXPECT_EQ(clone->getMaterialType(), Kind::Unlit);
    EXPECT_TRUE(clone->getStateBlock()->isDepthWrite());
    ASSERT_EQ(clone->getTechniqueCount(), 2u);
    EXPECT_EQ(clone->getTechnique(), clone->getTechniqueByIndex(1));
    EXPECT_NE(clone->getTechnique(), outline);
    for (Technique* technique : clone->getTechniques()) {
        // A clone that copied the parent pointers as they are would still point into the original
        // material, so both levels, technique to material and pass to technique, are checked.
        EXPECT_EQ(technique->getParent(), clone);
        for (Pass* pass : technique->getPasses()) {
            EXPECT_EQ(pass->getParent(), technique);
        }
    }
}

TEST_F(Sprite3DMaterialTest, AMissingProgramLeavesItsKindWithoutMaterial) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* saved = cached(GLProgram::kShaderName3DPositionNormal);
    ASSERT_NE(saved, nullptr);
    // The extra reference keeps the program alive while its cache entry is replaced by null. It is
    // given up only after the program is back in the cache.
    saved->retain();
    cache->addGLProgram(nullptr, GLProgram::kShaderName3DPositionNormal);
    LogCapture logs;

    EXPECT_EQ(Sprite3DMaterial::createBuiltInMaterial(Kind::DiffuseNoTexture, false), nullptr);
    const std::vector<std::string> lines = logs.takeLines();
    // One line is expected even though the table lists this program for both the skinned and the
    // unskinned kind.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'Shader3DPositionNormal' is missing"), std::string::npos) << lines[0];
    Sprite3DMaterial* diffuse = Sprite3DMaterial::createBuiltInMaterial(Kind::Diffuse, false);
    ASSERT_NE(diffuse, nullptr) << "the other kinds are still made";
    // takeLines empties the capture, so this call sees only what the diffuse request logged.
    EXPECT_TRUE(logs.takeLines().empty()) << "no second attempt while the diffuse prototype exists";

    cache->addGLProgram(saved, GLProgram::kShaderName3DPositionNormal);
    saved->release();
    // With the program back in the cache, the call without arguments makes the missing prototype.
    // A request by kind would not, as it makes no new attempt while the diffuse prototype exists.
    Sprite3DMaterial::createBuiltInMaterial();
    EXPECT_NE(Sprite3DMaterial::createBuiltInMaterial(Kind::DiffuseNoTexture, false), nullptr);
}

} // namespace tessel::test
