// The fixture of the 3D layout-reader tests: the layout readers' scene on the headless surface with the
// test folder as a resource folder (layouts name files relative to one), sky-box faces written for the
// test, and the shared sky box, the model and clip caches cleared after each test.
#pragma once

#include <string>
#include <vector>

#include "3d/Animation3DCache.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "3d/reader/GameNode3DReader.h"
#include "3d/reader/Light3DReader.h"
#include "3d/reader/Node3DReader.h"
#include "3d/reader/Readers3D.h"
#include "3d/reader/Sprite3DReader.h"
#include "3d/reader/UserCameraReader.h"
#include "ReaderTestSupport.h"
#include "base/TextJoin.h"
#include "platform/FileUtils.h"

namespace tessel::test {

class Reader3DTest : public ReaderTest {
protected:
    static constexpr const char* kFaceNames[6] = {"left.png", "right.png",   "up.png",
                                                  "down.png", "forward.png", "back.png"};

    void SetUp() override {
        // Made before the fixture counts the live objects: the readers live for the whole run.
        mosaic::registerReaders3D();
        mosaic::Node3DReader::getInstance();
        mosaic::Sprite3DReader::getInstance();
        mosaic::UserCameraReader::getInstance();
        mosaic::Light3DReader::getInstance();
        mosaic::GameNode3DReader::getInstance();
        ReaderTest::SetUp();
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder.path().string(), true);
    }
    void TearDown() override {
        clearSharedSkyBox();
        // The model and clip caches and the built-in materials live for the run: each test leaves them
        // empty.
        Animation3DCache::destroyInstance();
        Sprite3DCache::getInstance()->removeAllSprite3DData();
        Sprite3DMaterial::releaseBuiltInMaterial();
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        ReaderTest::TearDown();
    }

    /// Six 4 x 4 faces of one colour in the test folder, under kFaceNames.
    void writeFaces(uint32_t rgba) {
        for (const char* name : kFaceNames) {
            flatImage(name, 4, 4, rgba);
        }
    }

    /// The six face elements of an editor element, naming `names` (kFaceNames when empty).
    static std::string faceXml(const std::vector<std::string>& names = {}) {
        static const char* const kElements[6] = {"LeftImage", "RightImage",   "UpImage",
                                                 "DownImage", "ForwardImage", "BackImage"};
        std::string xml;
        for (int i = 0; i < 6; ++i) {
            const std::string name = names.empty() ? kFaceNames[i] : names[static_cast<size_t>(i)];
            if (!name.empty()) {
                xml += tessel::joinText("<", kElements[i], " Path=\"", name, "\" Type=\"Normal\"/>");
            }
        }
        return xml;
    }

    /// A scene root read from XML: sets or clears the shared sky box.
    Node* sceneRoot(const std::string& attributes, const std::string& children) {
        mosaic::GameNode3DReader* reader = mosaic::GameNode3DReader::getInstance();
        return build(reader, fromXml(reader, tessel::joinText("<GameNode3D ", attributes, ">", children,
                                                              "</GameNode3D>")));
    }

    void clearSharedSkyBox() {
        mosaic::GameNode3DReader* reader = mosaic::GameNode3DReader::getInstance();
        reader->setPropsWithFlatBuffers(Node::create(), fromXml(reader, "<GameNode3D/>"));
    }

    std::vector<std::string> _searchPaths;
};

} // namespace tessel::test
