// The content tools' output on the fixture bundle built with the tests: a packed sheet read through the
// engine's sprite-frame cache, its ".pvr.ccz" twin through the image decoder, generated armatures and
// tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/ZipUtils.h"
#include "data/DataFileCipher.h"
#include "ground/GameKeys.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel::test {
namespace {

const std::filesystem::path kBundle = std::filesystem::path(TESSEL_CONTENT_FIXTURE) / "Resources";

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ContentToolsTest : public SpriteSceneTest {
protected:
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SpriteSceneTest::TearDown();
    }
};

TEST_F(ContentToolsTest, APackedSheetLoadsWithItsFramesUntrimmedAndApart) {
    struct Row {
        const char* name;
        float width, height;
        uint32_t colour; // 0xRRGGBBAA of the recipe's fill
    };
    const Row rows[] = {{"wide.png", 30, 20, 0xFF0000FF},
                        {"tall.png", 10, 40, 0x00FF00FF},
                        {"square.png", 16, 16, 0x0000FFFF},
                        {"strip.png", 50, 12, 0xFFFFFFFF}};
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile((kBundle / "fix/sheet.plist").string());
    auto* texture = new Image();
    ASSERT_TRUE(texture->initWithImageFile((kBundle / "fix/sheet.png").string()));
    std::vector<Rect> rects;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SpriteFrame* frame = cache->getSpriteFrameByName(row.name);
        ASSERT_NE(frame, nullptr);
        const Rect rect = frame->getRectInPixels();
        EXPECT_TRUE(sizeIs(rect.size, row.width, row.height));
        EXPECT_TRUE(sizeIs(frame->getOriginalSizeInPixels(), row.width, row.height));
        EXPECT_FALSE(frame->isRotated());
        EXPECT_GE(rect.getMinX(), 2.0f);
        EXPECT_GE(rect.getMinY(), 2.0f);
        EXPECT_LE(rect.getMaxX(), float(texture->getWidth() - 2));
        EXPECT_LE(rect.getMaxY(), float(texture->getHeight() - 2));
        // Two pixels of clear padding between frames: grown by 2, no rectangle meets another.
        for (const Rect& other : rects) {
            const Rect grown(rect.origin.x - 2, rect.origin.y - 2, rect.size.width + 4, rect.size.height + 4);
            EXPECT_FALSE(grown.intersectsRect(Rect(other.origin.x + 0.5f, other.origin.y + 0.5f,
                                                   other.size.width - 1, other.size.height - 1)));
        }
        rects.push_back(rect);
        // The frame's centre in the texture shows the recipe's colour (rows from the top).
        const int cx = int(rect.getMidX()), cy = int(rect.getMidY());
        const unsigned char* p =
            texture->getData() + (size_t(cy) * size_t(texture->getWidth()) + size_t(cx)) * 4;
        const uint32_t pixel = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        EXPECT_EQ(pixel, row.colour);
    }
    texture->release();
}

TEST_F(ContentToolsTest, AnArchivedSheetBindsToItsPremultipliedArchive) {
    for (int i = 0; i < 4; ++i) {
        ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
    }
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile((kBundle / "fix/packed.plist").string());
    SpriteFrame* frame = cache->getSpriteFrameByName("packed_a.png");
    ASSERT_NE(frame, nullptr);
    const std::string texturePath =
        Director::getInstance()->getTextureCache()->getTextureFilePath(frame->getTexture());
    EXPECT_NE(texturePath.find("fix/packed.pvr.ccz"), std::string::npos) << texturePath;
    EXPECT_TRUE(frame->getTexture()->hasPremultipliedAlpha());
    EXPECT_FALSE(std::filesystem::exists(kBundle / "fix/packed.png")); // only the archive ships
}

// Every key whose reader default would change the look, on each template's output: skins' "kX"/"kY"
// (default one radian), textures' "pX"/"pY", movements' "lp", frames by "fi" from 0 to the duration.
TEST_F(ContentToolsTest, GeneratedArmaturesWriteEveryKeyWhoseDefaultChangesTheLook) {
    struct Row {
        const char* folder;
        const char* name;
        std::vector<std::string> bones;  // bones the rig must carry (the code looks some up by name)
        std::vector<std::string> looped; // its looped movements; every other one plays once
        const char* strikeMovement;      // carries the "act" event
    };
    const Row rows[] = {
        {"fx", "burst", {"body", "eye_l", "eye_r"}, {"stand"}, "attack0"},
        {"roles/hero",
         "hero",
         {"body", "head", "eye_l", "eye_r", "arm_l", "arm_r", "leg_l", "leg_r", "Layer32", "Layer30"},
         {"stand", "walk"},
         "attack01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path folder = kBundle / row.folder;
        rapidjson::Document doc;
        doc.Parse(readText(folder / (std::string(row.name) + ".ExportJson")).c_str());
        ASSERT_TRUE(doc.IsObject());
        const auto& armature = doc["armature_data"][0];
        EXPECT_STREQ(armature["name"].GetString(), row.name);
        EXPECT_DOUBLE_EQ(armature["version"].GetDouble(), 2.0);
        std::vector<std::string> bones;
        for (const auto& bone : armature["bone_data"].GetArray()) {
            SCOPED_TRACE(bone["name"].GetString());
            bones.push_back(bone["name"].GetString());
            for (const auto& display : bone["display_data"].GetArray()) {
                const auto& skin = display["skin_data"][0];
                ASSERT_TRUE(skin.HasMember("kX") && skin.HasMember("kY"));
                EXPECT_EQ(skin["kX"].GetDouble(), 0.0);
                EXPECT_EQ(skin["kY"].GetDouble(), 0.0);
            }
        }
        for (const std::string& bone : row.bones) {
            EXPECT_NE(std::find(bones.begin(), bones.end(), bone), bones.end()) << bone;
        }
        for (const auto& texture : doc["texture_data"].GetArray()) {
            EXPECT_TRUE(texture.HasMember("pX") && texture.HasMember("pY")) << texture["name"].GetString();
        }
        bool sawAct = false;
        for (const auto& movement : doc["animation_data"][0]["mov_data"].GetArray()) {
            const std::string name = movement["name"].GetString();
            SCOPED_TRACE(name);
            ASSERT_TRUE(movement.HasMember("lp"));
            const bool looped = std::find(row.looped.begin(), row.looped.end(), name) != row.looped.end();
            EXPECT_EQ(movement["lp"].GetBool(), looped);
            for (const auto& bone : movement["mov_bone_data"].GetArray()) {
                const auto& frames = bone["frame_data"].GetArray();
                ASSERT_FALSE(frames.Empty());
                EXPECT_EQ(frames[0]["fi"].GetInt(), 0);
                // Key frames 0..n are n + 1 frames, played in n updates: key frame k at update k.
                EXPECT_EQ(frames[frames.Size() - 1]["fi"].GetInt() + 1, movement["dr"].GetInt());
                EXPECT_EQ(frames[frames.Size() - 1]["fi"].GetInt(), movement["drTW"].GetInt());
                for (const auto& frame : frames) {
                    EXPECT_TRUE(frame.HasMember("fi") && !frame.HasMember("dr"));
                    EXPECT_TRUE(frame.HasMember("dI") && frame.HasMember("tweenFrame"));
                    const bool act = frame.HasMember("evt") && std::string(frame["evt"].GetString()) == "act";
                    EXPECT_TRUE(!act || name == row.strikeMovement);
                    sawAct = sawAct || act;
                }
            }
        }
        EXPECT_TRUE(sawAct);
        // The part pictures' sheet is named in the data file and present beside it.
        const std::string stem = std::string(row.name) + "0";
        EXPECT_EQ(std::string(doc["config_file_path"][0].GetString()), stem + ".png");
        EXPECT_TRUE(std::filesystem::exists(folder / (stem + ".plist")));
        EXPECT_TRUE(std::filesystem::exists(folder / (stem + ".pvr.ccz")));
    }
}

// An enciphered table ships as ".b" only, deciphering to its source byte for byte; a plain one is a copy.
TEST_F(ContentToolsTest, TablesShipEncipheredOrCopiedByteForByte) {
    const std::filesystem::path sources = std::filesystem::path(TESSEL_CONTENT_FIXTURE_SOURCE) / "data";
    const std::string source = readText(sources / "jsonb/table.json");
    ASSERT_FALSE(source.empty());
    EXPECT_FALSE(std::filesystem::exists(kBundle / "jsonb/table.json"));
    const std::string stored = readText(kBundle / "jsonb/table.b");
    ASSERT_EQ(stored.size(), source.size());
    EXPECT_NE(stored, source);
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(stored.data()), int64_t(stored.size()));
    decipherDataFile(data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.getBytes()), size_t(data.getSize())), source);
    EXPECT_EQ(readText(kBundle / "json/plain.json"), readText(sources / "json/plain.json"));
}

TEST_F(ContentToolsTest, TheManifestListsEveryFileWithItsSize) {
    std::istringstream manifest(readText(kBundle / "bundle-manifest.txt"));
    std::string line;
    int files = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string path, size, digest;
        ASSERT_TRUE(std::getline(fields, path, '\t') && std::getline(fields, size, '\t') &&
                    std::getline(fields, digest));
        EXPECT_EQ(std::filesystem::file_size(kBundle / path), std::stoull(size)) << path;
        EXPECT_EQ(digest.size(), 64u) << path;
        ++files;
    }
    // Layout, sheets, archives, armature, fonts: everything the fixture makes.
    EXPECT_TRUE(std::filesystem::exists(kBundle / "lyt/one.lyt"));
    EXPECT_GE(files, 9);
}

} // namespace
} // namespace tessel::test
