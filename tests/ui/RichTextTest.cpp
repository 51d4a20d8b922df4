// Rich text: runs side by side with ignore size; within a width, runs broken between characters in
// proportion to the space left (checked against the labels' own measured widths and by pixels), lines
// stacked down from the top on a shared bottom edge, and labels rebuilt only after a change.
#include "ui/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "FontTestSupport.h"
#include "LeafWidgetTest.h"

namespace tessel::test {
namespace {

using ui::RichElementText;
using ui::RichText;

// U+2588 FULL BLOCK: in a monospaced font each one fills its cell, so a run's pixels show its width.
const std::string kBlock = "\xE2\x96\x88";

std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += unit;
    }
    return out;
}

class RichTextTest : public LeafWidgetTest {
protected:
    static RichElementText* run(const std::string& text, float size = 8.0f,
                                const std::string& font = kDejaVuSansMono) {
        return RichElementText::create(0, ColorRGB(255, 255, 255), 255, text, font, size);
    }
    // The labels in the order the last pass added them.
    static std::vector<Label*> labels(RichText* text) {
        std::vector<Label*> out;
        for (Node* child : text->getProtectedChildren()) {
            out.push_back(dynamic_cast<Label*>(child));
        }
        return out;
    }
    static float widthOf(const std::string& text, float size = 8.0f) {
        Label* label = Label::createWithTTF(text, kDejaVuSansMono, size);
        return label != nullptr ? label->getContentSize().width : 0.0f;
    }
    // Pixels of the row that any glyph covers, anti-aliased edges included.
    static int litPixelsInRow(int y) {
        int count = 0;
        for (int x = 0; x < 64; ++x) {
            count += (pixelAt(x, y) >> 24) > 0x20 ? 1 : 0;
        }
        return count;
    }
    RichText* fixedWidth(float width, float height) {
        RichText* text = RichText::create();
        EXPECT_NE(text, nullptr);
        text->setIgnoreSize(false);
        text->setContentSize(Size(width, height));
        text->setAnchorPoint(Vec2::ZERO);
        scene()->addChild(text);
        return text;
    }
};

TEST_F(RichTextTest, WithIgnoreSizeTheRunsStandSideBySideOnOneLine) {
    RichText* text = RichText::create();
    ASSERT_NE(text, nullptr);
    text->pushBackElement(run("ab", 10));
    text->pushBackElement(run("cde", 20));
    text->pushBackElement(run("f", 10));
    scene()->addChild(text);
    renderScene();
    const std::vector<Label*> all = labels(text);
    ASSERT_EQ(all.size(), 3u);
    float x = 0.0f;
    float highest = 0.0f;
    for (Label* label : all) {
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->getPositionX(), x);
        EXPECT_EQ(label->getPositionY(), 0.0f);
        x += label->getContentSize().width;
        highest = std::max(highest, label->getContentSize().height);
    }
    EXPECT_TRUE(sizeIs(text->getContentSize(), x, highest));
    EXPECT_EQ(all[1]->getString(), "cde");
}

TEST_F(RichTextTest, ARunBreaksWhereTheProportionalRuleSaysAndTheLinesGoDownFromTheTop) {
    const float whole = widthOf(repeat(kBlock, 10));
    ASSERT_GT(whole, 40.0f) << "the run must overflow the 40 points";
    // The share of the ten characters that 40 points hold, were they equally wide.
    const int fitting = int(40.0f / whole * 10.0f);
    RichText* text = fixedWidth(40, 40);
    text->pushBackElement(run(repeat(kBlock, 10)));
    renderScene();
    const std::vector<Label*> all = labels(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->getString(), repeat(kBlock, fitting));
    EXPECT_EQ(all[1]->getString(), repeat(kBlock, 10 - fitting));
    const float lineHeight = all[0]->getContentSize().height;
    EXPECT_FLOAT_EQ(all[0]->getPositionY(), 40.0f - lineHeight);
    EXPECT_FLOAT_EQ(all[1]->getPositionY(), 40.0f - 2.0f * lineHeight);
    EXPECT_EQ(all[1]->getPositionX(), 0.0f);

    // By pixels: each line is as wide as its label says, from the left edge.
    const int firstRow = int(40.0f - lineHeight / 2.0f);
    const int secondRow = int(40.0f - 1.5f * lineHeight);
    EXPECT_NEAR(litPixelsInRow(firstRow), all[0]->getContentSize().width, 2.0);
    EXPECT_NEAR(litPixelsInRow(secondRow), all[1]->getContentSize().width, 2.0);
    EXPECT_TRUE(colourNear(pixelAt(1, firstRow), kWhite, 8));
    EXPECT_TRUE(colourNear(pixelAt(1, secondRow), kWhite, 8));
}

TEST_F(RichTextTest, ARunMeetingALineWithoutRoomStillPutsOneCharacterThere) {
    const float filler = widthOf(repeat(kBlock, 10));
    RichText* text = fixedWidth(filler + 1.0f, 40); // one point left after the first run
    text->pushBackElement(run(repeat(kBlock, 10)));
    text->pushBackElement(run(repeat(kBlock, 10)));
    renderScene();
    const std::vector<Label*> all = labels(text);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->getString(), kBlock);
    EXPECT_EQ(all[1]->getPositionY(), all[0]->getPositionY()) << "on the first line";
    EXPECT_EQ(all[2]->getString(), repeat(kBlock, 9));
    EXPECT_LT(all[2]->getPositionY(), all[0]->getPositionY());
}

TEST_F(RichTextTest, NoRoomOrNoGlyphWidthBreaksAfterEveryCharacterAndStillEnds) {
    const std::string cjk = "\xE7\x9A\x84"; // not in the monospaced font: a run of no width
    struct Row {
        const char* name;
        float width;
        std::string text;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"a width of 0", 0.0f, "abc", {"a", "b", "c", ""}},
        {"a run of no width on a line already full", -5.0f, cjk + cjk, {cjk, cjk, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RichText* text = fixedWidth(row.width, 40);
        text->pushBackElement(run(row.text));
        renderScene();
        std::vector<std::string> strings;
        for (Label* label : labels(text)) {
            strings.push_back(label->getString());
        }
        EXPECT_EQ(strings, row.lines);
        scene()->removeAllChildren();
    }
}

TEST_F(RichTextTest, LabelsAreRebuiltOnlyAfterAChange) {
    RichText* text = fixedWidth(60, 40);
    text->pushBackElement(run("one"));
    renderScene();
    Label* first = labels(text).at(0);
    renderScene();
    EXPECT_EQ(labels(text).at(0), first) << "nothing changed: the same label";
    text->removeElement(5);
    renderScene();
    EXPECT_EQ(labels(text).at(0), first) << "a removal outside the list changes nothing";
    text->pushBackElement(run("two"));
    renderScene();
    ASSERT_EQ(labels(text).size(), 2u);
    EXPECT_NE(labels(text).at(0), first);
    text->removeElement(0);
    renderScene();
    ASSERT_EQ(labels(text).size(), 1u);
    EXPECT_EQ(labels(text).at(0)->getString(), "two");
    text->setIgnoreSize(true);
    renderScene();
    EXPECT_TRUE(sizeIs(text->getContentSize(), labels(text).at(0)->getContentSize().width,
                       labels(text).at(0)->getContentSize().height));
}

TEST_F(RichTextTest, AFontNameThatIsNoFileIsASystemFont) {
    RichText* text = fixedWidth(60, 40);
    text->pushBackElement(run("sys", 12, "DejaVu Sans"));
    renderScene();
    Label* label = labels(text).at(0);
    EXPECT_EQ(label->getLabelKind(), LabelKind::SystemFont);
    EXPECT_EQ(label->getSystemFontName(), "DejaVu Sans");
}

} // namespace
} // namespace tessel::test
