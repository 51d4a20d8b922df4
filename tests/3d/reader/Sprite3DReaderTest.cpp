// The 3D sprite reader: the model of the table found under the resource folders (or an empty sprite),
// the colour, flip and light-mask rules, the editor's XML, and a generated skinned model from a layout.
#include "3d/reader/Sprite3DReader.h"

#include <fstream>

#include <gtest/gtest.h>

#include <cmath>

#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/BaseLight.h"
#include "2d/Camera.h"
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Bone3D.h"
#include "3d/Mesh.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "ModelFixture.h"
#include "Reader3DTestSupport.h"
#include "base/TextJoin.h"
#include "math/AABB.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

namespace lyt = mosaic::lyt;

// Drives the 3D sprite reader along two paths: XML turned into an options table and built by the
// reader itself, and a binary layout put together in memory and loaded whole through LytLoader.
// Generated models go into the test folder, which the base fixture makes a search path, so
// elements name them by bare file name. Sprites from the layout helper are kept in a list, since
// an action may still run on them. That list is emptied before the base fixture clears the model
// and clip caches, and the clearing lets tests reuse a model's file name.
class Sprite3DReaderTest : public Reader3DTest {
protected:
    // The order matters: actions stop and the list lets go of its sprites first, and only then
    // does the base fixture empty the clip and model caches those sprites were built from.
    void TearDown() override {
        for (Node* node : _animated) {
            node->stopAllActions();
        }
        _animated.clear();
        Reader3DTest::TearDown();
    }
    /// The model as a ".t3b" in the test folder; its name under the resource folders.
    std::string putModel(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Binary mode keeps the bytes as generated. The stream closes when the method returns, so
        // the file is complete before a reader opens it.
        std::ofstream out(folder.file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << name;
        return name;
    }
    // Gives null when the built node is not a Sprite3D, so callers assert on the result before
    // using it.
    Sprite3D* spriteOf(const std::string& xml) {
        mosaic::Sprite3DReader* reader = mosaic::Sprite3DReader::getInstance();
        return dynamic_cast<Sprite3D*>(build(reader, fromXml(reader, xml)));
    }
    /// A layout whose scene root holds one 3D sprite "s" of the model, with or without its action.
    Sprite3D* spriteFromLayout(const std::string& model, bool runAction) {
        // FlatBuffers tables are written from the inside out: the node options and the model
        // reference are finished as arguments before the sprite's table that points at them, and
        // the sprite's node before the scene root that holds it. The one builder belongs to the
        // file, so every offset refers to the same buffer.
        LytFileBuilder file;
        flatbuffers::FlatBufferBuilder& b = file.builder();
        NodeOptionsSpec spec;
        spec.name = "s";
        const auto sprite = lyt::CreateSprite3DOptions(
            b, lyt::CreateNode3DOption(b, file.nodeOptions(spec)),
            lyt::CreateResourceReferenceDirect(b, model.c_str(), "", 1), runAction);
        const Data bytes =
            file.finish(file.node("GameNode3D", lyt::CreateGameNode3DOptionDirect(b, "world").Union(),
                                  {file.node("Sprite3D", sprite.Union())}));
        // A layout that does not load gives a null root, passed on as a null sprite for the
        // caller's assertion. Only a sprite that was really found enters the list, so TearDown
        // never meets a null entry.
        Node* root = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
        auto* found = root ? dynamic_cast<Sprite3D*>(root->getChildByName("s")) : nullptr;
        if (found) {
            _animated.pushBack(found);
        }
        return found;
    }
    RefVector<Node*> _animated;
};

TEST_F(Sprite3DReaderTest, TheXmlWriterKeepsTheDefaultsAndTheModelsOwnTypeNumbers) {
    mosaic::Sprite3DReader* reader = mosaic::Sprite3DReader::getInstance();
    struct Case {
        const char* what;
        const char* xml;
        const char* path;
        int type, lightFlag;
        bool runAction, flipped;
    };
    // A light name becomes the bit of its number: LIGHT3 gives 1 << 3 = 8. The bare number "6" is
    // not a light name and leaves the flag at 0. An element without FileData still gets a file
    // reference, with an empty path and type 0.
    const Case cases[] = {
        {"nothing given", "<Sprite3D/>", "", 0, 0, false, false},
        {"a normal file is type 1",
         "<Sprite3D RunAction3D=\"True\" IsFlipped=\"True\" LightFlag=\"LIGHT3\"><FileData Path=\"m.t3b\" "
         "Type=\"Normal\"/></Sprite3D>",
         "m.t3b", 1, 8, true, true},
        {"a default file is type 0",
         "<Sprite3D LightFlag=\"6\"><FileData Path=\"m.t3b\" Type=\"Default\"/></Sprite3D>", "m.t3b", 0, 0,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader hands back an untyped table. The cast holds only because the same reader
        // wrote it as Sprite3DOptions.
        const auto* table = reinterpret_cast<const lyt::Sprite3DOptions*>(fromXml(reader, c.xml));
        ASSERT_NE(table->fileData(), nullptr);
        EXPECT_EQ(table->fileData()->path()->str(), c.path);
        EXPECT_EQ(table->fileData()->resourceType(), c.type);
        EXPECT_EQ(table->lightFlag(), c.lightFlag);
        EXPECT_EQ(table->runAction(), c.runAction);
        EXPECT_EQ(table->isFlipped(), c.flipped);
        EXPECT_NE(table->node3DOption(), nullptr);
    }
}

// One cube file serves every case, so the differences between the sprites come from the element's
// attributes alone.
TEST_F(Sprite3DReaderTest, LightMaskColourAndFlipFollowTheTable) {
    const std::string model = putModel("box.t3b", fixtures::writeT3b(fixtures::unskinnedCube(), 0, 7));
    const std::string file = tessel::joinText("<FileData Path=\"", model, "\" Type=\"Normal\"/>");
    struct Case {
        const char* what;
        std::string xml;
        uint32_t lightMask;
        uint8_t opacity;
        ColorRGB color;
    };
    // A light flag of 0 would leave the sprite lit by nothing, so the reader is expected to turn
    // it into mask 1, while LIGHT2 stays 1 << 2 = 4. Opacity and colour are separate: alpha 128
    // with white moves only the opacity, and red with alpha 255 moves only the colour.
    const Case cases[] = {
        {"flag 0 is mask 1", tessel::joinText("<Sprite3D>", file, "</Sprite3D>"), 1, 255,
         ColorRGB(255, 255, 255)},
        {"flag bits as given", tessel::joinText("<Sprite3D LightFlag=\"LIGHT2\">", file, "</Sprite3D>"), 4,
         255, ColorRGB(255, 255, 255)},
        {"alpha 128 on white sets the opacity only",
         tessel::joinText("<Sprite3D>", file, "<CColor A=\"128\" R=\"255\" G=\"255\" B=\"255\"/></Sprite3D>"),
         1, 128, ColorRGB(255, 255, 255)},
        {"red at alpha 255 sets the colour only",
         tessel::joinText("<Sprite3D>", file, "<CColor A=\"255\" R=\"255\" G=\"0\" B=\"0\"/></Sprite3D>"), 1,
         255, ColorRGB(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite3D* sprite = spriteOf(c.xml);
        ASSERT_NE(sprite, nullptr);
        // Meshes prove that the model loaded; the empty fallback sprite could otherwise pass the
        // checks below.
        EXPECT_GT(sprite->getMeshCount(), 0u);
        EXPECT_EQ(sprite->getLightMask(), c.lightMask);
        EXPECT_EQ(sprite->getOpacity(), c.opacity);
        EXPECT_EQ(sprite->getColor(), c.color);
    }
    Sprite3D* flipped = spriteOf(tessel::joinText("<Sprite3D IsFlipped=\"True\">", file, "</Sprite3D>"));
    ASSERT_NE(flipped, nullptr);
    ASSERT_NE(flipped->getMesh(), nullptr);
    // The flip shows in the material's render state: culling stays on but drops front faces, where
    // GL's default side is the back.
    const RenderState::StateBlock* state = flipped->getMesh()->getMaterial()->getStateBlock();
    EXPECT_TRUE(state->isCullFace());
    EXPECT_EQ(state->getCullFaceSide(), GLenum(GL_FRONT));
}

TEST_F(Sprite3DReaderTest, AMissingRefusedOrBrokenModelGivesAnEmptySprite) {
    // Two files on disk: one spoilt in its magic, and one that loads. The good one is the target
    // of both refused paths, so those cases fail for the form of the path and not for want of a
    // file.
    putModel("broken.t3b", fixtures::writeT3b(fixtures::unskinnedCube(), 0, 7, fixtures::T3bFault::BadMagic));
    putModel("good.t3b", fixtures::writeT3b(fixtures::unskinnedCube(), 0, 7));
    struct Case {
        const char* what;
        std::string path;
        const char* logged;
    };
    // The climbing path leaves the folder and comes straight back: for a folder "t" it is
    // "../t/good.t3b", which does name an existing file. A null in the last column means that the
    // case makes no demand on the log, not that the log must stay empty.
    const Case cases[] = {
        {"no model named", "", nullptr},
        {"a missing file", "none.t3b", nullptr},
        {"an absolute path", folder.file("good.t3b"), "is an absolute path"},
        {"a path climbing out", tessel::joinText("../", folder.path().filename().string(), "/good.t3b"),
         "climbs out"},
        {"a file that does not load", "broken.t3b", "'broken.t3b' did not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps a message of an earlier one from satisfying this
        // check.
        LogCapture logs;
        Sprite3D* sprite = spriteOf(tessel::joinText("<Sprite3D Name=\"s\"><FileData Path=\"", c.path,
                                                     "\" Type=\"Normal\"/></Sprite3D>"));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getMeshCount(), 0u);
        // The name shows that the node's own properties are still applied when there is no model.
        EXPECT_EQ(sprite->getName(), "s");
        if (c.logged) {
            EXPECT_TRUE(logs.sawLineContaining(c.logged));
        }
    }
}

TEST_F(Sprite3DReaderTest, ALayoutBuildsASkinnedSpriteUnderItsSceneRoot) {
    const std::string model =
        putModel("walker.t3b", fixtures::writeT3b(fixtures::skinnedThreeBoneModel(), 0, 7));
    LytFileBuilder file;
    flatbuffers::FlatBufferBuilder& b = file.builder();
    NodeOptionsSpec spec;
    spec.name = "walker";
    // A FlatBuffers struct is stored inline in its table, hence the pointer to a local value,
    // which has to live only until the table is created.
    const lyt::Vec3 position(0, 0, -4);
    const auto node3D = lyt::CreateNode3DOption(b, file.nodeOptions(spec), &position);
    // The last three arguments are the action flag, the flip and the light flag; the 2 comes back
    // below as the light mask.
    const auto sprite = lyt::CreateSprite3DOptions(
        b, node3D, lyt::CreateResourceReferenceDirect(b, model.c_str(), "", 1), false, false, 2);
    const Data bytes =
        file.finish(file.node("GameNode3D", lyt::CreateGameNode3DOptionDirect(b, "world").Union(),
                              {file.node("Sprite3D", sprite.Union())}));
    Node* root = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
    ASSERT_NE(root, nullptr);
    auto* walker = dynamic_cast<Sprite3D*>(root->getChildByName("walker"));
    ASSERT_NE(walker, nullptr);
    EXPECT_GT(walker->getMeshCount(), 0u);
    ASSERT_NE(walker->getSkeleton(), nullptr);
    EXPECT_GT(walker->getSkeleton()->getBoneCount(), 0u);
    EXPECT_EQ(walker->getLightMask(), 2u);
    EXPECT_FLOAT_EQ(walker->getPosition3D().z, -4);
}

TEST_F(Sprite3DReaderTest, RunActionLoopsTheModelsFirstClip) {
    const std::string strip =
        putModel("strip.t3b", fixtures::writeT3b(fixtures::skinnedStripModel(2, 3), 0, 7));
    const std::string cube = putModel("cube.t3b", fixtures::writeT3b(fixtures::unskinnedCube(), 0, 7));
    struct Case {
        const char* what;
        std::string model;
        bool runAction;
        int actions;
    };
    // An action needs both the flag and a clip in the model. Leaving out any of the two, or the
    // file itself, still gives a sprite, but with no action.
    const Case cases[] = {
        {"a clip and the flag", strip, true, 1},
        {"a clip without the flag", strip, false, 0},
        {"the flag on a model without clips", cube, true, 0},
        {"the flag without a model file", "none.t3b", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite3D* sprite = spriteFromLayout(c.model, c.runAction);
        ASSERT_NE(sprite, nullptr);
        // The count is right although the layout was never put on stage: the action is registered
        // while the node is being built.
        EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(sprite),
                  c.actions);
    }

    Sprite3D* sprite = spriteFromLayout(strip, true);
    ASSERT_NE(sprite, nullptr);
    ActionManager* actions = Director::getInstance()->getActionManager();
    ASSERT_EQ(actions->getNumberOfRunningActionsInTarget(sprite), 1);
    // The one action, untagged, is a forever loop of the whole clip "bend" (one second).
    auto* loop = dynamic_cast<RepeatForever*>(actions->getActionByTag(Action::kInvalidTag, sprite));
    ASSERT_NE(loop, nullptr);
    auto* animate = dynamic_cast<Animate3D*>(loop->getInnerAction());
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);

    // Actions of a node off stage wait: the layout joins the running scene.
    scene()->addChild(sprite->getParent());
    // The clip's keys turn bone1 by 0, 45 and 90 degrees at 0, 0.5 and 1 s: half a second in, 45 degrees;
    // a whole loop later, the same again. (Key times only: the configured quality may pick nearest keys.)
    Bone3D* bone = sprite->getSkeleton()->getBoneByName("bone1");
    ASSERT_NE(bone, nullptr);
    // Frames add up over the calls: after 1, 30 and 60 the clip has seen 91. The angle is read
    // from where the bone's local matrix sends the X axis; at 45 degrees that is about (0.707,
    // 0.707), and atan2 gives 45 back. The bone matrices are updated first so that the reading
    // follows the latest pose.
    auto degreesAfter = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            stepFrame();
        }
        sprite->getSkeleton()->updateBoneMatrix();
        Vec3 along;
        bone->getLocalMat().transformVector(Vec3(1, 0, 0), &along);
        return std::atan2(along.y, along.x) * 180.0f / 3.14159265f;
    };
    // The first frame shows the start of the clip; thirty more make half a second.
    EXPECT_NEAR(degreesAfter(1), 0.0f, 0.5f);
    EXPECT_NEAR(degreesAfter(30), 45.0f, 0.5f);
    // Sixty frames are one full second, so the pose repeats. A clip played only once would have
    // come to rest at its last key, 90 degrees, which is why the middle of the clip is compared
    // and not its end.
    EXPECT_NEAR(degreesAfter(60), 45.0f, 0.5f) << "the loop starts the clip again";
    EXPECT_FALSE(loop->isDone());
}

// Compares one pixel over three frames: with both lights, with the directional one off, and with
// the layout's camera hidden.
TEST_F(Sprite3DReaderTest, ALayoutsSpriteIsDrawnThroughItsCameraAndLitByItsLight) {
    // The cube's material names this texture: without the file its mesh draws nothing.
    flatImage("crate.png", 4, 4, 0xffffffff);
    const std::string model = putModel("box.t3b", fixtures::writeT3b(fixtures::unskinnedCube(), 0, 7));
    LytFileBuilder file;
    flatbuffers::FlatBufferBuilder& b = file.builder();
    // Position and rotation are copied into the table during the call, so the temporaries passed
    // by the callers may end with their statement. The null stands in the place of the scale,
    // which keeps its default.
    auto node3D = [&](const char* name, const lyt::Vec3& position, const lyt::Vec3& rotation,
                      int cameraMask) {
        NodeOptionsSpec spec;
        spec.name = name;
        return lyt::CreateNode3DOption(b, file.nodeOptions(spec), &position, &rotation, nullptr, cameraMask);
    };
    const lyt::Vec3 origin(0, 0, 0);
    // The camera of flag USER1 looks down -Z from +Z; only the sprite carries that mask.
    const auto camera =
        lyt::CreateUserCameraOptions(b, node3D("eye", lyt::Vec3(0, 0, 4), origin, 2), 60.0f, 0.1f, 100.0f, 2);
    // A weak ambient light keeps the box visible after the sun is switched off, so the second
    // frame is dim rather than black.
    const auto ambient = lyt::CreateLight3DOption(b, node3D("fill", origin, origin, 0), true, 3, 1, 0.3f);
    // Turned half round, the light points down -Z onto the faces the camera sees.
    const auto sun =
        lyt::CreateLight3DOption(b, node3D("sun", origin, lyt::Vec3(0, 180, 0), 0), true, 0, 1, 1.0f);
    const auto sprite = lyt::CreateSprite3DOptions(
        b, node3D("box", origin, origin, 2), lyt::CreateResourceReferenceDirect(b, model.c_str(), "", 1));
    const Data bytes =
        file.finish(file.node("GameNode3D", lyt::CreateGameNode3DOptionDirect(b, "world").Union(),
                              {file.node("UserCamera", camera.Union()), file.node("Light3D", ambient.Union()),
                               file.node("Light3D", sun.Union()), file.node("Sprite3D", sprite.Union())}));
    Node* root = LytLoader::getInstance()->createNodeWithData(bytes, nullptr);
    ASSERT_NE(root, nullptr);
    auto* box = dynamic_cast<Sprite3D*>(root->getChildByName("box"));
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->getMeshCount(), 0u);
    // The named node of a light is only a holder and the light itself is its first child, whereas
    // the sprite and the camera are found directly by name.
    Node* sunHolder = root->getChildByName("sun");
    ASSERT_NE(sunHolder, nullptr);
    auto* light = dynamic_cast<BaseLight*>(sunHolder->getChildren().at(0));
    ASSERT_NE(light, nullptr);
    scene()->addChild(root);
    // The model's box centred on the origin, where the camera looks.
    const AABB& bounds = box->getAABB();
    // The centre is copied out before the sprite moves. A box from 0 to 1 on each axis has its
    // centre at 0.5 and is moved by -0.5.
    const Vec3 centre = (bounds.min + bounds.max) * 0.5f;
    box->setPosition3D(Vec3(-centre.x, -centre.y, -centre.z));

    // The 2D scene's frame clears colour only; the sprite is drawn with the depth test.
    auto renderWithDepth = [this] {
        // glClear obeys the depth mask: with writes switched off, the depths of the frame before
        // would stay and could reject the same box drawn again at the same distance.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        renderScene();
    };
    renderWithDepth();
    const uint32_t lit = pixelAt(32, 32);
    light->setEnabled(false);
    renderWithDepth();
    const uint32_t dim = pixelAt(32, 32);
    // The top byte of each pixel is compared with a margin: if the fill alone gives 70, the lit
    // pixel must reach at least 111.
    EXPECT_GT(int(lit >> 24), int(dim >> 24) + 40)
        << std::hex << lit << " lit, " << dim << " by the fill alone";
    EXPECT_GT(int(dim >> 24), 0) << "the fill light still shows it";
    // Only the layout's camera shows the sprite: hidden, it leaves the default camera nothing to draw.
    auto* eye = dynamic_cast<Camera*>(root->getChildByName("eye"));
    ASSERT_NE(eye, nullptr);
    eye->setVisible(false);
    renderWithDepth();
    // Zero in every channel, alpha included, is the bare cleared surface, so no other camera drew
    // the box.
    EXPECT_EQ(pixelAt(32, 32), 0x00000000u);
    root->removeFromParent();
}

} // namespace
} // namespace tessel::test
