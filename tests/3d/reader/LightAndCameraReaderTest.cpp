// The light, camera and scene-root readers: one light of each type under its holder, the editor's light
// and camera texts, perspective cameras with their flag, and the sky boxes of cameras and scene roots
// (complete, incomplete, shared, and with names that leave the resource folders).
#include <cmath>

#include <gtest/gtest.h>

#include "2d/AmbientLight.h"
#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "2d/DirectionLight.h"
#include "2d/PointLight.h"
#include "2d/SpotLight.h"
#include "Reader3DTestSupport.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "renderer/TextureCube.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using LightAndCameraReaderTest = Reader3DTest;
namespace lyt = mosaic::lyt;

// Gives null in three cases: no holder, a child count other than one, or a single child that is
// not a light. A caller that asserts on the result therefore also checks that nothing else was put
// under the holder.
BaseLight* onlyLight(Node* holder) {
    if (!holder || holder->getChildrenCount() != 1) {
        return nullptr;
    }
    return dynamic_cast<BaseLight*>(holder->getChildren().at(0));
}

// Builds the same element four times with a different Type, so that a difference between the
// lights can come from the type alone. The place goes to the holder and the light values go to its
// child; checking z on both, 3 and 0, shows that the position is not applied twice.
TEST_F(LightAndCameraReaderTest, EachLightTypeMakesItsWhiteLightUnderAPlainHolder) {
    mosaic::Light3DReader* reader = mosaic::Light3DReader::getInstance();
    struct Case {
        const char* type;
        LightType expected;
    };
    // Pairs the editor's text with the light type it must become. A new type needs a row here, and
    // a branch below if it has values of its own.
    const Case cases[] = {{"DIRECTIONAL", LightType::DIRECTIONAL},
                          {"POINT", LightType::POINT},
                          {"SPOT", LightType::SPOT},
                          {"AMBIENT", LightType::AMBIENT}};
    for (const Case& c : cases) {
        // Adds the type's text to the failure messages of this round, as the assertions are shared
        // by all four.
        SCOPED_TRACE(c.type);
        Node* holder = build(
            reader, fromXml(reader, tessel::joinText("<Light3D Name=\"lamp\" Type=\"", c.type,
                                                     "\" Flag=\"LIGHT2\" Intensity=\"0.75\" Range=\"40\" "
                                                     "OuterAngle=\"60\" Enable=\"False\"><Position3D X=\"1\" "
                                                     "Y=\"2\" Z=\"3\"/></Light3D>")));
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(dynamic_cast<BaseLight*>(holder), nullptr) << "the holder is a plain node";
        EXPECT_EQ(holder->getName(), "lamp");
        EXPECT_FLOAT_EQ(holder->getPosition3D().z, 3) << "the holder carries the place";
        BaseLight* light = onlyLight(holder);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getLightType(), c.expected);
        EXPECT_FLOAT_EQ(light->getPosition3D().z, 0) << "the light stays at the holder's origin";
        EXPECT_EQ(light->getColor(), ColorRGB(255, 255, 255));
        EXPECT_FLOAT_EQ(light->getIntensity(), 0.75f);
        EXPECT_FALSE(light->isEnabled());
        // LIGHT2 is bit 2 of the mask: 1 << 2 = 4.
        EXPECT_EQ(light->getLightFlag(), 4u);
        // A cast that gives null skips the checks, so lights without a range or a cone are tested
        // on the common values alone.
        if (auto* point = dynamic_cast<PointLight*>(light)) {
            EXPECT_FLOAT_EQ(point->getRange(), 40);
        }
        if (auto* spot = dynamic_cast<SpotLight*>(light)) {
            EXPECT_FLOAT_EQ(spot->getRange(), 40);
            EXPECT_FLOAT_EQ(spot->getInnerAngle(), 0);
            // OuterAngle holds the full cone in degrees, while the light takes the half angle in
            // radians: 60 / 2 = 30 degrees, and 30 * pi / 180 = 0.5236. The tolerance allows for
            // the rounded constant.
            EXPECT_NEAR(spot->getOuterAngle(), 0.5236f, 1e-4) << "half the cone, in radians";
        }
    }
}

// Looks at the table the XML is turned into, before a light is made from it. Text that cannot be
// read leaves the default in place instead of failing the whole element: type 0, flag 0, intensity
// 1, range 5, outer angle 30, enabled.
TEST_F(LightAndCameraReaderTest, LightXmlDefaultsHoldForMissingAndMalformedValues) {
    mosaic::Light3DReader* reader = mosaic::Light3DReader::getInstance();
    struct Case {
        const char* what;
        const char* xml;
        int type, flag;
        float intensity, range, outerAngle;
        bool enabled;
    };
    // The columns after the XML are type, flag, intensity, range, outer angle and enabled. Flag
    // texts become single bits: LIGHT0 gives 1 and LIGHT12 gives 1 << 12 = 4096, while LIGHT13 is
    // not known and leaves 0. The switch compares the exact text, so a lower-case "true" counts as
    // off.
    const Case cases[] = {
        {"nothing given", "<Light3D/>", 0, 0, 1, 5, 30, true},
        {"unknown texts keep the value", "<Light3D Type=\"LASER\" Flag=\"LIGHT13\"/>", 0, 0, 1, 5, 30, true},
        {"malformed numbers", "<Light3D Intensity=\"bright\" Range=\"5m\" OuterAngle=\"\"/>", 0, 0, 1, 5, 30,
         true},
        {"the highest flag and a plain switch", "<Light3D Type=\"POINT\" Flag=\"LIGHT12\" Enable=\"True\"/>",
         1, 4096, 1, 5, 30, true},
        {"anything but True switches off", "<Light3D Enable=\"true\" Flag=\"LIGHT0\"/>", 0, 1, 1, 5, 30,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Generated table types hide their Table base, which is why the generic pointer is
        // reinterpreted. Nothing checks the cast: the type named here must be the one this reader
        // writes.
        const auto* table = reinterpret_cast<const lyt::Light3DOption*>(fromXml(reader, c.xml));
        EXPECT_EQ(table->type(), c.type);
        EXPECT_EQ(table->flag(), c.flag);
        EXPECT_FLOAT_EQ(table->intensity(), c.intensity);
        EXPECT_FLOAT_EQ(table->range(), c.range);
        EXPECT_FLOAT_EQ(table->outerAngle(), c.outerAngle);
        EXPECT_EQ(table->enabled(), c.enabled);
        // The common 3D node options are written even for a bare element.
        EXPECT_NE(table->node3DOption(), nullptr);
    }
}

// Type numbers on both sides of the known range 0 to 3. They are written straight into a table,
// because the XML path keeps the default for a text it does not know and so could not produce
// them.
TEST_F(LightAndCameraReaderTest, AnUnknownLightTypeGivesTheHolderWithoutALight) {
    mosaic::Light3DReader* reader = mosaic::Light3DReader::getInstance();
    for (int type : {-1, 4, 99}) {
        SCOPED_TRACE(type);
        // The builder is kept in the fixture's _files, as the table pointer taken below points
        // into the builder's own buffer and is valid only as long as that buffer.
        flatbuffers::FlatBufferBuilder& b = _files.emplace_back().builder();
        // The leading 0 is a null offset, so that field is left out of the table; the holder must
        // be built without it.
        b.Finish(lyt::CreateLight3DOption(b, 0, true, type, 1, 1.0f, 5.0f, 30.0f));
        // A fresh capture for each type, so that the line found below was logged for this type and
        // not for an earlier one.
        LogCapture logs;
        Node* holder = build(reader, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer()));
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->getChildrenCount(), 0u);
        EXPECT_TRUE(logs.sawLineContaining("holds no light"));
    }
}

// No field is stored in the table, so each value read from it is the schema's default. The camera
// must then come out as a usable perspective, with its aspect ratio taken from the window.
TEST_F(LightAndCameraReaderTest, ACameraTableWithoutValuesMakesTheDefaultPerspective) {
    mosaic::UserCameraReader* reader = mosaic::UserCameraReader::getInstance();
    flatbuffers::FlatBufferBuilder& b = _files.emplace_back().builder();
    b.Finish(lyt::CreateUserCameraOptions(b));
    auto* camera =
        dynamic_cast<Camera*>(build(reader, flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer())));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getFieldOfView(), 60);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 1);
    EXPECT_FLOAT_EQ(camera->getFarPlane(), 1000);
    const Size window = Director::getInstance()->getWinSize();
    // Guards the division in the next check; a window without height would give no meaningful
    // ratio to compare with.
    ASSERT_GT(window.height, 0);
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), window.width / window.height);
    // Flag 0 means the table asked for none; the reader passes that on without putting a flag of
    // its own in its place.
    EXPECT_EQ(camera->getCameraFlag(), 0);
    // The cast is null both for a camera without a brush and for one with a brush of another kind,
    // and either is accepted.
    EXPECT_EQ(dynamic_cast<CameraBackgroundSkyBoxBrush*>(camera->getBackgroundBrush()), nullptr)
        << "no sky box without one asked for";
}

// Most of the rows settle how two attributes share one field. UserCameraFlagMode and
// CameraFlagData both set the camera flag, and the sky box is on when SkyBoxEnabled and
// SkyBoxValid both hold, the latter being taken as true when it is missing.
TEST_F(LightAndCameraReaderTest, CameraXmlGivesTheFlagClipPlanesAndFieldOfView) {
    mosaic::UserCameraReader* reader = mosaic::UserCameraReader::getInstance();
    struct Case {
        const char* what;
        std::string xml;
        int flag;
        float fov, nearClip, farClip;
        bool skyBox;
    };
    // The columns after the XML are flag, field of view, near plane, far plane and sky box. Modes
    // become bits: DEFAULT gives 1 and USER2 gives 4. A number replaces the mode's bit and is not
    // merged with it: USER1 with 48 gives 48, where merging would give 2 | 48 = 50. The rows with
    // both attributes give them in either order, and a non-zero number wins each time.
    const Case cases[] = {
        {"defaults", "<UserCamera/>", 0, 60, 1, 1000, false},
        {"values",
         "<UserCamera Fov=\"45.5\" UserCameraFlagMode=\"USER2\"><ClipPlane X=\"0.5\" "
         "Y=\"300\"/></UserCamera>",
         4, 45.5f, 0.5f, 300, false},
        {"a non-zero flag number replaces the mode",
         "<UserCamera UserCameraFlagMode=\"USER1\" CameraFlagData=\"48\"/>", 48, 60, 1, 1000, false},
        {"a zero flag number keeps it", "<UserCamera UserCameraFlagMode=\"DEFAULT\" CameraFlagData=\"0\"/>",
         1, 60, 1, 1000, false},
        {"the mode counts only while no flag is set",
         "<UserCamera CameraFlagData=\"32\" UserCameraFlagMode=\"USER4\"/>", 32, 60, 1, 1000, false},
        {"malformed numbers and an unknown mode",
         "<UserCamera Fov=\"wide\" UserCameraFlagMode=\"USER9\"><ClipPlane X=\"near\"/></UserCamera>", 0, 60,
         1, 1000, false},
        {"a sky box needs both switches", "<UserCamera SkyBoxEnabled=\"True\" SkyBoxValid=\"False\"/>", 0, 60,
         1, 1000, false},
        {"a sky box valid unless said otherwise", "<UserCamera SkyBoxEnabled=\"True\"/>", 0, 60, 1, 1000,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* table = reinterpret_cast<const lyt::UserCameraOptions*>(fromXml(reader, c.xml));
        EXPECT_EQ(table->cameraFlag(), c.flag);
        EXPECT_FLOAT_EQ(table->fov(), c.fov);
        EXPECT_FLOAT_EQ(table->nearClip(), c.nearClip);
        EXPECT_FLOAT_EQ(table->farClip(), c.farClip);
        EXPECT_EQ(table->skyBoxEnabled(), c.skyBox);
    }
    // Carries one row on from the table to a real camera. The index picks the "values" row, so a
    // row inserted before it would break the numbers expected below.
    auto* camera = dynamic_cast<Camera*>(build(reader, fromXml(reader, cases[1].xml)));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getCameraFlag(), 4);
    EXPECT_FLOAT_EQ(camera->getFieldOfView(), 45.5f);
}

// The face order matters because a cube texture takes its images by position: two swapped names
// would still load, but show the wrong side. The test therefore compares the texture's paths one
// by one with the order of kFaceNames.
TEST_F(LightAndCameraReaderTest, ACameraWithSixFacesGetsItsOwnSkyBoxInFaceOrder) {
    writeFaces(0x00ff00ff);
    mosaic::UserCameraReader* reader = mosaic::UserCameraReader::getInstance();
    auto* camera = dynamic_cast<Camera*>(
        build(reader, fromXml(reader, tessel::joinText("<UserCamera SkyBoxEnabled=\"True\">", faceXml(),
                                                       "</UserCamera>"))));
    ASSERT_NE(camera, nullptr);
    auto* brush = dynamic_cast<CameraBackgroundSkyBoxBrush*>(camera->getBackgroundBrush());
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(brush->getTexture(), nullptr);
    const std::vector<std::string>& paths = brush->getTexture()->getImagePaths();
    // Fatal, because the loop below indexes six entries.
    ASSERT_EQ(paths.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(paths[i], kFaceNames[i]) << "left to back are +X to -Z";
    }
    // The shared brush belongs to scene roots; a camera that builds its own box must leave it
    // alone, or that sky would spread to other cameras.
    EXPECT_EQ(mosaic::GameNode3DReader::getSkyBoxBrush(), nullptr) << "a camera's own box is not shared";
}

// Follows the shared brush through its life: a scene root with six usable faces sets it, cameras
// without a usable box of their own take it, and the next root without a complete box clears it.
// The root must be built before the cameras, since they look the brush up while they are built.
TEST_F(LightAndCameraReaderTest, ASceneRootsCompleteSkyBoxIsSharedWithCamerasWithoutOne) {
    writeFaces(0x0000ffff);
    Node* root = sceneRoot("Name=\"world\" UserData=\"props\" SkyBoxEnabled=\"True\"", faceXml());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "world");
    // UserData is not kept on the node itself but in a component that is found by its name.
    auto* extension = dynamic_cast<mosaic::ComExtensionData*>(root->getComponent("ComExtensionData"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->getCustomProperty(), "props");
    CameraBackgroundSkyBoxBrush* shared = mosaic::GameNode3DReader::getSkyBoxBrush();
    ASSERT_NE(shared, nullptr);

    mosaic::UserCameraReader* reader = mosaic::UserCameraReader::getInstance();
    const std::string cameras[] = {
        "<UserCamera/>",
        // Its own box lacks a face: the shared one stands in.
        "<UserCamera SkyBoxEnabled=\"True\">" +
            faceXml({"left.png", "right.png", "up.png", "down.png", "forward.png", ""}) + "</UserCamera>",
    };
    for (const std::string& xml : cameras) {
        SCOPED_TRACE(xml);
        auto* camera = dynamic_cast<Camera*>(build(reader, fromXml(reader, xml)));
        ASSERT_NE(camera, nullptr);
        // Compares pointers: the camera must hold the very same brush, not a second one made from
        // the same faces.
        EXPECT_EQ(camera->getBackgroundBrush(), shared);
    }

    // The next scene root without a complete box clears it.
    sceneRoot("SkyBoxEnabled=\"True\"",
              faceXml({"left.png", "right.png", "up.png", "down.png", "forward.png", "missing.png"}));
    // A brush kept from the earlier root would give the old scene's sky to the cameras of the next
    // one.
    EXPECT_EQ(mosaic::GameNode3DReader::getSkyBoxBrush(), nullptr);
}

// The first two names lead to a face that does exist, so a missing file cannot be the reason for
// the refusal. With a scratch folder called "x", the second is "../x/back.png", which climbs out
// and comes straight back to the same image.
TEST_F(LightAndCameraReaderTest, SkyBoxFacesOutsideTheResourceFoldersMakeNoBrush) {
    writeFaces(0xff0000ff);
    struct Case {
        const char* what;
        std::string face;
        const char* logged;
    };
    // The last row has no log text: an empty name is a face not given, and the missing brush is
    // all that is checked for it.
    const Case cases[] = {
        {"an absolute path", folder.file("back.png"), "is an absolute path"},
        {"a path climbing out", tessel::joinText("../", folder.path().filename().string(), "/back.png"),
         "climbs out"},
        {"a missing face", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        // The returned node is not needed; the result is read from the shared brush, which
        // building a root sets or clears.
        sceneRoot("SkyBoxEnabled=\"True\"",
                  faceXml({"left.png", "right.png", "up.png", "down.png", "forward.png", c.face}));
        EXPECT_EQ(mosaic::GameNode3DReader::getSkyBoxBrush(), nullptr);
        if (c.logged) {
            EXPECT_TRUE(logs.sawLineContaining(c.logged));
        }
    }
    // The same faces by plain names do make one: the refusals above are the names'.
    sceneRoot("SkyBoxEnabled=\"True\"", faceXml());
    EXPECT_NE(mosaic::GameNode3DReader::getSkyBoxBrush(), nullptr);
}

// Reads the scene root's table directly. A bare element must still give a left face entry whose
// path is empty, so a reader of the table finds an entry there and not a null pointer.
TEST_F(LightAndCameraReaderTest, SceneRootXmlDefaults) {
    mosaic::GameNode3DReader* reader = mosaic::GameNode3DReader::getInstance();
    const auto* defaults = reinterpret_cast<const lyt::GameNode3DOption*>(fromXml(reader, "<GameNode3D/>"));
    EXPECT_EQ(defaults->skyBoxMask(), 1);
    EXPECT_FALSE(defaults->skyBoxEnabled());
    EXPECT_FALSE(defaults->useDefaultLight());
    // Fatal, as the next line reads through this pointer.
    ASSERT_NE(defaults->leftFileData(), nullptr);
    EXPECT_EQ(defaults->leftFileData()->path()->str(), "");
    const auto* given = reinterpret_cast<const lyt::GameNode3DOption*>(fromXml(
        reader,
        "<GameNode3D Name=\"w\" FrameEvent=\"f\" UserData=\"u\" skyBoxMask=\"x7\" UseDefaultLight=\"True\" "
        "SkyBoxEnabled=\"True\" SkyBoxValid=\"True\"/>"));
    EXPECT_EQ(given->name()->str(), "w");
    EXPECT_EQ(given->frameEvent()->str(), "f");
    EXPECT_EQ(given->customProperty()->str(), "u");
    EXPECT_EQ(given->skyBoxMask(), 1) << "a malformed mask keeps the default";
    EXPECT_TRUE(given->useDefaultLight());
    EXPECT_TRUE(given->skyBoxEnabled());
}

// Renders twice with the same files in place, so that the camera joining the scene is the one
// change between the two pictures.
TEST_F(LightAndCameraReaderTest, TheSkyBoxIsDrawnBehindTheCamerasScene) {
    writeFaces(0x00ff00ff);
    mosaic::UserCameraReader* reader = mosaic::UserCameraReader::getInstance();
    auto* camera = dynamic_cast<Camera*>(build(
        reader,
        fromXml(reader, tessel::joinText("<UserCamera SkyBoxEnabled=\"True\" UserCameraFlagMode=\"USER1\">",
                                         faceXml(), "</UserCamera>"))));
    ASSERT_NE(camera, nullptr);
    renderScene();
    // Proves that the surface is not already green, without which the checks after the second
    // render would mean nothing.
    EXPECT_FALSE(colourNear(pixelAt(32, 32), 0x00ff00ff, 8)) << "no sky before the camera is in the scene";
    scene()->addChild(camera);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), 0x00ff00ff, 8)) << std::hex << pixelAt(32, 32);
    // A second pixel, well away from the first, shows that the sky spreads over the surface and is
    // not just a patch in the middle.
    EXPECT_TRUE(colourNear(pixelAt(2, 61), 0x00ff00ff, 8)) << std::hex << pixelAt(2, 61);
}

} // namespace
} // namespace tessel::test
