// The particle simulation with every variance 0 and a fixed seed: motion in both modes worked out by
// hand, emission by rate, duration, reset, removal, auto-remove, the property-list reading and the
// embedded texture, and the dictionaries that are refused.
#include "2d/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/ParticleSettings.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Scene.h"
#include "EncodingTestSupport.h"
#include "ParticleTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Checks the particle simulation through the public calls of a quad system, on a scene that can be
// rendered. A test builds an emitter from quiet defaults plus a few overrides, adds particles by
// hand or lets the emission rate do it, steps time with explicit update calls, then reads counts,
// offsets or remaining life. The size and order of those steps are therefore part of the expected
// values. A second fixture extends the first with image files, for textures taken from a file,
// from embedded data or from a direct call. Table rows build a fresh system, so none inherits
// particles from the row before.
class ParticleSystemTest : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        // Seeded after the base set-up, so random numbers drawn there cannot shift the sequence a
        // test sees.
        std::srand(7);
    }
    // Returns null when the dictionary is refused. The check here is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value, so callers assert the pointer again
    // before using it.
    static ParticleSystemQuad* make(const ValueMap& dictionary) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(dictionary);
        EXPECT_NE(system, nullptr);
        return system;
    }
    // The particle's offset from where it was emitted.
    static Vec2 position(const ParticleSystem* system, int i) {
        // The index must be below the live particle count. It names a slot, not a particle: once a
        // particle dies, another may be moved into its slot.
        return {system->getParticleData().posx[i], system->getParticleData().posy[i]};
    }
};

TEST_F(ParticleSystemTest, MovesUnderGravityWithRadialAndTangentialAccelerationAsWorkedOutByHand) {
    struct Row {
        const char* name;
        int yFlip;
        Vec2 afterFirst, afterSecond;
    };
    // Speed 10 at 0 degrees, gravity (0, -10), radial 4, tangential 2, two steps of 0.5 s. The first step
    // starts at the centre, where neither acceleration applies: direction (10, -5), position (5, -2.5).
    // The second: radial (0.894427, -0.447214), tangential (0.447214, 0.894427), so the direction gains
    // (4.472136, -10) x 0.5. A flipped y negates both components of each move.
    const Row rows[] = {
        {"y up", 1, {5.0f, -2.5f}, {11.118034f, -7.5f}},
        {"y flipped", -1, {-5.0f, 2.5f}, {-8.881966f, 7.5f}},
    };
    // The flipped row is no mirror image of the first after two steps. Its particle sits at (-5,
    // 2.5), so the radial and tangential pulls turn round with it, while gravity still adds -10 to
    // y.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParticleSystemQuad* system = make(quietEmitter({{"speed", Value(10.0f)},
                                                        {"gravityy", Value(-10.0f)},
                                                        {"radialAcceleration", Value(4.0f)},
                                                        {"tangentialAcceleration", Value(2.0f)},
                                                        {"yCoordFlipped", Value(row.yFlip)}}));
        ASSERT_NE(system, nullptr);
        system->addParticles(1);
        system->update(0.5f);
        EXPECT_NEAR(position(system, 0).x, row.afterFirst.x, 1e-4f);
        EXPECT_NEAR(position(system, 0).y, row.afterFirst.y, 1e-4f);
        // Unflipped, the direction grows from (10, -5) to (12.236068, -10), and half of that added
        // to (5, -2.5) gives (11.118034, -7.5). Flipped, it becomes (7.763932, -10), and half of
        // that, negated and added to (-5, 2.5), gives (-8.881966, 7.5). Both moves use the
        // direction already updated in the same step.
        system->update(0.5f);
        EXPECT_NEAR(position(system, 0).x, row.afterSecond.x, 1e-4f);
        EXPECT_NEAR(position(system, 0).y, row.afterSecond.y, 1e-4f);
    }
}

// In this mode the offset comes from an angle and a radius, not from a direction that is summed
// up. It is (-cos, -sin) of the angle times the radius, which at 135 degrees gives a positive x
// and a negative y. The flip changes the sign of y alone, unlike gravity mode, where both
// components turn.
TEST_F(ParticleSystemTest, TurnsOnASpiralInRadiusModeAndFlipsOnlyY) {
    struct Row {
        const char* name;
        int yFlip;
        float endRadius;
        Vec2 expected;
    };
    // Start angle 90, 90 degrees per second, 0.5 s: angle 135 degrees. Radius 10 growing to 20 over the
    // 2 s life gives 12.5; an end radius of -1 keeps 10.
    const float r = 12.5f * std::sqrt(0.5f);
    // About 7.071, the offset for a radius that stays at 10, against about 8.839 for the radius of
    // 12.5 above.
    const float k = 10.0f * std::sqrt(0.5f);
    const Row rows[] = {
        {"y up", 1, 20.0f, {r, -r}},
        {"y flipped", -1, 20.0f, {r, r}},
        {"end radius same as start", 1, -1.0f, {k, -k}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParticleSystemQuad* system = make(quietEmitter({{"emitterType", Value(1)},
                                                        {"particleLifespan", Value(2.0f)},
                                                        {"angle", Value(90.0f)},
                                                        {"maxRadius", Value(10.0f)},
                                                        {"minRadius", Value(row.endRadius)},
                                                        {"rotatePerSecond", Value(90.0f)},
                                                        {"yCoordFlipped", Value(row.yFlip)}}));
        ASSERT_NE(system, nullptr);
        // Guards the table: if the emitter type were not read as radius mode, the offsets below
        // would be testing the wrong motion.
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::Radius);
        system->addParticles(1);
        system->update(0.5f);
        EXPECT_NEAR(position(system, 0).x, row.expected.x, 1e-4f);
        EXPECT_NEAR(position(system, 0).y, row.expected.y, 1e-4f);
    }
}

// Time not yet spent on a particle is carried from one update to the next, so uneven steps still
// keep the rate. The steps add up to more than the duration, to show both the last emission and
// the silence after it.
TEST_F(ParticleSystemTest, EmitsByRateUntilTheDurationPasses) {
    // 64 particles living 8 s: 8 per second, one every 0.125 s.
    ParticleSystemQuad* system = make(quietEmitter(
        {{"maxParticles", Value(64)}, {"particleLifespan", Value(8.0f)}, {"duration", Value(1.0f)}}));
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 8.0f);
    struct Step {
        float dt;
        int count;
        bool active;
    };
    // Traced at 0.125 s a particle: 0.25 s pays for exactly 2, so an interval that is just reached
    // counts. Then 0.5 s pays for 4 more, 0.1 s for none, and 0.05 s brings the carried time to
    // 0.15 s, which pays for one and leaves 0.025 s. The last active step has 0.525 s to spend and
    // emits 4, making 11.
    const Step steps[] = {{0.25f, 2, true},
                          {0.5f, 6, true},
                          {0.1f, 6, true},
                          {0.05f, 7, true},
                          // Elapsed passes 1 s: what is owed is emitted, then the system stops.
                          {0.5f, 11, false},
                          {0.5f, 11, false}};
    for (const Step& step : steps) {
        system->update(step.dt);
        EXPECT_EQ(system->getParticleCount(), step.count) << "after " << system->getElapsed();
        EXPECT_EQ(system->isActive(), step.active);
    }
    // The steps before the stop add up to 1.4 s, yet the elapsed time reads 1: stopping sets it to
    // the duration, and the update after the stop does not move it.
    EXPECT_FLOAT_EQ(system->getElapsed(), 1.0f);

    ParticleSystemQuad* forever =
        make(quietEmitter({{"maxParticles", Value(64)}, {"particleLifespan", Value(8.0f)}}));
    ASSERT_NE(forever, nullptr);
    // Twenty steps of 0.25 s make 5 s, which at 8 per second is 40 particles. That is below both
    // the 8 s life and the capacity of 64, so neither deaths nor a full system can disturb the
    // count.
    for (int i = 0; i < 20; ++i) {
        forever->update(0.25f);
    }
    EXPECT_TRUE(forever->isActive());
    EXPECT_EQ(forever->getParticleCount(), 40);

    ParticleSystemQuad* once = make(quietEmitter(
        {{"maxParticles", Value(64)}, {"particleLifespan", Value(8.0f)}, {"duration", Value(0.0f)}}));
    ASSERT_NE(once, nullptr);
    // A duration of 0 still gets one update of emission: the 2 particles owed for 0.25 s appear
    // before the system stops.
    once->update(0.25f);
    EXPECT_EQ(once->getParticleCount(), 2);
    EXPECT_FALSE(once->isActive());
}

TEST_F(ParticleSystemTest, ResetEmptiesTheSystemAtTheNextUpdateAndRestartsTheDuration) {
    ParticleSystemQuad* system = make(quietEmitter(
        {{"maxParticles", Value(64)}, {"particleLifespan", Value(8.0f)}, {"duration", Value(0.5f)}}));
    ASSERT_NE(system, nullptr);
    // Two particles come from this step and four from the next, which carries the elapsed time to
    // 0.75 s, past the duration of 0.5 s. That gives the stopped system with 6 particles that the
    // reset needs as its starting point.
    system->update(0.25f);
    system->update(0.5f);
    ASSERT_FALSE(system->isActive());
    ASSERT_EQ(system->getParticleCount(), 6);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    system->update(0.25f);
    // The six old particles died; the two new ones are those of this update.
    EXPECT_EQ(system->getParticleCount(), 2);
    EXPECT_FLOAT_EQ(system->getElapsed(), 0.25f);
    // Stopping by hand also moves the elapsed time to the end of the duration, here from 0.25 s to
    // 0.5 s.
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 0.5f);
}

// Live particles must stay packed from slot 0, since the count alone tells which slots are in use.
// The rows put the dead particle last, first, and twice in front of the survivor, so the survivor
// has to be kept in place in one case and moved in the others.
TEST_F(ParticleSystemTest, RemovesDeadParticlesByMovingTheLastLiveOneIntoTheirSlot) {
    struct Row {
        const char* name;
        int shortLived, longLived; // emitted in this order
    };
    const Row rows[] = {{"[alive, dead]", 0, 1}, {"[dead, alive]", 1, 1}, {"[dead, dead, alive]", 2, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParticleSystemQuad* system =
            make(quietEmitter({{"maxParticles", Value(8)}, {"particleLifespan", Value(5.0f)}}));
        ASSERT_NE(system, nullptr);
        // With the rate at 0 the updates emit nothing, so the slots hold just what is added by
        // hand below.
        system->setEmissionRate(0.0f);
        if (std::string(row.name) == "[alive, dead]") {
            system->addParticles(1);
            // A new life applies to particles emitted afterwards. The one already added keeps the
            // 5 s from the dictionary, which is how a long-lived particle comes to stand before a
            // short-lived one.
            system->setLife(1.0f);
            system->addParticles(1);
        } else {
            system->setLife(1.0f);
            system->addParticles(row.shortLived);
            system->setLife(5.0f);
            system->addParticles(row.longLived);
        }
        system->update(1.5f);
        ASSERT_EQ(system->getParticleCount(), 1);
        // The survivor had 5 s and has aged 1.5 s. A value of 3.5 in slot 0 shows that its data
        // came along with the move and that it was aged once, neither skipped nor aged again after
        // changing slots.
        EXPECT_FLOAT_EQ(system->getParticleData().timeToLive[0], 3.5f);
    }
}

TEST_F(ParticleSystemTest, RemovesItselfWhenItsLastParticleDiesAndLivesUntilTheFrameEnds) {
    // Emission still active: the frame in which every particle dies removes the system all the same.
    ParticleSystemQuad* system = make(quietEmitter({{"particleLifespan", Value(1.0f)}}));
    ASSERT_NE(system, nullptr);
    system->setAutoRemoveOnFinish(true);
    scene()->addChild(system);
    // Ends the frame so that the reference from creation is released and the scene's is the only
    // one left. Without this the count of 1 after the removal would prove nothing about who keeps
    // the system alive.
    endFrame();
    ASSERT_EQ(system->getReferenceCount(), 1u);
    system->addParticles(1);
    // The step is longer than the 1 s life, so the particle dies in this call and the system
    // leaves its parent while its own update is still running. It must therefore outlive the
    // removal.
    system->update(2.0f);
    EXPECT_EQ(system->getParent(), nullptr);
    // Only the frame's autorelease pool holds it now; the end of the frame deletes it (the leak check
    // of the fixture sees it gone, and ASan sees no use after free).
    EXPECT_EQ(system->getReferenceCount(), 1u);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 1>");
    // The pointer must not be used after this call.
    endFrame();
}

TEST_F(ParticleSystemTest, ReadsTheConfigNameFormsAndTheKeysTestedForPresence) {
    struct Row {
        const char* name;
        const char* configName;
        float startRadius;
    };
    const Row rows[] = {{"with a config name the radius is whole", "fire", 12.0f},
                        {"without one it keeps its fraction", "", 12.7f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParticleSystemQuad* system = make(quietEmitter({{"emitterType", Value(1)},
                                                        {"configName", Value(row.configName)},
                                                        {"maxRadius", Value(12.7f)},
                                                        {"minRadius", Value(3.9f)},
                                                        {"rotatePerSecond", Value(45.5f)}}));
        ASSERT_NE(system, nullptr);
        // A config name makes the reader cut the fraction off and not round: 12.7 becomes 12, 3.9
        // becomes 3 and 45.5 becomes 45, where rounding would give 13, 4 and 46.
        EXPECT_FLOAT_EQ(system->getStartRadius(), row.startRadius);
        EXPECT_FLOAT_EQ(system->getEndRadius(), row.configName[0] ? 3.0f : 3.9f);
        EXPECT_FLOAT_EQ(system->getRotatePerSecond(), row.configName[0] ? 45.0f : 45.5f);
        EXPECT_FLOAT_EQ(system->getEndRadiusVar(), 0.0f);
        EXPECT_EQ(system->getYCoordFlipped(), 1);
    }
    // Numbers stored as strings, and the source position placing the node.
    ParticleSystemQuad* system = make(quietEmitter(
        {{"maxParticles", Value("12")}, {"sourcePositionx", Value("30.5")}, {"sourcePositiony", Value(7)}}));
    ASSERT_NE(system, nullptr);
    // The text "12" sets the capacity as a number would, and the text "30.5" keeps its fraction.
    EXPECT_EQ(system->getTotalParticles(), 12);
    EXPECT_FLOAT_EQ(system->getPositionX(), 30.5f);
    EXPECT_FLOAT_EQ(system->getPositionY(), 7.0f);
}

// The emission rate is the capacity divided by the life, and the change per second of a colour,
// size or rotation is a difference divided by the life. With the life key gone both divisors are
// 0, and the rate is expected to be 0 instead of infinite.
TEST_F(ParticleSystemTest, ALifeOfZeroNeverDividesByZero) {
    ValueMap dictionary = quietEmitter();
    dictionary.erase("particleLifespan");
    ParticleSystemQuad* system = make(dictionary);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmissionRate(), 0.0f);
    // Set before the particle is added, because the changes per second are worked out at emission.
    // An end size unlike the start size gives a non-zero difference to divide, so infinity would
    // show up as well as the NaN of 0 / 0; isfinite rejects both.
    system->setEndSize(8.0f);
    system->addParticles(1);
    const ParticleData& p = system->getParticleData();
    for (float delta : {p.deltaColorR[0], p.deltaColorA[0], p.deltaSize[0], p.deltaRotation[0]}) {
        EXPECT_TRUE(std::isfinite(delta));
    }
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

// --- Textures ------------------------------------------------------------------------------------------

class ParticleTextureTest : public ParticleSystemTest {
protected:
    // A PNG file of one colour, as the bytes of an image file.
    Bytes pngOf(uint32_t rgba, const std::string& name) {
        // The image goes through a real file so that the bytes carry a complete PNG encoding.
        // Calling this again with the same name overwrites the earlier file.
        SheetImage image(4, 4, rgba);
        EXPECT_TRUE(writePng(folder.path() / name, image));
        return readFileBytes(folder.file(name));
    }
};

// The two dictionaries differ in nothing but the image text, so a cache key that ignored the data
// would hand the second system the first one's texture.
TEST_F(ParticleTextureTest, DecodesAnEmbeddedImageInGzipAndZlibFormEachWithItsOwnTexture) {
    struct Row {
        const char* name;
        Bytes (*compress)(const Bytes&);
        uint32_t colour;
    };
    const Row rows[] = {{"gzip", gzipCompress, kRed}, {"zlib", zlibCompress, kGreen}};
    std::vector<Texture2D*> textures;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string data =
            base64Encode(row.compress(pngOf(row.colour, std::string(row.name) + ".png")));
        ParticleSystemQuad* system = make(quietEmitter({{"textureImageData", Value(data)}}));
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);
        textures.push_back(system->getTexture());
        // Drawn, the particle shows the colour of its own image.
        system->setPositionType(ParticleSystem::PositionType::Grouped);
        // Grouped particles follow the emitter, so the one added below is drawn centred on this
        // point, where the pixel is read.
        system->setPositionXY(32, 32);
        scene()->addChild(system);
        system->addParticles(1);
        system->update(0.0f);
        renderScene();
        EXPECT_TRUE(colourNear(pixelAt(32, 32), row.colour, 2)) << std::hex << pixelAt(32, 32);
        // Taken out so that the next row's pixel can come from its own system alone.
        scene()->removeChild(system);
    }
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_NE(textures[0], textures[1]);
    // The same data again is the same texture.
    const std::string data = base64Encode(zlibCompress(pngOf(kGreen, "zlib.png")));
    ParticleSystemQuad* again = make(quietEmitter({{"textureImageData", Value(data)}}));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), textures[1]);
}

// Three sources in turn: a texture file beside the plist, a texture file in a folder passed with
// the dictionary, and embedded data when the named file is not there. The 8 pixel width tells the
// file's image from the embedded ones, which are 4 wide.
TEST_F(ParticleTextureTest, PrefersTheTextureFileInThePlistFolderAndKeysEmbeddedImagesByPlist) {
    ASSERT_TRUE(writePng(folder.path() / "spark.png", SheetImage(8, 2, kBlue)));
    ASSERT_TRUE(
        writeText(folder.path() / "fire.plist",
                  plistDocument(plistDict({{"maxParticles", plistInteger(3)},
                                           {"particleLifespan", plistReal(2)},
                                           {"textureFileName", plistString("elsewhere/spark.png")}}))));
    ParticleSystemQuad* fromFile = ParticleSystemQuad::create(folder.file("fire.plist"));
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromFile->getTexture(), nullptr);
    EXPECT_EQ(fromFile->getTexture()->getPixelsWide(), 8);
    EXPECT_EQ(fromFile->getPlistFile(), folder.file("fire.plist"));
    // Capacity 3 over a life of 2 s. The plist names its texture in a folder "elsewhere" that is
    // never created, so finding it shows that only the last part of the name is looked up next to
    // the plist.
    EXPECT_FLOAT_EQ(fromFile->getEmissionRate(), 1.5f);
    // A dictionary kept apart from its file finds the texture in the folder it is given.
    ParticleSystemQuad* fromDictionary = ParticleSystemQuad::create(
        quietEmitter({{"textureFileName", Value("spark.png")}}), folder.path().string() + "/");
    ASSERT_NE(fromDictionary, nullptr);
    ASSERT_NE(fromDictionary->getTexture(), nullptr);
    EXPECT_EQ(fromDictionary->getTexture()->getPixelsWide(), 8);

    // A missing file falls back to the embedded image, cached under the plist's path and the name.
    const std::string data = base64Encode(gzipCompress(pngOf(kYellow, "embedded.png")));
    ASSERT_TRUE(writeText(folder.path() / "smoke.plist",
                          plistDocument(plistDict({{"maxParticles", plistInteger(3)},
                                                   {"textureFileName", plistString("missing.png")},
                                                   {"textureImageData", plistString(data)}}))));
    LogCapture log;
    ParticleSystemQuad* embedded = ParticleSystemQuad::create(folder.file("smoke.plist"));
    ASSERT_NE(embedded, nullptr);
    // Needed before the cache lookup below: with no texture on either side, that comparison would
    // pass as null against null.
    ASSERT_NE(embedded->getTexture(), nullptr);
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(folder.file("smoke.plist") + "#" +
                                                                           folder.file("missing.png")),
              embedded->getTexture());
}

TEST_F(ParticleTextureTest, BlendsByTheTexturesAlphaKindAndLetsTheTextureGo) {
    ParticleSystemQuad* system = make(quietEmitter());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
    Texture2D* texture = loadSheetTexture(SheetImage(64, 32, kWhite), "wide.png");
    ASSERT_NE(texture, nullptr);
    system->setTexture(texture);
    // Whether a loaded texture holds premultiplied alpha is asked, not assumed, so the test holds
    // for either kind. The blend function and the colour premultiplying flag must follow the same
    // answer, or translucent particles would be drawn too dark or too bright.
    const BlendFunc expected = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    EXPECT_EQ(system->getBlendFunc(), expected);
    EXPECT_EQ(system->isOpacityModifyRGB(), texture->hasPremultipliedAlpha());
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    // Leaving additive blending must work the normal blend function out again from the texture.
    system->setBlendAdditive(false);
    EXPECT_EQ(system->getBlendFunc(), expected);
    // Every quad takes the whole texture.
    const TexturedQuad& quad = system->getQuads()[0];
    EXPECT_EQ(quad.tl.texCoords, Vec2(0, 0));
    EXPECT_EQ(quad.br.texCoords, Vec2(1, 1));
    system->setTexture(nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
}

// --- Refused dictionaries -------------------------------------------------------------------------------

TEST_F(ParticleTextureTest, RefusesDictionariesItCannotHoldWithALogLine) {
    Bytes notAnImage(64, 'x');
    // One byte more than the largest embedded image allowed. Equal bytes compress to very little,
    // so the size of the text gives no warning and the limit has to act while inflating.
    Bytes zeros(ParticleSettings::kMaxEmbeddedImageBytes + 1, 0);
    struct Row {
        const char* name;
        ValueMap dictionary;
        const char* logged;
    };
    ValueMap noMax = quietEmitter();
    // The quiet defaults contain this key and an override can only replace a value, so leaving it
    // out takes an erase.
    noMax.erase("maxParticles");
    // The image rows fail one stage after another: decoding the text, inflating the bytes, reading
    // the image. The same 64 bytes serve two of them, refused by the inflater when stored raw and
    // by the image reader when compressed first.
    const Row rows[] = {
        {"no maxParticles", noMax, "\"maxParticles\""},
        {"negative maxParticles", quietEmitter({{"maxParticles", Value(-5)}}), "\"maxParticles\""},
        {"absurd maxParticles", quietEmitter({{"maxParticles", Value(1e9)}}), "\"maxParticles\""},
        {"maxParticles not a number", quietEmitter({{"maxParticles", Value("many")}}), "\"maxParticles\""},
        {"emitter type 2", quietEmitter({{"emitterType", Value(2)}}), "\"emitterType\" 2"},
        {"image data not base64", quietEmitter({{"textureImageData", Value("!!!!")}}), "not base64"},
        {"image data not compressed", quietEmitter({{"textureImageData", Value(base64Encode(notAnImage))}}),
         "does not inflate"},
        {"compressed data not an image",
         quietEmitter({{"textureImageData", Value(base64Encode(zlibCompress(notAnImage)))}}), "no image"},
        {"a decompression bomb",
         quietEmitter({{"textureImageData", Value(base64Encode(zlibCompress(zeros)))}}), "does not inflate"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so a line logged by an earlier row cannot satisfy this one.
        LogCapture log;
        EXPECT_EQ(ParticleSystemQuad::create(row.dictionary), nullptr);
        EXPECT_TRUE(log.sawLineContaining(row.logged));
    }
    // An empty image text is no error: the system has no texture.
    ParticleSystemQuad* bare = make(quietEmitter({{"textureImageData", Value("")}}));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getTexture(), nullptr);
}

} // namespace
} // namespace tessel::test
