// The sprite-sheet cache over generated sheets: the four formats, aliases and polygons, the texture a
// sheet names or is named after, loading once, first sheet wins, removal, nine-patch frames, points and
// pixels, and sheets that are broken in the ways that matter.
#include "2d/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Reaches the director's content scale factor, which only its GL view sets.
struct ScaleFactorAccess : Director {
    // The member is named through this derived class, which gives access to a protected member,
    // but the pointer's type belongs to Director, where the member is declared. It can therefore
    // be applied to the real director, and no object of this type is ever made.
    static float Director::*member() { return &ScaleFactorAccess::_contentScaleFactor; }
};

// Sets the director's content scale factor for the length of a scope. The old value comes back in
// the destructor, so it is restored even when a failed ASSERT leaves the test early. Only the
// stored number changes; nothing that reacts to a new scale is called.
class ScopedContentScaleFactor {
public:
    explicit ScopedContentScaleFactor(float factor) {
        Director* director = Director::getInstance();
        _saved = director->*ScaleFactorAccess::member();
        director->*ScaleFactorAccess::member() = factor;
    }
    ~ScopedContentScaleFactor() { Director::getInstance()->*ScaleFactorAccess::member() = _saved; }

private:
    float _saved = 1.0f;
};

class SpriteFrameCacheTest : public SpriteSceneTest {
protected:
    // The cache is asked for at each use and not kept, so no pointer to an earlier instance can
    // linger in the fixture.
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    // Writes the quadrant sheet's image and property list under the names given; returns the plist path.
    std::string writeSheet(int format, const std::string& plistName, const std::string& imageName,
                           const std::string& textureFileName = "") {
        // Makes the folder of the property list only. A test that puts the image in another folder
        // has to create that one before the call, or the image cannot be written.
        std::filesystem::create_directories((folder.path() / plistName).parent_path());
        EXPECT_TRUE(writePng(folder.path() / imageName, QuadrantSheet::image()));
        EXPECT_TRUE(writeText(folder.path() / plistName, QuadrantSheet::plist(format, textureFileName)));
        return folder.file(plistName);
    }
    // Gives the path the texture cache has on record for the frame's texture. A missing frame
    // yields a readable text, so the comparison fails with a message and no null pointer is
    // followed.
    std::string texturePathOf(const std::string& frameName) {
        SpriteFrame* frame = cache()->getSpriteFrameByName(frameName);
        if (frame == nullptr) {
            return "(no frame)";
        }
        return Director::getInstance()->getTextureCache()->getTextureFilePath(frame->getTexture());
    }
};

// Loads the same five frames from a sheet in each format, 0 to 3, and expects equal results,
// whatever way the format writes them down.
TEST_F(SpriteFrameCacheTest, ReadsTheFramesOfEachFormat) {
    struct Frame {
        const char* name;
        Rect rectInPixels;
        bool rotated;
        Vec2 offsetInPixels;
        Size untrimmedSizeInPixels;
        // The lowest format in which the sheet has this frame. Below it the lookup must give null,
        // as with "rotated.png" in formats 0 and 1.
        int firstFormat;
    };
    const Frame frames[] = {
        {"upright.png", {0, 0, 8, 8}, false, {0, 0}, {8, 8}, 0},
        {"rotated.png", {16, 0, 8, 4}, true, {0, 0}, {8, 4}, 2},
        {"trimmed.png", {0, 8, 8, 4}, false, {2, -3}, {16, 16}, 0},
        {"white.png", {8, 8, 4, 4}, false, {0, 0}, {4, 4}, 0},
        {"translucent.png", {12, 8, 4, 4}, false, {0, 0}, {4, 4}, 0},
    };
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE(tessel::joinText("format ", format));
        // Each format gets a file name of its own, so that neither the sheet nor the image is
        // taken for one that was read before.
        const std::string name = tessel::joinText("format", format);
        cache()->addSpriteFramesWithFile(writeSheet(format, name + ".plist", name + ".png"));
        EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded(folder.file(name + ".plist")));
        for (const Frame& expected : frames) {
            SCOPED_TRACE(expected.name);
            SpriteFrame* frame = cache()->getSpriteFrameByName(expected.name);
            if (format < expected.firstFormat) {
                EXPECT_EQ(frame, nullptr);
                continue;
            }
            ASSERT_NE(frame, nullptr);
            const Rect& r = expected.rectInPixels;
            EXPECT_TRUE(
                rectIs(frame->getRectInPixels(), r.origin.x, r.origin.y, r.size.width, r.size.height));
            // The scale factor is 1 in this test, so the rectangle in points has the same numbers
            // as the one in pixels.
            EXPECT_TRUE(rectIs(frame->getRect(), r.origin.x, r.origin.y, r.size.width, r.size.height));
            EXPECT_EQ(frame->isRotated(), expected.rotated);
            EXPECT_EQ(frame->getOffsetInPixels(), expected.offsetInPixels);
            // The untrimmed size can exceed the rectangle: "trimmed.png" keeps 8 x 4 pixels of a
            // 16 x 16 picture, and its offset of (2, -3) tells where they sit in it.
            EXPECT_TRUE(sizeIs(frame->getOriginalSizeInPixels(), expected.untrimmedSizeInPixels.width,
                               expected.untrimmedSizeInPixels.height));
            EXPECT_EQ(texturePathOf(expected.name), folder.file(name + ".png"));
            EXPECT_EQ(frame->hasPolygonInfo(), format == 3 && std::string(expected.name) == "white.png");
        }
        // Only format 3 has aliases.
        EXPECT_EQ(cache()->getSpriteFrameByName("upright-alias"),
                  format == 3 ? cache()->getSpriteFrameByName("upright.png") : nullptr);
        // Frames already in the cache win over those of a later sheet, so without this the next
        // format would be compared with the frames of the one before.
        cache()->removeSpriteFrames();
        EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
    }
}

TEST_F(SpriteFrameCacheTest, BuildsTheFramePolygonInPointsWithItsTextureCoordinates) {
    cache()->addSpriteFramesWithFile(writeSheet(3, "poly.plist", "poly.png"));
    SpriteFrame* white = cache()->getSpriteFrameByName("white.png");
    ASSERT_NE(white, nullptr);
    const PolygonInfo& polygon = white->getPolygonInfo();
    ASSERT_EQ(polygon.getVertCount(), 3);
    ASSERT_EQ(polygon.getTriangles().indexCount, 3);
    EXPECT_TRUE(rectIs(polygon.getRect(), 0, 0, 4, 4));
    // "0 0 4 0 0 4" with y down from the top of the 4 x 4 box; UV "8 8 12 8 8 12" of a 32 x 32 texture.
    const Vec3 positions[3] = {{0, 4, 0}, {4, 4, 0}, {0, 0, 0}};
    // Texture coordinates are the pixel values divided by the texture's size: 8 / 32 = 0.25 and 12
    // / 32 = 0.375. They are not flipped.
    const Vec2 uvs[3] = {{0.25f, 0.25f}, {0.375f, 0.25f}, {0.25f, 0.375f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(polygon.getTriangles().verts[i].vertices, positions[i]);
        EXPECT_EQ(polygon.getTriangles().verts[i].texCoords, uvs[i]);
        EXPECT_EQ(polygon.getTriangles().verts[i].colors, ColorRGBA(255, 255, 255, 255));
        EXPECT_EQ(polygon.getTriangles().indices[i], i);
    }
    // A clone keeps the rectangle and texture but not the polygon.
    SpriteFrame* copy = white->clone();
    EXPECT_FALSE(copy->hasPolygonInfo());
    EXPECT_EQ(copy->getTexture(), white->getTexture());
    EXPECT_TRUE(rectIs(copy->getRectInPixels(), 8, 8, 4, 4));
}

// Each single space ends a piece, and each piece yields one number. Two spaces in a row enclose an
// empty piece, which counts as 0; text that does not begin with a number gives 0; trailing letters
// are dropped, as in "12x"; and a number too large for an int gives 0. Nothing is reported, so
// callers have to check the list they get.
TEST_F(SpriteFrameCacheTest, SplitsIntegerListsAtSingleSpaces) {
    struct Row {
        const char* text;
        std::vector<int> values;
    };
    const Row rows[] = {{"0 0 10 0 10 10", {0, 0, 10, 0, 10, 10}},
                        {"", {0}},
                        {"7", {7}},
                        {"1  2", {1, 0, 2}},
                        {"a 3", {0, 3}},
                        {"-5 12x", {-5, 12}},
                        {"99999999999 1", {0, 1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(SpriteFrameCache::parseIntegerList(row.text), row.values);
    }
}

// The first row is valid and each other row breaks one rule: indices must lie within the vertices,
// come in threes, and have as many texture values as vertex values beside them. A refused polygon
// returns false, logs the reason and leaves the output empty.
TEST_F(SpriteFrameCacheTest, RefusesPolygonsThatDoNotDescribeTrianglesOverTheirVertices) {
    const Size texture(32, 32);
    const Size untrimmed(10, 10);
    struct Row {
        const char* name;
        // Vertices and texture values are flat lists of x, y pairs, so six numbers make three
        // points. The triangle list holds point numbers, here 0 to 2, and not positions in the
        // flat list.
        std::vector<int> vertices, uvs, triangles;
        bool made;
        const char* logged;
    };
    const Row rows[] = {
        {"three vertices from six numbers",
         {0, 0, 10, 0, 10, 10},
         {0, 0, 10, 0, 10, 10},
         {0, 1, 2},
         true,
         ""},
        {"an index past the vertices",
         {0, 0, 10, 0, 10, 10},
         {0, 0, 10, 0, 10, 10},
         {0, 1, 3},
         false,
         "vertex 3"},
        {"a negative index", {0, 0, 10, 0, 10, 10}, {0, 0, 10, 0, 10, 10}, {0, -1, 2}, false, "vertex -1"},
        {"indices not in threes",
         {0, 0, 10, 0, 10, 10},
         {0, 0, 10, 0, 10, 10},
         {0, 1},
         false,
         "multiple of 3"},
        {"fewer texture values", {0, 0, 10, 0, 10, 10}, {0, 0, 10, 0}, {0, 1, 2}, false, "texture values"},
        {"no vertex", {0}, {0}, {0}, false, "vertex values"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture logs;
        // A new polygon for each row, so that a vertex count of 0 shows this call left it empty
        // and is no remainder of the row before.
        PolygonInfo polygon;
        EXPECT_EQ(SpriteFrameCache::makePolygonInfo(row.vertices, row.uvs, row.triangles, texture, untrimmed,
                                                    "frame.png", &polygon),
                  row.made);
        EXPECT_EQ(polygon.getVertCount(), row.made ? 3 : 0);
        if (!row.made) {
            EXPECT_TRUE(logs.sawLineContaining(row.logged));
        }
    }
}

// A texture named in the metadata is looked up from the sheet's own folder, so "img/deep-art.png"
// in "sub/deep.plist" means "sub/img/deep-art.png". Otherwise the sheet's extension is replaced by
// .png, or .png is added if it has none. In "v1.2/sheet" the only dot belongs to the folder;
// cutting there would look for "v1.png".
TEST_F(SpriteFrameCacheTest, TakesTheTextureTheSheetNamesOrOneNamedAfterTheSheet) {
    struct Row {
        const char* name;
        const char* plist;
        const char* textureFileName;
        const char* image;
    };
    const Row rows[] = {
        {"named in the metadata, beside the sheet", "sub/named.plist", "art.png", "sub/art.png"},
        {"named in the metadata, in a folder below", "sub/deep.plist", "img/deep-art.png",
         "sub/img/deep-art.png"},
        {"the sheet's name with .png", "derived.plist", "", "derived.png"},
        {"a sheet name without extension gets .png", "plain", "", "plain.png"},
        {"a dot in a folder is no extension", "v1.2/sheet", "", "v1.2/sheet.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // writeSheet() creates only the folder of the property list, and "sub/img" is a different
        // one.
        std::filesystem::create_directories((folder.path() / row.image).parent_path());
        const std::string plist = writeSheet(1, row.plist, row.image, row.textureFileName);
        cache()->addSpriteFramesWithFile(plist);
        EXPECT_EQ(texturePathOf("upright.png"), folder.file(row.image));
        // Each row reads a frame named "upright.png". If the last row's stayed in the cache, its
        // texture path would be checked again in place of the new one.
        cache()->removeSpriteFrames();
    }
}

TEST_F(SpriteFrameCacheTest, ReadsASheetOnceAndKeepsTheFramesOfTheFirstSheetLoaded) {
    const std::string first = writeSheet(2, "first.plist", "first.png");
    cache()->addSpriteFramesWithFile(first);
    SpriteFrame* upright = cache()->getSpriteFrameByName("upright.png");
    ASSERT_NE(upright, nullptr);
    const size_t count = cache()->getSpriteFrameCount();

    // Read again, even with another texture: nothing changes.
    ASSERT_TRUE(writePng(folder.path() / "other.png", QuadrantSheet::image()));
    // The sheet counts as loaded, so the call ends before the other texture matters. Comparing the
    // frame's address and its texture path shows that the frame was neither replaced nor altered.
    cache()->addSpriteFramesWithFileAndTexture(first, folder.file("other.png"));
    EXPECT_EQ(cache()->getSpriteFrameByName("upright.png"), upright);
    EXPECT_EQ(texturePathOf("upright.png"), folder.file("first.png"));

    // A second sheet with the same frame names adds nothing over them, but is read.
    const std::string second = writeSheet(2, "second.plist", "second.png");
    cache()->addSpriteFramesWithFile(second);
    EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded(second));
    EXPECT_EQ(cache()->getSpriteFrameByName("upright.png"), upright);
    // Every name in the second sheet was taken, so the count stays the same, although the file
    // itself is now marked as loaded.
    EXPECT_EQ(cache()->getSpriteFrameCount(), count);
}

// An alias is stored as a name that leads to another name, and it is resolved at each lookup. Once
// the frame is removed the alias finds nothing, and it works again as soon as a frame of that name
// is loaded.
TEST_F(SpriteFrameCacheTest, RemovingASheetDropsItsFramesButLeavesAliasesThatNowResolveToNothing) {
    const std::string plist = writeSheet(3, "aliased.plist", "aliased.png");
    cache()->addSpriteFramesWithFile(plist);
    SpriteFrame* upright = cache()->getSpriteFrameByName("upright.png");
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("upright-alias"), upright);
    // A frame held by a sprite outlives its removal from the cache.
    Sprite* sprite = Sprite::createWithSpriteFrameName("upright-alias");
    ASSERT_NE(sprite, nullptr);
    scene()->addChild(sprite);

    cache()->removeSpriteFramesFromFile(plist);
    EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
    EXPECT_EQ(cache()->getSpriteFrameByName("upright.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("upright-alias"), nullptr);
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded(plist));
    EXPECT_EQ(sprite->getSpriteFrame(), upright);
    EXPECT_TRUE(rectIs(upright->getRectInPixels(), 0, 0, 8, 8));

    // Loaded again, the alias finds the new frame.
    cache()->addSpriteFramesWithFile(plist);
    ASSERT_NE(cache()->getSpriteFrameByName("upright.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("upright-alias"), cache()->getSpriteFrameByName("upright.png"));
}

TEST_F(SpriteFrameCacheTest, RecordsTheCapInsetsOfNinePatchFrames) {
    // "button.9.png": a 10 x 10 frame at (4, 2) whose border marks x 3..6 and y 2..7 opaque; "plain.png"
    // beside it.
    SheetImage image(16, 16);
    // Draws the marks in image coordinates, with the frame's corner (4, 2) added. The row starts
    // at x 4 + 3 and is 4 long, and the column starts at y 2 + 2 and is 6 long, so within the
    // frame they begin at 3 and 2. This gives the inset (3, 2, 4, 6) expected below.
    image.fill(4 + 3, 2, 4, 1, 0x000000FF);
    image.fill(4, 2 + 2, 1, 6, 0x000000FF);
    // Fills the middle without touching the frame's top row or left column, because any opaque
    // pixel there would be read as a mark.
    image.fill(6, 5, 7, 6, kGreen);
    ASSERT_TRUE(writePng(folder.path() / "nine.png", image));
    // Builds one frame entry in the style of format 1, an untrimmed frame whose source size equals
    // its rectangle.
    auto frame = [](int x, int y, int w, int h) {
        return plistDict({{"frame", plistString(tessel::joinText("{{", x, ",", y, "},{", w, ",", h, "}}"))},
                          {"offset", plistString("{0,0}")},
                          {"sourceSize", plistString(tessel::joinText("{", w, ",", h, "}"))}});
    };
    ASSERT_TRUE(
        writeText(folder.path() / "nine.plist",
                  plistDocument(plistDict({{"frames", plistDict({{"button.9.png", frame(4, 2, 10, 10)},
                                                                 {"plain.png", frame(0, 12, 4, 4)}})},
                                           {"metadata", plistDict({{"format", plistInteger(1)}})}}))));
    cache()->addSpriteFramesWithFile(folder.file("nine.plist"));
    SpriteFrame* button = cache()->getSpriteFrameByName("button.9.png");
    ASSERT_NE(button, nullptr);
    Texture2D* texture = button->getTexture();
    // Cap insets are kept with the texture and looked up by frame, so one texture can carry insets
    // for some of its frames and none for others.
    ASSERT_TRUE(texture->isContain9PatchInfo());
    EXPECT_TRUE(rectIs(texture->getSpriteFrameCapInset(button), 3, 2, 4, 6));

    // A sheet without nine-patch frames records nothing.
    cache()->addSpriteFramesWithFile(writeSheet(1, "plain.plist", "plain.png"));
    EXPECT_FALSE(cache()->getSpriteFrameByName("upright.png")->getTexture()->isContain9PatchInfo());
}

TEST_F(SpriteFrameCacheTest, FrameRectanglesAreInPointsByTheContentScaleFactor) {
    // Has to stand before the texture and the frame are made, so that everything below is measured
    // at 2 pixels to the point.
    ScopedContentScaleFactor scale(2.0f);
    SheetImage image(128, 64, kGreen);
    Texture2D* texture = loadSheetTexture(image, "big.png");
    ASSERT_NE(texture, nullptr);
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 100, 50), false, Vec2(4, -2), Size(120, 60));
    // Sizes and offsets in points are half the pixel values given: 100 x 50 becomes 50 x 25, and
    // the offset (4, -2) becomes (2, -1).
    EXPECT_TRUE(rectIs(frame->getRect(), 0, 0, 50, 25));
    EXPECT_EQ(frame->getOffset(), Vec2(2, -1));
    EXPECT_TRUE(sizeIs(frame->getOriginalSize(), 60, 30));

    // The sprite measures in points and maps back to texture pixels.
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // The sprite takes the untrimmed size, 120 x 60 pixels or 60 x 30 points, and not the 50 x 25
    // of the rectangle that is drawn.
    EXPECT_TRUE(sizeIs(sprite->getContentSize(), 60, 30));
    // Texture coordinates have to be worked out from pixels: the right edge is at 100 of 128 and
    // the bottom edge at 50 of 64. Dividing points by the pixel size would give half of that and
    // show a quarter of the frame.
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.texCoords.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.y, 50.0f / 64.0f);
    EXPECT_TRUE(sizeIs(texture->getContentSize(), 64, 32));
}

// Every row must log its reason. What happens to the rest depends on how far the damage goes: a
// sheet that cannot be understood adds nothing, one bad entry is passed over while its neighbour
// is kept, and a bad polygon costs the frame only its polygon.
TEST_F(SpriteFrameCacheTest, BadSheetsAreLoggedAndAddNothing) {
    const std::string goodFrame = plistDict({{"frame", plistString("{{0,0},{8,8}}")},
                                             {"offset", plistString("{0,0}")},
                                             {"sourceSize", plistString("{8,8}")}});
    struct Row {
        const char* name;
        std::string text; // empty: no file at all
        const char* logged;
        const char* keptFrame; // the one frame added, or null
    };
    const Row rows[] = {
        {"no file", "", "no sprite sheet", nullptr},
        {"not a property list", "this is <not xml", "no readable property list", nullptr},
        {"a property list without frames",
         plistDocument(plistDict({{"metadata", plistDict({{"format", plistInteger(1)}})}})), "\"frames\"",
         nullptr},
        {"frames that are a string", plistDocument(plistDict({{"frames", plistString("upright.png")}})),
         "\"frames\"", nullptr},
        {"an unknown format",
         plistDocument(plistDict({{"frames", plistDict({{"a.png", goodFrame}})},
                                  {"metadata", plistDict({{"format", plistInteger(7)}})}})),
         "format 7", nullptr},
        {"one frame that is no dictionary beside a good one",
         plistDocument(
             plistDict({{"frames", plistDict({{"bad.png", plistInteger(3)}, {"good.png", goodFrame}})},
                        {"metadata", plistDict({{"format", plistInteger(1)}})}})),
         "'bad.png' is no dictionary", "good.png"},
        {"a polygon naming a vertex it lacks",
         plistDocument(plistDict(
             {{"frames", plistDict({{"poly.png", plistDict({{"textureRect", plistString("{{0,0},{8,8}}")},
                                                            {"spriteSize", plistString("{8,8}")},
                                                            {"spriteSourceSize", plistString("{8,8}")},
                                                            {"vertices", plistString("0 0 8 0 8 8")},
                                                            {"verticesUV", plistString("0 0 8 0 8 8")},
                                                            {"triangles", plistString("0 1 9")}})}})},
              {"metadata", plistDict({{"format", plistInteger(3)}})}})),
         "names vertex 9", "poly.png"},
    };
    // The image that belongs to "bad.plist" does exist, so no row can fail just for want of a
    // texture.
    ASSERT_TRUE(writePng(folder.path() / "bad.png", QuadrantSheet::image()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string plist = folder.file("bad.plist");
        // All rows use the same path. The file of the row before is deleted, so the row without
        // text really finds no file.
        std::filesystem::remove(plist);
        if (!row.text.empty()) {
            ASSERT_TRUE(writeText(plist, row.text));
        }
        LogCapture logs;
        cache()->addSpriteFramesWithFile(plist);
        EXPECT_TRUE(logs.sawLineContaining(row.logged));
        EXPECT_EQ(cache()->getSpriteFrameCount(), row.keptFrame != nullptr ? 1u : 0u);
        // A sheet that added nothing is not marked as loaded, which leaves it free to be read
        // again once the file has been mended.
        EXPECT_EQ(cache()->isSpriteFramesWithFileLoaded(plist), row.keptFrame != nullptr);
        if (row.keptFrame != nullptr) {
            // What was added is whole: a polygon that could not be made leaves the plain quad.
            SpriteFrame* frame = cache()->getSpriteFrameByName(row.keptFrame);
            ASSERT_NE(frame, nullptr);
            EXPECT_FALSE(frame->hasPolygonInfo());
        }
        // Drops the frames and the loaded mark. The next row uses the same path and would
        // otherwise be skipped as already read.
        cache()->removeSpriteFrames();
    }
}

// Loads a sheet before its image exists and again afterwards. The first attempt must add no frames
// and leave no loaded mark, since the mark would turn the second attempt into a call that does
// nothing.
TEST_F(SpriteFrameCacheTest, ASheetWhoseTextureIsMissingIsTriedAgainLater) {
    const std::string plist = folder.file("late.plist");
    ASSERT_TRUE(writeText(plist, QuadrantSheet::plist(2, "")));
    LogCapture logs;
    cache()->addSpriteFramesWithFile(plist);
    EXPECT_TRUE(logs.sawLineContaining("cannot load the texture"));
    EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded(plist));

    ASSERT_TRUE(writePng(folder.path() / "late.png", QuadrantSheet::image()));
    // The same call as before. Only the image is new, so the frames that now appear come from a
    // second reading of the sheet.
    cache()->addSpriteFramesWithFile(plist);
    EXPECT_NE(cache()->getSpriteFrameByName("rotated.png"), nullptr);
    EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded(plist));
}

TEST_F(SpriteFrameCacheTest, FramesAddedByNameReplaceAndCanBeRemoved) {
    Texture2D* texture = loadSheetTexture(QuadrantSheet::image(), "loose.png");
    SpriteFrame* first = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8), false, Vec2(), Size(8, 8));
    SpriteFrame* second =
        SpriteFrame::createWithTexture(texture, Rect(8, 8, 4, 4), false, Vec2(), Size(4, 4));
    cache()->addSpriteFrame(first, "loose");
    EXPECT_EQ(cache()->getSpriteFrameByName("loose"), first);
    // A frame added by name replaces the one already there, in contrast to loading a sheet, where
    // the frame that came first is kept.
    cache()->addSpriteFrame(second, "loose");
    EXPECT_EQ(cache()->getSpriteFrameByName("loose"), second);
    // Ends the frame so that the autorelease references go. A count of 1 then means that the cache
    // alone holds the second frame. The first one was replaced and has no owner left here, so its
    // pointer must not be used from this point on.
    endFrame();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    cache()->removeSpriteFrameByName("loose");
    EXPECT_EQ(cache()->getSpriteFrameByName("loose"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
}

} // namespace
} // namespace tessel::test
