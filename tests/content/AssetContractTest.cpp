// The plain images, char maps, sounds, fonts and shaders of the contract that the bundle holds, each
// read through the engine's own decoders: a file that only looks right to other tools fails here.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string_view>

#include "2d/FontFreeType.h"
#include "2d/ParticleSystemQuad.h"
#include "BundleContract.h"
#include "SpriteTestSupport.h"
#include "audio/RSSoundFileReader.h"
#include "base/Data.h"
#include "base/TextJoin.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"

namespace tessel::test {
namespace {

// A running scene: its teardown drops the caches that fonts and programs fill.
class AssetContract : public SpriteSceneTest {
protected:
    // The scene is set up first, then the contract is read afresh for each test. The references
    // that the tests take into it stay valid until the fixture goes away.
    void SetUp() override {
        SpriteSceneTest::SetUp();
        assets = readContract("assets.json");
    }
    rapidjson::Document assets;
};

// Decodes a bundle file and reports its size in pixels, with 0 for both sides when decoding fails.
// The sizes are copied out before the image is released, so nothing is left for the caller to
// free.
bool decodeImage(const std::string& rel, int* width, int* height) {
    auto* image = new Image();
    const bool ok = image->initWithImageFile((bundleRoot() / rel).string());
    *width = ok ? image->getWidth() : 0;
    *height = ok ? image->getHeight() : 0;
    image->release();
    return ok;
}

TEST_F(AssetContract, PlainImagesDecodeAtTheirLeastSize) {
    ContractCoverage coverage("plain images");
    for (const JsonMember& entry : members(assets["images"])) {
        // A contract name may expand to a numbered or otherwise varied set of files, and each is
        // counted and measured on its own.
        for (const std::string& file : expandNames(entry.name.c_str())) {
            if (!inBundle(file)) {
                coverage.missing(file);
                continue;
            }
            coverage.present();
            SCOPED_TRACE(file);
            int w = 0, h = 0;
            ASSERT_TRUE(decodeImage(file, &w, &h));
            // "min" and "max" hold width first, then height. The lower bound is required in each
            // entry and the upper one is optional.
            EXPECT_GE(w, (*entry.value)["min"][0].GetInt());
            EXPECT_GE(h, (*entry.value)["min"][1].GetInt());
            if (entry.value->HasMember("max")) {
                EXPECT_LE(w, (*entry.value)["max"][0].GetInt());
                EXPECT_LE(h, (*entry.value)["max"][1].GetInt());
            }
        }
    }
}

// One row of 12 cells, ". / 0 .. 9", at content scale 1: anything else shifts every glyph.
TEST_F(AssetContract, CharMapsAreOneRowOfTwelveCells) {
    ContractCoverage coverage("char maps");
    for (const JsonMember& entry : members(assets["charMaps"])) {
        for (const std::string& file : expandNames(entry.name.c_str())) {
            if (!inBundle(file)) {
                coverage.missing(file);
                continue;
            }
            coverage.present();
            int w = 0, h = 0;
            ASSERT_TRUE(decodeImage(file, &w, &h)) << file;
            // The match is exact, not a minimum: a cell of 20 by 30 needs an image of 240 by 30.
            EXPECT_EQ(w, 12 * (*entry.value)["cell"][0].GetInt()) << file;
            EXPECT_EQ(h, (*entry.value)["cell"][1].GetInt()) << file;
        }
    }
}

// Effects are named "x.ogg" by the code and played from "sounds/x.mp3"; music is played as named.
TEST_F(AssetContract, SoundsDecodeThroughTheEngine) {
    // The list serves twice: it drives the decoding loop, and it is the reference for the search
    // through the folder at the end. Effect names are expanded and given their extension here,
    // while music names already carry one.
    std::vector<std::string> files;
    for (const auto& name : assets["sounds"].GetArray()) {
        for (const std::string& n : expandNames(name.GetString())) {
            files.push_back(tessel::joinText("sounds/", n, ".mp3"));
        }
    }
    for (const auto& name : assets["music"].GetArray()) {
        files.push_back(tessel::joinText("sounds/", name.GetString()));
    }
    ContractCoverage coverage("sounds");
    // No two names are one sound: each decodes to samples of its own.
    std::map<size_t, std::string> heard;
    for (const std::string& file : files) {
        if (!inBundle(file)) {
            coverage.missing(file);
            continue;
        }
        coverage.present();
        SCOPED_TRACE(file);
        Data pcm;
        int format = 0, frequency = 0;
        ASSERT_TRUE(Resonar::loadSoundFileAsPcm((bundleRoot() / file).string(), &pcm, &format, &frequency));
        EXPECT_GT(pcm.getSize(), 0);
        EXPECT_GT(frequency, 0);
        // The key is a hash of the decoded bytes, so two files that differ in name or tags but
        // hold the same sound collide. On a collision nothing is inserted, and the returned
        // iterator points to the earlier file, which the message names.
        const auto [same, fresh] =
            heard.emplace(std::hash<std::string_view>()(std::string_view(
                              reinterpret_cast<const char*>(pcm.getBytes()), size_t(pcm.getSize()))),
                          file);
        EXPECT_TRUE(fresh) << file << " decodes to the same samples as " << same->second;
    }
    // The other way round: a sound the code never names is a misspelt name.
    for (const auto& entry : std::filesystem::directory_iterator(bundleRoot() / "sounds")) {
        const std::string rel = tessel::joinText("sounds/", entry.path().filename().string());
        // The whole name is compared, extension included, so a leftover "x.ogg" is reported even
        // when "sounds/x.mp3" is in the list.
        EXPECT_NE(std::find(files.begin(), files.end(), rel), files.end())
            << rel << " is a sound the code does not play";
    }
}

TEST_F(AssetContract, FontsLoadAndDrawTheGlyphsTheCodeNeeds) {
    ContractCoverage coverage("fonts");
    for (const JsonMember& entry : members(assets["fonts"])) {
        const std::string file = entry.name.c_str();
        if (!inBundle(file)) {
            coverage.missing(file);
            continue;
        }
        coverage.present();
        SCOPED_TRACE(file);
        FontFreeType* font =
            FontFreeType::create((bundleRoot() / file).string(), 24, GlyphSet::Dynamic, nullptr, false, 0);
        ASSERT_NE(font, nullptr);
        // The glyph list is UTF-8 and the font takes code points, so it is decoded by hand here.
        // The loop relies on the text being well formed, as it does not check continuation bytes.
        std::u32string glyphs;
        const std::string utf8 = (*entry.value)["glyphs"].GetString();
        for (size_t i = 0; i < utf8.size();) {
            const unsigned char c = utf8[i];
            // The lead byte tells the length of the sequence: below 0x80 it stands alone, and the
            // next two limits separate two, three and four bytes.
            const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // The mask removes the length marker: 0x1F for two bytes, 0x0F for three, 0x07 for
            // four. Each further byte adds six bits. For C3 A9, the lead gives 3, and 3 shifted by
            // six with 0x29 added is 0xE9.
            char32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
            for (int k = 1; k < length; ++k) {
                code = code << 6 | (utf8[i + size_t(k)] & 0x3F);
            }
            glyphs += code;
            i += size_t(length);
        }
        for (const char32_t code : glyphs) {
            // A space has no ink, so its bitmap could not meet the width check below.
            if (code == U' ') {
                continue;
            }
            FontFreeType::GlyphBitmap bitmap;
            EXPECT_TRUE(font->getGlyphBitmap(uint32_t(code), &bitmap) && bitmap.width > 0)
                << "no glyph U+" << std::hex << uint32_t(code);
        }
        font->release();
    }
}

TEST_F(AssetContract, ShadersCompileAndExposeTheirExtraUniforms) {
    ContractCoverage coverage("shader programs");
    for (const JsonMember& entry : members(assets["shaders"])) {
        const std::string vsh = (*entry.value)["vsh"].GetString(), fsh = (*entry.value)["fsh"].GetString();
        // A program needs both of its stages, so one absent file marks the whole entry as missing.
        if (!inBundle(vsh) || !inBundle(fsh)) {
            coverage.missing(entry.name.c_str());
            continue;
        }
        coverage.present();
        SCOPED_TRACE(entry.name.c_str());
        GLProgram* program =
            GLProgram::createWithFilenames((bundleRoot() / vsh).string(), (bundleRoot() / fsh).string());
        ASSERT_NE(program, nullptr);
        for (const JsonMember& uniform : members((*entry.value)["uniforms"])) {
            const std::string type = uniform.value->GetString();
            // A type other than the first two is taken as a plain float, so a further kind in the
            // contract needs its own branch here.
            const GLenum wanted = type == "sampler2D" ? GL_SAMPLER_2D
                                  : type == "vec3"    ? GL_FLOAT_VEC3
                                                      : GL_FLOAT;
            const Uniform* u = program->getUniform(uniform.name.c_str());
            // GLSL may drop a uniform that does not affect the output, so finding it here shows
            // more than a declaration in the source.
            ASSERT_NE(u, nullptr) << uniform.name.c_str();
            EXPECT_EQ(u->type, wanted) << uniform.name.c_str();
        }
    }
}

TEST_F(AssetContract, TheParticleDescriptionMakesAParticleSystem) {
    ContractCoverage coverage("particle descriptions");
    for (const JsonMember& entry : members(assets["particles"])) {
        const std::string file = entry.name.c_str();
        if (!inBundle(file)) {
            coverage.missing(file);
            continue;
        }
        coverage.present();
        // The texture is named relative to the description's own folder: "effects/a.plist" with
        // "a.png" means "effects/a.png".
        const std::filesystem::path texture =
            std::filesystem::path(file).parent_path() / (*entry.value)["texture"].GetString();
        // The texture is checked separately so that a missing one is named in the output, and
        // creation is still tried afterwards.
        EXPECT_TRUE(inBundle(texture.string())) << texture;
        EXPECT_NE(ParticleSystemQuad::create((bundleRoot() / file).string()), nullptr) << file;
    }
}

} // namespace
} // namespace tessel::test
