// The bundle's sprite sheets as the game loads them: the loading scene's preloaded archives with every
// frame bound to the archive's texture, the frames the tables name, and the board's element icons, whose
// families a person and a test tell apart by colour (also in grey and for the common colour blindnesses)
// and by shape.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "BundleContract.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/Value.h"
#include "base/ZipUtils.h"
#include "ground/GameKeys.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel::test {
namespace {

// Sets the four archive key parts before each test body, after the base class has set up, so they
// are in place before a test loads its first archive.
class SheetContract : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
    }
};

// Engine loaders are given the path with the bundle folder in front, whereas inBundle and the
// contract use the path relative to it.
std::string full(const std::string& rel) {
    return (bundleRoot() / rel).string();
}

// Type-3 entries of the loading scene: "<stem>.pvr.ccz" into the texture cache, then "<stem>.plist",
// whose metadata must name that archive so its frames take the preloaded texture.
TEST_F(SheetContract, PreloadedSheetsBindEveryFrameToTheirArchive) {
    const rapidjson::Document contract = readContract("frames.json");
    ContractCoverage coverage("preloaded sheets");
    for (const JsonMember& sheet : members(contract)) {
        const rapidjson::Value& entry = *sheet.value;
        // Only sheets marked for preloading as an archive belong to this test; entries with
        // another mark or none are passed over and not counted as missing.
        if (!entry.HasMember("preload") || std::string(entry["preload"].GetString()) != "archive") {
            continue;
        }
        const std::string plist = sheet.name;
        // Takes the six characters of ".plist" off the end, so "ui/main.plist" gives "ui/main",
        // from which the archive's name is built.
        const std::string stem = plist.substr(0, plist.size() - std::string(".plist").size());
        // A sheet counts as present only when both its files are there; one without the other is
        // reported as missing.
        if (!inBundle(plist) || !inBundle(stem + ".pvr.ccz")) {
            coverage.missing(stem);
            continue;
        }
        coverage.present();
        SCOPED_TRACE(stem);
        // The archive goes into the texture cache before the plist is read, as in the loading
        // scene. The pointer is kept to compare with the texture of each frame below.
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(full(stem + ".pvr.ccz"));
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        const ValueMap map = FileUtils::getInstance()->getValueMapFromFile(full(plist));
        ASSERT_TRUE(map.count("metadata") && map.count("frames"));
        // The metadata names the archive without its folder, so for the stem "ui/main" it must say
        // "main.pvr.ccz".
        const std::string base = std::filesystem::path(stem).filename().string();
        EXPECT_EQ(map.at("metadata").asValueMap().at("textureFileName").asString(), base + ".pvr.ccz");
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithFile(full(plist));
        const ValueMap& frames = map.at("frames").asValueMap();
        EXPECT_FALSE(frames.empty());
        // The names come from the plist itself, so each of its frames is checked, also those the
        // contract does not list.
        for (const auto& [name, value] : frames) {
            SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            EXPECT_EQ(frame->getTexture(), texture) << name << " is bound to another texture";
        }
        // The opposite direction: the frames the contract asks for must be among those of the
        // plist.
        for (const auto& pattern : entry["frames"].GetArray()) {
            for (const std::string& name : expandNames(pattern.GetString())) {
                EXPECT_TRUE(frames.count(name)) << name << " is not in " << plist;
            }
        }
    }
    // Without this the test would pass with nothing checked when no archive is in the bundle.
    EXPECT_GT(coverage.presentCount(), 0);
}

// Icons the code shows by a table field ("icon", "pic_name", "picname"): every record's frame exists, in
// the sheet its screens load.
TEST_F(SheetContract, EveryFrameTheTablesNameIsInItsSheet) {
    const rapidjson::Document assets = readContract("assets.json");
    ASSERT_TRUE(assets.HasMember("tableFrames"));
    for (const auto& row : assets["tableFrames"].GetArray()) {
        // A row names a data table, the field that holds a frame name, and the sheet that frame
        // must be in.
        const std::string table = row["table"].GetString(), field = row["field"].GetString();
        SCOPED_TRACE(table + " " + field);
        rapidjson::Document doc;
        doc.Parse(readFileText(std::filesystem::path(TESSEL_CONTENT_DATA_DIR) / table).c_str());
        ASSERT_TRUE(doc.IsObject() || doc.IsArray());
        // A table may be an object of records or an array of them; both become one list of
        // pointers into doc, which lives as long as the list.
        std::vector<const rapidjson::Value*> records;
        if (doc.IsObject()) {
            for (const JsonMember& m : members(doc)) {
                records.push_back(m.value);
            }
        } else {
            for (const auto& r : doc.GetArray()) {
                records.push_back(&r);
            }
        }
        // An empty table would pass the loop below without a single check.
        ASSERT_FALSE(records.empty());
        for (const rapidjson::Value* record : records) {
            ASSERT_TRUE(record->HasMember(field.c_str()));
            const std::string frame = (*record)[field.c_str()].GetString();
            auto it = frameSheets().find(frame);
            // Must stop the test, because the next line reads the sheet through the iterator.
            ASSERT_NE(it, frameSheets().end()) << frame << " is in no sheet";
            EXPECT_EQ(it->second, row["sheet"].GetString()) << frame;
        }
    }
}

using Rgb = std::array<double, 3>;

// Gives the red, green and blue of a named palette entry, each on the scale of 0 to 255. A missing
// name fails the test and gives black, so the caller can go on.
Rgb paletteColour(const rapidjson::Document& palette, const std::string& name) {
    EXPECT_TRUE(palette.HasMember(name.c_str())) << name;
    // Asked again because the expectation above does not return, and the lookup below needs the
    // member to exist.
    if (!palette.HasMember(name.c_str())) {
        return {0, 0, 0};
    }
    const auto& c = palette[name.c_str()];
    return {c[0].GetDouble(), c[1].GetDouble(), c[2].GetDouble()};
}

// The palette lies in the art folder next to the contract folder, hence the step up.
rapidjson::Document readPalette() {
    rapidjson::Document palette;
    palette.Parse(
        readFileText(std::filesystem::path(TESSEL_CONTRACT_DIR) / ".." / "art" / "palette.json").c_str());
    EXPECT_TRUE(palette.IsObject());
    return palette;
}

// The board icons by family and level, and petrified, drawn on the surface: the centre pixel is the
// family's palette colour. The board test of the game reads a cell's family the same way.
TEST_F(SheetContract, EachBoardIconShowsItsFamilysColourAtItsCentre) {
    const rapidjson::Document palette = readPalette();
    struct Row {
        const char* frame;
        const char* colour;
    };
    const Row rows[] = {
        {"crush_icon_icon_0_1.png", "family_0_hap"}, {"crush_icon_icon_0_3.png", "family_0_hap"},
        {"crush_icon_icon_1_1.png", "family_1_tor"}, {"crush_icon_icon_1_3.png", "family_1_tor"},
        {"crush_icon_icon_2_1.png", "family_2_sil"}, {"crush_icon_icon_2_2.png", "family_2_sil"},
        {"crush_icon_icon_3_1.png", "family_3_ruk"}, {"crush_icon_icon_3_3.png", "family_3_ruk"},
        {"crush_icon_icon_5_1.png", "family_5_mio"}, {"crush_icon_icon_5_2.png", "family_5_mio"},
        {"crush_icon_icon_4_1.png", "family_4_any"}, {"crush_icon_stone_0.png", "family_stone"},
        {"crush_icon_stone_5.png", "family_stone"},
    };
    const std::string plist = "items/crush_icon/crush_icon0.plist";
    ASSERT_TRUE(inBundle(plist));
    // The frames must be in the cache before a sprite can be made from a frame name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(full(plist));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        Sprite* icon = Sprite::createWithSpriteFrameName(row.frame);
        ASSERT_NE(icon, nullptr);
        // Puts the icon's centre on the pixel that is read below.
        icon->setPositionXY(32, 32);
        scene()->addChild(icon);
        renderScene();
        const Rgb want = paletteColour(palette, row.colour);
        // Packs the colour as the surface gives its pixels, red in the highest byte and full alpha
        // in the lowest: 255, 128, 0 becomes 0xFF8000FF.
        const uint32_t expected =
            uint32_t(want[0]) << 24 | uint32_t(want[1]) << 16 | uint32_t(want[2]) << 8 | 0xFF;
        EXPECT_TRUE(colourNear(pixelAt(32, 32), expected, 6))
            << std::hex << "centre 0x" << pixelAt(32, 32) << ", palette 0x" << expected;
        // Taken off again so that the next icon is drawn alone.
        icon->removeFromParent();
    }
}

// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1. Dark values lie on the straight
// part of the curve: 10 is 0.0392 of full scale, below the limit, and gives about 0.003.
double linear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The way back from linear. The clamp is needed because the matrices have negative weights: pure
// blue under kProtanopia gets a red of -0.204868, which becomes 0.
double encoded(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return 255.0 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

// A colour as a person with a full dichromacy sees it (Machado, Oliveira and Fernandes 2009, severity 1).
Rgb seenWith(const Rgb& c, const double (&m)[3][3]) {
    // The matrices work on linear light, so each colour is decoded first and encoded again
    // afterwards. Each row makes one output channel, and its weights add up to about 1, which
    // leaves greys unchanged.
    const Rgb l = {linear(c[0]), linear(c[1]), linear(c[2])};
    Rgb out{};
    for (int i = 0; i < 3; ++i) {
        out[size_t(i)] = encoded(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    }
    return out;
}

// Straight-line distance between two colours with channels of 0 to 255, so black and white are
// about 442 apart.
double distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Weighs the encoded channels as they are, without going to linear light, so the result also runs
// from 0 to 255: pure red gives about 54 and pure blue about 18.
double luma(const Rgb& c) {
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// Each pair of families must pass all five limits, as a pair can be far apart in colour and still
// share one grey. It needs no scene, only the palette file.
TEST(PaletteContract, BoardFamiliesStayApartInColourInGreyAndForColourBlindness) {
    const rapidjson::Document palette = readPalette();
    const char* const families[] = {"family_0_hap", "family_1_tor", "family_2_sil",
                                    "family_3_ruk", "family_4_any", "family_5_mio"};
    constexpr double kProtanopia[3][3] = {
        {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
    constexpr double kDeuteranopia[3][3] = {
        {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
    constexpr double kTritanopia[3][3] = {
        {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};
    // The least distances: full colour (RGB units), grey (luma units), each dichromacy (RGB units).
    constexpr double kColour = 120, kGrey = 20, kDichromacy = 60;
    for (size_t i = 0; i < std::size(families); ++i) {
        // Starting behind i takes each pair once and never a family with itself: 15 pairs for the
        // six families.
        for (size_t j = i + 1; j < std::size(families); ++j) {
            SCOPED_TRACE(std::string(families[i]) + " / " + families[j]);
            const Rgb a = paletteColour(palette, families[i]), b = paletteColour(palette, families[j]);
            // The limits are inclusive: 255, 0, 0 and 255, 120, 0 are exactly 120 apart and just
            // pass this one.
            EXPECT_GE(distance(a, b), kColour);
            EXPECT_GE(std::abs(luma(a) - luma(b)), kGrey);
            EXPECT_GE(distance(seenWith(a, kProtanopia), seenWith(b, kProtanopia)), kDichromacy);
            EXPECT_GE(distance(seenWith(a, kDeuteranopia), seenWith(b, kDeuteranopia)), kDichromacy);
            EXPECT_GE(distance(seenWith(a, kTritanopia), seenWith(b, kTritanopia)), kDichromacy);
        }
    }
}

} // namespace
} // namespace tessel::test
