// Names read from files, resolved by every reader that takes one, against every kind of root (the
// resource folder, a search path, the writable folder): a name that climbs out of the root its file lies
// in, an absolute one, or one whose link inside the root leads out of it, loads nothing, however the root
// was made; names inside the root still load.
#include <gtest/gtest.h>

#include <flatbuffers/flatbuffers.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2d/ParticleSystemQuad.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/TMXMapInfo.h"
#include "2d/TMXTilesetInfo.h"
#include "3d/Bundle3D.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "ModelFixture.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/mosaic/LayoutResourcePath.h"
#include "editor-support/mosaic/ResourceReferenceRule.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

namespace fx = tessel::fixtures;
using test::LogCapture;
using test::QuadrantSheet;

enum class RootKind { ResourceFolder, SearchPath, WritableFolder };

const char* nameOf(RootKind kind) {
    switch (kind) {
    case RootKind::ResourceFolder:
        return "resource folder";
    case RootKind::SearchPath:
        return "search path";
    case RootKind::WritableFolder:
        return "writable folder";
    }
    return "?";
}

class PathConfinementTest : public test::SpriteSceneTest {
protected:
    void SetUp() override {
        // Singletons for the whole run: made before the test counts its live objects.
        mosaic::ArmatureDataManager::getInstance();
        mosaic::DataReaderHelper::getInstance();
        SpriteSceneTest::SetUp();
        _savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override {
        for (const std::string& path : _armatureFiles) {
            mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(path);
        }
        LinuxFileUtils::setResourceRoot("");
        FileUtils::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
        SpriteSceneTest::TearDown();
    }

    // Makes <folder>/<kind>/root/ a root of that kind, with "data/tex.png" and "shared/tex.png" inside it
    // and "outside.png" just above it (each with its sheet's property list, for armature files).
    std::string makeRoot(RootKind kind) {
        const std::string base = folder.file(std::string(nameOf(kind))) + "/";
        const std::string root = base + "root/";
        for (const std::string& stem : {root + "data/tex", root + "shared/tex", base + "outside"}) {
            std::filesystem::create_directories(std::filesystem::path(stem).parent_path());
            EXPECT_TRUE(test::writePng(stem + ".png", QuadrantSheet::image()));
            EXPECT_TRUE(test::writeText(stem + ".plist", QuadrantSheet::plist(1, "")));
        }
        FileUtils::destroyInstance();
        LinuxFileUtils::setResourceRoot(kind == RootKind::ResourceFolder ? root
                                                                         : folder.file("empty-resources"));
        FileUtils* files = FileUtils::getInstance();
        if (kind == RootKind::SearchPath) {
            files->addSearchPath(root);
        } else if (kind == RootKind::WritableFolder) {
            files->setWritablePath(root);
        }
        _outside = base + "outside.png";
        return root;
    }

public:
    // Each reader puts its file in <root>/data/, naming `name`, and gives the full path of what it took
    // for that name; empty when it took nothing.
    std::string objTexture(const std::string& root, const std::string& name) {
        EXPECT_TRUE(test::writeText(root + "data/two.obj", fx::twoShapeObj("two.mtl")));
        EXPECT_TRUE(test::writeText(root + "data/two.mtl", fx::twoMaterialMtl(name)));
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        if (!Bundle3D::loadObj(&meshes, &materials, &nodes, root + "data/two.obj")) {
            return "";
        }
        return materials.materials.at(0).textures.at(0).filename;
    }
    std::string bundleTexture(const std::string& root, const std::string& name, bool binary) {
        fx::Model model = fx::unskinnedCube();
        model.materials.at(0).textures.at(0).path = name;
        const std::string path = root + (binary ? "data/cube.t3b" : "data/cube.t3t");
        if (binary) {
            const std::vector<uint8_t> bytes = fx::writeT3b(model, 0, 7);
            EXPECT_TRUE(test::writeText(path, std::string(bytes.begin(), bytes.end())));
        } else {
            EXPECT_TRUE(test::writeText(path, fx::writeT3t(model, "0.3")));
        }
        Bundle3D bundle;
        MaterialDatas materials;
        if (!bundle.load(path) || !bundle.loadMaterials(&materials)) {
            return "";
        }
        return materials.materials.at(0).textures.at(0).filename;
    }
    // Layout references name files under the search paths, not beside the layout: "data/" is written in.
    static std::string layoutFile(const std::string& name, bool threeD) {
        flatbuffers::FlatBufferBuilder builder;
        builder.Finish(mosaic::lyt::CreateResourceReferenceDirect(builder, name.c_str(), "", 0));
        const auto* reference =
            flatbuffers::GetRoot<mosaic::lyt::ResourceReference>(builder.GetBufferPointer());
        const std::string resolved = threeD ? mosaic::existingLayoutResource(reference, "texture")
                                            : mosaic::ResourceReferenceRule::resolve(reference).path;
        return resolved.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(resolved);
    }
    static std::string tmxTileset(const std::string& root, const std::string& name) {
        const std::string path = root + "data/map.tmx";
        EXPECT_TRUE(test::writeText(
            path, tessel::joinText("<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" "
                                   "tileheight=\"8\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" "
                                   "tileheight=\"8\"><image source=\"",
                                   name, "\" width=\"32\" height=\"32\"/></tileset></map>")));
        TMXMapInfo* info = TMXMapInfo::create(path);
        if (!info || info->getTilesets().empty()) {
            return "";
        }
        return info->getTilesets().at(0)->sourceImage;
    }
    static std::string particleTexture(const std::string& root, const std::string& name) {
        const std::string path = root + "data/fire-" + std::to_string(++s_particleFiles) + ".plist";
        EXPECT_TRUE(test::writeText(
            path, test::plistDocument(test::plistDict({{"maxParticles", test::plistInteger(3)},
                                                       {"textureFileName", test::plistString(name)}}))));
        ParticleSystemQuad* system = ParticleSystemQuad::create(path);
        if (!system || !system->getTexture()) {
            return "";
        }
        return Director::getInstance()->getTextureCache()->getTextureFilePath(system->getTexture());
    }
    std::string armatureSheet(const std::string& root, const std::string& name) {
        const std::string path = root + "data/rig-" + std::to_string(_armatureFiles.size()) + ".ExportJson";
        EXPECT_TRUE(test::writeText(path, R"({"armature_data": [{"name": "rig"}], "config_file_path": [")" +
                                              name + "\"]}"));
        _armatureFiles.push_back(path);
        mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("upright.png");
        std::string sheet =
            frame ? Director::getInstance()->getTextureCache()->getTextureFilePath(frame->getTexture()) : "";
        mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(path);
        return sheet;
    }

protected:
    std::string _outside;
    std::vector<std::string> _armatureFiles;
    std::vector<std::string> _savedSearchPaths;
    static inline int s_particleFiles = 0;
};

TEST_F(PathConfinementTest, EveryReaderRefusesNamesOutOfTheRootItsFileLiesInAndLoadsNamesInsideIt) {
    using Reader =
        std::function<std::string(PathConfinementTest&, const std::string& root, const std::string&)>;
    const struct ReaderRow {
        const char* name;
        Reader read;
        // Layout references name files from the top of a search path, so they never look in the writable
        // folder; every other name starts at its file's folder, "data/".
        bool layout;
        // What "../shared/tex.png" (for layouts "data/../shared/tex.png") gives, relative to the root:
        // readers differ in whether a name may move inside the root (empty: refused), and particle lists
        // keep only the file name, beside them.
        const char* withinRoot;
        // The log line of a refused climb; empty where the name's folder is dropped instead.
        const char* refusal;
    } readers[] = {
        {"OBJ and MTL", [](auto& t, auto& root, auto& n) { return t.objTexture(root, n); }, false,
         "data/../shared/tex.png", "climbs out"},
        {".t3b", [](auto& t, auto& root, auto& n) { return t.bundleTexture(root, n, true); }, false,
         "data/../shared/tex.png", "climbs out"},
        {".t3t", [](auto& t, auto& root, auto& n) { return t.bundleTexture(root, n, false); }, false,
         "data/../shared/tex.png", "climbs out"},
        {"layout reference", [](auto&, auto&, auto& n) { return layoutFile(n, false); }, true,
         "shared/tex.png", "climbs out"},
        {"3D layout reference", [](auto&, auto&, auto& n) { return layoutFile(n, true); }, true,
         "shared/tex.png", "climbs out"},
        {"TMX tileset", [](auto&, auto& root, auto& n) { return tmxTileset(root, n); }, false, "",
         "is refused"},
        {"particle texture", [](auto&, auto& root, auto& n) { return particleTexture(root, n); }, false,
         "data/tex.png", ""},
        {"armature sheet", [](auto& t, auto& root, auto& n) { return t.armatureSheet(root, n); }, false,
         "data/../shared/tex.png", "climbs out"},
    };
    for (const RootKind kind : {RootKind::ResourceFolder, RootKind::SearchPath, RootKind::WritableFolder}) {
        const std::string root = makeRoot(kind);
        // A picture and its sheet inside the root by name, outside it by real path.
        std::filesystem::create_symlink(_outside, root + "data/link.png");
        std::filesystem::create_symlink(std::filesystem::path(_outside).replace_extension(".plist"),
                                        root + "data/link.plist");
        for (const ReaderRow& reader : readers) {
            if (kind == RootKind::WritableFolder && reader.layout) {
                continue;
            }
            SCOPED_TRACE(std::string(reader.name) + " in the " + nameOf(kind));
            const std::string start = reader.layout ? "data/" : "";
            const std::string up = reader.layout ? "../" : "../../";
            EXPECT_EQ(reader.read(*this, root, start + "tex.png"), root + "data/tex.png")
                << "beside the file";
            EXPECT_EQ(reader.read(*this, root, start + "../shared/tex.png"),
                      *reader.withinRoot ? root + reader.withinRoot : "")
                << "moving inside the root";
            for (const std::string& climb : {up + "outside.png", up + "../../../../../../etc/passwd"}) {
                SCOPED_TRACE(climb);
                LogCapture log;
                EXPECT_EQ(reader.read(*this, root, climb), "");
                if (*reader.refusal) {
                    EXPECT_TRUE(log.sawLineContaining(reader.refusal));
                }
            }
            EXPECT_TRUE(std::filesystem::exists(_outside))
                << "the file is there: the name is what is refused";
            EXPECT_EQ(reader.read(*this, root, _outside), "") << "an absolute name";
            LogCapture log;
            EXPECT_EQ(reader.read(*this, root, start + "link.png"), "")
                << "a link inside the root to outside it";
            EXPECT_TRUE(log.sawLineContaining("through a link it leads to"));
        }
    }
}

} // namespace
} // namespace tessel
