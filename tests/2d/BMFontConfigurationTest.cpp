// The ".fnt" readers: the text and binary forms of one description read alike, the line and block rules,
// the bounds on lines, page names, blocks and character ids, and the configuration cache.
#include "2d/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/FontFNT.h"
#include "BMFontTestSupport.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

// Each test gets a new fixture object from gtest, and with it its own folder member, so files
// written by one test are out of the way of the next.
class BMFontConfigurationTest : public TesselTest {
protected:
    // The cache outlives a single test, so it is emptied here before the base teardown. Otherwise
    // a configuration loaded by one test would still be counted in the next.
    void TearDown() override {
        FontFNT::purgeCachedData();
        TesselTest::TearDown();
    }
    // Writes the bytes exactly as given, zeros and missing line feeds included, then reads them
    // back through create rather than the cached loadConfigFile. The write is checked with EXPECT
    // because gtest's ASSERT macros need a function returning void. The result may be null, so
    // callers test it before use.
    BMFontConfiguration* parse(const std::string& name, const std::string& bytes) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(writeText(path, bytes));
        return BMFontConfiguration::create(path);
    }
    TempFolder folder;
};

// Both files come from the same ShapeFont table, so one set of expectations serves both readers,
// and a difference between the two forms fails for one of them.
TEST_F(BMFontConfigurationTest, TextAndBinaryDescriptionsReadTheSame) {
    BMFontConfiguration* text = parse("shapes.fnt", ShapeFont::text("shapes.png"));
    BMFontConfiguration* binary = parse("shapes-bin.fnt", ShapeFont::binary("shapes.png"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    for (const BMFontConfiguration* c : {text, binary}) {
        EXPECT_EQ(c->getCommonHeight(), ShapeFont::kLineHeight);
        // The description holds only "shapes.png"; the reader puts the folder of the ".fnt" file
        // in front of it.
        EXPECT_EQ(c->getAtlasName(), folder.file("shapes.png"));
        // Four different values show a swapped order: the text form writes padding=1,2,3,4 and the
        // binary info block the bytes 1 to 4, both as top, right, bottom, left.
        EXPECT_EQ(c->getPadding().top, 1);
        EXPECT_EQ(c->getPadding().right, 2);
        EXPECT_EQ(c->getPadding().bottom, 3);
        EXPECT_EQ(c->getPadding().left, 4);
        ASSERT_NE(c->getCharacterSet(), nullptr);
        EXPECT_EQ(c->getCharacterSet()->size(), ShapeFont::glyphs().size());
        EXPECT_EQ(c->getKerningAmount('A', 'B'), ShapeFont::kKerningAB);
        // Kerning depends on the order of the pair: only A followed by B is described, so the
        // reverse reads as 0 and not as -2.
        EXPECT_EQ(c->getKerningAmount('B', 'A'), 0);
        for (const ShapeFont::Glyph& g : ShapeFont::glyphs()) {
            const BMFontCharDef* def = c->findCharDefinition(g.id);
            ASSERT_NE(def, nullptr) << g.id;
            EXPECT_TRUE(rectIs(def->rect, float(g.x), float(g.y), float(g.width), float(g.height)));
            EXPECT_EQ(def->xOffset, g.xOffset);
            EXPECT_EQ(def->yOffset, g.yOffset);
            EXPECT_EQ(def->xAdvance, g.xAdvance);
        }
    }
}

// Text descriptions that read, with what each must hold.
struct TextCase {
    // Printed with a failed check to tell which row it was.
    const char* name;
    std::string text;
    size_t characters;
    size_t kerningPairs;
};

TEST_F(BMFontConfigurationTest, TextLinesAreReadByTheirBeginningAndOnlyUpToTheLastLineFeed) {
    // A well-formed line for id 66, padded with as many spaces as the limit allows in all, so it
    // is too long whatever the limit is. Only its length can keep 66 out of the set.
    const std::string longLine =
        tessel::joinText("char id=66 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1",
                         std::string(BMFontConfiguration::kMaxLineLength, ' '), "\n");
    // Rows 1 and 4 are used again by index after the loop, so new rows belong at the end. The id
    // 65601 is 65536 + 65: cut to 16 bits it would turn into 65, the letter A, and the count would
    // be 1 instead of 0.
    const TextCase cases[] = {
        {"a kerning line without its line feed is not read",
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\nkerning first=65 second=65 "
         "amount=1",
         1, 0},
        {"a chars count line adds nothing, a char line for the space adds it",
         "chars count=1\nchar id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=7\n", 1, 0},
        {"a line over the length limit is skipped", longLine, 0, 0},
        {"an id beyond 16 bits is ignored rather than folded",
         "char id=65601 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n", 0, 0},
        {"a repeated id is kept once in the set",
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\nchar id=65 x=4 y=0 width=1 "
         "height=1 xoffset=0 yoffset=0 xadvance=3\n",
         1, 0},
        {"carriage returns end no value",
         "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=2\r\n"
         "kerning first=65 second=65 amount=-1\r\n",
         1, 1},
    };
    // Numbers the files, so each row is read from a file of its own: case0.fnt, case1.fnt and so
    // on.
    int n = 0;
    for (const TextCase& c : cases) {
        LogCapture log;
        BMFontConfiguration* config = parse(tessel::joinText("case", n++, ".fnt"), c.text);
        ASSERT_NE(config, nullptr) << c.name;
        EXPECT_EQ(config->getCharacterSet()->size(), c.characters) << c.name;
        EXPECT_EQ(config->getKerningPairs().size(), c.kerningPairs) << c.name;
    }
    // The later of two definitions of one id wins.
    BMFontConfiguration* repeated = parse("repeat.fnt", cases[4].text);
    ASSERT_NE(repeated, nullptr);
    EXPECT_EQ(repeated->findCharDefinition(65)->xAdvance, 3);
    // The same text counts 1 in the character set but 2 here, so neither size can be used in place
    // of the other.
    EXPECT_EQ(repeated->getCharDefinitions().size(), 2u);
    BMFontConfiguration* space = parse("space.fnt", cases[1].text);
    ASSERT_NE(space, nullptr);
    // A glyph without width or height still needs its definition, because the advance of 7 is what
    // moves the text on.
    EXPECT_EQ(space->findCharDefinition(32)->xAdvance, 7);
}

// The line has x and y but neither width nor height. It still defines id 70: the rectangle keeps
// the 3 and 4 already read, and the rest stays 0.
TEST_F(BMFontConfigurationTest, AMissingKeyKeepsTheValuesReadBeforeIt) {
    BMFontConfiguration* config = parse("partial.fnt", "char id=70 x=3 y=4 xoffset=1\n");
    ASSERT_NE(config, nullptr);
    const BMFontCharDef* def = config->findCharDefinition(70);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(rectIs(def->rect, 3, 4, 0, 0));
    EXPECT_EQ(def->xOffset, 0); // searched after "height=", which is missing
}

TEST_F(BMFontConfigurationTest, PageNamesThatAreTooLongOrClimbOutOfTheFolderAreRefused) {
    // The first name is one character over the limit. The third goes down one folder and up two,
    // so it ends above the start although it begins inside; looking only at the first part of a
    // path would miss it.
    const std::string names[] = {std::string(BMFontConfiguration::kMaxPageNameLength + 1, 'p'), "../up.png",
                                 "sub/../../up.png", "/etc/passwd"};
    for (const std::string& name : names) {
        LogCapture log;
        BMFontConfiguration* text = parse("t.fnt", tessel::joinText("page id=0 file=\"", name, "\"\n"));
        // A refused page name does not fail the whole description: the configuration exists, with
        // an empty atlas name and a log line.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getAtlasName(), "") << name;
        EXPECT_TRUE(log.sawLineContaining("refused")) << name;
        std::string bytes = tessel::joinText("BMF", char(3));
        // In the binary form the page name is block type 3 and ends with a zero byte.
        ShapeFont::block(&bytes, 3, name + std::string(1, '\0'));
        BMFontConfiguration* binary = parse("b.fnt", bytes);
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(binary->getAtlasName(), "") << name;
    }
    BMFontConfiguration* inside = parse("in.fnt", "page id=0 file=\"sub/../pages/p.png\"\n");
    ASSERT_NE(inside, nullptr);
    // This path steps up only as far as it went down, so it stays in the folder. It is accepted
    // and kept as written, without being shortened.
    EXPECT_EQ(inside->getAtlasName(), folder.file("sub/../pages/p.png"));
}

// Binary descriptions: a header and blocks given as bytes.
struct BinaryCase {
    const char* name;
    std::string bytes;
    // When false, create must return null and the two counts below are not looked at.
    bool parses;
    size_t characters;
    size_t kerningPairs;
};

// A record is 4 + 4 + 2 = 10 bytes, so 3 pairs make the 30 bytes named in the test table. The
// first ids run A, B, C so that no pair repeats, and the amounts 0, -1, -2 are stored as the low
// 16 bits, -1 as FF FF.
std::string kerningBlock(int pairs) {
    std::string data;
    for (int i = 0; i < pairs; ++i) {
        ShapeFont::put32(&data, uint32_t('A' + i));
        ShapeFont::put32(&data, 'B');
        ShapeFont::put16(&data, -i);
    }
    std::string out;
    ShapeFont::block(&out, 5, data);
    return out;
}

TEST_F(BMFontConfigurationTest, BinaryBlocksAreBoundedByTheData) {
    const std::string header = tessel::joinText("BMF", char(3));
    std::string oneChar;
    ShapeFont::put32(&oneChar, 'Z');
    // With the 4 id bytes this makes a whole record of 20 bytes; the block below carries 27, one
    // record and 7 bytes over.
    oneChar += std::string(16, '\1');
    std::string charsBlock;
    ShapeFont::block(&charsBlock, 4, oneChar + std::string(7, '\0')); // a partial record is not read
    std::string wideChar;
    // 0x10041 is 65536 + 0x41, which would become A if only the low 16 bits were kept.
    ShapeFont::put32(&wideChar, 0x10041);
    wideChar += std::string(16, '\0');
    std::string wideBlock;
    ShapeFont::block(&wideBlock, 4, wideChar);
    // A block is a type byte, a little-endian 32-bit size and the data. In the row near 2^32 the
    // data starts at offset 9 of a 10-byte file: 9 + 0xFFFFFFFF wraps to 8 in 32 bits, which would
    // pass a plain end-of-data check.
    const BinaryCase cases[] = {
        {"the header alone gives an empty font", header, true, 0, 0},
        {"a kerning block of 30 bytes holds 3 pairs", header + kerningBlock(3), true, 0, 3},
        {"a whole record and a partial one", header + charsBlock, true, 1, 0},
        {"an unknown block is skipped", header + std::string{char(9), 2, 0, 0, 0, 'x', 'y'} + charsBlock,
         true, 1, 0},
        {"an id beyond 16 bits is ignored", header + wideBlock, true, 0, 0},
        {"a block running past the data", header + std::string{char(4), char(0xFF), char(0xFF), 0, 0, 1, 2},
         false, 0, 0},
        {"a size near 2^32 does not wrap",
         header + std::string{char(4), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 1}, false, 0, 0},
        {"a block header cut short", header + std::string{char(2), 2, 0}, false, 0, 0},
        {"too short for a version byte", "BMF", false, 0, 0},
    };
    int n = 0;
    for (const BinaryCase& c : cases) {
        LogCapture log;
        BMFontConfiguration* config = parse(tessel::joinText("bin", n++, ".fnt"), c.bytes);
        EXPECT_EQ(config != nullptr, c.parses) << c.name;
        if (config != nullptr) {
            EXPECT_EQ(config->getCharacterSet()->size(), c.characters) << c.name;
            EXPECT_EQ(config->getKerningPairs().size(), c.kerningPairs) << c.name;
        } else {
            // A description that is turned down must also say so in the log.
            EXPECT_FALSE(log.takeLines().empty()) << c.name;
        }
    }
}

TEST_F(BMFontConfigurationTest, UnreadableFilesGiveNoneWithALogLine) {
    LogCapture log;
    EXPECT_EQ(BMFontConfiguration::create(folder.file("missing.fnt")), nullptr);
    EXPECT_EQ(parse("empty.fnt", ""), nullptr);
    // The length 12 is passed because a string built from the literal alone would stop at the
    // leading zero and be empty. The char line after the zero does not save the file.
    EXPECT_EQ(parse("zero.fnt", std::string("\0char id=65\n", 12)), nullptr);
    // Exactly one line for each of the three failures.
    EXPECT_EQ(log.takeLines().size(), 3u);
}

TEST_F(BMFontConfigurationTest, TheCacheKeepsOneConfigurationPerFileUntilThePurge) {
    const std::string path = folder.file("cached.fnt");
    ASSERT_TRUE(writeText(path, ShapeFont::text("shapes.png")));
    BMFontConfiguration* first = BMFontConfiguration::loadConfigFile(path);
    ASSERT_NE(first, nullptr);
    // Compares pointers: the second load must return the same object, not an equal copy.
    EXPECT_EQ(BMFontConfiguration::loadConfigFile(path), first);
    EXPECT_EQ(BMFontConfiguration::getCacheCount(), 1u);
    LogCapture log;
    // A failed load leaves no entry behind, so the count stays at 1.
    EXPECT_EQ(BMFontConfiguration::loadConfigFile(folder.file("none.fnt")), nullptr);
    EXPECT_EQ(BMFontConfiguration::getCacheCount(), 1u);
    FontFNT::purgeCachedData();
    EXPECT_EQ(BMFontConfiguration::getCacheCount(), 0u);
}

} // namespace
} // namespace tessel::test
