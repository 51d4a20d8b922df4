// The sprite reader: images from files and cached frames only, the opacity of the colour's alpha byte
// over the node's alpha, tints and flips that only ever switch on, and derived readers.
#include "editor-support/mosaic/SpriteReader.h"

#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "ReaderTestSupport.h"
#include "base/TextJoin.h"

namespace tessel::test {
namespace {

class SpriteReaderTest : public ReaderTest {
protected:
    // The base SetUp comes first because it makes the test folder a search path. The sheet is only
    // written to disk here, not loaded into the frame cache; the tests depend on that difference.
    void SetUp() override {
        ReaderTest::SetUp();
        ASSERT_TRUE(writePng(folder.file("sheet.png"), QuadrantSheet::image()));
        ASSERT_TRUE(writeText(folder.file("sheet.plist"), QuadrantSheet::plist(3, "sheet.png")));
    }
    // Null when the reader built nothing or something other than a sprite, so callers assert on
    // the result before using it.
    Sprite* fromXmlText(mosaic::NodeReaderProtocol* reader, const std::string& xml) {
        return dynamic_cast<Sprite*>(build(reader, fromXml(reader, xml)));
    }
};

// A game sprite class reached through its own reader.
class GameSprite : public Sprite {
public:
    static GameSprite* create() {
        auto* sprite = new GameSprite();
        sprite->init();
        sprite->setFlippedY(true); // the class's own look, which a layout must not undo
        sprite->autorelease();
        return sprite;
    }
};

// Creates its own class and leaves the properties to the inherited code, which therefore has to
// work on any sprite it is handed, whatever state that sprite is already in.
class GameSpriteReader : public mosaic::SpriteReader {
public:
    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        GameSprite* sprite = GameSprite::create();
        setPropsWithFlatBuffers(sprite, options);
        return sprite;
    }
};

TEST_F(SpriteReaderTest, ColourAlphaOpacityTintAndImagesFollowTheirRules) {
    mosaic::SpriteReader* reader = mosaic::SpriteReader::getInstance();
    const std::string sheet = folder.file("sheet.plist");
    struct Case {
        const char* what;
        std::string xml;
        uint8_t opacity;
        ColorRGB color;
        bool hasFrame;
    };
    // The first two rows share a node alpha of 200. A colour alpha of 255 lets it through, while
    // one of 100 replaces it rather than being multiplied with it. The third names a frame whose
    // sheet exists on disk but was never loaded, so the reader must not load it by itself.
    const Case cases[] = {
        {"the node's alpha when the colour is opaque",
         "<Sprite Alpha=\"200\"><CColor A=\"255\" R=\"255\" G=\"255\" B=\"255\"/></Sprite>", 200,
         ColorRGB(255, 255, 255), false},
        {"the colour's alpha wins when it is not 255",
         "<Sprite Alpha=\"200\"><CColor A=\"100\" R=\"10\" G=\"20\" B=\"30\"/></Sprite>", 100,
         ColorRGB(10, 20, 30), false},
        {"a frame of a sheet not in the cache is no image",
         tessel::joinText("<Sprite><FileData Type=\"MarkedSubImage\" Path=\"upright.png\" Plist=\"", sheet,
                          "\"/></Sprite>"),
         255, ColorRGB(255, 255, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* sprite = fromXmlText(reader, c.xml);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getOpacity(), c.opacity);
        EXPECT_EQ(sprite->getColor().r, c.color.r);
        EXPECT_EQ(sprite->getColor().b, c.color.b);
        // Both a frame and a texture area with some width are required, so an empty placeholder
        // frame does not count as an image.
        EXPECT_EQ(sprite->getSpriteFrame() != nullptr && sprite->getTextureRect().size.width > 0, c.hasFrame);
        EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED) << "the writer's (1, 771)";
    }
    // The list was cleared in SetUp and only the third case names a sheet, hence exactly one
    // entry, although its frame was not found.
    EXPECT_EQ(mosaic::FlatBuffersSerializer::getInstance()->textureSheets.size(), 1u)
        << "a sprite-frame reference lists its sheet";

    // Once the sheet is in the cache, the same kind of reference that gave no image above resolves
    // to its frame.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    Sprite* framed = fromXmlText(
        reader, tessel::joinText("<Sprite><FileData Type=\"MarkedSubImage\" Path=\"upright.png\" Plist=\"",
                                 sheet, "\"/><BlendFunc Src=\"770\"/></Sprite>"));
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(rectIs(framed->getTextureRect(), 0, 0, 8, 8));
    // Only Src is given in the XML, so 770 replaces the default 1 while the destination keeps its
    // default 771.
    EXPECT_EQ(framed->getBlendFunc(), (BlendFunc{770, 771}));
}

TEST_F(SpriteReaderTest, ADerivedReaderKeepsTheFlipsItsClassMade) {
    GameSpriteReader reader;
    // The element sets FlipX only. The reader may switch a flip on but never off, so the absent
    // FlipY must leave the vertical flip made in GameSprite::create.
    Node* node = reader.createNodeWithFlatBuffers(fromXml(&reader, "<Sprite FlipX=\"True\"/>"));
    auto* sprite = dynamic_cast<GameSprite*>(node);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY()) << "a false flag leaves the class's flip";
}

} // namespace
} // namespace tessel::test
