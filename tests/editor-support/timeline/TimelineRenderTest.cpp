// Timeline animations drawn on the headless surface: a layout's sprite moved, tinted and faded by the
// timeline of its own file, and texture and blend frames on sprites, checked by the pixels.
#include <gtest/gtest.h>

#include <string>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "TimelineTestSupport.h"
#include "base/ObjectFactory.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/LytVerifier.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/ActionTimelineCache.h"
#include "editor-support/timeline/BlendFuncFrame.h"
#include "editor-support/timeline/TextureFrame.h"
#include "editor-support/timeline/Timeline.h"

namespace tessel::test {
namespace {

using mosaic::timeline::ActionTimeline;
using mosaic::timeline::ActionTimelineCache;
using mosaic::timeline::Timeline;

// Builds the test sheet's 4 x 4 white sprite for a layout node with the custom class "WhiteSprite".
class WhiteSpriteReader : public Ref, public mosaic::NodeReaderProtocol {
public:
    // One reader is made on the first call and never released, so the pointer the registration
    // below hands out stays valid for the whole run.
    static Ref* createInstance() {
        static auto* s_reader = new WhiteSpriteReader();
        return s_reader;
    }
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement*, flatbuffers::FlatBufferBuilder*) override {
        return {};
    }
    void setPropsWithFlatBuffers(Node* node, const flatbuffers::Table* options) override {
        // The properties are read as for a plain node, so the options must be a NodeOptions table;
        // the verifier entry registered in SetUpTestSuite checks for that same type.
        mosaic::NodeReader::getInstance()->setPropsWithFlatBuffers(node, options);
    }
    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        Sprite* sprite = Sprite::createWithSpriteFrameName("white.png");
        // Without the sheet's frames in the cache there is no sprite, and null goes back to the
        // caller with no properties set. SetUp therefore loads the sheet before a layout is built.
        if (sprite) {
            setPropsWithFlatBuffers(sprite, options);
        }
        return sprite;
    }
};

// Runs during static initialisation, before a test starts. Layouts name the class "WhiteSprite",
// while this entry and the verifier use "WhiteSpriteReader"; the strings have to change together.
const ObjectFactory::TypeEntry s_whiteSpriteReader("WhiteSpriteReader", &WhiteSpriteReader::createInstance);

// Packs red into the top byte and alpha into the lowest: (55, 0, 0, 55) gives 0x37000037. The
// casts come before the shifts because a red of 128 or more would overflow a signed int. Arguments
// must lie in 0 to 255, or they spill into the neighbouring channels.
uint32_t rgba(int r, int g, int b, int a) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(a);
}

class TimelineRenderTest : public SpriteSceneTest {
protected:
    // Hides the base class's static method of the same name, so that one has to be called
    // explicitly, and first.
    static void SetUpTestSuite() {
        SpriteSceneTest::SetUpTestSuite();
        LytLoader::getInstance();
        mosaic::NodeReader::getInstance();
        WhiteSpriteReader::createInstance();
        mosaic::LytVerifier::getInstance()->registerOptions(
            "WhiteSpriteReader", &mosaic::LytVerifier::verifyAs<mosaic::lyt::NodeOptions>);
    }
    // The picture and its plist must both be on disk before the cache loads them. A failed write
    // ends the set-up there, with no frames loaded.
    void SetUp() override {
        SpriteSceneTest::SetUp();
        ASSERT_TRUE(writePng(folder.path() / "sheet.png", QuadrantSheet::image()));
        ASSERT_TRUE(writeText(folder.path() / "sheet.plist", QuadrantSheet::plist(0, "")));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(folder.file("sheet.plist"));
    }
    // The action cache is a singleton that outlives the fixture, so each path a test has played is
    // removed from it by name.
    void TearDown() override {
        for (const std::string& name : stored) {
            ActionTimelineCache::getInstance()->removeAction(name);
        }
        SpriteSceneTest::TearDown();
    }

    // A layout whose root sits at (0, 32) and holds the white sprite at action tag 5, 4 x 4 points,
    // with the timelines the callback writes; the layout is added to the scene and runs the action of
    // its own file, played once from frame 0.
    template <class Write> ActionTimeline* playLayout(Write write) {
        LytFileBuilder file;
        auto& b = file.builder();
        // Flatbuffers cannot nest one table's construction inside another, so the parts are
        // written from the inside out: the timelines, the action that refers to them, the sprite,
        // the root, and last the file itself.
        const auto timelines = write(b);
        const auto action = timelineAction(b, 10, 1.0f, timelines);
        NodeOptionsSpec spriteSpec;
        // The same tag the callbacks give to propertyTimeline; it ties those timelines to this
        // node.
        spriteSpec.actionTag = 5;
        spriteSpec.size = {4, 4};
        const auto sprite =
            file.node("Sprite", flatbuffers::Offset<void>(file.nodeOptions(spriteSpec).o), {}, "WhiteSprite");
        NodeOptionsSpec rootSpec;
        rootSpec.position = {0, 32};
        const auto root = file.plainNode(rootSpec, {sprite});
        const Data data = file.finish(root, {}, action, LytFileBuilder::ClipsOffset());
        const std::string path = folder.file("animated.lyt");
        // The data is binary and may hold zero bytes, so the string is built with an explicit
        // length.
        EXPECT_TRUE(writeText(path, std::string(reinterpret_cast<const char*>(data.getBytes()),
                                                static_cast<size_t>(data.getSize()))));
        // Noted before loading, so that TearDown clears the cache entry also when a later step
        // fails.
        stored.push_back(path);
        layout = LytLoader::createNode(path);
        // ASSERT_NE would not compile in a function that returns a value. The failure is recorded
        // here and null returned, which the tests then assert on.
        EXPECT_NE(layout, nullptr);
        if (!layout) {
            return nullptr;
        }
        scene()->addChild(layout);
        spriteNode = layout->getChildren().at(0);
        ActionTimeline* played = ActionTimelineCache::getInstance()->createAction(path);
        EXPECT_NE(played, nullptr);
        if (played) {
            layout->runAction(played);
            // The false turns looping off; the position test relies on it when it expects the
            // action to have stopped.
            played->gotoFrameAndPlay(0, false);
        }
        return played;
    }
    // Advances time only, one sixtieth of a second per tick; nothing is drawn until renderScene is
    // called.
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        }
    }
    // Ticks until the action stands on the frame (at most 10 ticks); the number of ticks taken.
    static int ticksUntil(ActionTimeline* action, int frame) {
        // The limit keeps a frame that was skipped or lies behind from looping forever. The result
        // does not tell whether the frame was reached, so callers check the current frame
        // themselves. An action already on the frame takes 0 ticks.
        int taken = 0;
        while (action->getCurrentFrame() != frame && taken < 10) {
            ticks(1);
            ++taken;
        }
        return taken;
    }

    // Neither pointer is owned here: the scene holds the layout, and the layout holds the sprite.
    Node* layout = nullptr;
    Node* spriteNode = nullptr;
    std::vector<std::string> stored;
};

TEST_F(TimelineRenderTest, ALayoutsPositionTimelineMovesItsSpriteAcrossTheSurfaceAndStopsAtTheEnd) {
    ActionTimeline* action = playLayout([](flatbuffers::FlatBufferBuilder& b) {
        return std::vector<TimelineOffset>{
            propertyTimeline(b, "Position", 5, {pointEntry(b, 0, 0, 0), pointEntry(b, 10, 100, 0)})};
    });
    ASSERT_NE(action, nullptr);
    renderScene();
    EXPECT_EQ(pixelAt(1, 32), kWhite);
    // The x goes from 0 to 100 over 10 frames, so frame 5 puts it at 50.
    const int taken = ticksUntil(action, 5);
    EXPECT_EQ(action->getCurrentFrame(), 5);
    EXPECT_FLOAT_EQ(spriteNode->getPositionX(), 50.0f);
    renderScene();
    EXPECT_EQ(pixelAt(50, 32), kWhite);
    EXPECT_EQ(pixelAt(1, 32), kClear);

    // Makes 12 ticks in all since the start, two more than the 10 frames need; after 5 ticks to
    // the middle, 7 are left.
    ticks(12 - taken);
    EXPECT_FLOAT_EQ(spriteNode->getPositionX(), 100.0f);
    ticks(5);
    EXPECT_FLOAT_EQ(spriteNode->getPositionX(), 100.0f);
    EXPECT_FALSE(action->isPlaying());
    renderScene();
    EXPECT_EQ(pixelAt(50, 32), kClear);
    // At x 100 a sprite 4 points wide is far to the right of column 63, so no white may remain
    // here either.
    EXPECT_EQ(pixelAt(63, 32), kClear);
}

TEST_F(TimelineRenderTest, ColourAndAlphaTimelinesTintAndFadeTheSpritesPixels) {
    ActionTimeline* action = playLayout([](flatbuffers::FlatBufferBuilder& b) {
        return std::vector<TimelineOffset>{
            propertyTimeline(b, "CColor", 5, {colorEntry(b, 0, 255, 255, 255), colorEntry(b, 10, 255, 0, 0)}),
            propertyTimeline(b, "Alpha", 5, {intEntry(b, 0, 255), intEntry(b, 10, 55)}),
        };
    });
    ASSERT_NE(action, nullptr);
    struct Row {
        int frame;
        uint32_t colour; // premultiplied: every channel scaled by the opacity
    };
    // Halfway, opacity is (255 + 55) / 2 = 155 and green and blue are 127, so premultiplied they
    // become 155 * 127 / 255 = 77. At frame 10 only red is left, scaled down to the opacity of 55.
    // The comparison allows 2 per channel for rounding.
    const Row rows[] = {
        {5, rgba(155, 155 * 127 / 255, 155 * 127 / 255, 155)},
        {10, rgba(55, 0, 0, 55)},
    };
    // The rows must stay in ascending frame order, because ticksUntil only moves forward and both
    // rows share one action.
    for (const Row& row : rows) {
        ticksUntil(action, row.frame);
        ASSERT_EQ(action->getCurrentFrame(), row.frame);
        renderScene();
        EXPECT_TRUE(colourNear(pixelAt(1, 32), row.colour, 2))
            << "frame " << row.frame << ": " << std::hex << pixelAt(1, 32);
    }
}

// Drives the timeline by hand with setNode and gotoFrame, without a layout or a running action, so
// only the frames can change the sprite.
TEST_F(TimelineRenderTest, TextureFramesChangeThePictureButKeepTheSpritesBlendFunction) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("white.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPositionXY(16, 16);
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    scene()->addChild(sprite);
    SheetImage magenta(8, 8, kMagenta);
    ASSERT_TRUE(writePng(folder.path() / "magenta.png", magenta));

    Timeline* timeline = Timeline::create();
    for (const std::string& name : {std::string("upright.png"), folder.file("magenta.png")}) {
        auto* frame = mosaic::timeline::TextureFrame::create();
        // The size is read before the frame is added, which gives the first name index 0 and the
        // second index 10.
        frame->setFrameIndex(static_cast<unsigned>(timeline->getFrames().size() * 10));
        frame->setTextureName(name);
        timeline->addFrame(frame);
    }
    timeline->setNode(sprite);

    timeline->gotoFrame(0); // a sprite frame of the sheet
    renderScene();
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);
    // The two points lie in opposite quadrants around the sprite's centre at (16, 16), so a
    // flipped or wrong picture would not match both.
    EXPECT_EQ(pixelAt(14, 18), kRed);
    EXPECT_EQ(pixelAt(18, 14), kYellow);

    timeline->gotoFrame(10); // no frame of that name: an image file
    renderScene();
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(pixelAt(14, 18), kMagenta);

    // Comes last because it replaces the additive function that the checks above expect to
    // survive. It shows that a blend frame does change what texture frames leave alone.
    auto* blend = mosaic::timeline::BlendFuncFrame::create();
    blend->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    Timeline* blending = Timeline::create();
    blending->addFrame(blend);
    blending->setNode(sprite);
    blending->gotoFrame(0);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

} // namespace
} // namespace tessel::test
